// Tests of the world high-score client: message and encoding, the table rule, and the HTTP client
// against a real server on the loopback interface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "scores/WorldClient.h"
// After the game's headers (see there).
#include "TestSockets.h"

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// --- A scripted HTTP server on 127.0.0.1 ---------------------------------------------------------

// A listening socket on 127.0.0.1 with a port chosen by the system.
int ListenLoopback(int backlog, uint16_t& port) {
  StartTestSockets();
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The address is zero-filled apart from these fields, so the port is 0 and the system picks a
  // free one when binding; getsockname below reads the chosen port back into a.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The steps run in order and stop at the first failure, which returns -1 and leaves port
  // unchanged; only a fully listening socket gives back its descriptor.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
      ::listen(fd, backlog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return -1;
  // sin_port is in network byte order; ntohs gives the number the client connects to.
  port = ntohs(a.sin_port);
  return fd;
}

// Answers one connection per scripted reply, in order, and records each request it received.
class TTestServer {
 public:
  struct TReply {
    std::string Bytes;
    // Used by the stalled-body and oversized cases, where only the client's time-out or its body
    // limit may end the read.
    bool KeepOpen = false;  // after answering, hold the connection until the server stops
    std::chrono::milliseconds Delay{0};  // how long the server thinks before it answers
  };

  // The socket listens before the thread starts, so Port() is valid once the constructor returns,
  // and an early connect waits in the backlog of 8 until Run accepts it.
  explicit TTestServer(std::vector<TReply> replies) : FReplies(std::move(replies)) {
    FListen = ListenLoopback(8, FPort);
    FThread = std::thread([this] { Run(); });
  }
  // FStop ends both the WaitReadable loops and any KeepOpen hold, so join returns within about one
  // poll interval; the listening socket is closed only after the thread can no longer use it.
  ~TTestServer() {
    FStop = true;
    FThread.join();
    CloseTestSocket(FListen);
  }
  uint16_t Port() const { return FPort; }
  // Returns a copy taken under the lock, because the server thread may still be appending.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(FLock);
    return FRequests;
  }

 private:
  // Waits for fd to be readable, checking now and then whether the test has finished.
  bool WaitReadable(int fd) {
    // Each poll waits at most 20 ms, so a stop request is noticed quickly; a poll error or
    // time-out just loops, and false comes back only once the server is stopping.
    while (!FStop) {
      pollfd p{};
      p.fd = fd;
      p.events = POLLIN;
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void Run() {
    // One accepted connection per reply, in script order; after the last reply Run returns and
    // later connections are never accepted.
    for (const TReply& reply : FReplies) {
      if (!WaitReadable(FListen)) return;
      const int conn = ::accept(FListen, nullptr, nullptr);
      if (conn < 0) return;
      std::string request;
      char buf[4096];
      // Reads only up to the blank line that ends the headers, since the client sends GET requests
      // without a body; if the client closes or the server stops first, the partial request is
      // still recorded.
      while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(conn)) {
        const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(FLock);
        FRequests.push_back(request);
      }
      // The delay comes after the request is recorded and before any byte is sent, so it counts
      // against the client's time-out for the reply.
      std::this_thread::sleep_for(reply.Delay);
      std::string_view out = reply.Bytes;
      while (!out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process.
        const ssize_t n = ::send(conn, out.data(), out.size(), MSG_NOSIGNAL);
        if (n <= 0) break;  // the client has stopped reading
        out.remove_prefix(static_cast<size_t>(n));
      }
      if (reply.KeepOpen)
        while (!FStop) std::this_thread::sleep_for(10ms);
      // For replies with neither a length nor chunking, this close is what ends the body on the
      // client side.
      CloseTestSocket(conn);
    }
  }

  std::vector<TReply> FReplies;
  int FListen = -1;
  uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::vector<std::string> FRequests;
  std::thread FThread;
};

// For example, a body of "OK|1|2" gives "Content-Length: 6" followed by the blank line and the six
// bytes.
std::string Http200(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

// Repeats a to z, so byte 27 is 'b'; the content shows where a cut happened, not just its length.
std::string BigBody(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Splits the body into chunks of at most chunk bytes, each with its size in hex; "OK!1234" with 3
// gives sizes 3, 3 and 1, then the zero chunk. An empty body yields only the final "0" chunk.
std::string Chunked(const std::string& body, size_t chunk) {
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (size_t at = 0; at < body.size(); at += chunk) {
    const std::string part = body.substr(at, chunk);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size + part + "\r\n";
  }
  return out + "0\r\n\r\n";
}

THttpClient ClientFor(uint16_t port, int timeoutMs = 2000) {
  THttpClient c("127.0.0.1", port);
  c.SetTimeoutMs(timeoutMs);
  return c;
}

// Built once on first use; the table holds 1000 down to 100 in steps of 100, as the shifting test
// shows.
const std::array<THiScoreEntry, HiScoreCount>& DefaultTable() {
  static const TSettings s = DefaultSettings();
  return s.HiScores;
}

}  // namespace

// --- Message and encoding ------------------------------------------------------------------------

TEST(UploadEncoding, BitsBecomeLettersOfTheAlphabet) {
  // Groups of 5 bytes give 8 letters (40 bits in 5-bit groups); a shorter tail gets leading zero
  // bits up to a multiple of 5, so one byte becomes two letters.
  const struct {
    std::string In, Out;
  } cases[] = {
      {"", ""},
      {"abcde", "NFTGG3DF"},
      {std::string(5, '\0'), "AAAAAAAA"},
      {std::string(5, '\xff'), "99999999"},
      {"\x01", "AB"},  // 10 bits after two leading zeros: 00000 00001
      {"\xff", "H9"},  // 00111 11111
      {"abcdeabcde", "NFTGG3DFNFTGG3DF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EncodeUpload(c.In), c.Out) << "input of " << c.In.size() << " bytes";
  EXPECT_EQ(UploadAlphabet.size(), 32u);
  // No I, O, Z or 0 appear, so no letter can be mistaken for a look-alike.
  EXPECT_EQ(UploadAlphabet.find_first_of("IOZ0"), std::string_view::npos);
}

// The token is taken only when a bar closes the fifth field; "OK|a|b|c|d" has no closing bar and
// gives nothing, and empty fields still count, as in "OK|1.0|||tok|".
TEST(UploadMessage, TokenIsTheFifthBarTerminatedField) {
  const struct {
    const char* Reply;
    const char* P;
  } cases[] = {
      {"OK", ""},
      {"OK|a|b|c", ""},
      {"OK|a|b|c|d", ""},
      {"OK|a|b|c|d|", "d"},
      {"OK|a|b|c|d|e", "d"},
      {"OK|1.0|||tok|more|x", "tok"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseToken(c.Reply), c.P) << c.Reply;
}

TEST(UploadMessage, FieldsInOrderPaddedToFiveCharacters) {
  EXPECT_EQ(BuildUploadMessage("", 0, UploadKey, "", ""),
            std::string("type=0|name=|score=0|key=") + UploadKey + "|p=|add=|z=000");
  // 4294967295 is the largest uint32_t and is printed in full; z= is followed by zeros until the
  // whole message length divides by 5.
  const std::string m = BuildUploadMessage("NEMO12345678", 4294967295u, 'G', "tok", "HELLO");
  EXPECT_EQ(m, "type=0|name=NEMO12345678|score=4294967295|key=G|p=tok|add=HELLO|z=0000");
  EXPECT_EQ(m.size() % 5, 0u);
  EXPECT_TRUE(ReplyAccepted("OK"));
  EXPECT_TRUE(ReplyAccepted("OKAY|x"));
  // Acceptance is a case-sensitive "OK" at the very first character; anything after it is ignored.
  for (const char* refused : {"ok", "Ok|", " OK", "O", "", "ERR"})
    EXPECT_FALSE(ReplyAccepted(refused)) << refused;
}

// --- Recording a result --------------------------------------------------------------------------

TEST(RecordResult, PositionIsBelowEveryEqualOrBetterScore) {
  const struct {
    uint32_t Score;
    int Position;
  } cases[] = {{1001, 1}, {1000, 2}, {701, 4}, {700, 5}, {150, 10}, {0x80000000u, 1}};
  // An equal score goes below the existing one: 1000 ties the top entry and lands second, 701
  // falls between 800 and 700 at fourth, 150 sits above the last entry at tenth.
  for (const auto& c : cases)
    EXPECT_EQ(RecordPosition(DefaultTable(), c.Score), c.Position) << c.Score;
}

// Scores are stored XOR ScoreMask. A 700 goes to position 5 below the existing 700, the
// twelve-letter name is cut to ten, and the lowest entry (100) drops off the end.
TEST(RecordResult, EntriesBelowMoveDownAndTheNameIsCutToTen) {
  TSettings s = DefaultSettings();
  for (size_t i = 0; i < 10; ++i) s.HiScores[i].Name = std::string(1, static_cast<char>('A' + i));
  EXPECT_EQ(RecordResult(s, "ABCDEFGHIJKL", 700 ^ ScoreMask), 5);

  const char* names[] = {"A", "B", "C", "D", "ABCDEFGHIJ", "E", "F", "G", "H", "I"};
  const uint32_t scores[] = {1000, 900, 800, 700, 700, 600, 500, 400, 300, 200};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(s.HiScores[i].Name.Text(), names[i]) << "entry " << i + 1;
    EXPECT_EQ(s.HiScores[i].Score ^ ScoreMask, scores[i]) << "entry " << i + 1;
  }

  // 5000 beats every entry, so it takes position 1 and the rest shift down; an empty name is kept
  // as it is.
  EXPECT_EQ(RecordResult(s, "", 5000 ^ ScoreMask), 1);
  EXPECT_EQ(s.HiScores[0].Name.Text(), "");
  EXPECT_EQ(s.HiScores[1].Name.Text(), "A");
}

// --- Server address and pages --------------------------------------------------------------------

TEST(ScoreServer, ParsesHostAndOptionalPort) {
  // Without a port, 80 is used; IPv6 hosts are bracketed. Ports must be all digits in 1 to 65535,
  // and spaces or slashes in the host are refused. The server is checked only when parsing
  // succeeds.
  const struct {
    const char* Text;
    bool Ok;
    const char* Host;
    uint16_t Port;
  } cases[] = {
      {"scores.example", true, "scores.example", 80},
      {"scores.example:8080", true, "scores.example", 8080},
      {"127.0.0.1:65535", true, "127.0.0.1", 65535},
      {"[::1]:81", true, "::1", 81},
      {"[::1]", true, "::1", 80},
      {"", false, "", 0},
      {":80", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:8x", false, "", 0},
      {"bad host", false, "", 0},
      {"host/path", false, "", 0},
  };
  for (const auto& c : cases) {
    TScoreServer s;
    EXPECT_EQ(ParseScoreServer(c.Text, s), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(s, (TScoreServer{c.Host, c.Port})) << c.Text;
    }
  }
}

// The default server is process-wide, so it is set back at the end; EXPECT failures do not stop
// the test before that.
TEST(ScoreServer, RunTimeSettingOverridesTheBuiltInServer) {
  const TScoreServer built = DefaultScoreServer();
  EXPECT_FALSE(built.Host.empty());
  SetDefaultScoreServer({"127.0.0.1", 8123});
  EXPECT_EQ(DefaultScoreServer(), (TScoreServer{"127.0.0.1", 8123}));
  // A client built without an address takes the overridden default.
  EXPECT_EQ(TWorldClient().Http().Port(), 8123);
  SetDefaultScoreServer(built);
}

TEST(ScoreServer, BrowserPages) {
  EXPECT_EQ(WorldTableUrl("scores.example"),
            "http://scores.example/cgi/version.pl?prg=Gulpwater&show&type=0");
  EXPECT_EQ(WorldTableUrl("scores.example", 8080),
            "http://scores.example:8080/cgi/version.pl?prg=Gulpwater&show&type=0");
  EXPECT_EQ(PublisherSiteUrl("scores.example"), "http://scores.example/");
}

// --- HTTP client ---------------------------------------------------------------------------------

TEST(HttpClient, SendsTheExactHeadersAndReturnsTheCookies) {
  // One reply per connection: cookies set under mixed-case header names, a chunked body, a cookie
  // deleted by an empty value while t is updated, and an empty body.
  TTestServer server({
      {"HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; Path=/; HttpOnly\r\nset-cookie: t=1\r\n"
       "Content-Length: 5\r\n\r\nOK|xy"},
      {Chunked("OK!1234", 3)},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: sid=; Max-Age=0\r\nSet-Cookie: t=2\r\nContent-Length: "
       "0\r\n\r\n"},
      {Http200("")},
  });
  THttpClient client = ClientFor(server.Port());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
  const std::string common =
      "Content-Type: text/html\r\n" + host +
      "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

  THttpResult r = client.Get("/cgi/version.pl?version&prg=Gulpwater");
  EXPECT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "OK|xy");
  r = client.Get("/second");
  EXPECT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Body, "OK!1234");
  EXPECT_TRUE(client.Get("/third").Ok);
  EXPECT_TRUE(client.Get("/fourth").Ok);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0],
            "GET /cgi/version.pl?version&prg=Gulpwater HTTP/1.1\r\n" + common + "\r\n");
  // Both cookies from the first reply come back in arrival order, joined by "; ".
  EXPECT_EQ(requests[1], "GET /second HTTP/1.1\r\n" + common + "Cookie: sid=abc; t=1\r\n\r\n");
  EXPECT_EQ(requests[3], "GET /fourth HTTP/1.1\r\n" + common + "Cookie: t=2\r\n\r\n")
      << "sid was deleted";

  // On the default port the Host line carries no port.
  THttpClient plain("scores.example", 80);
  // BuildRequest exposes the request text without any connection.
  EXPECT_NE(plain.BuildRequest("/").find("\r\nHost: scores.example\r\n"), std::string::npos);
}

