// The score store on PostgreSQL, for several servers sharing one database. Small pools of libpq
// connections; every query has a deadline; a connection that breaks is dropped with the idle ones
// (a restarted database breaks them all) and new ones are made on demand, so the store comes back
// by itself when the database does. A spent token and its score are one statement, so they commit
// together or not at all.
#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "server/Log.h"
#include "server/ScoreSql.h"
#include "server/ScoreStores.h"

using ScoreSql::TParams;
using namespace std::chrono_literals;

namespace {

using TClock = std::chrono::steady_clock;

// Per server: mind PostgreSQL's max_connections when running several.
constexpr int DurableConnections = 24;
constexpr int QuickConnections = 8;
constexpr auto QueryTimeout = 5s;
constexpr auto ReconnectPause = 200ms;  // after a failed connect, before the next try
constexpr const char* ConnectTimeoutSeconds = "5";
constexpr int64_t MigrationLockKey = 0x67777363;  // any number the servers agree on

// Spends the token and, when it counts, adds the score, in one statement. $1 token, $2 now,
// $3 session, $4 name, $5 score, $6 tag, $7 whether there is a score to add.
const std::string SpendAndAdd =
    std::string("WITH spent AS (") + ScoreSql::SpendToken +
    "), added AS (INSERT INTO scores (name, score, tag, time) "
    "SELECT $4::text, $5::bigint, $6::text, $2::bigint FROM spent "
    "WHERE $7::boolean AND spent.session = $3::text AND spent.expires > $2::bigint RETURNING 1) "
    "SELECT session, expires, (SELECT count(*) FROM added) FROM spent";

struct TStatement {
  const char* Name;
  std::string Sql;
};
const std::vector<TStatement>& Statements() {
  static const std::vector<TStatement> all = {
      {"issue", ScoreSql::IssueToken},  {"spend", SpendAndAdd},
      {"known", ScoreSql::TokenKnown},  {"page", ScoreSql::ReadPage},
      {"count", ScoreSql::CountScores}, {"drop", ScoreSql::DropTokens},
      {"ping", ScoreSql::Ping},
  };
  return all;
}

void IgnoreNotice(void*, const char*) {}

int64_t ToInt(const char* s) { return std::strtoll(s, nullptr, 10); }

// One connection to the database.
class TPgConn {
 public:
  explicit TPgConn(PGconn* conn) : FConn(conn) {}
  TPgConn(const TPgConn&) = delete;
  TPgConn& operator=(const TPgConn&) = delete;
  ~TPgConn() { PQfinish(FConn); }

  bool Broken() const { return FBroken || PQstatus(FConn) != CONNECTION_OK; }

  // An idle connection has nothing to say; if it has, the server has closed it (a restart).
  bool StillThere() {
    pollfd p{PQsocket(FConn), POLLIN, 0};
    if (Broken() || p.fd < 0) return false;
    if (::poll(&p, 1, 0) == 0) return true;
    return PQconsumeInput(FConn) && !Broken() && !PQisBusy(FConn);
  }

  // Runs plain SQL (prepared == false) or a prepared statement by name; onRow sees each row of
  // the last result.
  bool Run(const std::string& sqlOrName, bool prepared, const TParams& params,
           const std::function<void(PGresult*, int)>& onRow, std::string& error) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p.Text.c_str());
    const int n = static_cast<int>(values.size());
    const int sent = prepared ? PQsendQueryPrepared(FConn, sqlOrName.c_str(), n, values.data(),
                                                    nullptr, nullptr, 0)
                              : PQsendQueryParams(FConn, sqlOrName.c_str(), n, nullptr,
                                                  values.data(), nullptr, nullptr, 0);
    if (!sent) return Fail(error);
    return Collect(onRow, error);
  }

  bool Prepare(const TStatement& s, std::string& error) {
    if (!PQsendPrepare(FConn, s.Name, s.Sql.c_str(), 0, nullptr)) return Fail(error);
    return Collect(nullptr, error);
  }

  // The interface MigrateSchema uses.
  bool Exec(const std::string& sql, const TParams& params, std::string& error) {
    return Run(sql, false, params, nullptr, error);
  }
  bool QueryInt(const std::string& sql, std::optional<int64_t>& value, std::string& error) {
    value.reset();
    return Run(
        sql, false, {}, [&](PGresult* r, int row) { value = ToInt(PQgetvalue(r, row, 0)); }, error);
  }

 private:
  bool Fail(std::string& error) {
    error = PQerrorMessage(FConn);
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    if (error.empty()) error = "the database connection failed";
    return false;
  }

  // Waits until a whole result is in, within the query's deadline.
  bool AwaitResult(TClock::time_point deadline, std::string& error) {
    while (PQisBusy(FConn)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
      if (left <= 0ms) {
        FBroken = true;  // the answer may still come; this connection is no longer usable
        error = "the database did not answer in time";
        return false;
      }
      pollfd p{PQsocket(FConn), POLLIN, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r < 0 && errno != EINTR) {
        FBroken = true;
        error = std::string("poll: ") + std::strerror(errno);
        return false;
      }
      if (r > 0 && !PQconsumeInput(FConn)) {
        FBroken = true;
        return Fail(error);
      }
    }
    return true;
  }

  bool Collect(const std::function<void(PGresult*, int)>& onRow, std::string& error) {
    const auto deadline = TClock::now() + QueryTimeout;
    bool ok = true;
    for (;;) {
      if (!AwaitResult(deadline, error)) return false;
      PGresult* r = PQgetResult(FConn);
      if (!r) break;
      const ExecStatusType st = PQresultStatus(r);
      if (st == PGRES_TUPLES_OK) {
        if (onRow)
          for (int i = 0; i < PQntuples(r); ++i) onRow(r, i);
      } else if (st != PGRES_COMMAND_OK) {
        if (ok) {
          const char* message = PQresultErrorMessage(r);
          error = message && *message ? message : PQresStatus(st);
          while (!error.empty() && error.back() == '\n') error.pop_back();
        }
        ok = false;
      }
      PQclear(r);
    }
    return ok;
  }

  PGconn* FConn;
  bool FBroken = false;
};

