#include "DBGrid.h"

#include "db/DataSetText.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "forms/ProgressWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <set>

namespace dbctrls {

// ---- DataSetModel

DataSetModel::DataSetModel(TDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

db::TDataSet* DataSetModel::dataSet() const { return grid_->DataSet(); }

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!index.isValid() || !showsRow(index.row()) || index.column() >= columns_)
        return {};
    return dataSet()->CellText(index.row(), index.column());
}

// While a data set's controls are quiet it may hold fewer rows than the grid shows.
bool DataSetModel::showsRow(int row) const
{
    db::TDataSet* ds = dataSet();
    return ds && row >= 0 && row < rows_ && row < ds->RecordCount();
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
        switch (ds->State()) {
        case db::TDataSetState::dsInsert:
            return QStringLiteral("*");
        case db::TDataSetState::dsEdit:
            return QStringLiteral("I");
        default:
            return QStringLiteral("\u25B6");
        }
    }
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    db::TDataSet* ds = dataSet();
    if (index.isValid() && index.column() < columns_ && grid_->writable() &&
        !ds->Fields(index.column())->ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::rowsFollow() const
{
    db::TDataSet* ds = dataSet();
    return ds && ds->Active() && columns_ > 0 && !ds->AllFetched();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !announcing_ && rowsFollow() && !dataSet()->Fetching();
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Qt asks from inside its item-view code: a failed fetch is shown once Qt's call has returned.
    forms::DispatchDeferred([this] { dataSet()->FetchMore(grid_->fetchStep()); });
}

void DataSetModel::reset()
{
    // Column widths the user set survive a reading again of the same columns.
    QHeaderView* header = grid_->horizontalHeader();
    std::vector<int> widths;
    for (int c = 0; c < columns_; ++c)
        widths.push_back(header->sectionSize(c));
    grid_->editor_ = nullptr; // a reset takes every editor away
    announcing_ = true;
    inserting_ = removing_ = -1;
    stale_ = false;
    beginResetModel();
    db::TDataSet* ds = dataSet();
    const bool showing = ds && ds->Active() && ds->FieldCount() > 0;
    columns_ = showing ? ds->FieldCount() : 0;
    rows_ = showing ? ds->RecordCount() : 0;
    endResetModel();
    announcing_ = false;
    if (int(widths.size()) == columns_)
        for (int c = 0; c < columns_; ++c)
            header->resizeSection(c, widths[size_t(c)]);
}

void DataSetModel::rowsAppended(int first, int last)
{
    // Rows that came in the middle of an announced change are shown by a reset after it.
    if (inserting_ >= 0 || removing_ >= 0) {
        stale_ = true;
        return;
    }
    if (columns_ == 0 || first != rows_)
        return reset();
    const bool outer = !announcing_;
    announcing_ = true;
    beginInsertRows({}, first, last);
    rows_ = last + 1;
    endInsertRows();
    announcing_ = !outer;
}

void DataSetModel::endChange()
{
    announcing_ = false;
    if (std::exchange(stale_, false))
        reset();
}

void DataSetModel::currentRowChanged(int oldRow, int newRow)
{
    announcing_ = true;
    if (oldRow >= 0 && oldRow < rows_)
        emit headerDataChanged(Qt::Vertical, oldRow, oldRow);
    if (newRow >= 0 && newRow < rows_)
        emit headerDataChanged(Qt::Vertical, newRow, newRow);
    announcing_ = false;
}

void DataSetModel::rowChanged(int row)
{
    if (row >= 0 && row < rows_ && columns_ > 0) {
        announcing_ = true;
        emit dataChanged(index(row, 0), index(row, columns_ - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
        announcing_ = false;
    }
}

// An insert or a removal is announced while the data set is still as it was; when the model and
// the data set disagree (the controls were quiet meanwhile), the change ends in a reset instead.
void DataSetModel::rowInserting(int row)
{
    db::TDataSet* ds = dataSet();
    if (columns_ == 0 || !ds || row > rows_ || ds->RecordCount() != rows_ || announcing_)
        return;
    announcing_ = true;
    inserting_ = row;
    beginInsertRows({}, row, row);
}

void DataSetModel::rowInserted(int row)
{
    if (inserting_ != row)
        return reset();
    ++rows_;
    inserting_ = -1;
    endInsertRows();
    endChange();
}

void DataSetModel::rowRemoving(int row)
{
    db::TDataSet* ds = dataSet();
    if (columns_ == 0 || !ds || row >= rows_ || ds->RecordCount() != rows_ || announcing_)
        return;
    announcing_ = true;
    removing_ = row;
    beginRemoveRows({}, row, row);
}

void DataSetModel::rowRemoved(int row)
{
    if (removing_ != row)
        return reset();
    --rows_;
    removing_ = -1;
    endRemoveRows();
    endChange();
}

// ---- GridEditDelegate

GridEditDelegate::GridEditDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* GridEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    grid_->editor_ = editor;
    grid_->editorColumn_ = index.column();
    // The first change of the text puts the row into edit state, as typing does.
    connect(editor, &QLineEdit::textEdited, grid_, [grid = grid_] {
        db::TDataSet* ds = grid->DataSet();
        if (ds && ds->Active() && !grid->editingRow())
            forms::Dispatch([ds] { ds->Edit(); });
    });
    return editor;
}

void GridEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A row repainted while the user types must not take the typed text away.
    auto* e = static_cast<QLineEdit*>(editor);
    if (!e->isModified())
        e->setText(index.data(Qt::EditRole).toString());
}

void GridEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    if (editor == grid_->editor_)
        grid_->commitEditor();
}

