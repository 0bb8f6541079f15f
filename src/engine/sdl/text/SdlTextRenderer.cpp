// Canvas text through SDL2_ttf: font choice, font cache and alpha compositing onto a surface.
#include "engine/sdl/text/SdlTextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <strings.h>
#include <sys/stat.h>
#include <tuple>

#include "engine/Types.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = c < 0x80             ? 0
                   : (c & 0xE0) == 0xC0 ? 1
                   : (c & 0xF0) == 0xE0 ? 2
                   : (c & 0xF8) == 0xF0 ? 3
                                        : n;  // not a lead byte
    if (i + extra >= n) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// Canvas strings are single-byte Windows text (a name typed into an old Config.cfg, say); anything
// that is not already UTF-8 is taken as Windows-1252.
std::string ToUtf8(const std::string& s) {
  if (IsUtf8(s)) return s;
  std::string out;
  for (unsigned char c : s) AppendUtf8(out, Windows1252ToUnicode(c));
  return out;
}

const char* const KSystemFontDirs[] = {
    "/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/",
    "/usr/share/fonts/opentype/kaushanscript/", "/usr/share/fonts/truetype/kaushanscript/",
    "/usr/share/fonts/truetype/dejavu/"};

}  // namespace

// A canvas face as drawn with the file that stands in for it.
struct TFace {
  std::string Path;  // "" when no font file can be found
  bool SyntheticBold = false;
  double Scale = 1.0;     // ems drawn per em asked for
  double Baseline = 0.0;  // depth of the baseline under the cell's top, in ems asked for;
                          // 0 keeps the file's own ascent
};

// The game's layout gives its script lettering less room than Kaushan Script takes: at 22 points
// "OFF" has 51 pixels before the edge of its highlight and "WINDOW" 119 before the "/" after it,
// and the highlights are centred on a baseline 0.905 em under the text's top, where Arial has it.
// Kaushan's capitals are wide and its ascent is 1.08 em, so as it comes it runs past those edges
// and sits low. At 0.8 of the em asked for (the largest at which every fixed label fits its place)
// and on Arial's baseline it takes the room the layout gives it; the frame loop fits the texts
// whose width it cannot know.
constexpr double kScriptScale = 0.8;
constexpr double kScriptBaseline = 0.905;

struct TSdlTextRenderer::TImpl {
  std::string FontDir;
  bool TtfReady = false;
  bool WarnedNoFont = false;
  std::map<std::string, std::string> Resolved;  // file name -> full path ("" = missing)
  std::map<std::tuple<std::string, int, bool>, TTF_Font*> Fonts;

  std::string Locate(const std::string& fileName) {
    auto it = Resolved.find(fileName);
    if (it != Resolved.end()) return it->second;
    std::string found;
    if (IsFile(FontDir + fileName)) {
      found = FontDir + fileName;
    } else {
      for (const char* dir : KSystemFontDirs)
        if (IsFile(dir + fileName)) {
          found = dir + fileName;
          break;
        }
    }
    Resolved[fileName] = found;
    return found;
  }

