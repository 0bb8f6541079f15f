// The music library: tracker modules played with libxmp, rendered inside the mixer's music stream.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/Platform.h"

class TMixer;

// Plays one song at a time. Rendering happens in Render(), which the mixer calls on the audio
// thread; the three library calls come from the game thread.
//
// Lifetime of songs: the game loads a module every time the menu or a game starts and never frees
// one, so keeping every load would grow without bound. We keep at most two: the current song (the
// last one played, playing or stopped, so SongPlay can resume it) and the newest load. Playing a
// song releases the previous current song; loading releases any earlier load that was never
// played. Handles are never reused; calls with a released or unknown handle do nothing.
class TXmpMusicPlayer : public IMusicPlayer {
 public:
  explicit TXmpMusicPlayer(int outputRate = 44100);
  ~TXmpMusicPlayer() override;

  uintptr_t SongLoadFromFile(const std::string& path) override;  // 0: missing or not a module
  void SongPlay(uintptr_t song) override;
  void SongStop(uintptr_t song) override;

  // Makes this player the mixer's music stream; the destructor takes it off again.
  void AttachTo(TMixer& mixer);
  // Fills an interleaved stereo 16-bit buffer with the playing song; leaves it alone when none is.
  void Render(int16_t* out, int frames);

  int LoadedCount();  // songs held in memory (for tests)
  bool IsPlaying();

 private:
  struct TSong;
  int FRate;
  std::mutex FLock;  // guards the song table and the rendering state
  std::map<uintptr_t, std::unique_ptr<TSong>> FSongs;
  uintptr_t FNextHandle = 1;
  uintptr_t FCurrent = 0;  // the song last played
  bool FPlaying = false;
  TMixer* FMixer = nullptr;  // detached again in the destructor; must outlive the player
};
