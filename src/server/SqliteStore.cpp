// The score store on one SQLite file, for one machine. Writes go through one writer thread that
// commits whatever has queued up meanwhile in one transaction (WAL, synchronous=FULL), so that
// many uploads share one flush to the disk and each is answered only once it is on it. Reads use
// connections of their own and never wait for the writer, and so does the copying of the log into
// the database file (the checkpoint), which runs on a thread of its own rather than in a commit.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/Log.h"
#include "server/ScoreSql.h"
#include "server/ScoreStores.h"

using ScoreSql::TParams;

namespace {

// A connection that meets a lock retries for up to 5 s before its statement fails as busy.
constexpr int BusyTimeoutMs = 5000;
constexpr size_t MaxBatch = 512;
// Idle read connections kept for reuse; any released beyond this count are closed.
constexpr size_t MaxIdleReaders = 8;
// AfterCommit wakes the checkpointer early once the log holds this many pages; otherwise the
// checkpointer runs every CheckpointEvery.
constexpr int CheckpointPages = 1000;  // of the write-ahead log, SQLite's own default
constexpr auto CheckpointEvery = std::chrono::seconds(5);

// One SQLite connection and its prepared statements.
class TSqliteDb {
 public:
  TSqliteDb() = default;
  TSqliteDb(const TSqliteDb&) = delete;
  TSqliteDb& operator=(const TSqliteDb&) = delete;
  ~TSqliteDb() {
    for (auto& [sql, stmt] : FStatements) sqlite3_finalize(stmt);
    if (FDb) sqlite3_close_v2(FDb);
  }

  bool Open(const std::string& path, int flags, std::string& error) {
    // NOMUTEX drops SQLite's own per-connection locking, so each connection must be used by one
    // thread at a time: the writer's by the writer thread, the checkpoint one by its thread, and a
    // reader by whoever holds it. On failure FDb may still be set; the destructor closes it.
    if (sqlite3_open_v2(path.c_str(), &FDb, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      error = "cannot open " + path + ": " + (FDb ? sqlite3_errmsg(FDb) : "out of memory");
      return false;
    }
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_timeout(FDb, BusyTimeoutMs);
    return true;
  }

  // Runs one statement; onRow sees each result row.
  bool Run(const std::string& sql, const TParams& params,
           const std::function<void(sqlite3_stmt*)>& onRow, std::string& error) {
    sqlite3_stmt* stmt = Prepare(sql, error);
    if (!stmt) return false;
    for (size_t i = 0; i < params.size(); ++i) {
      // "$2" may come before "$1" in the text, and SQLite numbers names as they appear.
      char name[24];
      std::snprintf(name, sizeof name, "$%zu", i + 1);
      const int at = sqlite3_bind_parameter_index(stmt, name);
      // A parameter the statement does not mention has index 0 and is skipped.
      if (at == 0) continue;
      // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not need the TParam to
      // outlive the step.
      const int rc = params[i].IsInt ? sqlite3_bind_int64(stmt, at, params[i].Int)
                                     : sqlite3_bind_text(stmt, at, params[i].Text.data(),
                                                         static_cast<int>(params[i].Text.size()),
                                                         SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) return Fail(stmt, error);
    }
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        if (onRow) onRow(stmt);
        continue;
      }
      if (rc != SQLITE_DONE) return Fail(stmt, error);
      break;
    }
    // The statement stays cached, so it is reset and unbound for its next Run; Fail does the same
    // on every error path.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return true;
  }

  bool Exec(const std::string& sql, const TParams& params, std::string& error) {
    return Run(sql, params, nullptr, error);
  }

  bool QueryInt(const std::string& sql, std::optional<int64_t>& value, std::string& error) {
    // Cleared first so that a query with no row leaves it empty; with several rows, the last row's
    // first column wins.
    value.reset();
    return Run(
        sql, {}, [&](sqlite3_stmt* s) { value = sqlite3_column_int64(s, 0); }, error);
  }

  // SQLite is in autocommit mode exactly when no transaction is open, so callers use this to
  // decide whether to roll back.
  bool InTransaction() const { return FDb && !sqlite3_get_autocommit(FDb); }
  sqlite3* Handle() const { return FDb; }

