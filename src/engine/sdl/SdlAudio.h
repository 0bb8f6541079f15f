// The audio side of the SDL platform: one output device fed by the mixer, and the music player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Mixer.h"
#include "engine/Platform.h"
#include "engine/sdl/XmpMusic.h"

// One SDL audio output (44100 Hz, stereo, signed 16-bit, about 1024 frames a callback) whose
// callback runs the mixer. Open() initialises SDL's audio subsystem itself.
class TSdlAudioOutput {
 public:
  TSdlAudioOutput() = default;
  ~TSdlAudioOutput();
  TSdlAudioOutput(const TSdlAudioOutput&) = delete;
  TSdlAudioOutput& operator=(const TSdlAudioOutput&) = delete;

  // Opens the default device and starts pulling from `mixer`; false (see Error()) when no device
  // can be opened. The mixer must outlive the open output.
  bool Open(TMixer& mixer);
  void Close();
  bool IsOpen() const { return FDevice != 0; }
  const std::string& Error() const { return FError; }

 private:
  uint32_t FDevice = 0;
  bool FSubsystem = false;
  std::string FError;
};

// Everything the platform hands the game for sound: the sound device and the music player.
// When no audio output can be opened the game runs silent: SoundDevice() is nullptr (so the
// wave list stays uninitialised and every play does nothing) while MusicPlayer() still loads
// modules, so the game raises no "Can't load music." for a machine without a sound card.
class TSdlSound {
 public:
  TSdlSound();
  ~TSdlSound();
  ISoundDevice* SoundDevice() { return FOutput.IsOpen() ? &FMixer : nullptr; }
  IMusicPlayer* MusicPlayer() { return &FMusic; }
  TMixer& Mixer() { return FMixer; }
  bool HasOutput() const { return FOutput.IsOpen(); }
  const std::string& Error() const { return FOutput.Error(); }

 private:
  TMixer FMixer;          // declared first: destroyed last, after everything that feeds it
  TXmpMusicPlayer FMusic;
  TSdlAudioOutput FOutput;
};