  TFace FaceFor(const TFont& font) {
    TFace face;
    if (strcasecmp(font.Name.c_str(), "Staccato222 BT") == 0) {
      face.Path = Locate("KaushanScript-Regular.otf");
      if (!face.Path.empty()) {
        face.SyntheticBold = font.Bold;
        face.Scale = kScriptScale;
        face.Baseline = kScriptBaseline;
        return face;
      }
    }
    face.Path = Locate(font.Bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf");
    if (!face.Path.empty()) return face;
    face.Path = Locate("LiberationSans-Regular.ttf");
    if (face.Path.empty()) face.Path = Locate("DejaVuSans.ttf");
    face.SyntheticBold = font.Bold && !face.Path.empty();
    return face;
  }

  TTF_Font* Open(const std::string& path, int pixels, bool bold) {
    auto key = std::make_tuple(path, pixels, bold);
    auto it = Fonts.find(key);
    if (it != Fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixels);
    if (f == nullptr)
      std::fprintf(stderr, "Gulpwater: cannot open font %s: %s\n", path.c_str(), TTF_GetError());
    else if (bold)
      TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    Fonts[key] = f;  // a failure is remembered too, so it is reported once
    return f;
  }

  // The text's letters as ARGB, and how far under the cell's top the picture's top lies; nullptr
  // when nothing can be drawn. The caller frees the picture.
  SDL_Surface* Render(const std::string& text, const TFont& font, double scale, int& top) {
    if (!TtfReady || text.empty()) return nullptr;
    TFace face = FaceFor(font);
    if (face.Path.empty()) {
      if (!WarnedNoFont) std::fputs("Gulpwater: no font found, text is not drawn\n", stderr);
      WarnedNoFont = true;
      return nullptr;
    }
    const int em = PixelSize(font.Size);
    const int drawn =
        static_cast<int>(std::clamp<int64_t>(RoundInt(em * face.Scale * scale), 1, 1000));
    TTF_Font* ttf = Open(face.Path, drawn, face.SyntheticBold);
    if (ttf == nullptr) return nullptr;
    int baseline = static_cast<int>(RoundInt(em * face.Baseline));
    if (face.Baseline <= 0) {
      TTF_Font* own = drawn == em ? ttf : Open(face.Path, em, face.SyntheticBold);
      baseline = TTF_FontAscent(own != nullptr ? own : ttf);
    }
    top = baseline - TTF_FontAscent(ttf);

    uint32_t pixel = ColorToPixel(font.Color);
    SDL_Color fg{static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                 static_cast<Uint8>(pixel), 255};
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(ttf, ToUtf8(text).c_str(), fg);
    if (glyphs == nullptr || glyphs->format->format == SDL_PIXELFORMAT_ARGB8888) return glyphs;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    return argb;
  }
};

TSdlTextRenderer::TSdlTextRenderer(const std::string& programDir) : F(std::make_unique<TImpl>()) {
  F->FontDir = programDir + "Fonts/";
  F->TtfReady = TTF_Init() == 0;
  if (!F->TtfReady) std::fprintf(stderr, "Gulpwater: text disabled: %s\n", TTF_GetError());
}

TSdlTextRenderer::~TSdlTextRenderer() {
  for (auto& [key, font] : F->Fonts)
    if (font) TTF_CloseFont(font);
  if (F->TtfReady) TTF_Quit();
}

int TSdlTextRenderer::PixelSize(int points) {
  // A negative size is a pixel height already, as with the canvas fonts of the original platform.
  int px = points > 0 ? static_cast<int>(RoundInt(points * 4.0 / 3.0)) : -points;
  if (px == 0) px = 11;  // the 8-point default
  return std::clamp(px, 1, 1000);
}

std::string TSdlTextRenderer::FontFileFor(const TFont& font) { return F->FaceFor(font).Path; }

TRect TSdlTextRenderer::InkBounds(const std::string& text, const TFont& font, double scale) {
  int top = 0;
  SDL_Surface* argb = F->Render(text, font, scale, top);
  if (argb == nullptr) return TRect{};
  TRect ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int py = 0; py < argb->h; ++py) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(py) * argb->pitch);
    for (int px = 0; px < argb->w; ++px)
      if (row[px] >> 24) {
        ink.Left = std::min(ink.Left, px);
        ink.Right = std::max(ink.Right, px + 1);
        ink.Top = std::min(ink.Top, top + py);
        ink.Bottom = std::max(ink.Bottom, top + py + 1);
      }
  }
  SDL_FreeSurface(argb);
  return ink.Right > ink.Left ? ink : TRect{};
}

void TSdlTextRenderer::DrawText(TDirectDrawSurface& surface, int x, int y, const std::string& text,
                                const TFont& font, double scale) {
  if (surface.Width() <= 0 || surface.Height() <= 0) return;
  int top = 0;
  SDL_Surface* argb = F->Render(text, font, scale, top);
  if (argb == nullptr) return;  // nothing visible (only spaces) or an unrenderable string
  const int64_t y64 = static_cast<int64_t>(y) + top;
  if (y64 < INT32_MIN || y64 > INT32_MAX) {
    SDL_FreeSurface(argb);
    return;
  }
  y = static_cast<int>(y64);
  const uint32_t pixel = ColorToPixel(font.Color);
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min<int64_t>(static_cast<int64_t>(x) + argb->w, surface.Width());
  int y1 = std::min<int64_t>(static_cast<int64_t>(y) + argb->h, surface.Height());
  const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  for (int py = y0; py < y1; ++py) {
    const uint32_t* src =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                          static_cast<size_t>(py - y) * argb->pitch) +
        (x0 - x);
    uint32_t* dst = surface.Row(py) + x0;
    for (int px = x0; px < x1; ++px, ++src, ++dst) {
      uint32_t a = *src >> 24;
      if (a == 0) continue;
      if (a == 255) {
        *dst = pixel;
        continue;
      }
      uint32_t d = *dst, na = 255 - a;
      uint32_t dr = ((d >> 16) & 0xFF) * na + r * a, dg = ((d >> 8) & 0xFF) * na + g * a,
               db = (d & 0xFF) * na + b * a;
      // Exact division by 255 with rounding.
      dr = (dr + 128 + ((dr + 128) >> 8)) >> 8;
      dg = (dg + 128 + ((dg + 128) >> 8)) >> 8;
      db = (db + 128 + ((db + 128) >> 8)) >> 8;
      *dst = (dr << 16) | (dg << 8) | db;
    }
  }
  SDL_FreeSurface(argb);
}