 private:
  sqlite3_stmt* Prepare(const std::string& sql, std::string& error) {
    auto it = FStatements.find(sql);
    // Statements are cached by their exact text, so each SQL string is prepared once per
    // connection.
    if (it != FStatements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(FDb, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK) {
      error = sqlite3_errmsg(FDb);
      return nullptr;
    }
    FStatements.emplace(sql, stmt);
    return stmt;
  }

  bool Fail(sqlite3_stmt* stmt, std::string& error) {
    error = sqlite3_errmsg(FDb);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return false;
  }

  sqlite3* FDb = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> FStatements;
};

std::string ColumnText(sqlite3_stmt* s, int i) {
  // A NULL column gives a null pointer and becomes an empty string; the byte count keeps text with
  // embedded zero bytes whole.
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}

using TWrite = std::function<bool(TSqliteDb&, std::string&)>;

class TSqliteStore final : public IScoreStore {
 public:
  explicit TSqliteStore(std::string path) : FPath(std::move(path)) {}

  ~TSqliteStore() override {
    {
      // The writer is stopped first because it answers every queued write before returning and its
      // commits may still signal FCheckpointDue. The checkpointer is stopped only after the writer
      // is joined.
      std::lock_guard<std::mutex> lock(FQueueLock);
      FStopping = true;
    }
    FQueueReady.notify_all();
    if (FWriter.joinable()) FWriter.join();
    {
      std::lock_guard<std::mutex> lock(FCheckpointLock);
      FCheckpointStop = true;
    }
    FCheckpointDue.notify_all();
    if (FCheckpointer.joinable()) FCheckpointer.join();
  }

  bool Start(std::string& error) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(FPath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) {
      error = "cannot create the folder " + parent.string() + ": " + ec.message();
      return false;
    }
    if (!FWriterDb.Open(FPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) return false;
    // WAL lets readers run beside the writer, and synchronous=FULL syncs the log on each commit,
    // so a write answered as done is on disk. BEGIN IMMEDIATE takes the write lock before the
    // schema is read, so a second process starting on the same file waits rather than migrating
    // alongside.
    if (!FWriterDb.Exec("PRAGMA journal_mode=WAL", {}, error) ||
        !FWriterDb.Exec("PRAGMA synchronous=FULL", {}, error) ||
        !FWriterDb.Exec("BEGIN IMMEDIATE", {}, error)) {
      error = FPath + ": " + error;
      return false;
    }
    if (!ScoreSql::MigrateSchema(FWriterDb, "INTEGER PRIMARY KEY", error) ||
        !FWriterDb.Exec("COMMIT", {}, error)) {
      std::string ignore;
      FWriterDb.Exec("ROLLBACK", {}, ignore);
      error = FPath + ": " + error;
      return false;
    }
    // A first reader proves the file can be read by a second connection too.
    auto reader = AcquireReader(error);
    if (!reader) return false;
    ReleaseReader(std::move(reader));
    if (!FCheckpointDb.Open(FPath, SQLITE_OPEN_READWRITE, error)) return false;
    // A WAL hook replaces SQLite's automatic checkpoint on this connection, so commits never copy
    // the log themselves. It is installed after the migration has committed and before the writer
    // thread starts.
    sqlite3_wal_hook(FWriterDb.Handle(), &TSqliteStore::AfterCommit, this);
    FCheckpointer = std::thread([this] { CheckpointLoop(); });
    FWriter = std::thread([this] { WriterLoop(); });
    return true;
  }

  bool IssueToken(const std::string& token, const std::string& session,
                  int64_t expiresUs) override {
    return Write([&](TSqliteDb& db, std::string& error) {
      return db.Exec(ScoreSql::IssueToken, {token, session, expiresUs}, error);
    });
  }

