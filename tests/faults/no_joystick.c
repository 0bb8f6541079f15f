/* Loaded with LD_PRELOAD into the game: the joystick and game-controller subsystems fail to start,
   as on a system without joystick support. Everything else reaches SDL unchanged. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>

int SDL_InitSubSystem(Uint32 flags) {
  if (flags & (SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER))
    return SDL_SetError("no joystick support on this system");
  int (*real)(Uint32) = (int (*)(Uint32))dlsym(RTLD_NEXT, "SDL_InitSubSystem");
  return real(flags);
}

int SDL_Init(Uint32 flags) {
  if (flags & (SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER))
    return SDL_SetError("no joystick support on this system");
  int (*real)(Uint32) = (int (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Init");
  return real(flags);
}
