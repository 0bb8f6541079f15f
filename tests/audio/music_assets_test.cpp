// The generated sounds and music: clean effects, modules that play in two independent players,
// reproducible generators, and the libxmp music player driven through the mixer.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Mixer.h"
#ifdef GW_HAVE_SOUND_ARCHIVE
#include "engine/Waves.h"
#endif
#ifdef GW_HAVE_SDL
#include "engine/sdl/XmpMusic.h"
#endif

namespace fs = std::filesystem;

namespace {

const char* const KEffects[] = {"aaaa", "beep", "big",   "die", "ham1",
                                "ham2", "ham3", "level", "over"};
const char* const KModules[] = {"1.xm", "2.xm"};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A figure from `sox FILE -n stat` (it prints to stderr), NAN when missing.
double SoxStat(const std::string& stat, const std::string& label) {
  auto at = stat.find(label);
  if (at == std::string::npos) return NAN;
  return std::atof(stat.c_str() + stat.find(':', at) + 1);
}

struct TLevels {
  double Rms = 0, Peak = 0;  // fractions of full scale
};

TLevels Measure(const int16_t* s, size_t n) {
  TLevels l;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    double v = s[i] / 32768.0;
    sum += v * v;
    l.Peak = std::max(l.Peak, std::fabs(v));
  }
  l.Rms = n ? std::sqrt(sum / n) : 0;
  return l;
}

std::string Module(const char* name) { return std::string(GW_SOUND_DIR) + "/" + name; }

TEST(SoundEffects, AreShortCleanAndBelowFullScale) {
  for (const char* name : KEffects) {
    SCOPED_TRACE(name);
    std::string path = std::string(GW_WAV_DIR) + "/" + name + ".wav";
    auto bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 44u);
    // Canonical 16-bit mono PCM at a rate the game expects.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 1);  // PCM
    EXPECT_EQ(bytes[22], 1);                   // mono
    int rate = bytes[24] | bytes[25] << 8 | bytes[26] << 16;
    EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    EXPECT_EQ(bytes[34], 16);

    std::string stat = RunCommand("sox '" + path + "' -n stat 2>&1");
    double length = SoxStat(stat, "Length (seconds)");
    double peak = std::max(SoxStat(stat, "Maximum amplitude"), -SoxStat(stat, "Minimum amplitude"));
    double rms = SoxStat(stat, "RMS     amplitude");
    EXPECT_GT(length, 0.03);
    EXPECT_LT(length, 2.5);
    EXPECT_LT(peak, 0.9);  // below -1 dBFS: no clipping
    EXPECT_GT(rms, 0.02);  // and not silent

    // Both ends start and finish at rest: no click when the sound starts or is cut off at its end.
    const int16_t* pcm = reinterpret_cast<const int16_t*>(bytes.data() + 44);
    size_t n = (bytes.size() - 44) / 2;
    EXPECT_LT(std::abs(pcm[0]), 330);
    EXPECT_LT(std::abs(pcm[n - 1]), 330);
  }
}