  std::optional<ESpend> SpendToken(const std::string& token, const std::string& session,
                                   int64_t nowUs, const TScoreEntry* entry) override {
    ESpend outcome = ESpend::Unknown;
    // The spend, the TokenKnown lookup and the score insert run inside one batched transaction, so
    // the entry is stored only if the spend commits. outcome is set inside the job but is returned
    // only when the whole batch commits.
    const bool ok = Write([&](TSqliteDb& db, std::string& error) {
      bool returned = false, known = false;
      std::string rowSession;
      int64_t rowExpires = 0;
      // The UPDATE matches only an unspent token and marks it spent whatever its session or
      // expiry. Its RETURNING row, at most one since token is the key, is what JudgeSpend weighs.
      if (!db.Run(
              ScoreSql::SpendToken, {token, nowUs},
              [&](sqlite3_stmt* s) {
                returned = true;
                rowSession = ColumnText(s, 0);
                rowExpires = sqlite3_column_int64(s, 1);
              },
              error))
        return false;
      // With no returned row the token was either spent earlier or never issued; TokenKnown tells
      // the two apart.
      if (!returned &&
          !db.Run(
              ScoreSql::TokenKnown, {token}, [&](sqlite3_stmt*) { known = true; }, error))
        return false;
      outcome = ScoreSql::JudgeSpend(returned, rowSession, rowExpires, session, nowUs, known);
      if (entry && ScoreSql::SpendCounts(outcome))
        return db.Exec(ScoreSql::AddScore,
                       {entry->Name, int64_t{entry->Score}, entry->Tag, entry->TimeUs}, error);
      return true;
    });
    if (!ok) return std::nullopt;
    return outcome;
  }

  std::optional<TTablePage> ReadPage(int64_t limit, int64_t offset) override {
    std::string error;
    auto db = AcquireReader(error);
    if (!db) {
      LogProblem("sqlite-read", "cannot read the table: " + error);
      return std::nullopt;
    }
    TTablePage page;
    std::optional<int64_t> total;
    // One read transaction, so that the rows and the total agree.
    const bool ok = db->Exec("BEGIN", {}, error) &&
                    db->Run(
                        ScoreSql::ReadPage, {limit, offset},
                        [&](sqlite3_stmt* s) {
                          page.Rows.push_back({ColumnText(s, 0),
                                               static_cast<uint32_t>(sqlite3_column_int64(s, 1)),
                                               ColumnText(s, 2), sqlite3_column_int64(s, 3)});
                        },
                        error) &&
                    db->QueryInt(ScoreSql::CountScores, total, error) &&
                    db->Exec("COMMIT", {}, error);
    if (!ok) {
      std::string ignore;
      // After a failure the reader also goes back to the pool, with any open transaction rolled
      // back first.
      if (db->InTransaction()) db->Exec("ROLLBACK", {}, ignore);
      LogProblem("sqlite-read", "cannot read the table: " + error);
      ReleaseReader(std::move(db));
      return std::nullopt;
    }
    ReleaseReader(std::move(db));
    page.Total = total.value_or(0);
    return page;
  }

  bool Healthy() override {
    std::string error;
    auto db = AcquireReader(error);
    std::optional<int64_t> version;
    // Needs a row in schema_info as well as a working query, so an emptied schema_info reads as
    // unhealthy.
    const bool ok = db && db->QueryInt(ScoreSql::ReadSchemaVersion, version, error) && version;
    if (db) ReleaseReader(std::move(db));
    return ok;
  }

  bool DropTokensExpiredBefore(int64_t us) override {
    return Write([&](TSqliteDb& db, std::string& error) {
      return db.Exec(ScoreSql::DropTokens, {us}, error);
    });
  }

 private:
  struct TJob {
    const TWrite* Fn;
    std::promise<bool> Done;
  };

  // Runs fn in the writer's next transaction; true once that transaction is committed.
  bool Write(const TWrite& fn) {
    // The job lives on this thread's stack. The writer may hold a pointer to it because this call
    // waits in done.get() until the writer sets Done, which is its last use of the job.
    TJob job{&fn, {}};
    std::future<bool> done = job.Done.get_future();
    {
      std::lock_guard<std::mutex> lock(FQueueLock);
      // Once stopping, nothing more is queued and the caller gets false at once.
      if (FStopping) return false;
      FQueue.push_back(&job);
    }
    FQueueReady.notify_one();
    return done.get();
  }

