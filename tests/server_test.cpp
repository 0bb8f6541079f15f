// The score server as a program, on SQLite and on a PostgreSQL cluster of the test's own: what it
// serves, every way it refuses an upload, its command line, and two servers sharing one database.
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <functional>
#include <regex>

#include "ServerFixture.h"
#include "server/ScoreService.h"
#include "server/ScoreStore.h"

using namespace gwtest;

namespace {

// A fresh database of the given kind; empty when none could be made.
std::string NewDatabase(const std::string& kind, const std::string& scratch) {
  if (kind == "sqlite") return "sqlite:" + scratch + "/db/scores.db";
  return SharedCluster().NewDatabase();
}

std::string Pad(std::string message, char with = '0') {
  while (message.size() % 5 != 0) message += with;
  return message;
}

// A message with the fields given as they are, padded unless asked not to be.
std::string Message(const std::string& type, const std::string& name, const std::string& score,
                    const std::string& key, const std::string& p, const std::string& add,
                    bool pad = true) {
  const std::string m = "type=" + type + "|name=" + name + "|score=" + score + "|key=" + key +
                        "|p=" + p + "|add=" + add + "|z=";
  return pad ? Pad(m) : m;
}

class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    Scratch = MakeScratchDir("server");
    ASSERT_FALSE(Scratch.empty());
    Db = NewDatabase(GetParam(), Scratch);
    ASSERT_FALSE(Db.empty()) << SharedCluster().Error;
    ASSERT_TRUE(Server.Start(Db)) << Server.Error;
  }
  void TearDown() override {
    Server.Kill(SIGKILL);
    std::error_code ec;
    std::filesystem::remove_all(Scratch, ec);
  }
  bool Healthy() {
    const THttpResult r = Fetch(Server.Port, "/healthz");
    return r.Ok && r.Body == "ok\n";
  }
  int64_t Total() {
    const THttpResult r = Fetch(Server.Port, "/api/scores?limit=1");
    const size_t at = r.Body.find("\"total\":");
    return at == std::string::npos ? -1 : std::atoll(r.Body.c_str() + at + 8);
  }

  std::string Scratch, Db;
  TServerProcess Server;
};

// --- What it serves
// --------------------------------------------------------------------------------

TEST_P(ServerTest, VersionQueryGivesAFreshTokenAndStartsASession) {
  httplib::Client c("127.0.0.1", Server.Port);
  auto first = c.Get("/cgi/version.pl?version&prg=Gulpwater");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  const std::regex reply("OK\\|gulpwater-scores\\|1\\.0\\|600\\|([0-9a-f]{32})\\|");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(first->body, m, reply)) << first->body;
  EXPECT_EQ(ParseToken(first->body), m[1].str());
  const std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_TRUE(std::regex_match(cookie, std::regex("gwsession=[0-9a-f]{32}; Path=/; HttpOnly.*")))
      << cookie;

  // With the cookie sent back: the same session, so no new cookie, and another token.
  auto second = c.Get("/cgi/version.pl?version&prg=Gulpwater",
                      {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->has_header("Set-Cookie"));
  EXPECT_NE(ParseToken(second->body), ParseToken(first->body));
  EXPECT_EQ(ParseToken(second->body).size(), 32u);
}

