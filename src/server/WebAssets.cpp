// The pages' font and background, included byte for byte by the assembler at build time.
#include "server/WebAssets.h"

// Puts a file's bytes into read-only data between two labels.
#define GW_EMBED(name, file)                                                                      \
  __asm__(".section .rodata\n.balign 16\n.hidden " #name "_begin\n.globl " #name "_begin\n" #name \
          "_begin:\n.incbin \"" file "\"\n.hidden " #name "_end\n.globl " #name "_end\n" #name    \
          "_end:\n.byte 0\n.previous\n");                                                         \
  extern "C" const char name##_begin[];                                                           \
  extern "C" const char name##_end[];

#ifdef GW_WEB_FONT_FILE
GW_EMBED(gw_web_font, GW_WEB_FONT_FILE)
std::string_view WebFont() {
  return {gw_web_font_begin, static_cast<size_t>(gw_web_font_end - gw_web_font_begin)};
}
#else
std::string_view WebFont() { return {}; }
#endif

#ifdef GW_WEB_BACKGROUND_FILE
GW_EMBED(gw_web_background, GW_WEB_BACKGROUND_FILE)
std::string_view WebBackground() {
  return {gw_web_background_begin,
          static_cast<size_t>(gw_web_background_end - gw_web_background_begin)};
}
#else
std::string_view WebBackground() { return {}; }
#endif
