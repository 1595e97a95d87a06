#pragma once
// A grid over a data source: every field of the data set as a column, titled with the field's
// name, one grid row per held row; rows are fetched as the grid scrolls. The grid's current row
// and the data set's current row follow each other both ways. With the data set closed, or
// holding a statement that returned no rows, the grid shows no rows and no columns.

#include "Control.h"
#include "db/DB.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace forms {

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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Called by the grid's data link.
    void reset();
    void rowsAppended(int first, int last);
    void currentRowChanged(int oldRow, int newRow);
    void rowChanged(int row);

private:
    db::TDataSet* dataSet() const;
    TDBGrid* grid_;
    int rows_ = 0;
    int columns_ = 0;
};

class TDBGrid : public TControl<QTableView>, private db::TDataLink {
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

    // Rows fetched per step as the grid scrolls.
    static constexpr int kFetchStep = 256;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class DataSetModel;
    // db::TDataLink
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled() override;
    void RowsAppended(int first, int last) override;
    void RecordChanged() override;
    void EditingChanged() override;

    void showCurrentRow();
    void fitColumns();

    DataSetModel* model_;
    int shownRow_ = -1;
    bool following_ = false; // the grid is moving to the data set's row: do not move it back
};

} // namespace forms