TEST_P(ServerTest, AcceptedUploadsFormTheTableBestFirstEqualScoresByTime) {
  const struct {
    const char* Name;
    uint32_t Score;
    const char* Tag;
  } sends[] = {{"Bob", 500, ""},
               {"Ann", 700, "fins"},
               {"Cy", 500, ""},
               {"", 0, ""},
               {"NEMO12345678", 4294967295u, "T10charsXY"}};
  for (const auto& s : sends) {
    TPlayer p(Server.Port);
    EXPECT_TRUE(p.Send(s.Name, s.Score, s.Tag)) << s.Name;
  }
  const std::string time =
      "\"time\":\"20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z\"";
  auto row = [&](int rank, const char* name, const char* score, const char* tag) {
    return std::string("\\{\"rank\":") + std::to_string(rank) + ",\"name\":\"" + name +
           "\",\"score\":" + score + ",\"tag\":\"" + tag + "\"," + time + "\\}";
  };
  const THttpResult all = Fetch(Server.Port, "/api/scores");
  ASSERT_TRUE(all.Ok) << all.Error;
  EXPECT_TRUE(std::regex_match(
      all.Body,
      std::regex("\\{\"scores\":\\[" + row(1, "NEMO12345678", "4294967295", "T10charsXY") + "," +
                 row(2, "Ann", "700", "fins") + "," + row(3, "Bob", "500", "") + "," +
                 row(4, "Cy", "500", "") + "," + row(5, "", "0", "") + "\\],\"total\":5\\}")))
      << all.Body;
  const THttpResult page = Fetch(Server.Port, "/api/scores?limit=2&offset=2");
  EXPECT_TRUE(
      std::regex_match(page.Body, std::regex("\\{\"scores\":\\[" + row(3, "Bob", "500", "") + "," +
                                             row(4, "Cy", "500", "") + "\\],\"total\":5\\}")))
      << page.Body;
  EXPECT_EQ(Fetch(Server.Port, "/api/scores?offset=9").Body, "{\"scores\":[],\"total\":5}");

  // The page: the same rows in the same order, with its font and background served.
  const THttpResult html = Fetch(Server.Port, "/cgi/version.pl?prg=Gulpwater&show&type=0");
  ASSERT_TRUE(html.Ok);
  size_t at = 0;
  for (const char* cell :
       {"<td>1</td><td class=\"name\">NEMO12345678</td><td class=\"num\">4294967295</td>",
        "<td>2</td><td class=\"name\">Ann</td><td class=\"num\">700</td><td "
        "class=\"tag\">fins</td>",
        "<td>3</td><td class=\"name\">Bob</td>", "<td>4</td><td class=\"name\">Cy</td>",
        "<td>5</td><td class=\"name anonymous\">Anonymous</td>"}) {
    at = html.Body.find(cell, at);
    EXPECT_NE(at, std::string::npos) << cell;
  }
  EXPECT_NE(html.Body.find("font-family: \"Kaushan Script\""), std::string::npos);
  httplib::Client c("127.0.0.1", Server.Port);
  auto font = c.Get("/static/kaushan-script.otf");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->status, 200);
  EXPECT_EQ(font->get_header_value("Content-Type"), "font/otf");
  EXPECT_EQ(font->body.substr(0, 4), "OTTO");
  auto water = c.Get("/static/water.jpg");
  ASSERT_TRUE(water);
  if (water->status == 200) {  // there is none in a build without the art
    EXPECT_EQ(water->body.substr(0, 3), "\xFF\xD8\xFF");
  }
}

TEST_P(ServerTest, EverythingElseIsNotFoundAndBadPagingIsRefused) {
  const struct {
    const char* Target;
    int Status;
  } cases[] = {
      {"/", 200},
      {"/healthz", 200},
      {"/nothing-here", 404},
      {"/cgi/version.pl", 404},
      {"/cgi/version.pl?version&prg=Other", 404},
      {"/cgi/version.pl?prg=Gulpwater&show&type=1", 404},
      {"/cgi/version.pl?version", 404},
      {"/api/scores?limit=0", 400},
      {"/api/scores?limit=1001", 400},
      {"/api/scores?limit=1000", 200},
      {"/api/scores?limit=-1", 400},
      {"/api/scores?limit=ten", 400},
      {"/api/scores?offset=x", 400},
  };
  httplib::Client c("127.0.0.1", Server.Port);
  for (const auto& k : cases) {
    auto r = c.Get(k.Target);
    ASSERT_TRUE(r) << k.Target;
    EXPECT_EQ(r->status, k.Status) << k.Target << ": " << r->body;
    if (r->status != 200) {
      EXPECT_NE(r->body.substr(0, 2), "OK") << k.Target;
    }
  }
  auto post = c.Post("/cgi/version.pl?version&prg=Gulpwater", "", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 404);
  auto home = c.Get("/");
  EXPECT_NE(home->body.find("href=\"/cgi/version.pl?prg=Gulpwater&amp;show&amp;type=0\""),
            std::string::npos);
}