bool GridEditDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (!editor || editor != grid_->editor_)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Enter:
        case Qt::Key_Return: {
            // A refused text keeps the editor open with it.
            if (!grid_->commitEditor())
                return true;
            const auto hint = key->key() == Qt::Key_Tab       ? EditNextItem
                              : key->key() == Qt::Key_Backtab ? EditPreviousItem
                                                              : SubmitModelCache;
            emit closeEditor(editor, hint);
            return true;
        }
        case Qt::Key_Escape:
            emit closeEditor(editor, RevertModelCache);
            if (grid_->editingRow())
                forms::Dispatch([ds = grid_->DataSet()] { ds->Cancel(); });
            return true;
        default:
            break;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of the same window gives the text up; a message box, a
        // closing window or the grid itself (where the row move decides) leave the editor as it is.
        QWidget* now = QApplication::focusWidget();
        if (!now || now->window() != editor->window() || now == editor || grid_->isAncestorOf(now) ||
            now == grid_)
            return false;
        if (grid_->commitEditor()) {
            emit closeEditor(editor, NoHint);
            grid_->focusLeftGrid();
        }
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- TDBGrid

TDBGrid::TDBGrid(QWidget* parent) : TControl<QTableView>(parent), model_(new DataSetModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing needs a data set that can write: the model marks the cells editable only then.
    setItemDelegate(new GridEditDelegate(this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Rows as tight as the font allows, so the grid shows the rows its height was drawn for.
    QHeaderView* rowHeader = verticalHeader();
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowHeader->setDefaultSectionSize(fontMetrics().height() + 4);
    rowHeader->setMinimumSectionSize(fontMetrics().height() + 2);
    rowHeader->setFixedWidth(12);
    rowHeader->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setFixedHeight(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(false);

    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::sliderReleased, this, [this, bar] {
        if (!scrolling_ && model_->rowsFollow() && bar->value() >= heldMaximum_)
            scrolledPastHeldRows(true);
        else if (!scrolling_ && bar->value() < 0)
            scrolledBeforeHeldRows();
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderToMaximum && model_->rowsFollow())
            goToLastLater();
    });
    setUpTitles();
}

TDBGrid::~TDBGrid() { db::TDataLink::SetDataSource(nullptr); }

QString TDBGrid::FirstColumnText() const
{
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->FieldCount() == 0 || ds->RecNo() < 0)
        return {};
    return ds->Fields(0)->AsString();
}

void TDBGrid::ActiveChanged()
{
    shownRow_ = -1;
    chooseSelectionMode();
    model_->reset();
    showSortMarker();
    fitColumns();
    showCurrentRow();
    resumeWhileShown();
}

