/*
 * Moves a current row over rows fetched on demand, and carries the data set's events through its
 * data sources to the data links. Navigation needs an open data set: it asks fetchTo for the row,
 * then moveTo lets BeforeScroll act, sets the row and tells the links. While controls are
 * disabled, most events only leave a pending mark, which the last EnableControls turns into a few
 * summary events. Data set, source and link point at each other, so each one's destructor unties
 * it.
 */
#include "DB.h"

#include "rtl/Busy.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace db {

// ---- TField

QString TField::AsString() const
{
    dataSet_->CheckActive();
    const int row = dataSet_->RecNo();
    return row < 0 ? QString() : dataSet_->CellText(row, index_);
}

bool TField::IsNull() const
{
    const int row = dataSet_->RecNo();
    return row < 0 || dataSet_->CellIsNull(row, index_);
}

int TField::AsInteger() const
{
    const QString text = AsString();
    // No current row or an empty text gives 0, the same as a stored 0.
    return text.isEmpty() ? 0 : rtl::StrToInt(text);
}

void TField::SetAsString(const QString& text) { dataSet_->SetCellText(index_, text, false); }

// The flag makes the value null, not the empty text: SetAsString with an empty text passes false.
void TField::Clear() { dataSet_->SetCellText(index_, QString(), true); }

void TField::FocusControl() { dataSet_->NotifyFocusControl(index_); }

bool TTextMatch::Matches(const TField* field) const
{
    const int row = field->DataSet()->RecNo();
    return row >= 0 && matches(row, field->Index());
}

// ---- TDataLink and TDataSource

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source)
{
    // The destructor comes through here too; the derived part is gone by then, so the empty base
    // ActiveChanged runs.
    if (Relink(source_, source, this, &TDataSource::DataLinks))
        ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Active() const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active();
}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    for (TDataLink* l : DataLinks.Items())
        l->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (Relink(dataSet_, dataSet, this, &TDataSet::DataSources))
        Notify([](TDataLink* l) { l->ActiveChanged(); });
}

TDataSetState TDataSource::State() const { return dataSet_ ? dataSet_->State() : TDataSetState::dsInactive; }

// ---- TDataSet

TDataSet::~TDataSet()
{
    for (TDataSource* s : DataSources.Items())
        s->SetDataSet(nullptr);
}

template <class F> void TDataSet::notify(F f)
{
    for (TDataSource* s : DataSources.Items())
        s->Notify(f);
}

template <class F> void TDataSet::notifyOrRemember(bool& pending, F f)
{
    if (disableCount_ > 0)
        pending = true;
    else
        notify(f);
}

// While disabled, this shares pendingChange_ with the record, editing and row events, so links
// later get one DataSetChanged in place of them all.
void TDataSet::NotifyActiveChanged()
{
    notifyOrRemember(pendingChange_, [](TDataLink* l) { l->ActiveChanged(); });
}

void TDataSet::NotifyDataSetChanged()
{
    notifyOrRemember(pendingChange_, [](TDataLink* l) { l->DataSetChanged(); });
}

void TDataSet::NotifyScrolled()
{
    notifyOrRemember(pendingScroll_, [](TDataLink* l) { l->DataSetScrolled(); });
}

void TDataSet::NotifyRowsAppended(int first, int last)
{
    if (disableCount_ > 0) {
        // Rows are appended at the end, so the first one is enough: after 50-99 and 100-149,
        // EnableControls tells 50-149.
        if (pendingAppendFrom_ < 0)
            pendingAppendFrom_ = first;
    } else {
        notify([=](TDataLink* l) { l->RowsAppended(first, last); });
    }
}

void TDataSet::NotifyRecordChanged()
{
    notifyOrRemember(pendingChange_, [](TDataLink* l) { l->RecordChanged(); });
}

void TDataSet::NotifyEditingChanged()
{
    notifyOrRemember(pendingChange_, [](TDataLink* l) { l->EditingChanged(); });
}

void TDataSet::NotifyRowInserting(int row)
{
    // Not remembered while disabled: once controls are enabled the row is already in, and
    // RowInserted has left its own mark.
    if (disableCount_ == 0)
        notify([=](TDataLink* l) { l->RowInserting(row); });
}

void TDataSet::NotifyRowRemoving(int row)
{
    if (disableCount_ == 0)
        notify([=](TDataLink* l) { l->RowRemoving(row); });
}

void TDataSet::NotifyRowInserted(int row)
{
    notifyOrRemember(pendingChange_, [=](TDataLink* l) { l->RowInserted(row); });
}

void TDataSet::NotifyRowRemoved(int row)
{
    notifyOrRemember(pendingChange_, [=](TDataLink* l) { l->RowRemoved(row); });
}

void TDataSet::NotifyFocusControl(int fieldIndex)
{
    // Sent even while controls are disabled, as is UpdateData below.
    notify([=](TDataLink* l) { l->FocusControl(fieldIndex); });
}