  void WriterLoop() {
    std::vector<TJob*> batch;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FQueueLock);
        FQueueReady.wait(lock, [&] { return FStopping || !FQueue.empty(); });
        // Stopping does not end the loop while writes are queued; it returns only on an empty
        // queue, so no caller is left waiting on its future.
        if (FQueue.empty()) return;  // stopping, and every queued write is answered
        while (!FQueue.empty() && batch.size() < MaxBatch) {
          batch.push_back(FQueue.front());
          FQueue.pop_front();
        }
      }
      std::string error;
      bool ok = FWriterDb.Exec("BEGIN IMMEDIATE", {}, error);
      for (TJob* job : batch)
        if (ok) ok = (*job->Fn)(FWriterDb, error);
      if (ok) ok = FWriterDb.Exec("COMMIT", {}, error);
      if (!ok) {
        // One failed write fails its whole group: none of them is answered as done.
        std::string ignore;
        if (FWriterDb.InTransaction()) FWriterDb.Exec("ROLLBACK", {}, ignore);
        LogProblem("sqlite-write", "cannot write to " + FPath + ": " + error);
      }
      for (TJob* job : batch) job->Done.set_value(ok);
      batch.clear();
    }
  }

  // Called by SQLite after each commit on the writer's connection, in place of its own checkpoint.
  static int AfterCommit(void* self, sqlite3*, const char*, int logPages) {
    // logPages is the number of pages now in the log; below CheckpointPages the checkpointer still
    // runs on its timer.
    if (logPages >= CheckpointPages) static_cast<TSqliteStore*>(self)->FCheckpointDue.notify_one();
    return SQLITE_OK;
  }

  void CheckpointLoop() {
    std::unique_lock<std::mutex> lock(FCheckpointLock);
    while (!FCheckpointStop) {
      // Wakes on the timer, on AfterCommit's signal or spuriously; each wake-up that is not a stop
      // runs one checkpoint.
      FCheckpointDue.wait_for(lock, CheckpointEvery);
      if (FCheckpointStop) break;
      // The lock is released during the checkpoint so that the destructor can set FCheckpointStop
      // without waiting for it.
      lock.unlock();
      std::string error;
      // A passive checkpoint copies what no reader still needs and never waits for anyone.
      if (!FCheckpointDb.Exec("PRAGMA wal_checkpoint(PASSIVE)", {}, error))
        LogProblem("sqlite-checkpoint", "cannot copy the log into " + FPath + ": " + error);
      lock.lock();
    }
  }

  std::unique_ptr<TSqliteDb> AcquireReader(std::string& error) {
    {
      std::lock_guard<std::mutex> lock(FReadersLock);
      if (!FReaders.empty()) {
        auto db = std::move(FReaders.back());
        FReaders.pop_back();
        return db;
      }
    }
    auto db = std::make_unique<TSqliteDb>();
    // query_only makes this connection refuse any statement that would change the database.
    if (!db->Open(FPath, SQLITE_OPEN_READWRITE, error) ||
        !db->Exec("PRAGMA query_only=1", {}, error))
      return nullptr;
    return db;
  }

  void ReleaseReader(std::unique_ptr<TSqliteDb> db) {
    std::lock_guard<std::mutex> lock(FReadersLock);
    // Past MaxIdleReaders the connection is not kept, and db's destructor closes it on return.
    if (FReaders.size() < MaxIdleReaders) FReaders.push_back(std::move(db));
  }

  std::string FPath;
  TSqliteDb FWriterDb;
  std::thread FWriter;
  std::mutex FQueueLock;
  std::condition_variable FQueueReady;
  std::deque<TJob*> FQueue;
  bool FStopping = false;
  std::mutex FReadersLock;
  std::vector<std::unique_ptr<TSqliteDb>> FReaders;
  // A connection of its own, so a checkpoint never runs on the writer's connection or waits for
  // it.
  TSqliteDb FCheckpointDb;
  std::thread FCheckpointer;
  std::mutex FCheckpointLock;
  std::condition_variable FCheckpointDue;
  bool FCheckpointStop = false;
};

}  // namespace

std::unique_ptr<IScoreStore> OpenSqliteStore(const std::string& path, std::string& error) {
  // A bare "sqlite:" URL arrives here as an empty path.
  if (path.empty()) {
    error = "sqlite: needs a file path";
    return nullptr;
  }
  auto store = std::make_unique<TSqliteStore>(path);
  if (!store->Start(error)) return nullptr;
  return store;
}
