// What the score server shows people and programs: the home page, the world table as a page in
// the game's look and as JSON. Every text that comes from the database is escaped here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/ScoreStore.h"

std::string HtmlEscape(std::string_view text);
std::string JsonEscape(std::string_view text);

// "2026-12-13T10:00:00Z" for a time in microseconds since 1970.
std::string IsoTime(int64_t timeUs);

// The game's home page; links the browser build when there is one.
std::string HomePage(bool hasBrowserBuild);

// The world table page: the rows of page, ranked from firstRank.
std::string WorldTablePage(const TTablePage& page, int64_t firstRank);

// The page shown when the table cannot be read just now.
std::string TableUnavailablePage();

// {"scores":[{"rank":1,"name":"...","score":123,"tag":"...","time":"..."},...],"total":T}
std::string ScoresJson(const TTablePage& page, int64_t firstRank);

// Where the page's web font and background are served.
constexpr const char* FontPath = "/static/kaushan-script.otf";
constexpr const char* BackgroundPath = "/static/water.jpg";