TEST(HttpClient, RepliesOfEveryShape) {
  const std::string big = BigBody(200000);
  // The oversized cases assume 200000 bytes is above THttpClient::MaxBody; limit is exactly the
  // prefix the client may keep.
  const std::string limit = big.substr(0, THttpClient::MaxBody);
  struct TCase {
    std::string Name;
    TTestServer::TReply Reply;
    bool Ok;
    std::string Body;
    bool Truncated;
  };
  std::vector<TCase> cases;
  auto add = [&](std::string name, std::string reply, bool ok, std::string body,
                 bool truncated = false) {
    // An oversized reply keeps its connection open, so only the limit can end the read.
    cases.push_back(
        {std::move(name), {std::move(reply), truncated}, ok, std::move(body), truncated});
  };
  add("content length", Http200("OK|1|2"), true, "OK|1|2");
  // With neither length nor chunking, the body runs until the server closes.
  add("body to the end", "HTTP/1.1 200 OK\r\n\r\nOK til close", true, "OK til close");
  add("chunked with extension and trailer",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=y\r\nOK\r\n0\r\nX-T: 1\r\n\r\n",
      true, "OK");
  add("interim 100 first", "HTTP/1.1 100 Continue\r\n\r\n" + Http200("OK"), true, "OK");
  // A 302 is not followed: Ok is false, though the body is still handed back.
  add("redirect is not followed",
      "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 8\r\n\r\nOK moved", false,
      "OK moved");
  add("error status", "HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\nOK", false, "OK");
  add("not HTTP", "OK|a|b|c|d|e\r\n", false, "");
  // Ten bytes were promised but only four arrived before the close, so the result fails with the
  // partial body.
  add("closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nOK|a", false, "OK|a");
  add("bad chunk size",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nOK\r\n0\r\n\r\n", false, "");
  // Hitting the limit still counts as success, with Truncated set.
  add("oversized with length", Http200(big), true, limit, true);
  add("oversized chunked", Chunked(big, 10000), true, limit, true);
  add("oversized to the end", "HTTP/1.1 200 OK\r\n\r\n" + big, true, limit, true);
  add("exactly the limit", Http200(limit), true, limit);
  for (const auto& c : cases) {
    // A fresh server per case gives each case its own port and a single reply.
    TTestServer server({c.Reply});
    const THttpResult r = ClientFor(server.Port()).Get("/x");
    EXPECT_EQ(r.Ok, c.Ok) << c.Name << ": " << r.Error;
    EXPECT_EQ(r.Body.size(), c.Body.size()) << c.Name;
    // A plain comparison keeps a failing 200 KB body out of the test output.
    EXPECT_TRUE(r.Body == c.Body) << c.Name;
    EXPECT_EQ(r.Truncated, c.Truncated) << c.Name;
  }
}

TEST(HttpClient, DeadOrSilentServersFailWithinTheTimeOut) {
  uint16_t port = 0;

  // Refused: a port that was just closed.
  const int closed = ListenLoopback(1, port);
  CloseTestSocket(closed);
  THttpResult r = ClientFor(port, 1000).Get("/x");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Status, 0);

  // A name nobody knows.
  THttpClient unknown("nohost.invalid", 80);
  unknown.SetTimeoutMs(1000);
  r = unknown.Get("/x");
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Error.empty());

  // Accepted by the kernel but never answered.
  const int silent = ListenLoopback(8, port);
  auto start = TClock::now();
  r = ClientFor(port, 1000).Get("/x");
  EXPECT_FALSE(r.Ok);
  EXPECT_LT(TClock::now() - start, 5s) << "the time-out must end the wait";
  CloseTestSocket(silent);

  // Never gets past the connect: the listen queue is full.
  const int full = ListenLoopback(0, port);
  const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  start = TClock::now();
  r = ClientFor(port, 1000).Get("/x");
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Error.find("connect"), std::string::npos) << r.Error;
  EXPECT_LT(TClock::now() - start, 5s);
  CloseTestSocket(filler);
  CloseTestSocket(full);

  // Stops in the middle of the body: what arrived is handed back.
  TTestServer stalls({{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nOK|part", true}});
  r = ClientFor(stalls.Port(), 1000).Get("/x");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Body, "OK|part");
  EXPECT_EQ(r.Status, 200);
}

TEST(HttpClient, RefusesWhatWouldBreakTheRequest) {
  THttpClient client("127.0.0.1", 9);
  // An empty target, a space or a CR LF would break the request line or add a header, so Get must
  // fail for each.
  for (const char* target : {"", "/a b", "/a\r\nX-Evil: 1"})
    EXPECT_FALSE(client.Get(target).Ok) << target;
}

// --- The send sequence ---------------------------------------------------------------------------

TEST(WorldClient, SendsVersionQueryThenTheEncodedUpload) {
  // The version reply carries the token "tok5" as its fifth bar-closed field; "rest" is ignored.
  TTestServer server({{Http200("OK|1.0|x|y|tok5|rest")}, {Http200("OK")}});
  TWorldClient world({"127.0.0.1", server.Port()});
  world.Http().SetTimeoutMs(2000);
  EXPECT_TRUE(world.SendResult("NEMO", 1234, "HI")) << world.LastError();

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
            "GET /cgi/version.pl?version&prg=Gulpwater HTTP/1.1");
  // This message is 50 characters, already a multiple of 5, so z= gets no zeros and the encoding
  // is 80 letters.
  const std::string message = "type=0|name=NEMO|score=1234|key=G|p=tok5|add=HI|z=";
  EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")),
            "GET /cgi/version.pl?hs&prg=Gulpwater&inf=" + EncodeUpload(message) + " HTTP/1.1");
}

