// The score server's one seam to its database: tokens and the world table, with an SQLite and a
// PostgreSQL implementation behind the same few calls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One row of the world table. Time is microseconds since 1970 (UTC).
struct TScoreEntry {
  std::string Name;
  uint32_t Score = 0;
  std::string Tag;
  int64_t TimeUs = 0;
};

// What spending a token found. Whatever it found, the token is spent afterwards.
enum class ESpend {
  Spent,         // live and issued to this session: the upload may count
  Unknown,       // never issued (or long forgotten)
  AlreadySpent,  // an earlier upload used it
  OtherSession,  // issued to another session cookie
  Expired,       // issued to this session but too long ago
};

struct TTablePage {
  std::vector<TScoreEntry> Rows;  // best first, equal scores by time
  int64_t Total = 0;              // rows in the whole table
};

// Every call is safe from any thread and answers only after its write is committed. A call that
// returns nothing (or false) found the database unusable and changed nothing; the store keeps
// trying to reach it again by itself.
class IScoreStore {
 public:
  virtual ~IScoreStore() = default;

  // Keeps a new token for the session, usable until expiresUs.
  virtual bool IssueToken(const std::string& token, const std::string& session,
                          int64_t expiresUs) = 0;

  // Spends the token in one conditional write, so that of any number of racing uploads exactly one
  // finds it live. When it was live, issued to this session and not expired, the entry (if given)
  // is added to the table in the same transaction.
  virtual std::optional<ESpend> SpendToken(const std::string& token, const std::string& session,
                                           int64_t nowUs, const TScoreEntry* entry) = 0;

  // Rows offset .. offset + limit - 1 of the table, counted from the best.
  virtual std::optional<TTablePage> ReadPage(int64_t limit, int64_t offset) = 0;

  // True when the database answers a query now.
  virtual bool Healthy() = 0;

  // Forgets tokens that expired before the given time (spent or not).
  virtual bool DropTokensExpiredBefore(int64_t us) = 0;
};

// Opens "sqlite:PATH" (the file and its folder are created) or a libpq URI "postgresql://..."
// (also "postgres://"), creating or upgrading the schema. Nothing, with the reason in error, when
// the URL is malformed or the database cannot be opened or has a newer schema than this program.
std::unique_ptr<IScoreStore> OpenScoreStore(const std::string& url, std::string& error);

// The schema version this program writes; a database with a higher one is refused.
constexpr int ScoreSchemaVersion = 1;
