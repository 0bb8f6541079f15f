// The score server under faults, with players uploading all the while: the server killed outright,
// PostgreSQL stopped and started again, the disk full under SQLite, and a client that opens a
// thousand connections and says nothing. No upload the server answered OK for may be lost, and
// every other answer must be a clean refusal.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "ServerFixture.h"

using namespace gwtest;

namespace {

// Players sending results in a loop from a few threads, counting what the server said.
class TLoad {
 public:
  TLoad(uint16_t port, int players, const std::string& prefix) {
    FPort = port;
    for (int i = 0; i < players; ++i)
      FThreads.emplace_back([this, i, prefix] { Play(prefix + std::to_string(i)); });
  }
  ~TLoad() { Stop(); }

  void Stop() {
    FStop = true;
    for (auto& t : FThreads)
      if (t.joinable()) t.join();
  }
  // Points the players at another port (a restarted server).
  void SetPort(uint16_t port) { FPort = port; }

  std::vector<std::pair<std::string, uint32_t>> Accepted() {
    std::lock_guard<std::mutex> lock(FLock);
    return FAccepted;
  }
  int AcceptedCount() {
    std::lock_guard<std::mutex> lock(FLock);
    return static_cast<int>(FAccepted.size());
  }
  std::atomic<int> Refused{0};      // an HTTP reply that was not OK
  std::atomic<int> NoReply{0};      // no HTTP reply at all (the server was down or killed)
  std::atomic<int> AcceptedBad{0};  // a reply that started with OK but was not a 200

 private:
  static constexpr int MaxSends = 2000;  // per player: the load is bounded whatever happens

  void Play(const std::string& name) {
    for (uint32_t i = 0; i < MaxSends && !FStop; ++i) {
      TPlayer p(FPort);
      p.Http.SetTimeoutMs(THttpClient::DefaultTimeoutMs);
      const std::string token = p.Token();
      if (token.empty()) {
        Count(p.LastVersion);
        continue;
      }
      const THttpResult r = p.Upload(token, name, i);
      if (r.Ok && ReplyAccepted(r.Body)) {
        std::lock_guard<std::mutex> lock(FLock);
        FAccepted.emplace_back(name, i);
      } else {
        Count(r);
      }
    }
  }
  void Count(const THttpResult& r) {
    if (r.Status == 0)
      ++NoReply;
    else if (ReplyAccepted(r.Body))
      ++AcceptedBad;
    else
      ++Refused;
    std::this_thread::sleep_for(20ms);  // a player who was turned away waits a little
  }

