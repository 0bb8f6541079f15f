// gulpwater-soak: hours of play in virtual time. A random player (keys, pointer, pauses, focus
// changes, menus, name entry, uploads) drives the real game through the headless runner, which
// sends its results to a gulpwater-scores of the soak's own; every dump is checked, and the
// runner's memory is reported as the hours pass. Seeded: the same seed plays the same game.
//
//   gulpwater-soak [--hours H] [--minutes M] [--seed N] [--assets DIR] [--report-minutes M]
//
// Exit code 0 when the game played to the end without a fault, 1 when it did not (each fault is
// printed), 2 on a bad command line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../ServerProcess.h"
#include "engine/headless/HeadlessPlatform.h"
#include "scores/WorldClient.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int KFrameMs = 20;
constexpr int KFramesPerMinute = 60000 / KFrameMs;
constexpr int KMaxSprites = 400;  // far above any screen the game builds

// --- The runner as a child process ---------------------------------------------------------------

class TRunner {
 public:
  bool Start(const std::vector<std::string>& argv, const std::string& errLog) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&FPid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    FIn = in[1];
    FOut = out[0];
    return rc == 0;
  }

  bool Send(const std::string& lines) {
    std::string_view s = lines;
    while (!s.empty()) {
      const ssize_t n = ::write(FIn, s.data(), s.size());
      if (n <= 0) return false;
      s.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // The next line the runner prints; false when none comes within the time given.
  bool ReadLine(std::string& line, std::chrono::seconds patience) {
    const auto deadline = TClock::now() + patience;
    for (;;) {
      const size_t nl = FBuf.find('\n');
      if (nl != std::string::npos) {
        line = FBuf.substr(0, nl);
        FBuf.erase(0, nl + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
      if (left.count() <= 0) return false;
      pollfd p{FOut, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[65536];
      const ssize_t n = ::read(FOut, chunk, sizeof chunk);
      if (n <= 0) return false;
      FBuf.append(chunk, static_cast<size_t>(n));
    }
  }

  // Ends the script and waits for the runner's exit code (-1 when it had to be killed).
  int Finish(std::chrono::seconds patience) {
    ::close(FIn);
    FIn = -1;
    const auto deadline = TClock::now() + patience;
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(FPid, &status, WNOHANG);
      if (done == FPid) break;
      if (TClock::now() > deadline) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, &status, 0);
        FPid = -1;
        return -1;
      }
      std::string ignored;
      ReadLine(ignored, std::chrono::seconds(1));
    }
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  ~TRunner() {
    if (FIn >= 0) ::close(FIn);
    if (FOut >= 0) ::close(FOut);
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
    }
  }

  // Resident and peak resident memory of the runner in MB, from /proc.
  void Memory(double& rssMb, double& peakMb) const {
    std::ifstream status("/proc/" + std::to_string(FPid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) rssMb = std::atof(line.c_str() + 6) / 1024;
      if (line.rfind("VmHWM:", 0) == 0) peakMb = std::atof(line.c_str() + 6) / 1024;
    }
  }

 private:
  pid_t FPid = -1;
  int FIn = -1, FOut = -1;
  std::string FBuf;
};

// --- Reading a dump ------------------------------------------------------------------------------

// The text after "key": up to the next , } or ] outside a string (numbers, booleans, strings).
std::string Field(const std::string& json, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  const size_t at = json.find(k);
  if (at == std::string::npos) return {};
  size_t i = at + k.size();
  if (json[i] == '"') {
    const size_t end = json.find('"', i + 1);
    return json.substr(i + 1, end - i - 1);
  }
  const size_t end = json.find_first_of(",}]", i);
  return json.substr(i, end - i);
}
long Number(const std::string& json, const std::string& key) {
  return std::atol(Field(json, key).c_str());
}

struct TDump {
  std::string Screen;
  long Score = 0, Level = 0, Lives = 0, FishCount = 0, ObjCount = 0, Sprites = 0, MenuCursor = 0;
  long LiveFish = 0;  // fish sprites not yet dead
  double PlayerX = 0, PlayerY = 0;
  std::vector<std::pair<double, double>> Fish;  // where the live fish are
  bool Closed = false, Paused = false;
  std::vector<long> Table;  // the ten scores
  std::vector<std::string> Messages;
};

TDump Parse(const std::string& json) {
  TDump d;
  d.Screen = Field(json, "screen");
  d.Score = Number(json, "score");
  d.Level = Number(json, "level");
  d.Lives = Number(json, "lives");
  d.FishCount = Number(json, "fishCount");
  d.ObjCount = Number(json, "objCount");
  d.MenuCursor = Number(json, "menuCursor");
  d.Closed = Field(json, "closed") == "true";
  d.Paused = Field(json, "paused") == "true";
  if (json.find("\"player\":{") != std::string::npos) {  // its x and y come before any sprite's
    d.PlayerX = std::atof(Field(json, "x").c_str());
    d.PlayerY = std::atof(Field(json, "y").c_str());
  }
  const std::string spritesKey = "\"sprites\":{\"count\":";
  const size_t sprites = json.find(spritesKey);
  if (sprites != std::string::npos)
    d.Sprites = std::atol(json.c_str() + sprites + spritesKey.size());
  for (size_t at = json.find("{\"class\":\"TFish\""); at != std::string::npos;
       at = json.find("{\"class\":\"TFish\"", at + 1)) {
    const size_t end = json.find('}', at);
    const std::string entry = json.substr(at, end - at + 1);
    if (entry.find("\"dead\":true") != std::string::npos) continue;
    ++d.LiveFish;
    d.Fish.emplace_back(std::atof(Field(entry, "x").c_str()), std::atof(Field(entry, "y").c_str()));
  }
  // "hiScores":[["name",score],...]
  size_t at = json.find("\"hiScores\":[");
  const size_t end = json.find("]]", at);
  while (at != std::string::npos && at < end) {
    at = json.find("\",", at + 1);
    if (at == std::string::npos || at > end) break;
    d.Table.push_back(std::atol(json.c_str() + at + 2));
  }
  const size_t messages = json.find("\"messages\":[");
  if (messages != std::string::npos) {
    const size_t close = json.find(']', messages);
    for (size_t q = json.find('"', messages + 12); q != std::string::npos && q < close;) {
      const size_t e = json.find('"', q + 1);
      d.Messages.push_back(json.substr(q + 1, e - q - 1));
      q = json.find('"', e + 1);
    }
  }
  return d;
}

// --- The random player ---------------------------------------------------------------------------

class TPlayerBot {
 public:
  explicit TPlayerBot(uint32_t seed) : FRandom(seed) {}

  // Input for one step on the screen shown, with the frames it runs (counted in frames).
  std::string Step(const TDump& d, int& frames) {
    std::string s;
    frames = Pick(1, 30);
    Uploading = false;
    const std::string& screen = d.Screen;
    if (screen == "Exit?") {
      s = "keyup 27\n";  // the soak plays on; every exit question is answered no
    } else if (screen == "Menu") {
      s = Menu(d);
    } else if (screen == "Game") {
      s = Game(d, frames);
    } else if (screen == "ExitGame?") {
      s = Chance(70) ? "keyup 78\n" : "keyup 89\n";
    } else if (screen == "EnterName") {
      s = Name();
    } else if (screen == "Send") {
      // Left then Enter sends to the world table; Right then Enter only keeps the result here.
      Uploading = Chance(70);
      s = std::string(Uploading ? "keyup 37\n" : "keyup 39\n") + "keyup 13\n";
    } else if (screen == "Clear?") {
      s = Chance(20) ? "keyup 89\n" : "keyup 78\n";
    } else if (screen == "Options") {
      s = Options();
    } else if (screen == "HiScores" || screen == "Help") {
      s = Pages();
    } else {
      frames = Pick(10, 100);  // game over, skeleton: wait
    }
    if (Chance(3)) s += Pointer(false);
    s += "frames " + std::to_string(frames) + "\n";
    if (Chance(2)) {
      const int away = Pick(1, 50);
      s += "deactivate\nframes " + std::to_string(away) + "\nactivate\n";
      frames += away;
    }
    return s;
  }

  bool Uploading = false;  // the last step answered "Send" with yes

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRandom); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  std::string Key(int vk) { return "keyup " + std::to_string(vk) + "\n"; }
  std::string Pointer(bool click) {
    std::string s =
        "mousemove " + std::to_string(Pick(0, 799)) + " " + std::to_string(Pick(0, 599)) + "\n";
    return click ? s + "click\n" : s;
  }

  std::string Menu(const TDump& d) {
    const int r = Pick(1, 100);
    if (r <= 40) return d.MenuCursor == 1 ? Key(13) : Key(38);  // mostly play
    if (r <= 60) return Key(Chance(50) ? 38 : 40);
    if (r <= 75) return Key(13);  // whatever is chosen
    if (r <= 85) return Pointer(true);
    if (r <= 90) return "close\n";
    if (r <= 95) return Key(27);
    return "keyup 13 alt\n";  // full screen and back
  }

  std::string Game(const TDump& d, int& frames) {
    frames = Pick(5, 120);
    std::string s;
    // Arrow keys held for a while, then let go; the pointer steers too. Half the time the player
    // heads for the nearest fish, whatever its size: it eats, grows and wins levels, or is eaten.
    int towards[2] = {0, 0};
    if (!d.Fish.empty() && Chance(50)) {
      auto nearest = *std::min_element(d.Fish.begin(), d.Fish.end(), [&](auto& a, auto& b) {
        return std::hypot(a.first - d.PlayerX, a.second - d.PlayerY) <
               std::hypot(b.first - d.PlayerX, b.second - d.PlayerY);
      });
      towards[0] = nearest.first > d.PlayerX ? 39 : 37;
      towards[1] = nearest.second > d.PlayerY ? 40 : 38;
      frames = Pick(5, 30);
    }
    for (int vk : {37, 38, 39, 40}) {
      const bool hold = towards[0] ? (vk == towards[0] || vk == towards[1]) : Chance(35);
      s += (hold ? "keydown " : "keyrelease ") + std::to_string(vk) + "\n";
    }
    const int r = Pick(1, 100);
    // A random player rarely beats the table; now and then it is handed a score that might, so
    // that name entry and uploads come round too.
    if (d.Level == 1 && d.Score == 0 && Chance(10))
      s += "set score " + std::to_string(Pick(0, 3000)) + "\n";
    // ...and now and then a life or two, so that some games last and reach the later levels.
    if (d.Lives == 1 && Chance(15)) s += "set lives 3\n";
    if (r <= 20)
      s += Pointer(false);
    else if (r <= 23)
      s += Key(80);  // pause or go on
    else if (r <= 25)
      s += Key(27);  // "leave the game?"
    else if (r <= 26)
      s += "close\n";
    else if (r <= 27)
      s += "sysmin\nframes 10\nsysmax\n";
    if (d.Paused && Chance(30)) s += Key(80);
    return s;
  }

  std::string Name() {
    std::string s;
    for (int i = Pick(0, 4); i > 0; --i) {
      const int r = Pick(1, 10);
      if (r <= 6)
        s += "keyup " + std::to_string(Pick('A', 'Z')) + (Chance(50) ? " shift" : "") + "\n";
      else if (r <= 8)
        s += Key(Pick('0', '9'));
      else
        s += Key(8);
    }
    if (Chance(25)) s += Key(13);
    return s;
  }

  std::string Options() {
    const int r = Pick(1, 100);
    if (r <= 30) return Key(Chance(50) ? 38 : 40);
    if (r <= 55) return Key(Chance(50) ? 37 : 39);
    if (r <= 70) return Key(13);
    if (r <= 85) return Key(Pick('A', 'Z'));
    if (r <= 90) return Pointer(true);
    return Key(27);
  }

  std::string Pages() {
    const int r = Pick(1, 100);
    if (r <= 40) return Key(Pick(37, 40));
    if (r <= 70) return Key(13);
    if (r <= 85) return Pointer(true);
    return Key(27);
  }

  std::mt19937 FRandom;
};

