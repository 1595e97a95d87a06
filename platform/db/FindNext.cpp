/*
 * Searches a data set downward row by row, fetching more rows only when the walk reaches the end
 * of those held, and throws rtl::EAbort as soon as the progress report says to stop.
 */
#include "FindNext.h"

#include "rtl/Busy.h"

namespace db {

namespace {

constexpr int kFetchStep = 1000;

bool rowContains(const TDataSet& ds, int row, const QString& text)
{
    for (int c = 0; c < ds.FieldCount(); ++c)
        if (ds.CellText(row, c).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool FindNextContaining(TDataSet& ds, const QString& text)
{
    ds.CheckActive();
    QuietControls quiet(ds);
    rtl::LongWork work;
    const int start = ds.RecNo();
    const auto found = [&](int row) {
        if (!work.Going(row))
            throw rtl::EAbort();
        if (!rowContains(ds, row, text))
            return false;
        ds.SetRecNo(row);
        return true;
    };
    for (int row = start + 1; row < ds.RecordCount() || ds.FetchMore(kFetchStep) > 0; ++row)
        if (found(row))
            return true;
    // Nothing more can be fetched by now, so the search wraps round: with five rows and row 2
    // current, the order is 3, 4, 0, 1, 2.
    for (int row = 0; row <= start; ++row)
        if (found(row))
            return true;
    return false;
}

bool MoveToFirstMatch(TDataSet& ds, const std::function<bool()>& matches)
{
    ds.CheckActive();
    QuietControls quiet(ds);
    rtl::LongWork work;
    for (int row = ds.RecNo(); row >= 0; ++row) {
        if (!work.Going(row))
            throw rtl::EAbort();
        if (matches())
            return true;
        // Tested before Next(), so that the last row stays current when nothing matches.
        if (row + 1 >= ds.RecordCount() && ds.FetchMore(kFetchStep) == 0)
            return false;
        ds.Next();
    }
    return false;
}

} // namespace db
