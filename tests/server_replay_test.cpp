// The whole way: the real game (headless runner) plays to "Send", answers YES and talks to the
// real score server; the server's table, page and JSON show the result and the game records it
// in its own table. On SQLite and on PostgreSQL.
#include "ReplayFixture.h"
#include "ServerFixture.h"

using namespace gwtest;

namespace {

// Sets the options' text field (sent as the tag) to FINS and comes back to "Start game".
const char* const kTagFins =
    "keyup 40\nkeyup 13\nkeyup 38\nkeyup 13\n"
    "keyup 70 shift\nkeyup 73 shift\nkeyup 78 shift\nkeyup 83 shift\n"
    "keyup 13\nkeyup 27\nkeyup 38\n";
// Types the name Ann, confirms it and answers YES on "Send".
const char* const kAnnSaysYes =
    "keyup 65 shift\nkeyup 78\nkeyup 78\nkeyup 13\nkeyup 13\nframes 1\ndump\n";

class ServerReplayTest : public PlayReplayTest,
                         public ::testing::WithParamInterface<std::string> {};

TEST_P(ServerReplayTest, YesSendsTheResultToTheWorldTableAndRecordsItAtHome) {
  const std::string scratch = MakeScratchDir("replay");
  const std::string db =
      GetParam() == "sqlite" ? "sqlite:" + scratch + "/scores.db" : SharedCluster().NewDatabase();
  ASSERT_FALSE(db.empty());
  TServerProcess server;
  ASSERT_TRUE(server.Start(db)) << server.Error;

  // Two games: one that the server takes, and one sent again after the server has gone.
  auto d = Run(kTagFins + LoseWithScore(700) + kAnnSaysYes, 7, server.Address());
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 1u);
  EXPECT_HAS(d[0], "\"screen\":\"HiScores\"");
  EXPECT_HAS(d[0], "\"messages\":[]");
  EXPECT_HAS(d[0], "[\"Anonymous\",700],[\"Ann\",700],[\"Anonymous\",600]");

  const THttpResult json = Fetch(server.Port, "/api/scores");
  EXPECT_EQ(
      json.Body.rfind(
          "{\"scores\":[{\"rank\":1,\"name\":\"Ann\",\"score\":700,\"tag\":\"FINS\",\"time\":\"",
          0),
      0u)
      << json.Body;
  EXPECT_NE(json.Body.find("\"total\":1}"), std::string::npos) << json.Body;
  const THttpResult page = Fetch(server.Port, "/cgi/version.pl?prg=Gulpwater&show&type=0");
  EXPECT_NE(page.Body.find("<td>1</td><td class=\"name\">Ann</td><td class=\"num\">700</td>"
                           "<td class=\"tag\">FINS</td>"),
            std::string::npos);

  EXPECT_EQ(server.Kill(SIGTERM), 0);
  d = Run(LoseWithScore(800) + kAnnSaysYes, 8, server.Address());
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 1u);
  EXPECT_HAS(d[0], "\"screen\":\"Send\"");
  EXPECT_HAS(d[0], "\"messages\":[\"Can't connect to server!\"]");
  ASSERT_TRUE(server.Start(db)) << server.Error;
  EXPECT_EQ(AllScores(server.Port), (std::vector<std::pair<std::string, uint32_t>>{{"Ann", 700}}));
  std::filesystem::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerReplayTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