// --- Every refusal
// ---------------------------------------------------------------------------------

struct TRefusalContext {
  ServerTest* Test;
  uint16_t Port;
  std::string Db;
  TPlayer NewPlayer() { return TPlayer(Port); }
};

struct TRefusal {
  const char* Name;
  int Status;
  const char* Reason;  // part of the body
  std::function<THttpResult(TRefusalContext&)> Act;
  int Accepted = 0;  // uploads the case makes that are meant to be accepted
};

// Uploads message(token) with a fresh player's own token.
std::function<THttpResult(TRefusalContext&)> WithToken(
    std::function<std::string(const std::string&)> message) {
  return [message](TRefusalContext& c) {
    TPlayer p = c.NewPlayer();
    const std::string t = p.Token();
    EXPECT_EQ(t.size(), 32u);
    return p.UploadMessage(message(t));
  };
}

// Sends the inf= text given, with a fresh player's session.
std::function<THttpResult(TRefusalContext&)> RawUpload(
    std::function<std::string(const std::string&)> text) {
  return [text](TRefusalContext& c) {
    TPlayer p = c.NewPlayer();
    const std::string t = p.Token();
    return p.Http.Get(TWorldClient::UploadTargetPrefix + text(t));
  };
}

std::string Valid(const std::string& t) { return Message("0", "Ann", "700", "G", t, ""); }

