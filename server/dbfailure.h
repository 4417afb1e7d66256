#pragma once

#include <string>

struct BoardConfig;

/// For the log: what an administrator should look at when the board's database connection or
/// its reading failed with the client library's error `error` (0 when none is known), in terms of
/// the settings file; empty when there is nothing to add to the library's own text.
std::string ExplainDatabaseFailure(unsigned int error, const BoardConfig &config);
