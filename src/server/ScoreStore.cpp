// Picks the score store by the database URL's scheme.
#include "server/ScoreStore.h"

#include "server/ScoreStores.h"

std::unique_ptr<IScoreStore> OpenScoreStore(const std::string& url, std::string& error) {
  auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
  // rfind from position 0 is a prefix test. "sqlite:" is 7 characters, so "sqlite:data/s.db" opens
  // data/s.db, while PostgreSQL URIs are passed on whole.
  if (starts("sqlite:")) return OpenSqliteStore(url.substr(7), error);
  if (starts("postgresql://") || starts("postgres://")) return OpenPostgresStore(url, error);
  error = "the database URL must start with sqlite: or postgresql://, not '" + url + "'";
  return nullptr;
}
