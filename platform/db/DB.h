#pragma once
// The data-set core: fields, a current row, states, and the data source that carries a data
// set's events to the controls bound to it.

#include "Errors.h"
#include "Links.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace db {

enum class TFieldType {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBoolean,
    ftBlob,
    ftMemo,
    ftBytes
};

// A number of any kind: whole, fixed-point or floating.
inline bool IsNumeric(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

// What a field is: its name, where it comes from, its kind and length.
struct ColumnInfo {
    QString name;     // as the server reports it (the alias)
    QString relation; // the table it comes from, where it is a table's column
    QString column;   // the table's column name
    bool nullable = true;
    TFieldType fieldType = TFieldType::ftUnknown;
    int charLength = 0;   // characters of a CHAR/VARCHAR column
    bool unicode = false; // a text in UTF-8, which a Unicode collation can order
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDataSet;
class TDataSource;

class TField {
public:
    TField(TDataSet* dataSet, int index, ColumnInfo info)
        : dataSet_(dataSet), index_(index), info_(std::move(info))
    {
    }

    const QString& FieldName() const { return info_.name; }
    int Index() const { return index_; }
    TFieldType DataType() const { return info_.fieldType; }
    const ColumnInfo& Info() const { return info_; }
    TDataSet* DataSet() const { return dataSet_; }

    // Field text of the current row.
    QString AsString() const;
    QString DisplayText() const { return AsString(); }
    bool IsNull() const;
    // Throws EConvertError unless the field text is a 32-bit whole number.
    int AsInteger() const;

    // Editing (data sets that can write): the value of the row being edited or inserted.
    void SetAsString(const QString& text);
    void Clear();
    // Asks the controls bound to the data set to put the input focus on this field.
    void FocusControl();

    bool Required() const { return required_; }
    void SetRequired(bool r) { required_ = r; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }

private:
    TDataSet* dataSet_;
    int index_;
    ColumnInfo info_;
    bool required_ = false;
    bool readOnly_ = false;
};

// What a control bound to a data source is told.
class TDataLink {
public:
    virtual ~TDataLink();
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return source_; }
    TDataSet* DataSet() const;
    bool Active() const;

    virtual void ActiveChanged() {}   // opened or closed
    virtual void DataSetChanged() {}  // rows reloaded or reordered: show everything again
    virtual void DataSetScrolled() {} // the current row moved
    virtual void RecordChanged() {}   // the current row's values changed
    virtual void EditingChanged() {}  // the state moved between browse, edit and insert
    // More rows fetched at the end.
    virtual void RowsAppended(int /*first*/, int /*last*/) {}
    // A row is about to come in at `row`, or the row at `row` to go: the data set is still as it
    // was. RowInserted or RowRemoved follows once it has happened; the rows after it moved by one.
    virtual void RowInserting(int /*row*/) {}
    virtual void RowRemoving(int /*row*/) {}
    virtual void RowInserted(int /*row*/) { DataSetChanged(); }
    virtual void RowRemoved(int /*row*/) { DataSetChanged(); }
    // Before a post: a control holding text not yet given to its field gives it now (and may
    // throw, which stops the post).
    virtual void UpdateData() {}
    // A field asks for the input focus (a refused post names the field to correct).
    virtual void FocusControl(int /*fieldIndex*/) {}

private:
    TDataSource* source_ = nullptr;
};

class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return dataSet_; }
    TDataSetState State() const;

    // The controls bound to it (TDataLink::SetDataSource).
    LinkList<TDataLink> DataLinks;

    // Tells each bound control; one that unbinds itself meanwhile is not told.
    template <class F> void Notify(F f)
    {
        for (TDataLink* l : DataLinks.Items())
            if (DataLinks.Holds(l))
                f(l);
    }

private:
    TDataSet* dataSet_ = nullptr;
};

// One text compared with the field text of many rows (a search): prepared once, so that a data set
// that keeps its rows in another form compares them in that form. Made for one pass over rows
// that do not change meanwhile.
class TTextMatch {
public:
    virtual ~TTextMatch() = default;
    // Whether the field's text in its data set's current row equals the text.
    bool Matches(const TField* field) const;

protected:
    virtual bool matches(int row, int column) const = 0;
};