void TDBGrid::resumeWhileShown()
{
    // A data set that a lost connection closed comes back while the grid shows it, once the action
    // that connected anew is over.
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->CanResume() || !isVisible())
        return;
    forms::AfterLongWork(this, [this] {
        // Asked again: the grid may show another data set by then.
        db::TDataSet* current = DataSet();
        if (current && current->CanResume() && isVisible())
            forms::Dispatch([current] { current->Resume(); });
    });
}

void TDBGrid::DataSetChanged()
{
    shownRow_ = -1;
    model_->reset();
    showSortMarker();
    showCurrentRow();
}

void TDBGrid::DataSetScrolled() { showCurrentRow(); }

void TDBGrid::RowsAppended(int first, int last) { model_->rowsAppended(first, last); }

void TDBGrid::RecordChanged()
{
    if (db::TDataSet* ds = DataSet())
        model_->rowChanged(ds->RecNo());
}

void TDBGrid::EditingChanged()
{
    // Posted or dropped: whatever an open editor still shows is no longer the row's.
    db::TDataSet* ds = DataSet();
    if (editor_ && (!ds || !editingRow()))
        closeOpenEditor();
    RecordChanged();
}

// Qt moves its current cell off a removed row by itself; the data set has chosen its row already.
void TDBGrid::RowInserting(int row)
{
    following_ = true;
    model_->rowInserting(row);
}

void TDBGrid::RowInserted(int row)
{
    following_ = true;
    model_->rowInserted(row);
    following_ = false;
    showCurrentRow();
}

void TDBGrid::RowRemoving(int row)
{
    following_ = true;
    model_->rowRemoving(row);
}

void TDBGrid::RowRemoved(int row)
{
    following_ = true;
    model_->rowRemoved(row);
    following_ = false;
    showCurrentRow();
}

int TDBGrid::rowsShown() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

int TDBGrid::fetchStep() const { return std::max(16, rowsShown() + 1); }

bool TDBGrid::writable() const
{
    db::TDataSet* ds = DataSet();
    return ds && ds->Active() && ds->CanModify();
}

bool TDBGrid::editingRow() const
{
    db::TDataSet* ds = DataSet();
    return ds && ds->Editing();
}

QLineEdit* TDBGrid::Editor() const
{
    // A closed editor lingers hidden until Qt deletes it.
    return editor_ && !editor_->isHidden() ? editor_.data() : nullptr;
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == editor_)
        editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
}

void TDBGrid::writeEditorText()
{
    db::TDataSet* ds = DataSet();
    if (!editor_ || !editor_->isModified() || !ds || !ds->Active() || editorColumn_ >= ds->FieldCount())
        return;
    if (!editingRow())
        ds->Edit();
    ds->Fields(editorColumn_)->SetAsString(editor_->text());
    editor_->setModified(false);
}

bool TDBGrid::commitEditor()
{
    if (!editor_ || !editor_->isModified())
        return true;
    return forms::Dispatch([this] { writeEditorText(); });
}

void TDBGrid::closeOpenEditor()
{
    if (QLineEdit* e = editor_) {
        editor_ = nullptr;
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

void TDBGrid::UpdateData() { writeEditorText(); }

void TDBGrid::FocusControl(int fieldIndex)
{
    db::TDataSet* ds = DataSet();
    if (!ds || fieldIndex < 0 || fieldIndex >= model_->columnCount() || ds->RecNo() < 0)
        return;
    following_ = true;
    setCurrentIndex(model_->index(ds->RecNo(), fieldIndex));
    following_ = false;
    setFocus(Qt::OtherFocusReason);
}

void TDBGrid::focusLeftGrid()
{
    db::TDataSet* ds = DataSet();
    if (ds && ds->Active() && ds->State() == db::TDataSetState::dsInsert && !ds->Modified())
        forms::Dispatch([ds] { ds->Cancel(); });
}

void TDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    QWidget* now = QApplication::focusWidget();
    if (now && now->window() == window() && now != this && !isAncestorOf(now))
        focusLeftGrid();
}

void TDBGrid::askAndDelete()
{
    db::TDataSet* ds = DataSet();
    if (ds->IsEmpty())
        return;
    if (forms::AskDeleteRecord())
        ds->Delete();
}

bool TDBGrid::moveByKey(QKeyEvent* event)
{
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || model_->columnCount() == 0)
        return false;
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool page =
        mods == Qt::NoModifier && (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp);
    std::function<void()> move;
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Home)
        move = [ds] { ds->First(); };
    else if (mods == Qt::ControlModifier && event->key() == Qt::Key_End)
        move = [ds] { ds->Last(); };
    else if (page)
        move = [ds, rows = event->key() == Qt::Key_PageDown ? rowsShown() : -rowsShown()] {
            ds->MoveBy(rows);
        };
    else
        return false;
    // Text typed into the cell goes to its field first; refused, nothing moves.
    if (!commitEditor())
        return true;
    const int top = verticalScrollBar()->value(), before = ds->RecNo();
    forms::Dispatch(move);
    // A page moves the rows shown with the current row, which keeps its place on the screen.
    if (page && ds->Active() && ds->RecNo() != before) {
        scrolling_ = true;
        verticalScrollBar()->setValue(top + ds->RecNo() - before);
        scrolling_ = false;
    }
    return true;
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    handleKey(event);
    // Ctrl with an arrow key moves the current row without selecting it, Ctrl+Space unselects it.
    keepCurrentSelected();
}

