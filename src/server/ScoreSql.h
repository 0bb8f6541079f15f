// The SQL both score stores speak: the schema and its upgrades, and the statements, written once
// with $1, $2 ... parameters, which SQLite and PostgreSQL both read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/ScoreStore.h"

namespace ScoreSql {

// A statement parameter: a number (bound as one where the backend cares) or a text.
struct TParam {
  TParam(int64_t v) : IsInt(true), Int(v), Text(std::to_string(v)) {}
  TParam(std::string v) : Text(std::move(v)) {}
  TParam(const char* v) : Text(v) {}
  bool IsInt = false;
  int64_t Int = 0;
  std::string Text;
};
using TParams = std::vector<TParam>;

// The schema's upgrades: step i (from 0) takes a database from version i to i + 1. "{ID}" stands
// for the backend's own spelling of an automatic row number.
const std::vector<std::vector<std::string>>& SchemaSteps();
std::string WithRowId(const std::string& statement, const std::string& rowIdColumn);

constexpr const char* CreateSchemaInfo =
    "CREATE TABLE IF NOT EXISTS schema_info (version INTEGER NOT NULL)";
constexpr const char* ReadSchemaVersion = "SELECT version FROM schema_info";
constexpr const char* FirstSchemaVersion = "INSERT INTO schema_info (version) VALUES ($1)";
constexpr const char* SetSchemaVersion = "UPDATE schema_info SET version = $1";

// $1 token, $2 session, $3 expiry.
constexpr const char* IssueToken =
    "INSERT INTO tokens (token, session, expires) VALUES ($1, $2, $3)";
// The one conditional write that decides who spends a token. $1 token, $2 now.
constexpr const char* SpendToken =
    "UPDATE tokens SET spent = $2 WHERE token = $1 AND spent IS NULL RETURNING session, expires";
// Only asked after a spend found nothing, to name the reason. $1 token.
constexpr const char* TokenKnown = "SELECT 1 FROM tokens WHERE token = $1";
// $1 name, $2 score, $3 tag, $4 time.
constexpr const char* AddScore =
    "INSERT INTO scores (name, score, tag, time) VALUES ($1, $2, $3, $4)";
// $1 limit, $2 offset.
constexpr const char* ReadPage =
    "SELECT name, score, tag, time FROM scores ORDER BY score DESC, time, id LIMIT $1 OFFSET $2";
constexpr const char* CountScores = "SELECT count(*) FROM scores";
// $1 time.
constexpr const char* DropTokens = "DELETE FROM tokens WHERE expires < $1";
constexpr const char* Ping = "SELECT 1";

// Brings the schema to ScoreSchemaVersion inside a transaction the caller holds (and has locked
// against other servers). TDb offers Exec(sql, TParams, error) -> bool and
// QueryInt(sql, value, error) -> bool, where value stays empty when the query returns no row.
template <class TDb>
bool MigrateSchema(TDb& db, const std::string& rowIdColumn, std::string& error) {
  if (!db.Exec(CreateSchemaInfo, {}, error)) return false;
  std::optional<int64_t> version;
  if (!db.QueryInt(ReadSchemaVersion, version, error)) return false;
  const int64_t from = version.value_or(0);
  if (from > ScoreSchemaVersion) {
    error = "the database has schema version " + std::to_string(from) +
            ", newer than this program's " + std::to_string(ScoreSchemaVersion);
    return false;
  }
  const auto& steps = SchemaSteps();
  for (int64_t v = from; v < ScoreSchemaVersion; ++v)
    for (const std::string& statement : steps[static_cast<size_t>(v)])
      if (!db.Exec(WithRowId(statement, rowIdColumn), {}, error)) return false;
  return db.Exec(version ? SetSchemaVersion : FirstSchemaVersion,
                 {TParam(int64_t{ScoreSchemaVersion})}, error);
}

// What a spend means, from the row the conditional write returned (if any) and, when it returned
// none, whether the token was known at all.
ESpend JudgeSpend(bool returnedRow, const std::string& rowSession, int64_t rowExpiresUs,
                  const std::string& session, int64_t nowUs, bool known);

// Whether a spend with this outcome stores the upload's entry.
inline bool SpendCounts(ESpend s) { return s == ESpend::Spent; }

}  // namespace ScoreSql