std::unique_ptr<TPgConn> Connect(const std::string& uri, std::string& error) {
  // Our defaults come first; whatever the URI says overrides them.
  const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {ConnectTimeoutSeconds, "gulpwater-scores", uri.c_str(), nullptr};
  PGconn* raw = PQconnectdbParams(keys, values, 1);
  if (!raw) {
    error = "out of memory";
    return nullptr;
  }
  auto conn = std::make_unique<TPgConn>(raw);
  PQsetNoticeProcessor(raw, IgnoreNotice, nullptr);
  if (PQstatus(raw) != CONNECTION_OK) {
    error = PQerrorMessage(raw);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return nullptr;
  }
  return conn;
}

// Connections made alike (prepared statements and session settings), lent out one per request.
class TPgPool {
 public:
  TPgPool(std::string uri, int size, bool waitForFlush)
      : FUri(std::move(uri)), FSize(size), FWaitForFlush(waitForFlush) {}
  ~TPgPool() {
    // Every request has finished by now; the idle connections close with the vector.
    std::lock_guard<std::mutex> lock(FLock);
    FIdle.clear();
  }

  // Prepares a connection for this pool and keeps it as an idle one.
  bool Adopt(std::unique_ptr<TPgConn> conn, std::string& error) {
    if (!Setup(*conn, error)) return false;
    std::lock_guard<std::mutex> lock(FLock);
    ++FOpen;
    FIdle.push_back(std::move(conn));
    return true;
  }

  // A connection for one request: an idle one that is still there, or a new one.
  std::unique_ptr<TPgConn> Acquire() {
    const auto deadline = TClock::now() + QueryTimeout;
    for (;;) {
      std::unique_ptr<TPgConn> conn;
      {
        std::unique_lock<std::mutex> lock(FLock);
        while (FIdle.empty() && FOpen >= FSize) {
          if (FChanged.wait_until(lock, deadline) == std::cv_status::timeout && FIdle.empty() &&
              FOpen >= FSize) {
            lock.unlock();
            LogProblem("pg", "database: every connection is busy");
            return nullptr;
          }
        }
        if (!FIdle.empty()) {
          conn = std::move(FIdle.back());
          FIdle.pop_back();
        } else if (TClock::now() < FRetryAt) {
          lock.unlock();
          LogProblem("pg", "database: unreachable, retrying");
          return nullptr;
        } else {
          ++FOpen;
        }
      }
      if (!conn) return ConnectNew();
      if (conn->StillThere()) return conn;
      Drop(std::move(conn));  // the database went away under it, and so under every idle one
    }
  }

  // A new connection, counted in FOpen already.
  std::unique_ptr<TPgConn> ConnectNew() {
    std::string error;
    std::unique_ptr<TPgConn> conn = Connect(FUri, error);
    if (conn && !Setup(*conn, error)) conn.reset();
    if (!conn) {
      {
        std::lock_guard<std::mutex> lock(FLock);
        --FOpen;
        FRetryAt = TClock::now() + ReconnectPause;
      }
      FChanged.notify_one();
      LogProblem("pg", "database: " + error);
    }
    return conn;
  }

  void Release(std::unique_ptr<TPgConn> conn) {
    if (conn->Broken()) return Drop(std::move(conn));
    {
      std::lock_guard<std::mutex> lock(FLock);
      FIdle.push_back(std::move(conn));
    }
    FChanged.notify_one();
  }

  // Closes a connection that failed, and every idle one with it: they share its fate.
  void Drop(std::unique_ptr<TPgConn> conn) {
    std::vector<std::unique_ptr<TPgConn>> dropped;
    dropped.push_back(std::move(conn));
    {
      std::lock_guard<std::mutex> lock(FLock);
      for (auto& c : FIdle) dropped.push_back(std::move(c));
      FIdle.clear();
      FOpen -= static_cast<int>(dropped.size());
    }
    FChanged.notify_all();
  }