void TDBGrid::handleKey(QKeyEvent* event)
{
    if (moveByKey(event) || copyByKey(event))
        return event->accept();
    db::TDataSet* ds = DataSet();
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Up on the first row held, where rows before it are still to be read.
    if (event->key() == Qt::Key_Up && mods == Qt::NoModifier && ds && ds->Active() && ds->RecNo() == 0 &&
        ds->RowsBeforeHeld()) {
        if (commitEditor())
            forms::Dispatch([ds] { ds->Prior(); });
        return event->accept();
    }
    if (event->key() == Qt::Key_Down && mods == Qt::NoModifier && ds && ds->Active()) {
        // The last row held: one row of look-ahead tells whether more follow.
        const bool last = forms::Dispatch([ds] {
                              if (!ds->AllFetched() && ds->RecNo() >= ds->RecordCount() - 1)
                                  ds->FetchMore(1);
                          }) &&
                          ds->AllFetched() && ds->RecNo() >= ds->RecordCount() - 1;
        if (last && writable()) {
            // An untouched new row at the end gets no second one after it.
            if (!(ds->State() == db::TDataSetState::dsInsert && !ds->Modified()))
                forms::Dispatch([ds] { ds->Append(); });
            return event->accept();
        }
    }
    if (!writable())
        return QTableView::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            forms::Dispatch([ds] { ds->Insert(); });
            return event->accept();
        }
        break;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier) {
            forms::Dispatch([this] { askAndDelete(); });
            return event->accept();
        }
        break;
    case Qt::Key_Escape:
        if (editingRow()) {
            forms::Dispatch([ds] { ds->Cancel(); });
            return event->accept();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier && currentIndex().isValid() && edit(currentIndex(), EditKeyPressed, event))
            return event->accept();
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

// Letters never move the row: in a writable grid they start editing, in a read-only one nothing.
void TDBGrid::keyboardSearch(const QString&) {}

void TDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    QScrollBar* bar = verticalScrollBar();
    heldMaximum_ = bar->maximum();
    if (model_->rowsFollow() && model_->rowCount() > 0) {
        scrolling_ = true;
        bar->setMaximum(heldMaximum_ + 1);
        scrolling_ = false;
    }
    // Likewise one step before the first row held, where rows before it are still to be read.
    db::TDataSet* ds = DataSet();
    if (ds && ds->RowsBeforeHeld() && model_->rowCount() > 0) {
        scrolling_ = true;
        bar->setMinimum(-1);
        scrolling_ = false;
    }
}

void TDBGrid::verticalScrollbarValueChanged(int value)
{
    if (!scrolling_ && value < 0) {
        if (!verticalScrollBar()->isSliderDown())
            scrolledBeforeHeldRows();
        return;
    }
    // Qt fetches more only at the scroll bar's end, which lies one step beyond the rows held.
    if (scrolling_ || value < heldMaximum_ || !model_->rowsFollow())
        return QTableView::verticalScrollbarValueChanged(value);
    if (!verticalScrollBar()->isSliderDown())
        scrolledPastHeldRows(false);
}