TEST(Music, ModulesLoadInLibxmpLastAMinuteAndMakeSound) {
  for (const char* name : KModules) {
    SCOPED_TRACE(name);
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module(ctx, Module(name).c_str()), 0);
    ASSERT_EQ(xmp_start_player(ctx, 44100, 0), 0);
    xmp_frame_info info;
    xmp_get_frame_info(ctx, &info);
    EXPECT_GE(info.total_time, 60000);
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    EXPECT_GE(mi.mod->chn, 4);

    for (int at : {0, 30000}) {  // the opening and the middle of the song
      xmp_seek_time(ctx, at);
      std::vector<int16_t> pcm(44100 * 2 * 6);
      ASSERT_EQ(xmp_play_buffer(ctx, pcm.data(), static_cast<int>(pcm.size() * 2), 0), 0);
      TLevels l = Measure(pcm.data(), pcm.size());
      EXPECT_GT(l.Rms, 0.03) << "at " << at;
      EXPECT_LT(l.Peak, 0.98) << "at " << at;
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
}

TEST(Music, ModulesPlayInOpenMpt) {
  for (const char* name : KModules) {
    SCOPED_TRACE(name);
    fs::path raw = fs::temp_directory_path() / ("gw_openmpt_" + std::to_string(getpid()) + ".raw");
    std::string cmd =
        "openmpt123 --quiet --batch --stdout --no-float --samplerate 44100 --end-time 6 '" +
        Module(name) + "' > '" + raw.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto bytes = ReadFile(raw.string());
    fs::remove(raw);
    ASSERT_GT(bytes.size(), 44100u * 4 * 5);
    TLevels l = Measure(reinterpret_cast<const int16_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_GT(l.Rms, 0.02);
    EXPECT_LT(l.Peak, 0.98);
  }
}

TEST(Generators, MakeTheSameBytesAgain) {
  fs::path dir = fs::temp_directory_path() / ("gw_regen_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string effects;
  for (const char* name : KEffects)
    effects += std::string(" '") + GW_ASSETS_DIR + "/sound/" + name + ".sfx'";
  ASSERT_EQ(
      std::system((std::string("'") + GW_SFXGEN + "' '" + dir.string() + "'" + effects).c_str()),
      0);
  for (const char* name : KEffects)
    EXPECT_EQ(ReadFile((dir / (std::string(name) + ".wav")).string()),
              ReadFile(std::string(GW_WAV_DIR) + "/" + name + ".wav"))
        << name;
  const char* const scores[][2] = {{"menu", "1.xm"}, {"play", "2.xm"}};
  for (auto& s : scores) {
    std::string out = (dir / s[1]).string();
    std::string cmd = std::string("'") + GW_XMGEN + "' '" + GW_ASSETS_DIR + "/music/" + s[0] +
                      ".txt' '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadFile(out), ReadFile(Module(s[1]))) << s[1];
  }
  // A score with a mistake is refused with a message naming the line, and leaves no file behind.
  std::ofstream(dir / "bad.txt")
      << "title x\nchannels 4\ninstrument a\n  wave sine\nphrase p\n  C4-8 Q9\n"
         "pattern P 16\n  1 a p\norder P\n";
  std::string message =
      RunCommand(std::string("'") + GW_XMGEN + "' '" + (dir / "bad.txt").string() + "' '" +
                 (dir / "bad.xm").string() + "' 2>&1");
  EXPECT_NE(message.find("bad.txt:8"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(dir / "bad.xm"));
  fs::remove_all(dir);
}

#ifdef GW_HAVE_SOUND_ARCHIVE
// The packed archive as the game uses it: every sound it names plays through the mixer and ends.
TEST(SoundArchive, EveryGameSoundPlaysThroughTheMixer) {
  TWaveCollection list;
  list.LoadFromFile(std::string(GW_SOUND_DIR) + "/GSnd.dxg");
  TMixer mixer(44100);
  list.Initialize(&mixer);
  list.Restore();
  for (const char* name : {"Aaaa", "Beep", "Big", "Die", "Ham1", "Ham2", "Ham3", "Over", "Level"}) {
    SCOPED_TRACE(name);
    TWaveCollectionItem& item = list.Find(name);
    EXPECT_FALSE(item.Looped());
    item.Play(false);
    ASSERT_EQ(mixer.PlayingCount(), 1);
    std::vector<int16_t> out(4410 * 2);
    double peak = 0, sum = 0;
    size_t count = 0;
    int blocks = 0;
    for (; mixer.PlayingCount() > 0 && blocks < 40; ++blocks) {  // at most 4 s
      mixer.Mix(out.data(), 4410);
      for (int16_t s : out) {
        peak = std::max(peak, std::fabs(s / 32768.0));
        sum += (s / 32768.0) * (s / 32768.0);
        ++count;
      }
    }
    EXPECT_LT(blocks, 40);
    EXPECT_LT(peak, 0.9);
    EXPECT_GT(std::sqrt(sum / count), 0.01);
  }
}
#endif

#ifdef GW_HAVE_SDL

double MixedRms(TMixer& mixer, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  mixer.Mix(out.data(), frames);
  return Measure(out.data(), out.size()).Rms;
}

TEST(XmpMusicPlayer, LoadsOnlyModulesAndFailsWithZero) {
  TXmpMusicPlayer music;
  EXPECT_NE(music.SongLoadFromFile(Module("1.xm")), 0u);
  EXPECT_EQ(music.SongLoadFromFile(Module("missing.xm")), 0u);
  fs::path dir = fs::temp_directory_path() / ("gw_xmp_" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto bytes = ReadFile(Module("1.xm"));
  std::ofstream(dir / "cut.xm", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), 200);
  std::ofstream(dir / "text.xm") << "not a module at all\n";
  EXPECT_EQ(music.SongLoadFromFile((dir / "cut.xm").string()), 0u);
  EXPECT_EQ(music.SongLoadFromFile((dir / "text.xm").string()), 0u);
  EXPECT_EQ(music.SongLoadFromFile(dir.string()), 0u);  // a folder
  fs::remove_all(dir);
  music.SongPlay(0);  // handles that name nothing are ignored
  music.SongStop(12345);
  EXPECT_FALSE(music.IsPlaying());
}

TEST(XmpMusicPlayer, PlaysThroughTheMixerStopsResumesAndReplaces) {
  TMixer mixer(44100);
  TXmpMusicPlayer music(44100);
  music.AttachTo(mixer);
  uintptr_t menu = music.SongLoadFromFile(Module("1.xm"));
  ASSERT_NE(menu, 0u);
  EXPECT_EQ(MixedRms(mixer, 4410), 0.0);  // loaded, not yet playing
  music.SongPlay(menu);
  EXPECT_GT(MixedRms(mixer, 44100 * 3), 0.03);
  music.SongStop(menu);
  EXPECT_EQ(MixedRms(mixer, 4410), 0.0);
  music.SongPlay(menu);  // resumes
  EXPECT_GT(MixedRms(mixer, 44100 * 2), 0.03);

  uintptr_t play = music.SongLoadFromFile(Module("2.xm"));
  ASSERT_NE(play, 0u);
  EXPECT_EQ(music.LoadedCount(), 2);
  music.SongPlay(play);  // replaces the menu song, which is released
  EXPECT_EQ(music.LoadedCount(), 1);
  EXPECT_GT(MixedRms(mixer, 44100 * 2), 0.03);
  music.SongStop(menu);  // a released handle does nothing
  EXPECT_TRUE(music.IsPlaying());

  // The game reloads on every screen change: memory stays bounded however often it does.
  for (int i = 0; i < 5; ++i)
    music.SongPlay(music.SongLoadFromFile(Module(i % 2 ? "1.xm" : "2.xm")));
  EXPECT_EQ(music.LoadedCount(), 1);
  for (int i = 0; i < 3; ++i) music.SongLoadFromFile(Module("1.xm"));
  EXPECT_EQ(music.LoadedCount(), 2);  // the current song and the newest load
  EXPECT_GT(MixedRms(mixer, 44100), 0.03);
}

// A module whose frames hold no samples once made the audio thread wait for ever inside libxmp,
// holding the lock every music call of the game waits for.
TEST(XmpMusicPlayer, ModuleWithoutSoundIsSilentAndNeverHangs) {
  TMixer mixer(44100);
  TXmpMusicPlayer music(44100);
  music.AttachTo(mixer);
  const uintptr_t song = music.SongLoadFromFile(GW_TEST_DATA_DIR "/no-channels.xm");
  ASSERT_NE(song, 0u) << "libxmp takes the module; playing it is what went wrong";
  music.SongPlay(song);
  EXPECT_EQ(MixedRms(mixer, 44100), 0.0);
  music.SongStop(song);
  music.SongPlay(music.SongLoadFromFile(Module("1.xm")));  // the game's calls still answer
  EXPECT_GT(MixedRms(mixer, 44100 * 2), 0.03);
}

TEST(XmpMusicPlayer, SongLoopsForEver) {
  TMixer mixer(44100);
  TXmpMusicPlayer music(44100);
  music.AttachTo(mixer);
  music.SongPlay(music.SongLoadFromFile(Module("2.xm")));
  std::vector<int16_t> out(44100 * 2);
  for (int second = 0; second < 100; ++second) mixer.Mix(out.data(), 44100);  // past the song's end
  EXPECT_GT(Measure(out.data(), out.size()).Rms, 0.03);
}

#endif

}  // namespace
