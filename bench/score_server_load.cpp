// score_server_load: simulated players against the real gulpwater-scores, on SQLite and on a
// PostgreSQL cluster of its own (fsync on, as in service). Each player is one cookie session that
// sends results again and again the way the game does (version query, then upload, each on a new
// connection, through the game's own HTTP client). Prints accepted uploads per second and the
// p50/p99 latency of each request and of the whole send, and in the same run the requests per
// second of /healthz, the HTTP layer's ceiling on this machine.
//
//   score_server_load [--players N] [--seconds S] [--stores sqlite,postgresql]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "../tests/ServerProcess.h"
#include "scores/UploadCodec.h"
#include "scores/WorldClient.h"

using namespace gwtest;

namespace {

struct TTimes {
  std::vector<double> Version, Upload, Send, Health;  // milliseconds
  long Accepted = 0, Refused = 0;
};

double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Runs players threads of work(player, times) until the time is up; merges what they measured.
template <class TWork>
TTimes RunPlayers(int players, double seconds, TWork work) {
  std::vector<TTimes> each(static_cast<size_t>(players));
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < players; ++i)
    threads.emplace_back([&, i] {
      while (!stop) work(i, each[static_cast<size_t>(i)]);
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  TTimes all;
  for (auto& t : each) {
    all.Version.insert(all.Version.end(), t.Version.begin(), t.Version.end());
    all.Upload.insert(all.Upload.end(), t.Upload.begin(), t.Upload.end());
    all.Send.insert(all.Send.end(), t.Send.begin(), t.Send.end());
    all.Health.insert(all.Health.end(), t.Health.begin(), t.Health.end());
    all.Accepted += t.Accepted;
    all.Refused += t.Refused;
  }
  return all;
}

TTimes Sends(uint16_t port, int players, double seconds) {
  std::vector<THttpClient> clients;
  for (int i = 0; i < players; ++i) clients.emplace_back("127.0.0.1", port);
  std::vector<uint32_t> counter(static_cast<size_t>(players));
  return RunPlayers(players, seconds, [&](int i, TTimes& t) {
    THttpClient& http = clients[static_cast<size_t>(i)];
    const auto start = TClock::now();
    const THttpResult version = http.Get(TWorldClient::VersionTarget);
    const auto mid = TClock::now();
    if (!version.Ok || !ReplyAccepted(version.Body)) {
      ++t.Refused;
      return;
    }
    const std::string message =
        BuildUploadMessage("P" + std::to_string(i), ++counter[static_cast<size_t>(i)], UploadKey,
                           ParseToken(version.Body), "bench");
    const THttpResult upload = http.Get(TWorldClient::UploadTargetPrefix + EncodeUpload(message));
    const auto end = TClock::now();
    t.Version.push_back(Ms(mid - start));
    t.Upload.push_back(Ms(end - mid));
    t.Send.push_back(Ms(end - start));
    if (upload.Ok && ReplyAccepted(upload.Body))
      ++t.Accepted;
    else
      ++t.Refused;
  });
}

TTimes Health(uint16_t port, int players, double seconds) {
  return RunPlayers(players, seconds, [&](int, TTimes& t) {
    THttpClient http("127.0.0.1", port);
    const auto start = TClock::now();
    const THttpResult r = http.Get("/healthz");
    t.Health.push_back(Ms(TClock::now() - start));
    if (r.Ok)
      ++t.Accepted;
    else
      ++t.Refused;
  });
}

void Measure(const std::string& store, const std::string& db, int players, double seconds) {
  TServerProcess server;
  if (!server.Start(db)) {
    std::printf("%-10s cannot start the server: %s\n", store.c_str(), server.Error.c_str());
    return;
  }
  Sends(server.Port, players, 1.0);  // warm up: connections, caches, the first pages of the table
  TTimes s = Sends(server.Port, players, seconds);
  TTimes h = Health(server.Port, players, seconds);
  const double uploadsPerSecond = static_cast<double>(s.Accepted) / seconds;
  const double healthPerSecond = static_cast<double>(h.Accepted) / seconds;
  std::printf(
      "%-10s uploads %7.0f/s accepted (%ld refused)  send p50 %6.2f ms p99 %6.2f ms  "
      "version p50 %5.2f p99 %6.2f  upload p50 %5.2f p99 %6.2f\n",
      store.c_str(), uploadsPerSecond, s.Refused, Percentile(s.Send, .5), Percentile(s.Send, .99),
      Percentile(s.Version, .5), Percentile(s.Version, .99), Percentile(s.Upload, .5),
      Percentile(s.Upload, .99));
  std::printf(
      "%-10s /healthz %7.0f/s (%ld failed)  p50 %5.2f ms p99 %6.2f ms  "
      "uploads at %.2f of the /healthz rate\n",
      store.c_str(), healthPerSecond, h.Refused, Percentile(h.Health, .5),
      Percentile(h.Health, .99), healthPerSecond > 0 ? uploadsPerSecond / healthPerSecond : 0);
  std::fflush(stdout);
  server.Kill(SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
  int players = 64;
  double seconds = 10;
  std::string stores = "sqlite,postgresql";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--players"))
      players = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::max(1.0, std::atof(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--stores"))
      stores = argv[i + 1];
    else {
      std::fprintf(
          stderr,
          "usage: score_server_load [--players N] [--seconds S] [--stores sqlite,postgresql]\n");
      return 2;
    }
  }
  std::printf("%d players, %.0f s per measurement, %u cores\n", players, seconds,
              std::thread::hardware_concurrency());
  if (stores.find("sqlite") != std::string::npos) {
    const std::string scratch = MakeScratchDir("bench");
    Measure("sqlite", "sqlite:" + scratch + "/scores.db", players, seconds);
    std::filesystem::remove_all(scratch);
  }
  if (stores.find("postgresql") != std::string::npos) {
    TPgCluster cluster(true);
    if (!cluster.Create()) {
      std::printf("postgresql: no cluster: %s\n", cluster.Error.c_str());
      return 1;
    }
    const std::string db = cluster.NewDatabase();
    Measure("postgresql", db, players, seconds);
  }
  return 0;
}
