// gulpwater-scores: the world high-score server. Starts the store, listens, says where, and on
// SIGTERM or SIGINT finishes the requests in flight, closes the database and exits 0.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#include "server/HttpServer.h"
#include "server/Log.h"
#include "server/Options.h"
#include "server/PlayFiles.h"
#include "server/ScoreService.h"

namespace {

constexpr int BadStart = 2;
constexpr time_t TidyEverySeconds = 60;

// Many connections are each a file; the soft limit is often far below what the system allows.
void RaiseFileLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Every thread started from here on leaves SIGTERM and SIGINT to the one that waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  TServerOptions options;
  std::string error;
  if (!ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    LogLine(error + " (" + ServerUsage + ")");
    return BadStart;
  }
  RaiseFileLimit();

  std::unique_ptr<IScoreStore> store = OpenScoreStore(options.Database, error);
  if (!store) {
    LogLine("cannot open the database: " + error);
    return BadStart;
  }
  TScoreService service(*store, {options.RateLimit, HasBrowserBuild(options.WebDir)});
  TScoreHttpServer server(service, options.WebDir);
  if (!server.Bind(options.Host, options.Port, error)) {
    LogLine(error);
    return BadStart;
  }
  const bool v6 = options.Host.find(':') != std::string::npos;
  std::printf("listening on %s%s%s:%d\n", v6 ? "[" : "", options.Host.c_str(), v6 ? "]" : "",
              server.Port());
  std::fflush(stdout);

  std::atomic<bool> stopping{false};
  std::thread watcher([&] {
    const timespec tidyEvery{TidyEverySeconds, 0};
    service.Tidy();
    for (;;) {
      const int sig = sigtimedwait(&stopSignals, nullptr, &tidyEvery);
      if (sig == SIGTERM || sig == SIGINT) break;
      if (sig < 0 && errno == EAGAIN) service.Tidy();
    }
    stopping = true;
    server.Stop();
  });
  server.Run();
  if (!stopping) {
    // The listening socket failed; the watcher still waits for a signal, so send it one.
    LogLine("stopped listening unexpectedly");
    ::kill(::getpid(), SIGTERM);
    watcher.join();
    return 1;
  }
  watcher.join();
  return 0;
}
