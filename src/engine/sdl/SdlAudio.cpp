// The SDL audio output running the mixer, and the bundle of sound services for the SDL platform.
#include "engine/sdl/SdlAudio.h"

#include <SDL.h>

#include <cstdio>

namespace {

constexpr int KRate = 44100;
constexpr int KFrames = 1024;

void AudioCallback(void* user, Uint8* stream, int len) {
  static_cast<TMixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace

TSdlAudioOutput::~TSdlAudioOutput() { Close(); }

bool TSdlAudioOutput::Open(TMixer& mixer) {
  Close();
  FError.clear();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    FError = std::string("SDL audio: ") + SDL_GetError();
    return false;
  }
  FSubsystem = true;
  SDL_AudioSpec want{}, have{};
  want.freq = mixer.OutputRate();
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = KFrames;
  want.callback = AudioCallback;
  want.userdata = &mixer;
  // No allowed changes: SDL converts to whatever the hardware wants, the mixer always sees S16 stereo.
  FDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (FDevice == 0) {
    FError = std::string("SDL audio device: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_PauseAudioDevice(FDevice, 0);
  return true;
}

void TSdlAudioOutput::Close() {
  if (FDevice != 0) {
    SDL_CloseAudioDevice(FDevice);  // waits for a running callback to return
    FDevice = 0;
  }
  if (FSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    FSubsystem = false;
  }
}

TSdlSound::TSdlSound() : FMixer(KRate), FMusic(KRate) {
  FMusic.AttachTo(FMixer);
  if (!FOutput.Open(FMixer)) std::fprintf(stderr, "Gulpwater: no sound (%s)\n", FOutput.Error().c_str());
}

TSdlSound::~TSdlSound() { FOutput.Close(); }
