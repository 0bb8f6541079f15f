// The music library on libxmp: load, play, stop and release tracker modules.
#include "engine/sdl/XmpMusic.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/Mixer.h"

namespace {
// Music sits a little under the effects so that gulps stay audible over it.
constexpr int KMusicVolume = 75;

// A module whose clock stands still (no channels, or a tempo or speed of 0) gives frames without
// a single sample; this many in a row and the song is taken for silent.
constexpr int KMaxEmptyFrames = 16;
}  // namespace

struct TXmpMusicPlayer::TSong {
  xmp_context Ctx;
  bool Started = false;
  bool Stuck = false;          // it stopped making frames with sound: it stays silent
  std::vector<int16_t> Frame;  // the last frame libxmp rendered...
  size_t FrameAt = 0;          // ...and how much of it has been handed out
  explicit TSong(xmp_context ctx) : Ctx(ctx) {}
  ~TSong() {
    if (Started) xmp_end_player(Ctx);
    xmp_release_module(Ctx);
    xmp_free_context(Ctx);
  }
  TSong(const TSong&) = delete;
  TSong& operator=(const TSong&) = delete;
};

TXmpMusicPlayer::TXmpMusicPlayer(int outputRate) : FRate(outputRate) {}

TXmpMusicPlayer::~TXmpMusicPlayer() {
  if (FMixer) FMixer->SetMusicSource(nullptr);
  std::lock_guard<std::mutex> lock(FLock);
  FSongs.clear();
}

uintptr_t TXmpMusicPlayer::SongLoadFromFile(const std::string& path) {
  // Loading reads and decodes the file: done outside the lock so the audio thread never waits on
  // it.
  xmp_context ctx = xmp_create_context();
  if (!ctx) return 0;
  if (xmp_load_module(ctx, path.c_str()) != 0) {
    xmp_free_context(ctx);
    return 0;
  }
  auto song = std::make_unique<TSong>(ctx);
  std::vector<std::unique_ptr<TSong>> released;
  uintptr_t handle;
  {
    std::lock_guard<std::mutex> lock(FLock);
    for (auto it = FSongs.begin(); it != FSongs.end();) {
      if (it->first != FCurrent) {
        released.push_back(std::move(it->second));
        it = FSongs.erase(it);
      } else {
        ++it;
      }
    }
    handle = FNextHandle++;
    FSongs[handle] = std::move(song);
  }
  return handle;  // `released` frees its modules here, outside the lock
}

void TXmpMusicPlayer::SongPlay(uintptr_t song) {
  std::unique_ptr<TSong> released;
  std::lock_guard<std::mutex> lock(FLock);
  auto it = FSongs.find(song);
  if (it == FSongs.end()) return;
  if (FCurrent != song) {
    if (auto old = FSongs.find(FCurrent); old != FSongs.end()) {
      released = std::move(old->second);
      FSongs.erase(old);
    }
    FCurrent = song;
  }
  TSong& s = *FSongs[song];
  if (!s.Started) {
    if (xmp_start_player(s.Ctx, FRate, 0) != 0) return;
    xmp_set_player(s.Ctx, XMP_PLAYER_VOLUME, KMusicVolume);
    s.Started = true;
  }
  FPlaying = true;
}

void TXmpMusicPlayer::SongStop(uintptr_t song) {
  std::lock_guard<std::mutex> lock(FLock);
  if (song != 0 && song == FCurrent) FPlaying = false;
}

void TXmpMusicPlayer::AttachTo(TMixer& mixer) {
  FMixer = &mixer;
  mixer.SetMusicSource([this](int16_t* out, int frames) { Render(out, frames); });
}

void TXmpMusicPlayer::Render(int16_t* out, int frames) {
  std::lock_guard<std::mutex> lock(FLock);
  if (!FPlaying || frames <= 0) return;
  auto it = FSongs.find(FCurrent);
  if (it == FSongs.end()) return;
  TSong& s = *it->second;
  // Frame by frame rather than xmp_play_buffer, which waits for ever on a module whose frames hold
  // no samples (and this thread holds the lock the game's music calls wait for). The module
  // repeats from its restart position for ever.
  const size_t want = static_cast<size_t>(frames) * 2;
  size_t done = 0;
  for (int empty = 0; done < want && !s.Stuck;) {
    if (s.FrameAt == s.Frame.size()) {
      xmp_frame_info info;
      if (xmp_play_frame(s.Ctx) != 0) {
        s.Stuck = true;
        break;
      }
      xmp_get_frame_info(s.Ctx, &info);
      if (info.buffer_size < 4 || !info.buffer) {
        if (++empty >= KMaxEmptyFrames) s.Stuck = true;
        continue;
      }
      empty = 0;
      const auto* samples = static_cast<const int16_t*>(info.buffer);
      s.Frame.assign(samples, samples + info.buffer_size / 2);
      s.FrameAt = 0;
    }
    const size_t n = std::min(want - done, s.Frame.size() - s.FrameAt);
    std::memcpy(out + done, s.Frame.data() + s.FrameAt, n * sizeof(int16_t));
    done += n;
    s.FrameAt += n;
  }
  if (done < want) std::memset(out + done, 0, (want - done) * sizeof(int16_t));
}

int TXmpMusicPlayer::LoadedCount() {
  std::lock_guard<std::mutex> lock(FLock);
  return static_cast<int>(FSongs.size());
}

bool TXmpMusicPlayer::IsPlaying() {
  std::lock_guard<std::mutex> lock(FLock);
  return FPlaying;
}
