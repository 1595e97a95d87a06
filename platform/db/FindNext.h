#pragma once
// Finding a row by part of a field's text, from the current row on.

#include "DB.h"

namespace db {

// Makes current the next row after the current one in which some field's text contains `text`,
// ignoring case (accents count: "a" does not find "á"); past the last row it goes on from the
// first, up to the current row itself. Rows are fetched as the search reaches them, which is long
// work the user may give up (rtl::EAbort). False, the current row unmoved, when no row has it.
bool FindNextContaining(TDataSet& ds, const QString& text);

} // namespace db
