/*
 * Shows a data set in a Qt table view and keeps the two current rows in step. The data link
 * callbacks refresh the model's cached row and column counts and then move the grid's current
 * cell, while cell text and field names are read from the data set on demand. The other way round,
 * moving the current cell calls SetRecNo, and scrolling makes Qt ask for more rows through
 * fetchMore. The cached counts change only between Qt's begin and end calls, as item views
 * require.
 */
#include "DBGrid.h"

#include "Application.h"

#include <QHeaderView>

namespace forms {

// ---- DataSetModel

DataSetModel::DataSetModel(TDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

db::TDataSet* DataSetModel::dataSet() const { return grid_->DataSet(); }

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    db::TDataSet* ds = dataSet();
    // The limits are the cached counts Qt was told about, which may lag behind the data set until
    // the next callback.
    if (!ds || !index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    return ds->CellText(index.row(), index.column());
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    db::TDataSet* ds = dataSet();
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && ds && section < columns_)
            return ds->Fields(section)->FieldName();
        return {};
    }
    // The row indicator: a marker at the current row, a star on a row being inserted.
    if (role == Qt::DisplayRole && ds && section == ds->RecNo()) {
        // A row being edited shows an I; in every state but insert and edit the current row gets
        // the triangle.
        switch (ds->State()) {
        case db::TDataSetState::dsInsert: return QStringLiteral("*");
        case db::TDataSetState::dsEdit: return QStringLiteral("I");
        default: return QStringLiteral("\u25B6");
        }
    }
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    db::TDataSet* ds = dataSet();
    return !parent.isValid() && ds && ds->Active() && columns_ > 0 && !ds->AllFetched();
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // A fetch that fails (the server went away) is shown like any other error.
    Dispatch([this] { dataSet()->FetchMore(TDBGrid::kFetchStep); });
}

// Reads both counts afresh. A closed data set, or one without fields, gives 0 by 0, and columns_
// == 0 then serves the other methods as the sign that nothing is shown.
void DataSetModel::reset()
{
    beginResetModel();
    db::TDataSet* ds = dataSet();
    const bool showing = ds && ds->Active() && ds->FieldCount() > 0;
    columns_ = showing ? ds->FieldCount() : 0;
    rows_ = showing ? ds->RecordCount() : 0;
    endResetModel();
}

// Extends the view without a reset, which would lose the current cell. With rows_ at 256, rows 256
// to 511 bring it to 512. If first is not the next expected row, or no columns are shown, the
// counts no longer match and everything is read again.
void DataSetModel::rowsAppended(int first, int last)
{
    if (columns_ == 0 || first != rows_)
        return reset();
    beginInsertRows({}, first, last);
    rows_ = last + 1;
    endInsertRows();
}

// Only the row headers are repainted, since the marker is all that moves. Either row may be -1 for
// none, or lie beyond the rows the model knows, and is then skipped.
void DataSetModel::currentRowChanged(int oldRow, int newRow)
{
    if (oldRow >= 0 && oldRow < rows_)
        emit headerDataChanged(Qt::Vertical, oldRow, oldRow);
    if (newRow >= 0 && newRow < rows_)
        emit headerDataChanged(Qt::Vertical, newRow, newRow);
}

void DataSetModel::rowChanged(int row)
{
    if (row >= 0 && row < rows_ && columns_ > 0) {
        emit dataChanged(index(row, 0), index(row, columns_ - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

// ---- TDBGrid

TDBGrid::TDBGrid(QWidget* parent) : TControl<QTableView>(parent), model_(new DataSetModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Rows as tight as the font allows, so the grid shows the rows its height was drawn for.
    QHeaderView* rowHeader = verticalHeader();
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    // A font 16 pixels high gives rows of 20 pixels, with a minimum of 18.
    rowHeader->setDefaultSectionSize(fontMetrics().height() + 4);
    rowHeader->setMinimumSectionSize(fontMetrics().height() + 2);
    rowHeader->setFixedWidth(12);
    rowHeader->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setFixedHeight(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(false);
}

// Detaches while the grid's own members and overrides still exist, so a callback set off by
// detaching would still find model_.
TDBGrid::~TDBGrid() { db::TDataLink::SetDataSource(nullptr); }

QString TDBGrid::FirstColumnText() const
{
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->FieldCount() == 0 || ds->RecNo() < 0)
        return {};
    return ds->Fields(0)->AsString();
}

// The model is reset first because fitColumns loops over its column count. shownRow_ goes back to
// -1 since the old row number means nothing after a reset.
void TDBGrid::ActiveChanged()
{
    shownRow_ = -1;
    model_->reset();
    fitColumns();
    showCurrentRow();
}

void TDBGrid::DataSetChanged()
{
    shownRow_ = -1;
    model_->reset();
    showCurrentRow();
}

void TDBGrid::DataSetScrolled() { showCurrentRow(); }

void TDBGrid::RowsAppended(int first, int last) { model_->rowsAppended(first, last); }

void TDBGrid::RecordChanged()
{
    if (db::TDataSet* ds = DataSet())
        model_->rowChanged(ds->RecNo());
}

void TDBGrid::EditingChanged() { RecordChanged(); }

// Moves the marker and the current cell to the data set's row. shownRow_ is updated even when the
// method then returns early, so the next call clears the marker from the right row.
void TDBGrid::showCurrentRow()
{
    db::TDataSet* ds = DataSet();
    const int row = (ds && ds->Active()) ? ds->RecNo() : -1;
    model_->currentRowChanged(shownRow_, row);
    shownRow_ = row;
    if (row < 0 || row >= model_->rowCount())
        return;
    // Keeps the user's column when only the row changes; after a reset Qt has no current index, so
    // the first column is taken.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // setCurrentIndex calls currentChanged before it returns, so the flag must be up around it.
    following_ = true;
    setCurrentIndex(model_->index(row, column));
    scrollTo(model_->index(row, column));
    following_ = false;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid())
        return;
    db::TDataSet* ds = DataSet();
    // Sideways moves within a row end here, because the data set is already on that row.
    if (ds && ds->Active() && ds->RecNo() != current.row()) {
        const int row = current.row();
        Dispatch([ds, row] { ds->SetRecNo(row); });
    }
}

void TDBGrid::fitColumns()
{
    // Each column as wide as its field's display width in characters, within reason, and never
    // narrower than its title.
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const QFontMetrics fm(font());
    const int charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < model_->columnCount(); ++c) {
        const db::ColumnInfo& info = ds->Fields(c)->Info();
        int chars = 10;
        switch (info.fieldType) {
        case db::TFieldType::ftString:
        // A text field of length 1 gets 4 characters and one of length 200 gets 40.
        case db::TFieldType::ftFixedChar: chars = std::clamp(info.charLength, 4, 40); break;
        case db::TFieldType::ftSmallint: chars = 6; break;
        case db::TFieldType::ftInteger: chars = 8; break;
        case db::TFieldType::ftDateTime: chars = 18; break;
        default: break;
        }
        const int title = fm.horizontalAdvance(info.name) + 8;
        // With digits 7 pixels wide an integer column needs 8 * 7 + 6 = 62 pixels; a 70 pixel
        // title needs 78 and wins.
        setColumnWidth(c, std::max(chars * charWidth + 6, title));
    }
}

} // namespace forms
