// The score server's pieces that need no socket: escaping in the pages and JSON, the session
// cookie, and the rate limit's buckets.
#include <gtest/gtest.h>

#include "server/Pages.h"
#include "server/RateLimiter.h"
#include "server/ScoreService.h"

namespace {

TEST(ServerPages, EveryStoredTextIsEscaped) {
  // The server only stores letters and digits, but the pages must not trust the database.
  const std::string hostile = "<script>alert(\"x\")</script>&'\\\n\x01";
  TTablePage page;
  page.Rows.push_back({hostile, 7, hostile, 0});
  page.Total = 1;
  const std::string html = WorldTablePage(page, 1);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;&#39;"),
            std::string::npos);
  EXPECT_EQ(ScoresJson(page, 1),
            "{\"scores\":[{\"rank\":1,\"name\":\"\\u003cscript>alert(\\\"x\\\")\\u003c/"
            "script>&'\\\\\\n\\u0001\","
            "\"score\":7,\"tag\":\"\\u003cscript>alert(\\\"x\\\")\\u003c/script>&'\\\\\\n\\u0001\","
            "\"time\":\"1970-01-01T00:00:00Z\"}],\"total\":1}");
}

TEST(ServerPages, TimesAreUtcSeconds) {
  EXPECT_EQ(IsoTime(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(IsoTime(1797156000'999999), "2026-12-13T10:00:00Z");
  EXPECT_EQ(IsoTime(-1), "1969-12-31T23:59:59Z");
}

TEST(ServerSession, OnlyOurWellFormedCookieCounts) {
  const std::string id(32, 'c');
  const struct {
    std::string Header, Session;
  } cases[] = {
      {"gwsession=" + id, id},
      {"a=1; gwsession=" + id + "; b=2", id},
      {"xgwsession=" + id, ""},
      {"gwsession=" + id + "0", ""},
      {"gwsession=" + std::string(32, 'C'), ""},
      {"gwsession=", ""},
      {"", ""},
      {"gwsession=bad; gwsession=" + id, id},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionFromCookie(c.Header), c.Session) << c.Header;
  const std::string a = NewSecret(), b = NewSecret();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
}

TEST(ServerRateLimit, AMinutesAllowanceRefillsEvenly) {
  using namespace std::chrono_literals;
  TRateLimiter limit(3);
  const auto t0 = TRateLimiter::TClock::now();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.Allow("10.0.0.1", ERateKind::Version, t0));
  EXPECT_FALSE(limit.Allow("10.0.0.1", ERateKind::Version, t0));
  EXPECT_TRUE(limit.Allow("10.0.0.1", ERateKind::Upload, t0));   // a separate allowance
  EXPECT_TRUE(limit.Allow("10.0.0.2", ERateKind::Version, t0));  // and a separate address
  EXPECT_FALSE(limit.Allow("10.0.0.1", ERateKind::Version, t0 + 19s));
  EXPECT_TRUE(
      limit.Allow("10.0.0.1", ERateKind::Version, t0 + 20s));  // a third of a minute: one more
  EXPECT_FALSE(limit.Allow("10.0.0.1", ERateKind::Version, t0 + 20s));
  // Addresses quiet for a minute are forgotten.
  EXPECT_TRUE(limit.Allow("10.0.0.3", ERateKind::Version, t0 + 200s));
  EXPECT_EQ(limit.Tracked(), 1u);
  TRateLimiter off(0);
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(off.Allow("10.0.0.1", ERateKind::Upload, t0));
}

}  // namespace
