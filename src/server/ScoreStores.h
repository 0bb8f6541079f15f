// The two score stores behind IScoreStore; OpenScoreStore picks one by the URL's scheme.
#pragma once

#include "server/ScoreStore.h"

// The world table in one SQLite file at path (created with its folder when missing).
std::unique_ptr<IScoreStore> OpenSqliteStore(const std::string& path, std::string& error);

// The world table in a PostgreSQL database, given as a libpq connection URI; several servers may
// share one.
std::unique_ptr<IScoreStore> OpenPostgresStore(const std::string& uri, std::string& error);