void TDataSet::UpdateRecord()
{
    notify([](TDataLink* l) { l->UpdateData(); });
}

void TDataSet::EnableControls()
{
    // Calls nest: only the one that brings the count to 0 goes on, and a surplus call does
    // nothing.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    // The marks are cleared before anyone is told, so a link that disables and enables controls in
    // its handler does not set off the same events again.
    const int appendFrom = std::exchange(pendingAppendFrom_, -1);
    const bool scroll = std::exchange(pendingScroll_, false);
    // Showing everything again covers appended rows and a moved current row, so those marks are
    // dropped.
    if (std::exchange(pendingChange_, false)) {
        NotifyDataSetChanged();
        return;
    }
    if (appendFrom >= 0 && appendFrom < HeldRows())
        NotifyRowsAppended(appendFrom, HeldRows() - 1);
    if (scroll)
        NotifyScrolled();
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::SetFields(std::vector<ColumnInfo> columns)
{
    // Destroys the earlier fields, as a close does: a TField pointer must not be kept past either.
    fields_.clear();
    for (size_t i = 0; i < columns.size(); ++i)
        fields_.push_back(std::make_unique<TField>(this, int(i), std::move(columns[i])));
}

void TDataSet::SetState(TDataSetState state)
{
    if (state_ == state)
        return;
    // True when the change opens or closes the data set, which is ActiveChanged's business and not
    // an editing event.
    const bool activity = (state_ == TDataSetState::dsInactive) != (state == TDataSetState::dsInactive);
    state_ = state;
    if (!activity)
        NotifyEditingChanged();
}

void TDataSet::Open()
{
    if (Active())
        return;
    current_ = -1;
    eof_ = bof_ = true;
    allFetched_ = false;
    InternalOpen(); // leaves the data set inactive when it throws
    state_ = TDataSetState::dsBrowse;
    try {
        // Not announced, since the ActiveChanged below covers the first row. With no rows,
        // current_ stays -1 and eof_ and bof_ stay true.
        if (fetchTo(0, false)) {
            current_ = 0;
            eof_ = false;
        }
    } catch (...) {
        // A result whose first row fails is no result: the data set stays closed.
        dropResult();
        throw;
    }
    NotifyActiveChanged();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    dropResult();
    NotifyActiveChanged();
}

void TDataSet::dropResult()
{
    InternalClose();
    fields_.clear();
    state_ = TDataSetState::dsInactive;
    current_ = -1;
    eof_ = bof_ = true;
    allFetched_ = false;
}

// An open data set that holds no rows but has not reached the end is not called empty, as rows may
// still come.
bool TDataSet::IsEmpty() const { return HeldRows() == 0 && (allFetched_ || !Active()); }

int TDataSet::RecordCount() const { return Active() ? HeldRows() : 0; }

bool TDataSet::fetchTo(int row, bool announce)
{
    const int before = HeldRows();
    if (row >= before && allFetched_)
        CheckRowsComplete();
    // A call made while a fetch is running only answers from the rows held, so InternalFetch is
    // never entered twice.
    if (row < before || allFetched_ || fetching_)
        return row < before;
    fetching_ = true;
    const auto done = [&] {
        // Reset before the links are told, so that their handlers may fetch again.
        fetching_ = false;
        const int after = HeldRows();
        if (announce && after > before)
            NotifyRowsAppended(before, after - 1);
    };
    // A single row costs nothing to wait for; more may take a while, and the user may give up.
    std::optional<rtl::BusyScope> busy;
    std::optional<rtl::LongWork> work;
    // With 50 rows held, asking for row 150 shows nothing and row 151 starts the long work.
    if (row - before > 100) {
        busy.emplace();
        work.emplace();
    }
    bool givenUp = false;
    try {
        while (HeldRows() <= row) {
            if (!InternalFetch()) {
                allFetched_ = true;
                break;
            }
            if (work && !work->Going(HeldRows())) {
                // Only noted here: thrown inside the try, EAbort would reach the catch below and
                // mark the result as ended, though more rows can still be fetched.
                givenUp = true;
                break;
            }
        }
    } catch (...) {
        // The result ends at a failed fetch: the rows so far stay, the server is not asked again.
        allFetched_ = true;
        done();
        throw;
    }
    done();
    if (givenUp)
        throw rtl::EAbort();
    return row < HeldRows();
}

int TDataSet::FetchMore(int count)
{
    CheckActive();
    const int before = HeldRows();
    // With 100 rows held and a count of 50 this asks for row 149; a count of 0 asks for a row
    // already held.
    fetchTo(before + count - 1);
    return HeldRows() - before;
}

void TDataSet::FetchAll()
{
    CheckActive();
    fetchTo(INT32_MAX - 1);
}

void TDataSet::moveTo(int row)
{
    if (row == current_)
        return;
    // If an untouched new row 5 is dropped on the way to row 8, the answer is 7. An exception here
    // leaves the current row as it was.
    row = BeforeScroll(row);
    current_ = row;
    NotifyScrolled();
}

void TDataSet::First()
{
    CheckActive();
    if (RowsBeforeHeld())
        return ReadFromFirst();
    if (HeldRows() > 0 || fetchTo(0))
        moveTo(0);
    eof_ = HeldRows() == 0;
    bof_ = true;
}

void TDataSet::Last()
{
    CheckActive();
    // Comes before any change, so a fetch given up or failed leaves the row, eof_ and bof_ alone.
    FetchAll();
    if (HeldRows() > 0)
        moveTo(HeldRows() - 1);
    eof_ = true;
    bof_ = HeldRows() == 0;
}

void TDataSet::Next()
{
    CheckActive();
    if (current_ >= 0 && fetchTo(current_ + 1)) {
        moveTo(current_ + 1);
        eof_ = bof_ = false;
    } else {
        // The current row stays on the last one; only the flag tells a loop to stop.
        eof_ = true;
    }
}

void TDataSet::Prior()
{
    CheckActive();
    // The rows read push the current one down: after 100 of them it is row 100, and the move below
    // goes to 99.
    if (current_ == 0 && RowsBeforeHeld())
        ReadRowsBefore();
    if (current_ > 0) {
        moveTo(current_ - 1);
        eof_ = bof_ = false;
    } else {
        bof_ = true;
    }
}

void TDataSet::MoveBy(int distance)
{
    CheckActive();
    if (distance == 0 || current_ < 0) {
        eof_ = eof_ || (current_ < 0 && distance > 0);
        bof_ = bof_ || (current_ < 0 && distance < 0);
        return;
    }
    // Back past the first row held: the rows before it come first (the current row moves down).
    if (distance < 0 && int64_t(current_) + distance < 0 && RowsBeforeHeld())
        ReadRowsBefore();
    // One move to the row the distance reaches, or to the end it runs into.
    const int64_t target = std::clamp<int64_t>(int64_t(current_) + distance, -1, INT32_MAX - 1);
    if (distance > 0) {
        const bool reached = fetchTo(int(target));
        // From row 7 of 10, a distance of 5 aims at 12, stops at 9 and sets eof_.
        const int row = reached ? int(target) : HeldRows() - 1;
        if (row != current_) {
            moveTo(row);
            bof_ = false;
        }
        eof_ = !reached;
    } else {
        // From row 2, a distance of -5 is clamped to -1, lands on row 0 and sets bof_.
        const int row = int(std::max<int64_t>(target, 0));
        if (row != current_) {
            moveTo(row);
            eof_ = false;
        }
        bof_ = target < 0;
    }
}

void TDataSet::SetRecNo(int row)
{
    CheckActive();
    // A row the result does not have is ignored without an error, and eof_ and bof_ keep their
    // values.
    if (row < 0 || !fetchTo(row))
        return;
    moveTo(row);
    eof_ = bof_ = false;
}

TField* TDataSet::FindField(const QString& name) const
{
    // Where names repeat, the first column wins.
    for (const auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    const QString prefix = name_.isEmpty() ? QString() : name_ + QStringLiteral(": ");
    throw EDatabaseError(QStringLiteral("%1Field '%2' not found").arg(prefix, name));
}

namespace {
[[noreturn]] void cannotModify(const TDataSet& ds)
{
    const QString prefix = ds.Name().isEmpty() ? QString() : ds.Name() + QStringLiteral(": ");
    throw EDatabaseError(prefix + QStringLiteral("Cannot modify a read-only dataset"));
}
} // namespace

void TDataSet::Edit() { cannotModify(*this); }
void TDataSet::Insert() { cannotModify(*this); }
void TDataSet::Append() { cannotModify(*this); }
void TDataSet::Post() { cannotModify(*this); }
// Does not throw like its neighbours: with no edit possible here, there is nothing to drop.
void TDataSet::Cancel() {}
void TDataSet::Delete() { cannotModify(*this); }
void TDataSet::Refresh() { cannotModify(*this); }
void TDataSet::SetCellText(int, const QString&, bool) { cannotModify(*this); }

KeepRowIfGivenUp::KeepRowIfGivenUp(TDataSet& ds)
    : ds_(ds), row_(ds.RecNo()), exceptions_(std::uncaught_exceptions()), giveUps_(rtl::LongWork::GiveUps())
{
}

KeepRowIfGivenUp::~KeepRowIfGivenUp()
{
    // Acts only if an exception begun since construction is ending the block and work was given up
    // meanwhile. Comparing counts, not testing for zero, keeps this right when the block itself
    // runs during another exception's unwinding.
    if (std::uncaught_exceptions() <= exceptions_ || rtl::LongWork::GiveUps() == giveUps_ || !ds_.Active())
        return;
    try {
        // May throw, and an exception leaving a destructor during unwinding would end the program.
        ds_.SetRecNo(row_);
    } catch (const rtl::Exception&) {
        // The row the block started on stays out of reach; the error that ends the block is told.
    }
}

} // namespace db