  std::atomic<bool> FStop{false};
  std::atomic<uint16_t> FPort{0};
  std::mutex FLock;
  std::vector<std::pair<std::string, uint32_t>> FAccepted;
  std::vector<std::thread> FThreads;
};

// Waits until the load has had n more uploads accepted, for at most the given time.
bool WaitForAccepted(TLoad& load, int n, std::chrono::seconds within) {
  const int target = load.AcceptedCount() + n;
  const auto deadline = TClock::now() + within;
  while (load.AcceptedCount() < target && TClock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  return load.AcceptedCount() >= target;
}

void ExpectAllThere(const std::vector<std::pair<std::string, uint32_t>>& accepted, uint16_t port) {
  const auto rows = AllScores(port);
  const std::multiset<std::pair<std::string, uint32_t>> table(rows.begin(), rows.end());
  int missing = 0;
  for (const auto& a : accepted) missing += table.count(a) == 0;
  EXPECT_EQ(missing, 0) << "of " << accepted.size() << " accepted uploads";
  EXPECT_GE(rows.size(), accepted.size());
}

std::string DatabaseFor(const std::string& kind, const std::string& scratch) {
  return kind == "sqlite" ? "sqlite:" + scratch + "/scores.db" : SharedCluster().NewDatabase();
}

class ServerKillTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerKillTest, EveryAcceptedUploadOutlivesSigkill) {
  const std::string scratch = MakeScratchDir("kill");
  const std::string db = DatabaseFor(GetParam(), scratch);
  ASSERT_FALSE(db.empty());
  TServerProcess server;
  ASSERT_TRUE(server.Start(db)) << server.Error;
  TLoad load(server.Port, 8, "k");
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(WaitForAccepted(load, 100, 30s)) << "round " << round << ": " << server.Log();
    EXPECT_EQ(server.Kill(SIGKILL), 128 + SIGKILL);
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(server.Start(db)) << server.Error;
    load.SetPort(server.Port);
  }
  load.Stop();
  std::printf("[ SIGKILL  ] %s: %d accepted, %d refused, %d without a reply\n", GetParam().c_str(),
              load.AcceptedCount(), load.Refused.load(), load.NoReply.load());
  EXPECT_EQ(load.AcceptedBad, 0);
  ExpectAllThere(load.Accepted(), server.Port);
  std::filesystem::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerKillTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(ServerFaults, PostgresStoppedAndStartedUnderLoad) {
  const std::string db = SharedCluster().NewDatabase();
  ASSERT_FALSE(db.empty());
  TServerProcess server;
  ASSERT_TRUE(server.Start(db)) << server.Error;
  TLoad load(server.Port, 4, "p");
  ASSERT_TRUE(WaitForAccepted(load, 50, 30s));

  ASSERT_TRUE(SharedCluster().Stop());
  // An upload committed just before the stop may still be on its way back to its player.
  std::this_thread::sleep_for(300ms);
  const int acceptedWhileDown = load.AcceptedCount();
  const int refusedBefore = load.Refused;
  std::this_thread::sleep_for(1200ms);
  const THttpResult health = Fetch(server.Port, "/healthz");
  EXPECT_EQ(health.Status, 503) << health.Body;
  EXPECT_EQ(load.AcceptedCount(), acceptedWhileDown);
  EXPECT_GT(load.Refused, refusedBefore);  // answered, and not with OK

  ASSERT_TRUE(SharedCluster().Start()) << SharedCluster().Error;
  EXPECT_TRUE(WaitForAccepted(load, 50, 30s)) << "the server did not come back by itself";
  load.Stop();
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(Fetch(server.Port, "/healthz").Body, "ok\n");
  std::printf("[ PG STOP  ] %d accepted, %d refused, %d without a reply\n", load.AcceptedCount(),
              load.Refused.load(), load.NoReply.load());
  EXPECT_EQ(load.NoReply, 0);
  EXPECT_EQ(load.AcceptedBad, 0);
  ExpectAllThere(load.Accepted(), server.Port);
}

// Fills a file until the disk refuses more.
void FillDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::vector<char> block(64 * 1024, 'x');
  for (size_t size = block.size(); size > 0; size /= 2)
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  ::close(fd);
}

TEST(ServerFaults, FullDiskUnderSqliteRefusesCleanlyAndKeepsTheDatabase) {
  const std::string scratch = MakeScratchDir("disk");
  const std::string mnt = scratch + "/mnt";
  std::filesystem::create_directory(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m") != 0) {
    std::filesystem::remove_all(scratch);
    GTEST_SKIP() << "a small disk needs root to mount a tmpfs";
  }
  const std::string file = mnt + "/scores.db";
  TServerProcess server;
  ASSERT_TRUE(server.Start("sqlite:" + file)) << server.Error;
  std::vector<std::pair<std::string, uint32_t>> accepted;
  int refused = 0;
  auto send = [&](uint32_t i) {
    TPlayer p(server.Port);
    const std::string t = p.Token();
    const THttpResult r = t.empty() ? p.LastVersion : p.Upload(t, "d", i);
    if (r.Ok && ReplyAccepted(r.Body)) {
      accepted.emplace_back("d", i);
      return true;
    }
    EXPECT_EQ(r.Status, 503) << r.Error << " " << r.Body;  // an answer, and the right one
    ++refused;
    return false;
  };
  uint32_t i = 0;
  for (; i < 20; ++i) EXPECT_TRUE(send(i));

  FillDisk(mnt + "/filler");
  for (int tries = 0; tries < 3000 && refused < 20; ++tries) send(++i);
  EXPECT_GE(refused, 20) << "the full disk never showed";
  EXPECT_TRUE(server.Running());
  const THttpResult health = Fetch(server.Port, "/healthz");
  EXPECT_NE(health.Status, 0);

  std::filesystem::remove(mnt + "/filler");
  bool back = false;
  for (int tries = 0; tries < 20 && !back; ++tries) back = send(++i);
  EXPECT_TRUE(back) << "uploads did not resume with room on the disk";
  EXPECT_EQ(server.Kill(SIGTERM), 0);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string check;
  sqlite3_exec(
      db, "PRAGMA integrity_check",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += values[0] ? values[0] : "";
        return 0;
      },
      &check, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(check, "ok");
  ASSERT_TRUE(server.Start("sqlite:" + file)) << server.Error;
  ExpectAllThere(accepted, server.Port);
  std::printf("[ FULL DISK] %zu accepted, %d refused\n", accepted.size(), refused);
  server.Kill(SIGTERM);
  ::umount2(mnt.c_str(), MNT_DETACH);
  std::filesystem::remove_all(scratch);
}

int ConnectLoopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True once the server has closed the connection (after whatever reply it sent).
bool ClosedByServer(int fd, std::string* reply = nullptr) {
  char buf[512];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      if (reply) reply->append(buf, static_cast<size_t>(n));
      continue;
    }
    return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
  }
}

TEST(ServerFaults, HeaderLinesWithoutEndOrOneByteAtATimeEndTheRequest) {
  const std::string scratch = MakeScratchDir("slow");
  TServerProcess server;
  ASSERT_TRUE(server.Start("sqlite:" + scratch + "/scores.db")) << server.Error;
  // Header lines without end: refused once the request passes what any request needs.
  const int flood = ConnectLoopback(server.Port);
  ASSERT_GE(flood, 0);
  const std::string start = "GET /healthz HTTP/1.1\r\n";
  ::send(flood, start.data(), start.size(), MSG_NOSIGNAL);
  const std::string line = "X-More: " + std::string(1000, 'a') + "\r\n";
  size_t sent = 0;
  while (sent < 64 * 1024 * 1024 && ::send(flood, line.data(), line.size(), MSG_NOSIGNAL) > 0)
    sent += line.size();
  EXPECT_LT(sent, 64u * 1024 * 1024) << "the server kept reading";
  // A request that trickles in, a byte at a time: cut off rather than held for ever.
  const int drip = ConnectLoopback(server.Port);
  ASSERT_GE(drip, 0);
  const std::string slow = start + "X-Slow: " + std::string(200, 'a');
  bool cut = false;
  const auto deadline = TClock::now() + 30s;
  for (size_t i = 0; !cut && TClock::now() < deadline; i = (i + 1) % slow.size()) {
    if (::send(drip, &slow[i], 1, MSG_NOSIGNAL) != 1) cut = true;
    std::this_thread::sleep_for(200ms);
    cut = cut || ClosedByServer(drip);
  }
  EXPECT_TRUE(cut);
  ::close(flood);
  ::close(drip);
  // Meanwhile and after, players are served.
  TPlayer p(server.Port);
  EXPECT_TRUE(p.Send("Ann", 1));
  EXPECT_EQ(server.Kill(SIGTERM), 0);
  std::filesystem::remove_all(scratch);
}

TEST(ServerFaults, AThousandSilentConnectionsDoNotStopOtherPlayers) {
  rlimit r{};
  ::getrlimit(RLIMIT_NOFILE, &r);
  if (r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
  if (r.rlim_cur < 1200) GTEST_SKIP() << "this process may not open 1200 files";
  const std::string scratch = MakeScratchDir("silent");
  TServerProcess server;
  ASSERT_TRUE(server.Start("sqlite:" + scratch + "/scores.db")) << server.Error;

  std::vector<int> silent;
  for (int i = 0; i < 1000; ++i) {
    const int fd = ConnectLoopback(server.Port);
    ASSERT_GE(fd, 0) << i;
    silent.push_back(fd);
  }
  // Other players are served meanwhile, within the game's own time budget.
  for (uint32_t i = 0; i < 5; ++i) {
    TPlayer p(server.Port);
    p.Http.SetTimeoutMs(THttpClient::DefaultTimeoutMs);
    EXPECT_TRUE(p.Send("Ann", i)) << p.LastVersion.Error;
  }
  // And the silent ones are let go rather than held for ever.
  size_t closed = 0;
  const auto deadline = TClock::now() + 30s;
  std::vector<bool> done(silent.size());
  while (closed < silent.size() && TClock::now() < deadline) {
    for (size_t i = 0; i < silent.size(); ++i) {
      if (!done[i] && ClosedByServer(silent[i])) {
        done[i] = true;
        ++closed;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(closed, silent.size());
  for (int fd : silent) ::close(fd);
  EXPECT_TRUE(server.Running());
  EXPECT_EQ(server.Kill(SIGTERM), 0);
  std::filesystem::remove_all(scratch);
}

}  // namespace