void TDBGrid::scrolledPastHeldRows(bool released)
{
    QScrollBar* bar = verticalScrollBar();
    if (released && bar->value() == bar->maximum())
        return goToLastLater();
    // The rows beyond those held cannot be shown yet: back to the last ones held while a step is
    // fetched, then on to where the scroll bar was taken.
    const int value = bar->value();
    scrolling_ = true;
    bar->setValue(heldMaximum_);
    scrolling_ = false;
    model_->fetchMore({});
    updateGeometries();
    scrolling_ = true;
    bar->setValue(std::min(value, heldMaximum_));
    scrolling_ = false;
}

void TDBGrid::scrolledBeforeHeldRows()
{
    QScrollBar* bar = verticalScrollBar();
    scrolling_ = true;
    bar->setValue(0);
    scrolling_ = false;
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !ds->RowsBeforeHeld())
        return;
    // The current row stays: how far it moved down is how many rows came before the first shown.
    const int current = ds->RecNo();
    forms::Dispatch([ds] { ds->ReadRowsBefore(); });
    updateGeometries();
    scrolling_ = true;
    bar->setValue(std::max(0, ds->RecNo() - current - 1));
    scrolling_ = false;
}

void TDBGrid::goToLastLater()
{
    // From the event loop, as a key would, not from inside the scroll bar's mouse handling nor from
    // the events of other long work's progress window.
    forms::AfterLongWork(this, [this] {
        db::TDataSet* ds = DataSet();
        if (!ds || !ds->Active())
            return;
        forms::Dispatch([ds] { ds->Last(); });
        // Given up, the rows shown go back to the current row.
        showCurrentRow();
    });
}

void TDBGrid::showCurrentRow()
{
    db::TDataSet* ds = DataSet();
    const int row = (ds && ds->Active()) ? ds->RecNo() : -1;
    model_->currentRowChanged(shownRow_, row);
    shownRow_ = row;
    if (row < 0 || row >= model_->rowCount())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    following_ = true;
    // Already there (the user's own move), the row keeps the selection the move made.
    if (currentIndex().row() != row)
        setCurrentIndex(model_->index(row, column));
    scrollTo(model_->index(row, column));
    following_ = false;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Text typed into the cell being left goes to its field first; refused, the cell stays.
    if (!following_ && editor_ && editor_->isModified() && previous.isValid() && !commitEditor()) {
        following_ = true;
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        following_ = false;
        return;
    }
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid())
        return;
    db::TDataSet* ds = DataSet();
    if (ds && ds->Active() && ds->RecNo() != current.row()) {
        const int row = current.row();
        // A refused move (the row could not be posted) puts the grid back on the data set's row.
        if (!forms::Dispatch([ds, row] { ds->SetRecNo(row); }))
            showCurrentRow();
    }
}

void TDBGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // The one selected cell is the current one: after a refused move Qt would still select the
    // cell it was asked to go to.
    const QModelIndex at = indexAt(rect.center());
    if (selectionMode() == SingleSelection && at.isValid() && currentIndex().isValid() &&
        at != currentIndex()) {
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        return;
    }
    QTableView::setSelection(rect, command);
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    const auto mods = event->modifiers();
    if (selectionMode() == ExtendedSelection && event->button() == Qt::LeftButton && at.isValid() &&
        (mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier) && currentIndex().isValid() &&
        selectionModel()->rowIntersectsSelection(at.row(), {})) {
        // As in a spreadsheet: another selected row leaves the selection; the current row stays.
        if (at.row() != currentIndex().row())
            selectionModel()->select(QItemSelection(model_->index(at.row(), 0),
                                                    model_->index(at.row(), model_->columnCount() - 1)),
                                     QItemSelectionModel::Deselect);
        pressTaken_ = true;
        return event->accept();
    }
    pressTaken_ = false;
    QTableView::mousePressEvent(event);
    keepCurrentSelected();
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (std::exchange(pressTaken_, false))
        return event->accept();
    QTableView::mouseReleaseEvent(event);
    keepCurrentSelected();
}

void TDBGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    keepCurrentSelected();
}