  // Runs a prepared statement on a connection of this pool.
  bool Query(const char* name, const TParams& params,
             const std::function<void(PGresult*, int)>& onRow) {
    auto conn = Acquire();
    if (!conn) return false;
    std::string error;
    const bool ok = conn->Run(name, true, params, onRow, error);
    if (!ok) LogProblem("pg", "database: " + error);
    Release(std::move(conn));
    return ok;
  }

 private:
  bool Setup(TPgConn& conn, std::string& error) {
    // A commit that need not survive a crash of the database still waits for no disk.
    if (!FWaitForFlush && !conn.Exec("SET synchronous_commit TO off", {}, error)) return false;
    for (const TStatement& s : Statements())
      if (!conn.Prepare(s, error)) return false;
    return true;
  }

  std::string FUri;
  int FSize;
  bool FWaitForFlush;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<std::unique_ptr<TPgConn>> FIdle;
  int FOpen = 0;  // connections idle or lent out
  TClock::time_point FRetryAt{};
};

class TPostgresStore final : public IScoreStore {
 public:
  explicit TPostgresStore(std::string uri)
      : FUri(uri), FDurable(uri, DurableConnections, true), FQuick(uri, QuickConnections, false) {}

  bool Start(std::string& error) {
    auto conn = Connect(FUri, error);
    if (!conn) return false;
    std::string ignore;
    const bool migrated =
        conn->Exec("BEGIN", {}, error) &&
        conn->Exec("SELECT pg_advisory_xact_lock($1)", {MigrationLockKey}, error) &&
        ScoreSql::MigrateSchema(*conn, "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY",
                                error) &&
        conn->Exec("COMMIT", {}, error);
    if (!migrated) {
      conn->Exec("ROLLBACK", {}, ignore);
      return false;
    }
    return FDurable.Adopt(std::move(conn), error);
  }

  bool IssueToken(const std::string& token, const std::string& session,
                  int64_t expiresUs) override {
    return FQuick.Query("issue", {token, session, expiresUs}, nullptr);
  }

  std::optional<ESpend> SpendToken(const std::string& token, const std::string& session,
                                   int64_t nowUs, const TScoreEntry* entry) override {
    bool returned = false, known = false;
    std::string rowSession;
    int64_t rowExpires = 0, added = 0;
    const TScoreEntry none;
    const TScoreEntry& e = entry ? *entry : none;
    if (!FDurable.Query(
            "spend",
            {token, nowUs, session, e.Name, int64_t{e.Score}, e.Tag, entry ? "true" : "false"},
            [&](PGresult* r, int row) {
              returned = true;
              rowSession = PQgetvalue(r, row, 0);
              rowExpires = ToInt(PQgetvalue(r, row, 1));
              added = ToInt(PQgetvalue(r, row, 2));
            }))
      return std::nullopt;
    // Asked only to name the reason; the decision was made by the one statement above.
    if (!returned && !FDurable.Query("known", {token}, [&](PGresult*, int) { known = true; }))
      return std::nullopt;
    const ESpend outcome =
        ScoreSql::JudgeSpend(returned, rowSession, rowExpires, session, nowUs, known);
    if ((added == 1) != (entry && ScoreSql::SpendCounts(outcome)))
      LogProblem("pg-judge", "a spent token and its stored score disagree");
    return outcome;
  }

  std::optional<TTablePage> ReadPage(int64_t limit, int64_t offset) override {
    TTablePage page;
    std::optional<int64_t> total;
    auto lease = FDurable.Acquire();
    if (!lease) return std::nullopt;
    std::string error;
    // One snapshot, so that the rows and the total agree.
    const bool ok =
        lease->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, error) &&
        lease->Run(
            "page", true, {limit, offset},
            [&](PGresult* r, int row) {
              page.Rows.push_back({PQgetvalue(r, row, 0),
                                   static_cast<uint32_t>(ToInt(PQgetvalue(r, row, 1))),
                                   PQgetvalue(r, row, 2), ToInt(PQgetvalue(r, row, 3))});
            },
            error) &&
        lease->Run(
            "count", true, {}, [&](PGresult* r, int row) { total = ToInt(PQgetvalue(r, row, 0)); },
            error) &&
        lease->Exec("COMMIT", {}, error);
    if (!ok) {
      std::string ignore;
      if (!lease->Broken()) lease->Exec("ROLLBACK", {}, ignore);
      LogProblem("pg", "database: " + error);
    }
    FDurable.Release(std::move(lease));
    if (!ok) return std::nullopt;
    page.Total = total.value_or(0);
    return page;
  }

  bool Healthy() override { return FDurable.Query("ping", {}, nullptr); }

  bool DropTokensExpiredBefore(int64_t us) override {
    return FDurable.Query("drop", {us}, nullptr);
  }

 private:
  std::string FUri;
  TPgPool FDurable;  // uploads and everything else: answered after the commit is on the disk
  TPgPool FQuick;    // new tokens: a token lost with a crashed database only costs a retry
};

}  // namespace

std::unique_ptr<IScoreStore> OpenPostgresStore(const std::string& uri, std::string& error) {
  auto store = std::make_unique<TPostgresStore>(uri);
  if (!store->Start(error)) return nullptr;
  return store;
}