// A slow server takes most of the time-out for each request; each has a budget of its own.
TEST(WorldClient, EachRequestHasItsOwnTimeBudget) {
  // Each answer takes 600 ms, 1200 ms together against a 1000 ms time-out, so success shows the
  // time-out is applied to each request separately.
  TTestServer server({{Http200("OK|1|2|3|t|"), false, 600ms}, {Http200("OK"), false, 600ms}});
  TWorldClient world({"127.0.0.1", server.Port()});
  world.Http().SetTimeoutMs(1000);
  EXPECT_TRUE(world.SendResult("NEMO", 1, "")) << world.LastError();
  EXPECT_EQ(server.Requests().size(), 2u);
}

// A failed version query stops after one request; a refused or failing upload comes after both.
TEST(WorldClient, AnyReplyNotStartingWithOkIsAFailure) {
  const struct {
    const char* Name;
    std::vector<TTestServer::TReply> Replies;
    size_t Requests;
  } cases[] = {
      {"version in lower case", {{Http200("ok|a|b|c|d|e")}}, 1},
      {"version with a leading space", {{Http200(" OK")}}, 1},
      {"version redirected",
       {{"HTTP/1.1 302 Found\r\nLocation: /\r\nContent-Length: 2\r\n\r\nOK"}},
       1},
      {"upload refused", {{Http200("OK")}, {Http200("ERROR")}}, 2},
      {"upload error status",
       {{Http200("OK")}, {"HTTP/1.1 503 Busy\r\nContent-Length: 2\r\n\r\nOK"}},
       2},
  };
  for (const auto& c : cases) {
    TTestServer server(c.Replies);
    TWorldClient world({"127.0.0.1", server.Port()});
    world.Http().SetTimeoutMs(2000);
    EXPECT_FALSE(world.SendResult("NEMO", 10, "")) << c.Name;
    EXPECT_FALSE(world.LastError().empty()) << c.Name;
    EXPECT_EQ(server.Requests().size(), c.Requests) << c.Name;
  }
}