const TRefusal Refusals[] = {
    {"ReplayedToken", 403, "used already",
     [](TRefusalContext& c) {
       TPlayer p = c.NewPlayer();
       const std::string t = p.Token();
       const THttpResult first = p.Upload(t, "Ann", 700);
       EXPECT_EQ(first.Body, "OK");
       return p.Upload(t, "Ann", 700);
     },
     1},
    {"RefusedUploadStillSpendsItsToken", 403, "used already",
     [](TRefusalContext& c) {
       TPlayer p = c.NewPlayer();
       const std::string t = p.Token();
       EXPECT_EQ(p.Upload(t, "Ann-Lee", 700).Status, 400);
       return p.Upload(t, "Ann", 700);
     }},
    {"TokenFromAnotherCookie", 403, "another session",
     [](TRefusalContext& c) {
       TPlayer a = c.NewPlayer(), b = c.NewPlayer();
       const std::string t = a.Token();
       EXPECT_FALSE(b.Token().empty());
       return b.Upload(t, "Ann", 700);
     }},
    {"NoCookie", 403, "another session",
     [](TRefusalContext& c) {
       TPlayer a = c.NewPlayer(), b = c.NewPlayer();
       return b.Upload(a.Token(), "Ann", 700);
     }},
    {"ExpiredToken", 403, "expired",
     [](TRefusalContext& c) {
       TPlayer p = c.NewPlayer();
       EXPECT_FALSE(p.Token().empty());
       std::string error;
       auto store = OpenScoreStore(c.Db, error);
       EXPECT_TRUE(store) << error;
       const std::string t = NewSecret();
       if (store) {
         EXPECT_TRUE(store->IssueToken(t, p.Session(), NowUs() - 1000));
       }
       return p.Upload(t, "Ann", 700);
     }},
    {"UnknownToken", 403, "unknown token",
     [](TRefusalContext& c) {
       TPlayer p = c.NewPlayer();
       EXPECT_FALSE(p.Token().empty());
       return p.Upload(NewSecret(), "Ann", 700);
     }},
    {"TokenNotOfOurs", 403, "unknown token",
     WithToken([](auto&) { return Valid("0123456789abcdefXYZ"); })},
    {"NoToken", 403, "unknown token", WithToken([](auto&) { return Valid(""); })},
    {"LetterOutsideTheAlphabet", 400, "alphabet", RawUpload([](auto& t) {
       std::string s = EncodeUpload(Valid(t));
       s[3] = 'I';
       return s;
     })},
    {"LowerCaseLetters", 400, "alphabet", RawUpload([](auto& t) {
       std::string s = EncodeUpload(Valid(t));
       for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
       return s;
     })},
    {"LetterMissing", 400, "length", RawUpload([](auto& t) {
       std::string s = EncodeUpload(Valid(t));
       s.pop_back();
       return s;
     })},
    {"PaddingBitsSet", 400, "length", RawUpload([](auto&) { return std::string("9A"); })},
    {"FarTooLong", 400, "too long", RawUpload([](auto&) { return std::string(300, 'A'); })},
    {"NoMessage", 400, "fields", RawUpload([](auto&) { return std::string(); })},
    {"NoInf", 400, "no inf",
     [](TRefusalContext& c) { return Fetch(c.Port, "/cgi/version.pl?hs&prg=Gulpwater"); }},
    {"MissingPadding", 400, "not padded",
     WithToken([](auto& t) { return Message("0", "Ann", "700", "G", t, "", false); })},
    {"ExtraPadding", 400, "z=", WithToken([](auto& t) { return Valid(t) + "00000"; })},
    {"PaddingNotZero", 400, "z=", WithToken([](auto& t) {
       return Pad(Message("0", "Ann", "700", "G", t, "", false), '1');
     })},
    {"FieldsOutOfOrder", 400, "fields",
     WithToken([](auto& t) { return Pad("name=Ann|type=0|score=700|key=G|p=" + t + "|add=|z="); })},
    {"FieldRenamed", 400, "fields",
     WithToken([](auto& t) { return Pad("type=0|nick=Ann|score=700|key=G|p=" + t + "|add=|z="); })},
    {"FieldMissing", 400, "fields",
     WithToken([](auto& t) { return Pad("type=0|name=Ann|score=700|p=" + t + "|add=|z="); })},
    {"TypeNotZero", 400, "type",
     WithToken([](auto& t) { return Message("1", "Ann", "700", "G", t, ""); })},
    {"NameThirteenLong", 400, "name",
     WithToken([](auto& t) { return Message("0", "ABCDEFGHIJKLM", "700", "G", t, ""); })},
    {"NameWithSpace", 400, "name",
     WithToken([](auto& t) { return Message("0", "Ann Lee", "700", "G", t, ""); })},
    {"NameWithMarkup", 400, "name",
     WithToken([](auto& t) { return Message("0", "<b>", "700", "G", t, ""); })},
    {"NameNotAscii", 400, "name",
     WithToken([](auto& t) { return Message("0", "Zo\xC3\xAB", "700", "G", t, ""); })},
    {"ScoreTooBig", 400, "score",
     WithToken([](auto& t) { return Message("0", "Ann", "4294967296", "G", t, ""); })},
    {"ScoreLeadingZero", 400, "score",
     WithToken([](auto& t) { return Message("0", "Ann", "0700", "G", t, ""); })},
    {"ScoreNegative", 400, "score",
     WithToken([](auto& t) { return Message("0", "Ann", "-1", "G", t, ""); })},
    {"ScoreSigned", 400, "score",
     WithToken([](auto& t) { return Message("0", "Ann", "+7", "G", t, ""); })},
    {"ScoreEmpty", 400, "score",
     WithToken([](auto& t) { return Message("0", "Ann", "", "G", t, ""); })},
    {"ScoreHex", 400, "score",
     WithToken([](auto& t) { return Message("0", "Ann", "0x2BC", "G", t, ""); })},
    {"KeyOther", 400, "key",
     WithToken([](auto& t) { return Message("0", "Ann", "700", "H", t, ""); })},
    {"KeyTwice", 400, "key",
     WithToken([](auto& t) { return Message("0", "Ann", "700", "GG", t, ""); })},
    {"ExtraTextElevenLong", 400, "extra text",
     WithToken([](auto& t) { return Message("0", "Ann", "700", "G", t, "ABCDEFGHIJK"); })},
    {"ExtraTextWithDot", 400, "extra text",
     WithToken([](auto& t) { return Message("0", "Ann", "700", "G", t, "a.b"); })},
    {"RequestLineOf5KiB", 414, "too long",
     [](TRefusalContext& c) {
       TPlayer p = c.NewPlayer();
       return p.Http.Get(std::string(TWorldClient::VersionTarget) +
                         "&x=" + std::string(5 * 1024, 'a'));
     }},
    {"OverTheRateLimit", 429, "too many",
     [](TRefusalContext& c) {
       // A server of its own with a small limit, on the same database.
       TServerProcess limited;
       EXPECT_TRUE(limited.Start(c.Db, {"--rate-limit", "3"})) << limited.Error;
       TPlayer p(limited.Port);
       for (int i = 0; i < 3; ++i) EXPECT_FALSE(p.Token().empty()) << i;
       EXPECT_EQ(p.LastVersion.Status, 200);
       EXPECT_TRUE(p.Token().empty());
       EXPECT_EQ(p.LastVersion.Status, 429);
       // Uploads have an allowance of their own.
       for (int i = 0; i < 3; ++i) EXPECT_EQ(p.Upload(NewSecret(), "Ann", 7).Status, 403) << i;
       return p.Upload(NewSecret(), "Ann", 7);
     }},
};

