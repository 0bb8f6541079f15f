// The world high-score answer through the real game and a real HTTP server on loopback: the exact
// requests, recording after two accepted replies, and every failure left on the question.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "ReplayFixture.h"
// After the game's headers (see there).
#include "TestSockets.h"

namespace {

// How the server gives its reply.
struct TServed {
  enum EHow {
    Whole,    // all at once, then the connection is closed
    Silent,   // nothing; the connection stays open until the server stops
    Trickle,  // one byte a second
    Endless,  // the bytes, then Filler again and again until the client goes away
    Reset,    // the bytes, then the connection is reset
  };
  TServed(std::string bytes = {}) : Bytes(std::move(bytes)), How(Bytes.empty() ? Silent : Whole) {}
  TServed(const char* bytes) : TServed(std::string(bytes)) {}
  TServed(EHow how, std::string bytes, std::string filler = {})
      : Bytes(std::move(bytes)), How(how), Filler(std::move(filler)) {}
  std::string Bytes;
  EHow How;
  std::string Filler;
};

// A one-thread HTTP server that answers each connection with the next scripted reply.
class TLoopbackServer {
 public:
  explicit TLoopbackServer(std::deque<TServed> replies) : FReplies(std::move(replies)) {
    StartTestSockets();
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(FListen, 8);
    socklen_t len = sizeof a;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
    Port = ntohs(a.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TLoopbackServer() {
    FStop = true;
    FThread.join();
    CloseTestSocket(FListen);
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> l(FMutex);
    return FRequests;
  }
  // Reply bytes the clients took, over all connections.
  uint64_t BytesSent() const { return FSent; }
  uint16_t Port = 0;

 private:
  // Sends the bytes unless the server stops or the client has gone; false then.
  bool Send(int c, std::string_view bytes) {
    while (!bytes.empty() && !FStop) {
      pollfd p{c, POLLOUT, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return false;
      FSent += static_cast<uint64_t>(n);
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return !FStop;
  }
  void Idle(std::chrono::milliseconds d) {
    for (auto end = std::chrono::steady_clock::now() + d;
         !FStop && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  void Serve() {
    while (!FStop) {
      pollfd p{};
      p.fd = FListen;
      p.events = POLLIN;
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(FListen, nullptr, nullptr);
      if (c < 0) continue;
      std::string req;
      char buf[4096];
      while (req.find("\r\n\r\n") == std::string::npos) {
        pollfd q{};
        q.fd = c;
        q.events = POLLIN;
        if (::poll(&q, 1, 2000) <= 0) break;
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      TServed reply;
      {
        std::lock_guard<std::mutex> l(FMutex);
        FRequests.push_back(req);
        if (!FReplies.empty()) {
          reply = FReplies.front();
          FReplies.pop_front();
        }
      }
      switch (reply.How) {
        case TServed::Whole:
          Send(c, reply.Bytes);
          break;
        case TServed::Silent:
          Idle(std::chrono::hours(1));
          break;
        case TServed::Trickle:
          for (size_t i = 0; i < reply.Bytes.size() && Send(c, reply.Bytes.substr(i, 1)); ++i)
            Idle(std::chrono::seconds(1));
          break;
        case TServed::Endless:
          if (Send(c, reply.Bytes))
            while (Send(c, reply.Filler)) {
            }
          break;
        case TServed::Reset: {
          Send(c, reply.Bytes);
          Idle(std::chrono::milliseconds(100));
          linger hard{1, 0};  // closing now sends a reset instead of the orderly end
          ::setsockopt(c, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
          break;
        }
      }
      CloseTestSocket(c);
    }
  }
  int FListen = -1;
  std::atomic<bool> FStop{false};
  std::atomic<uint64_t> FSent{0};
  std::thread FThread;
  std::mutex FMutex;
  std::deque<TServed> FReplies;
  std::vector<std::string> FRequests;
};

std::string Reply(const std::string& status, const std::string& body,
                  const std::string& extra = "") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extra + "\r\n" + body;
}

// After a lost game worth 700 points and the name "Ann", answers "Send" with YES, then presses
// Right (swallowed while the notice is pending), Enter (dismisses it) and Right (moves to NO).
const char* const kAnswerYes =
    "keyup 65 shift\nkeyup 78\nkeyup 78\nkeyup 13\nkeyup 13\ndump\n"
    "keyup 39\ndump\nkeyup 13\nkeyup 39\ndump\n";

TEST_F(PlayReplayTest, YesUploadsThenRecords) {
  TLoopbackServer server(
      {Reply("200 OK", "OK|1|2|3|tok|5", "Set-Cookie: sid=abc\r\n"), Reply("200 OK", "OK")});
  auto d = Run(LoseWithScore(700) +
                   "keyup 65 shift\nkeyup 78\nkeyup 78\nkeyup 13\nkeyup 13\n"
                   "frames 1\ndump\n",
               7, "127.0.0.1:" + std::to_string(server.Port));
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 1u);
  EXPECT_HAS(d[0], "\"screen\":\"HiScores\"");
  EXPECT_HAS(d[0],
             "[\"Anonymous\",700],[\"Ann\",700],[\"Anonymous\",600]");  // below the equal score
  EXPECT_HAS(d[0], "\"messages\":[]");
  auto req = server.Requests();
  ASSERT_EQ(req.size(), 2u);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port) + "\r\n";
  EXPECT_EQ(req[0],
            "GET /cgi/version.pl?version&prg=Gulpwater HTTP/1.1\r\n"
            "Content-Type: text/html\r\n" +
                host +
                "Accept: text/html, */*\r\n"
                "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
  // The upload carries the token and sends the kept cookie back, after the other header lines.
  EXPECT_EQ(req[1].rfind("GET /cgi/version.pl?hs&prg=Gulpwater&inf=", 0), 0u) << req[1];
  EXPECT_NE(
      req[1].find("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\nCookie: sid=abc\r\n\r\n"),
      std::string::npos)
      << req[1];
}

struct TFailureCase {
  const char* Name;
  std::deque<TServed> Replies;
  bool Refused;  // nothing listens at all
};

class SendFailureTest : public PlayReplayTest,
                        public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(SendFailureTest, LeavesTheQuestionOpenAndRecordsNothing) {
  const TFailureCase& c = GetParam();
  std::unique_ptr<TLoopbackServer> server;
  uint16_t port = 0;
  if (c.Refused) {
    TLoopbackServer gone({});
    port = gone.Port;  // closed again before the game connects
  } else {
    server = std::make_unique<TLoopbackServer>(c.Replies);
    port = server->Port;
  }
  auto start = std::chrono::steady_clock::now();
  auto d = Run(LoseWithScore(700) + kAnswerYes, 7, "127.0.0.1:" + std::to_string(port));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_HAS(d[0], "\"screen\":\"Send\"");
  EXPECT_HAS(d[0], "\"messages\":[\"Can't connect to server!\"]");
  EXPECT_HAS(d[0], "[\"Anonymous\",700],[\"Anonymous\",600]");  // nothing recorded
  EXPECT_HAS(d[1], "\"menuCursor\":1");                         // Right was swallowed
  EXPECT_HAS(d[2], "\"menuCursor\":2");                         // Enter cleared the notice
  EXPECT_HAS(d[2], "\"class\":\"TAsk\"");
  EXPECT_LT(seconds, 12.0) << "each request has a budget of 10 s";
  if (server)
    std::printf("%s: %.1f s, %llu reply bytes taken\n", c.Name, seconds,
                static_cast<unsigned long long>(server->BytesSent()));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SendFailureTest,
    ::testing::Values(
        TFailureCase{"Refused", {}, true}, TFailureCase{"Silent", {""}, false},
        TFailureCase{"NotOk", {Reply("200 OK", "ok|1|2|3|4|")}, false},
        TFailureCase{
            "UploadRefused", {Reply("200 OK", "OK|1|2|3|4|"), Reply("200 OK", " OK")}, false},
        TFailureCase{
            "Redirect", {Reply("302 Found", "OK", "Location: http://elsewhere/\r\n")}, false},
        TFailureCase{"OneByteASecond", {{TServed::Trickle, Reply("200 OK", "OK|1|2|3|4|")}}, false},
        TFailureCase{"HeadersWithoutEnd",
                     {{TServed::Endless, "HTTP/1.1 200 OK\r\n", "X-Filler: aaaaaaaaaaaaaaaa\r\n"}},
                     false},
        TFailureCase{
            "GigabytesOfBody",
            {{TServed::Endless, "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\nOK|1|2|3|4|",
              std::string(65536, 'x')}},
            false},
        TFailureCase{"GigabytesOfUploadReply",
                     {Reply("200 OK", "OK|1|2|3|4|"),
                      {TServed::Endless, "HTTP/1.1 200 OK\r\n\r\nOK", std::string(65536, 'x')}},
                     false},
        TFailureCase{
            "BrokenChunkedBody",
            {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nb\r\nOK|1|2|3|4|\r\nzz\r\n"},
            false},
        TFailureCase{"ChunkedBodyCutShort",
                     {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\nOK|1|2|3|4|"},
                     false},
        TFailureCase{"ResetMidReply",
                     {{TServed::Reset, "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\nOK|1|2"}},
                     false},
        TFailureCase{"UploadResetMidReply",
                     {Reply("200 OK", "OK|1|2|3|4|"),
                      {TServed::Reset, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nO"}},
                     false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
