// The score stores' shared schema and the meaning of a spent token.
#include "server/ScoreSql.h"

namespace ScoreSql {

const std::vector<std::vector<std::string>>& SchemaSteps() {
  // Built once, on the first call. MigrateSchema runs steps[v] for each v from the stored version
  // up to ScoreSchemaVersion, so a new step appended here needs that constant raised too.
  static const std::vector<std::vector<std::string>> steps = {
      // 1: tokens handed out by version queries, and the world table.
      {
          "CREATE TABLE tokens (token TEXT PRIMARY KEY, session TEXT NOT NULL, "
          "expires BIGINT NOT NULL, spent BIGINT)",
          "CREATE INDEX tokens_expires ON tokens (expires)",
          "CREATE TABLE scores (id {ID}, name TEXT NOT NULL, score BIGINT NOT NULL, "
          "tag TEXT NOT NULL, time BIGINT NOT NULL)",
          "CREATE INDEX scores_rank ON scores (score DESC, time, id)",
      },
  };
  return steps;
}

std::string WithRowId(const std::string& statement, const std::string& rowIdColumn) {
  std::string s = statement;
  const size_t at = s.find("{ID}");
  // Only the first {ID} is replaced: with "INTEGER PRIMARY KEY", "id {ID}" becomes "id INTEGER
  // PRIMARY KEY".
  if (at != std::string::npos) s.replace(at, 4, rowIdColumn);
  return s;
}

ESpend JudgeSpend(bool returnedRow, const std::string& rowSession, int64_t rowExpiresUs,
                  const std::string& session, int64_t nowUs, bool known) {
  if (!returnedRow) return known ? ESpend::AlreadySpent : ESpend::Unknown;
  // Session is checked before expiry, so a stale token issued to another session reports
  // OtherSession. An expiry equal to nowUs already counts as Expired.
  if (rowSession != session) return ESpend::OtherSession;
  if (rowExpiresUs <= nowUs) return ESpend::Expired;
  return ESpend::Spent;
}

}  // namespace ScoreSql
