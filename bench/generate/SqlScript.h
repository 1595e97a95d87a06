#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendra::shopgen {

// Splits an SQL script into statements at each ';' outside quoted literals ('...', "...") and
// comments (-- to the end of the line, /* ... */). Comments are dropped; statements are trimmed;
// empty ones are skipped; a last statement without ';' counts.
std::vector<std::string> splitSqlScript(std::string_view script);

} // namespace quendra::shopgen