void TDBGrid::keepCurrentSelected()
{
    const QModelIndex current = currentIndex();
    if (keepingSelected_ || !current.isValid() || selectionModel()->rowIntersectsSelection(current.row(), {}))
        return;
    // A gesture that would leave it unselected (a click beside the rows, Ctrl+Space, Ctrl with an
    // arrow key) selects it with the rows already selected.
    keepingSelected_ = true;
    if (selectionModel()->hasSelection())
        selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    else
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    keepingSelected_ = false;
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
        case db::TFieldType::ftFixedChar:
            chars = std::clamp(info.charLength, 4, 40);
            break;
        case db::TFieldType::ftSmallint:
            chars = 6;
            break;
        case db::TFieldType::ftInteger:
            chars = 8;
            break;
        case db::TFieldType::ftDateTime:
            chars = 18;
            break;
        default:
            break;
        }
        const int title = fm.horizontalAdvance(info.name) + 8;
        setColumnWidth(c, std::max(chars * charWidth + 6, title));
    }
}

// ---- Titles, several rows, copying

void TDBGrid::setUpTitles()
{
    QHeaderView* titles = horizontalHeader();
    // A title click selects nothing: the column is the handler's to use.
    disconnect(titles, &QHeaderView::sectionPressed, this, &QTableView::selectColumn);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        // Qt turns its marker by itself; the grid shows the order the rows have.
        showSortMarker();
        if (onTitleClick_)
            QTimer::singleShot(0, this, [this, column] {
                const auto handler = onTitleClick_;
                if (handler)
                    forms::Dispatch([&] { handler(column); });
            });
    });
}

void TDBGrid::SetOnTitleClick(std::function<void(int column)> handler)
{
    onTitleClick_ = std::move(handler);
    horizontalHeader()->setSectionsClickable(bool(onTitleClick_));
}

std::vector<int> TDBGrid::ColumnWidths() const
{
    std::vector<int> widths;
    for (int c = 0; c < model_->columnCount(); ++c)
        widths.push_back(columnWidth(c));
    return widths;
}

void TDBGrid::SetColumnWidths(const std::vector<int>& widths)
{
    if (int(widths.size()) != model_->columnCount())
        return;
    for (int c = 0; c < model_->columnCount(); ++c)
        setColumnWidth(c, widths[size_t(c)]);
}

int TDBGrid::SortMarkerColumn() const
{
    const db::TDataSet* ds = DataSet();
    return ds && ds->Active() && ds->SortColumn() < model_->columnCount() ? ds->SortColumn() : -1;
}

bool TDBGrid::SortMarkerDescending() const { return SortMarkerColumn() >= 0 && DataSet()->SortDescending(); }

void TDBGrid::showSortMarker()
{
    QHeaderView* titles = horizontalHeader();
    const int column = SortMarkerColumn();
    titles->setSortIndicatorShown(column >= 0);
    // Qt's "ascending" draws the arrow pointing down; the desktop's custom is up for ascending.
    titles->setSortIndicator(column, SortMarkerDescending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TDBGrid::chooseSelectionMode()
{
    // Only a grid that cannot write selects several rows: in one that can, the row being left is
    // posted, and a refused post keeps the current cell where it was.
    setSelectionMode(writable() ? SingleSelection : ExtendedSelection);
}

QItemSelectionModel::SelectionFlags TDBGrid::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const
{
    auto command = QTableView::selectionCommand(index, event);
    // A plain click or move selects its cell; Shift, Ctrl and a drag select whole rows.
    if (selectionMode() == ExtendedSelection && command != QItemSelectionModel::ClearAndSelect &&
        (command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle)))
        command |= QItemSelectionModel::Rows;
    return command;
}

QString TDBGrid::selectedRowsText() const
{
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->FieldCount() == 0)
        return {};
    std::set<int> selected;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom() && row < ds->RecordCount(); ++row)
            selected.insert(row);
    std::vector<int> rows;
    if (selected.size() > 1)
        rows.assign(selected.begin(), selected.end());
    else if (ds->RecNo() >= 0)
        rows.push_back(ds->RecNo());
    if (rows.empty())
        return {};
    return db::RowsText(*ds, rows, QLatin1Char('\t'), u"\n");
}

bool TDBGrid::copyByKey(QKeyEvent* event)
{
    // A grid that can write copies the text of its cell, as Qt's views do.
    if (writable() || !event->matches(QKeySequence::Copy))
        return false;
    const QString text = selectedRowsText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
    return true;
}

} // namespace dbctrls
