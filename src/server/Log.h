// The score server's log: one line on standard error per event, and a quiet one for repeated
// trouble, so that a database that is down for a minute does not write a line per request.
#pragma once

#include <string>

// Writes "gulpwater-scores: text" on standard error.
void LogLine(const std::string& text);

// As LogLine, but a problem of the same kind is written at most once a second; the lines held
// back are counted in the next one that is written.
void LogProblem(const std::string& kind, const std::string& text);
