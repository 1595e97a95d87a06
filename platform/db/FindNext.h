#pragma once
// Finding a row by part of a field's text, from the current row on; moving down to the first row
// that matches.

#include "DB.h"

#include <functional>

namespace db {

// Makes current the next row after the current one in which some field's text contains `text`,
// ignoring case (accents count: "a" does not find "á"); past the last row it goes on from the
// first, up to the current row itself. Rows are fetched as the search reaches them, which is long
// work the user may give up (rtl::EAbort). False, the current row unmoved, when no row has it.
bool FindNextContaining(TDataSet& ds, const QString& text);

// Moves down from the current row to the first for which `matches` (asked of the current row)
// holds, and returns true; rows are fetched only as far as that, which is long work the user may
// give up (rtl::EAbort). When no row matches, every row has been read and the last is current.
bool MoveToFirstMatch(TDataSet& ds, const std::function<bool()>& matches);

} // namespace db
