// Fuzz target: a music module loaded through the game's player (a file, as the game loads
// Sound/*.xm), played and rendered for a moment.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/sdl/XmpMusic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchDir() + "/song.xm";
  fuzz::WriteFile(path, data, size);
  TXmpMusicPlayer player(22050);
  const uintptr_t song = player.SongLoadFromFile(path);
  if (!song) return 0;
  player.SongPlay(song);
  int16_t out[2 * 1024];
  for (int block = 0; block < 8 && player.IsPlaying(); ++block) player.Render(out, 1024);
  player.SongStop(song);
  return 0;
}