TEST_P(ServerTest, EveryRefusalNamesItsReasonAndTheServerStaysUp) {
  TRefusalContext context{this, Server.Port, Db};
  int accepted = 0;
  for (const TRefusal& r : Refusals) {
    SCOPED_TRACE(r.Name);
    const THttpResult reply = r.Act(context);
    EXPECT_EQ(reply.Status, r.Status) << reply.Body;
    EXPECT_FALSE(reply.Ok && ReplyAccepted(reply.Body)) << reply.Body;
    EXPECT_EQ(reply.Body.rfind("ERROR: ", 0), 0u) << reply.Body;
    EXPECT_NE(reply.Body.find(r.Reason), std::string::npos) << reply.Body;
    EXPECT_TRUE(Healthy());
    accepted += r.Accepted;
  }
  EXPECT_TRUE(Server.Running());
  EXPECT_EQ(Total(), accepted);
}

// --- Starting and stopping
// -------------------------------------------------------------------------

TEST_P(ServerTest, TermFinishesCleanlyAndTheTableOutlivesTheServer) {
  TPlayer p(Server.Port);
  ASSERT_TRUE(p.Send("Ann", 700));
  EXPECT_EQ(Server.Kill(SIGTERM), 0);
  ASSERT_TRUE(Server.Start(Db)) << Server.Error;
  EXPECT_EQ(AllScores(Server.Port), (std::vector<std::pair<std::string, uint32_t>>{{"Ann", 700}}));
  EXPECT_EQ(Server.Kill(SIGINT), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(ServerCommandLine, BadArgumentsOrDatabasesGetOneLineAndExitTwo) {
  const std::string scratch = MakeScratchDir("args");
  // A database whose schema is newer than this program.
  const std::string newer = scratch + "/newer.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE schema_info (version INTEGER NOT NULL);"
                           "INSERT INTO schema_info VALUES (99);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string db = "sqlite:" + scratch + "/ok.db";
  const struct {
    std::vector<std::string> Args;
    const char* Says;
  } cases[] = {
      {{}, "--listen"},
      {{"--listen", "127.0.0.1:0"}, "--db is required"},
      {{"--db", db}, "--listen is required"},
      {{"--listen", "127.0.0.1", "--db", db}, "HOST:PORT"},
      {{"--listen", "127.0.0.1:70000", "--db", db}, "HOST:PORT"},
      {{"--listen", "127.0.0.1:0", "--db", "mysql://x"}, "sqlite:PATH"},
      {{"--listen", "127.0.0.1:0", "--db", "sqlite:"}, "path"},
      {{"--listen", "127.0.0.1:0", "--db", db, "--rate-limit", "-1"}, "--rate-limit"},
      {{"--listen", "127.0.0.1:0", "--db", db, "--web", scratch + "/none"}, "--web"},
      {{"--listen", "127.0.0.1:0", "--db", db, "--verbose"}, "unknown argument"},
      {{"--listen", "127.0.0.1:0", "--db", db, "--rate-limit"}, "needs a value"},
      {{"--listen", "127.0.0.1:0", "--db", "sqlite:/proc/none/scores.db"},
       "cannot open the database"},
      {{"--listen", "127.0.0.1:0", "--db", "sqlite:" + newer}, "newer"},
      {{"--listen", "127.0.0.1:0", "--db", "postgresql:///gw?host=" + scratch + "/no-socket"},
       "cannot open the database"},
      {{"--listen", "192.0.2.1:0", "--db", db}, "cannot listen"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {std::string(GW_BUILD_DIR) + "/gulpwater-scores"};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    const std::string log = scratch + "/log";
    std::filesystem::remove(log);
    EXPECT_EQ(RunProgram(argv, log), 2) << c.Says;
    const std::string said = ReadAll(log);
    EXPECT_NE(said.find(c.Says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  std::filesystem::remove_all(scratch);
}

// --- The browser build under /play/
// ------------------------------------------------------------------------------------

TEST(ServerWeb, ServesTheBrowserBuildByNameWithItsTypeCacheRuleAndGzipCopy) {
  const std::string scratch = MakeScratchDir("web");
  const std::string web = scratch + "/site";
  std::filesystem::create_directories(web + "/deps");
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(web + "/" + name, std::ios::binary) << bytes;
  };
  put("index.html", "<!doctype html>page");
  put("gulpwater.js", "js");
  put("gulpwater.wasm", std::string("\0asm", 4));
  put("gulpwater.wasm.gz", "gz-of-wasm");
  put("gulpwater.data", std::string(300000, 'd'));  // more than one chunk
  put(".hidden.js", "hidden");
  put("notes.md", "no type");
  put("deps/lib.js", "not at the top");
  // A gzip copy older than its file is stale and never sent.
  put("stale.js", "new");
  put("stale.js.gz", "old");
  const auto old = std::filesystem::last_write_time(web + "/stale.js") - std::chrono::hours(1);
  std::filesystem::last_write_time(web + "/stale.js.gz", old);

  TServerProcess server;
  ASSERT_TRUE(server.Start("sqlite:" + scratch + "/db/scores.db",
                           {"--rate-limit", "0", "--web", web}))
      << server.Error;
  const struct {
    const char* Target;
    const char* AcceptEncoding;
    int Status;
    const char* Type;
    const char* Cache;
    const char* Encoding;
    std::string Body;
  } cases[] = {
      {"/play/", "", 200, "text/html; charset=utf-8", "no-cache", "", "<!doctype html>page"},
      {"/play/index.html?v=1", "", 200, "text/html; charset=utf-8", "no-cache", "",
       "<!doctype html>page"},
      {"/play/gulpwater.js?v=abc", "", 200, "text/javascript; charset=utf-8",
       "public, max-age=31536000, immutable", "", "js"},
      {"/play/gulpwater.js", "", 200, "text/javascript; charset=utf-8", "no-cache", "", "js"},
      {"/play/gulpwater.wasm?v=abc", "br, gzip", 200, "application/wasm",
       "public, max-age=31536000, immutable", "gzip", "gz-of-wasm"},
      {"/play/gulpwater.wasm", "gzip;q=0", 200, "application/wasm", "no-cache", "",
       std::string("\0asm", 4)},
      {"/play/gulpwater.wasm", "", 200, "application/wasm", "no-cache", "",
       std::string("\0asm", 4)},
      {"/play/gulpwater.data", "", 200, "application/octet-stream", "no-cache", "",
       std::string(300000, 'd')},
      {"/play/stale.js", "gzip", 200, "text/javascript; charset=utf-8", "no-cache", "", "new"},
      {"/play/gulpwater.wasm.gz", "", 404, "", "no-store", "", ""},
      {"/play/.hidden.js", "", 404, "", "no-store", "", ""},
      {"/play/notes.md", "", 404, "", "no-store", "", ""},
      {"/play/deps/lib.js", "", 404, "", "no-store", "", ""},
      {"/play/../site/index.html", "", 404, "", "", "", ""},
      {"/play/%2e%2e/index.html", "", 404, "", "no-store", "", ""},
      {"/play/missing.js", "", 404, "", "no-store", "", ""},
      {"/index.html", "", 404, "", "", "", ""},
  };
  httplib::Client c("127.0.0.1", server.Port);
  c.set_decompress(false);
  for (const auto& k : cases) {
    httplib::Headers h;
    if (*k.AcceptEncoding) h.emplace("Accept-Encoding", k.AcceptEncoding);
    auto r = c.Get(k.Target, h);
    ASSERT_TRUE(r) << k.Target;
    EXPECT_EQ(r->status, k.Status) << k.Target;
    if (*k.Cache) {
      EXPECT_EQ(r->get_header_value("Cache-Control"), k.Cache) << k.Target;
    }
    if (k.Status != 200) continue;
    EXPECT_EQ(r->get_header_value("Content-Type"), k.Type) << k.Target;
    EXPECT_EQ(r->get_header_value("Content-Encoding"), k.Encoding) << k.Target;
    EXPECT_EQ(r->body, k.Body) << k.Target;
  }
  // The bare folder name goes to the folder, and the home page offers the game.
  auto bare = c.Get("/play");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 301);
  EXPECT_EQ(bare->get_header_value("Location"), "/play/");
  auto home = c.Get("/");
  ASSERT_TRUE(home);
  EXPECT_NE(home->body.find("href=\"/play/\""), std::string::npos);
  server.Kill(SIGTERM);
  std::filesystem::remove_all(scratch);
}

TEST(ServerWeb, WithoutABrowserBuildPlayIsNotFoundAndTheHomePageDoesNotOfferIt) {
  const std::string scratch = MakeScratchDir("noweb");
  TServerProcess server;
  ASSERT_TRUE(server.Start("sqlite:" + scratch + "/db/scores.db")) << server.Error;
  httplib::Client c("127.0.0.1", server.Port);
  for (const char* target : {"/play/", "/play/index.html", "/play/gulpwater.js"}) {
    auto r = c.Get(target);
    ASSERT_TRUE(r) << target;
    EXPECT_EQ(r->status, 404) << target;
  }
  auto home = c.Get("/");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->body.find("/play/"), std::string::npos);
  server.Kill(SIGTERM);
  std::filesystem::remove_all(scratch);
}

// --- Many servers, one database
// ---------------------------------------------------------------------

TEST(ServerCluster, TwoServersAcceptEachOthersTokensExactlyOnce) {
  const std::string db = SharedCluster().NewDatabase();
  ASSERT_FALSE(db.empty());
  TServerProcess a, b;
  ASSERT_TRUE(a.Start(db)) << a.Error;
  ASSERT_TRUE(b.Start(db)) << b.Error;

  // A token from one server is good on the other, once.
  TPlayer p(a.Port);
  const std::string t = p.Token();
  p.Http.SetServer("127.0.0.1", b.Port);  // the cookie is kept for the host, not the port
  EXPECT_EQ(p.Upload(t, "Ann", 700).Body, "OK");
  p.Http.SetServer("127.0.0.1", a.Port);
  EXPECT_EQ(p.Upload(t, "Ann", 700).Status, 403);

  // Racing uploads of one token to both servers: exactly one is accepted.
  constexpr int Tokens = 20;
  int acceptedTwice = 0, acceptedNever = 0;
  for (int i = 0; i < Tokens; ++i) {
    TPlayer viaA(a.Port);
    const std::string token = viaA.Token();
    TPlayer viaB(a.Port);
    viaB.Http = viaA.Http;
    viaB.Http.SetServer("127.0.0.1", b.Port);
    std::atomic<int> ok{0};
    std::thread other(
        [&] { ok += viaB.Upload(token, "Race" + std::to_string(i), 5).Body == "OK"; });
    ok += viaA.Upload(token, "Race" + std::to_string(i), 5).Body == "OK";
    other.join();
    acceptedTwice += ok == 2;
    acceptedNever += ok == 0;
  }
  EXPECT_EQ(acceptedTwice, 0);
  EXPECT_EQ(acceptedNever, 0);
  EXPECT_EQ(AllScores(a.Port).size(), 1u + Tokens);
  EXPECT_EQ(AllScores(b.Port).size(), 1u + Tokens);
}

}  // namespace