class TDataSet {
public:
    explicit TDataSet(QString name = {}) : name_(std::move(name)) {}
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const QString& Name() const { return name_; }

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return state_; }
    // The current row is being edited or inserted.
    bool Editing() const { return state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert; }

    // Navigation. Eof is true after a move past the last row, Bof after a move before the first
    // (both on an empty data set). Rows are fetched as a move needs them. Fetching many rows is
    // long work: the user may give it up (rtl::LongWork), which raises rtl::EAbort, keeps the rows
    // fetched so far and leaves the current row where it was. A fetch the server fails ends the
    // result there: the rows so far stay, nothing asks the server again, and the error is raised
    // once; when the first row fails, the data set does not open.
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    // The current row, counted from 0; -1 with no rows.
    int RecNo() const { return current_; }
    // Makes `row` current, fetching up to it where needed.
    void SetRecNo(int row);

    // A data set may hold its rows from one far from its first on (a table opened at a row deep in
    // its history): the rows before the first held are then read as a move reaches them (Prior,
    // MoveBy back, First), or as a control asks for them (ReadRowsBefore).
    virtual bool RowsBeforeHeld() const { return false; }
    // Reads rows before the first held, at least one where there are any; the current row stays.
    virtual void ReadRowsBefore() {}

    // Rows held so far (fetched from the server).
    int RecordCount() const;
    bool AllFetched() const { return allFetched_; }
    void FetchAll();
    // Fetches up to `count` more rows; returns how many came.
    int FetchMore(int count);
    // Rows are being fetched now: a fetch asked for meanwhile (from the progress window's events)
    // does nothing.
    bool Fetching() const { return fetching_; }
    // Raises EDatabaseError when the data set is closed.
    void CheckActive() const;

    int FieldCount() const { return int(fields_.size()); }
    TField* Fields(int index) const { return fields_.at(index).get(); }
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const; // throws EDatabaseError

    // Field text and null test of any held row (the grid reads rows it shows, not only the current).
    virtual QString CellText(int row, int column) const = 0;
    virtual bool CellIsNull(int row, int column) const = 0;
    // Compares field texts with `text`, as CellText(row, column) == text would.
    virtual std::unique_ptr<TTextMatch> PrepareTextMatch(const QString& text) const = 0;

    // The data sources that carry its events (TDataSource::SetDataSet).
    LinkList<TDataSource> DataSources;

    // No notifications while disabled; enabling again tells the controls what changed meanwhile.
    void DisableControls() { ++disableCount_; }
    void EnableControls();

    // Editing; a data set that cannot write raises EDatabaseError.
    virtual bool CanModify() const { return false; }
    virtual void Edit();
    virtual void Insert();
    virtual void Append();
    virtual void Post();
    virtual void Cancel();
    virtual void Delete();
    virtual void Refresh();
    virtual void SetCellText(int column, const QString& text, bool isNull);
    // Row being edited or inserted has changes not yet posted.
    virtual bool Modified() const { return false; }

    // Closed keeping its place (its connection was lost): Resume opens it again there, at the row
    // that was current, a table with its row being edited. A control showing it brings it back.
    virtual bool CanResume() const { return false; }
    virtual void Resume() {}

    // The column (from 0) the data set was asked to list its rows by, and the direction; -1 while
    // the rows come in the statement's own order. It outlives a close and an open.
    virtual int SortColumn() const { return -1; }
    virtual bool SortDescending() const { return false; }

protected:
    // Implementations: open the cursor and describe the fields (InternalOpen), fetch one row into
    // the buffer (returns false at the end), drop everything (InternalClose).
    virtual void InternalOpen() = 0;
    virtual bool InternalFetch() = 0;
    virtual void InternalClose() = 0;
    virtual int HeldRows() const = 0;
    // Called when rows beyond those held are asked for and the result counts as fully read: a
    // result whose reading was cut off says so here (raises) instead of ending silently.
    virtual void CheckRowsComplete() const {}

    friend class TField;
    void SetFields(std::vector<ColumnInfo> columns);
    void SetState(TDataSetState state);
    void SetCurrent(int row) { current_ = row; }
    void SetAllFetched(bool all) { allFetched_ = all; }
    void SetEofBof(bool eof, bool bof)
    {
        eof_ = eof;
        bof_ = bof;
    }

    // Event delivery to the bound controls.
    void NotifyActiveChanged();
    void NotifyDataSetChanged();
    void NotifyScrolled();
    void NotifyRowsAppended(int first, int last);
    void NotifyRecordChanged();
    void NotifyEditingChanged();
    void NotifyRowInserting(int row);
    void NotifyRowInserted(int row);
    void NotifyRowRemoving(int row);
    void NotifyRowRemoved(int row);
    void NotifyFocusControl(int fieldIndex);
    // Has the controls write their pending text into the fields (before a post).
    void UpdateRecord();

    // Reads the rows again from the first, which becomes current (First on a data set that holds
    // rows from one in the middle on).
    virtual void ReadFromFirst() {}

    // Called before the current row moves to `target` (a writable data set posts its changes
    // there, or drops an untouched new row). Returns where the move goes now: a row dropped
    // before the target moves it up by one.
    virtual int BeforeScroll(int target) { return target; }

private:
    // Fetches until `row` is held or the result ends; returns whether it is held. The rows that
    // came are announced to the controls unless the opening announces them.
    bool fetchTo(int row, bool announce = true);
    void moveTo(int row);
    // Closes the result and forgets its fields and rows, telling no one.
    void dropResult();
    template <class F> void notify(F f);
    // Tells the controls now, or while they are disabled sets `pending`, what EnableControls tells.
    template <class F> void notifyOrRemember(bool& pending, F f);

    QString name_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    int current_ = -1;
    bool eof_ = true, bof_ = true;
    bool allFetched_ = false;
    bool fetching_ = false;
    int disableCount_ = 0;
    // What happened while the controls were disabled, told to them in one go afterwards.
    int pendingAppendFrom_ = -1;
    bool pendingScroll_ = false;
    bool pendingChange_ = false;
};

// Keeps a data set's controls from following it for a block; they catch up when it ends, however
// it is left.
class QuietControls {
public:
    explicit QuietControls(TDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    ~QuietControls() { ds_.EnableControls(); }
    QuietControls(const QuietControls&) = delete;
    QuietControls& operator=(const QuietControls&) = delete;

private:
    TDataSet& ds_;
};

// Puts a data set's current row back where it was when the block is left because the user gave up
// long work in it (rtl::EAbort): a command given up is as if it had not run.
class KeepRowIfGivenUp {
public:
    explicit KeepRowIfGivenUp(TDataSet& ds);
    ~KeepRowIfGivenUp();
    KeepRowIfGivenUp(const KeepRowIfGivenUp&) = delete;
    KeepRowIfGivenUp& operator=(const KeepRowIfGivenUp&) = delete;

private:
    TDataSet& ds_;
    int row_;
    int exceptions_;
    unsigned long long giveUps_;
};

} // namespace db