int Usage() {
  std::fprintf(stderr,
               "usage: gulpwater-soak [--hours H] [--minutes M] [--seed N] [--assets DIR] "
               "[--report-minutes M]\n");
  return 2;
}

std::string ExeDir() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

}  // namespace

int main(int argc, char** argv) {
  double minutes = 120;
  uint32_t seed = 1;
  int reportMinutes = 10;
  std::string assets = ExeDir();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    if (a == "--hours")
      minutes = 60 * std::atof(v);
    else if (a == "--minutes")
      minutes = std::atof(v);
    else if (a == "--seed")
      seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    else if (a == "--assets")
      assets = fs::absolute(v).string();
    else if (a == "--report-minutes")
      reportMinutes = std::max(1, std::atoi(v));
    else
      return Usage();
  }
  if (minutes <= 0) return Usage();

  std::string dir = MakeScratchProgramDir(assets);
  if (dir.empty()) {
    std::printf("skipped: no generated assets in %s\n", assets.c_str());
    return 77;
  }
  gwtest::TServerProcess server;
  if (!server.Start("sqlite:" + dir + "scores.db")) {
    std::printf("FAIL: the score server did not start: %s\n", server.Error.c_str());
    return 1;
  }
  TRunner runner;
  const std::string errLog = dir + "runner.log";
  if (!runner.Start({ExeDir() + "/gulpwater-headless", "--seed", std::to_string(seed),
                     "--program-dir", dir, "--score-server", server.Address(), "-"},
                    errLog)) {
    std::printf("FAIL: cannot start the headless runner\n");
    return 1;
  }

  const long totalFrames = static_cast<long>(minutes * KFramesPerMinute);
  const auto started = TClock::now();
  TPlayerBot bot(seed);
  TDump last;
  last.Screen = "Menu";
  long frames = 0, games = 0, levelsWon = 0, steps = 0, maxSprites = 0, faults = 0, uploads = 0;
  long nextReport = static_cast<long>(reportMinutes) * KFramesPerMinute;
  double rss = 0, peak = 0;
  auto fault = [&](const std::string& what) {
    if (++faults <= 20)
      std::printf("FAIL at frame %ld (screen %s): %s\n", frames, last.Screen.c_str(), what.c_str());
  };
  std::printf("soak: %.0f virtual minutes, seed %u, runner pid memory in MB\n", minutes, seed);
  std::printf("%8s %9s %6s %7s %8s %8s %8s %8s\n", "virtual", "frames", "games", "levels",
              "uploads", "sprites", "rss", "peak");

  while (frames < totalFrames && faults == 0) {
    int n = 0;
    const std::string lines = bot.Step(last, n) + "dump\n";
    if (!runner.Send(lines)) {
      fault("the runner stopped reading its script");
      break;
    }
    std::string json;
    if (!runner.ReadLine(json, std::chrono::seconds(120))) {
      fault("no dump from the runner (it ended, or said nothing for two minutes)");
      break;
    }
    frames += n;
    ++steps;
    const TDump d = Parse(json);

    if (d.Closed) fault("the game closed");
    if (d.Sprites < 1 || d.Sprites > KMaxSprites) fault("sprites: " + std::to_string(d.Sprites));
    maxSprites = std::max(maxSprites, d.Sprites);
    for (size_t i = 1; i < d.Table.size(); ++i)
      if (d.Table[i] > d.Table[i - 1]) fault("the table is out of order");
    if (d.Table.size() != 10) fault("the table does not have ten entries");
    for (const auto& m : d.Messages) fault("message box: " + m);
    if (d.Lives < 0 || d.Lives > 3) fault("lives " + std::to_string(d.Lives));
    if (d.Screen == "Game") {
      if (d.ObjCount < 0 || d.ObjCount > 5) fault("objects " + std::to_string(d.ObjCount));
      if (d.FishCount < 0 || d.FishCount > d.LiveFish)
        fault("fish counted " + std::to_string(d.FishCount) + ", swimming " +
              std::to_string(d.LiveFish));
      const bool sameGame = last.Screen == "Game" || last.Screen == "ExitGame?";
      if (sameGame && d.Level < last.Level) fault("the level went down");
      if (sameGame && d.Level > last.Level) ++levelsWon;
      if (!sameGame) ++games;
    }
    if (bot.Uploading && d.Screen == "HiScores") ++uploads;
    last = d;

    if (frames >= nextReport || frames >= totalFrames) {
      runner.Memory(rss, peak);
      const long m = frames / KFramesPerMinute;
      std::printf("%5ld:%02ld %9ld %6ld %7ld %8ld %8ld %8.0f %8.0f\n", m / 60, m % 60, frames,
                  games, levelsWon, uploads, maxSprites, rss, peak);
      std::fflush(stdout);
      nextReport += static_cast<long>(reportMinutes) * KFramesPerMinute;
    }
  }

  // Every upload the player confirmed reached the table (a failed one shows a message above).
  THttpClient http("127.0.0.1", server.Port);
  const THttpResult table = http.Get("/api/scores?limit=1");
  const long stored = std::atol(Field(table.Body, "total").c_str());
  if (!table.Ok)
    fault("the score server does not answer: " + table.Error);
  else if (stored != uploads)
    fault("uploads confirmed " + std::to_string(uploads) + ", stored " + std::to_string(stored));

  const int code = runner.Finish(std::chrono::seconds(120));
  std::string log = gwtest::ReadAll(errLog);
  if (code != 0) fault("the runner ended with exit code " + std::to_string(code));
  for (const char* bad : {"Sanitizer", "runtime error:", "terminate called"})
    if (log.find(bad) != std::string::npos)
      fault(std::string("the runner's stderr has '") + bad + "'");
  if (faults > 0 && !log.empty()) std::printf("runner stderr:\n%s\n", log.substr(0, 6000).c_str());
  if (server.Kill(SIGTERM) != 0) fault("the score server did not end cleanly:\n" + server.Log());

  const double wall = std::chrono::duration<double>(TClock::now() - started).count();
  std::printf(
      "%s: %ld frames (%.2f virtual hours) in %ld steps, %ld games, %ld levels won, "
      "%ld uploads stored, at most %ld sprites, runner peak %.0f MB, %.0f s of wall time\n",
      faults ? "FAILED" : "passed", frames, frames / (60.0 * KFramesPerMinute), steps, games,
      levelsWon, uploads, maxSprites, peak, wall);
  fs::remove_all(dir);
  return faults ? 1 : 0;
}
