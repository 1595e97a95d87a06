#pragma once
// A grid over a data source: every field of the data set as a column, titled with the field's
// name, one grid row per held row; rows are fetched as the grid scrolls. The grid's current row
// and the data set's current row follow each other both ways. With the data set closed, or
// holding a statement that returned no rows, the grid shows no rows and no columns.
//
// Over a data set that can write, the cells are edited in place: typing starts editing the row,
// moving to another row posts a changed row, Esc drops the changes, Insert inserts a row, Down on
// the last row appends one, Ctrl+Delete deletes after "Delete record?", Tab and Shift+Tab move
// between cells, and a new row left untouched is dropped when the focus leaves the grid. Over a
// read-only data set none of this applies.
//
// The keys move as in a classic data-aware grid, through the data set: Ctrl+Home and Ctrl+End are
// its First and Last (every row fetched), PageUp and PageDown move by the rows the grid shows, and
// the arrows fetch the next row as they reach the last one. While rows follow that are not fetched
// yet the scroll bar reaches one step beyond the rows held, so its thumb can be dragged to the
// end: released there, the grid goes to the last row through Last. Typing letters never searches.
//
// A read-only grid also selects several rows (Shift or Ctrl with a click or an arrow key, a drag,
// Ctrl+A) and copies them with Ctrl+C. The current row, the one a command acts on, is always among
// the selected rows: Ctrl+click on another selected row takes that row out of the selection and
// leaves the current row as it is, and no gesture leaves the current row unselected. Its column
// titles take clicks once a handler is set.

#include "db/DB.h"
#include "forms/Control.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

class QLineEdit;

namespace dbctrls {

class TDBGrid;

// The grid's view of its data set for Qt's item views.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(TDBGrid* grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // More rows follow that the data set has not fetched yet.
    bool rowsFollow() const;

    // Called by the grid's data link. Every change is announced to Qt before and after it.
    void reset();
    void rowsAppended(int first, int last);
    void currentRowChanged(int oldRow, int newRow);
    void rowChanged(int row);
    void rowInserting(int row);
    void rowInserted(int row);
    void rowRemoving(int row);
    void rowRemoved(int row);

private:
    db::TDataSet* dataSet() const;
    bool showsRow(int row) const;
    void endChange();
    TDBGrid* grid_;
    int rows_ = 0;
    int columns_ = 0;
    // A change is being announced: Qt's own handlers of the signals may ask for more rows (its
    // model tester calls fetchMore from every one of them), which must wait until it is over.
    bool announcing_ = false;
    int inserting_ = -1, removing_ = -1; // the row of an announced change under way
    bool stale_ = false;                 // rows came meanwhile: reset when the change is over
};

// The in-place editor: a line edit whose text goes to the field through the grid, and stays in
// the editor when the field refuses it.
class GridEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridEditDelegate(TDBGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TDBGrid* grid_;
};

class TDBGrid : public forms::TControl<QTableView>, private db::TDataLink {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent);
    ~TDBGrid() override;

    void SetDataSource(db::TDataSource* source) { db::TDataLink::SetDataSource(source); }
    db::TDataSource* DataSource() const { return db::TDataLink::DataSource(); }
    db::TDataSet* DataSet() const { return db::TDataLink::DataSet(); }

    // The field text of the current row in the grid's first column; empty with no rows, a null, or
    // no columns.
    QString FirstColumnText() const;

    // The in-place editor, while one is open.
    QLineEdit* Editor() const;

    // A click on a column title runs `handler` with the column (from 0), from the event loop once
    // the click is over; without one the titles take no clicks.
    void SetOnTitleClick(std::function<void(int column)> handler);
    // The columns' widths, left to right; set again, they apply when the grid shows as many
    // columns (the same list read again, sorted, say).
    std::vector<int> ColumnWidths() const;
    void SetColumnWidths(const std::vector<int>& widths);
    // The column title that shows the rows' order, and its direction; it goes whenever the data
    // set opens or closes.
    void SetSortMarker(int column, bool descending);
    int SortMarkerColumn() const { return sortColumn_; }
    bool SortMarkerDescending() const { return sortDescending_; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void updateGeometries() override;
    void verticalScrollbarValueChanged(int value) override;
    void focusOutEvent(QFocusEvent* event) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class DataSetModel;
    friend class GridEditDelegate;
    // db::TDataLink
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled() override;
    void RowsAppended(int first, int last) override;
    void RecordChanged() override;
    void EditingChanged() override;
    void RowInserting(int row) override;
    void RowInserted(int row) override;
    void RowRemoving(int row) override;
    void RowRemoved(int row) override;
    void UpdateData() override;
    void FocusControl(int fieldIndex) override;

    void showCurrentRow();
    void resumeWhileShown();
    void fitColumns();
    bool writable() const;
    bool editingRow() const;
    // Gives the editor's changed text to its field; false (the error shown) when refused.
    bool commitEditor();
    void writeEditorText();
    void closeOpenEditor();
    // The focus went from the grid (or its editor) to another control of the window.
    void focusLeftGrid();
    void askAndDelete();
    // The keys that move the current row through the data set; false for any other key.
    bool moveByKey(QKeyEvent* event);
    int rowsShown() const;
    // Rows fetched per step as the grid scrolls: what the grid shows, and one more.
    int fetchStep() const;
    // The thumb left beyond the rows held: fetch a step, or everything when it is at the end.
    void scrolledPastHeldRows(bool released);
    // The thumb taken above the first row held, where the data set holds rows from one in the
    // middle on: the rows before it are read, and the grid shows one more row above.
    void scrolledBeforeHeldRows();
    void goToLastLater();
    // Titles, several rows, copying.
    void setUpTitles();
    void openedOrClosed();
    void showSortMarker();
    bool copyByKey(QKeyEvent* event);
    // The current row is always shown selected: the commands act on it.
    void keepCurrentSelected();
    bool keepingSelected_ = false;
    bool pressTaken_ = false; // a press the grid handled itself: its release is its own too
    void handleKey(QKeyEvent* event);
    // The selected rows, or the current row when no more than one is selected, as tab-separated
    // text with a title line, for pasting into a spreadsheet; what Ctrl+C puts on the clipboard.
    QString selectedRowsText() const;

    DataSetModel* model_;
    QPointer<QLineEdit> editor_;
    int editorColumn_ = -1;
    int shownRow_ = -1;
    bool following_ = false; // the grid is moving to the data set's row: do not move it back
    int heldMaximum_ = 0;    // the scroll bar's end over the rows held
    bool scrolling_ = false; // the grid sets the scroll bar itself
    std::function<void(int)> onTitleClick_;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
};

} // namespace dbctrls
