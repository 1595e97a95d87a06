#pragma once
// A label that shows one field of its data source's current row. With no field named, no data
// source, a closed data set or no row it shows nothing; a field name the open data set lacks is
// the field-not-found error, raised where the data set changed.

#include "db/DB.h"
#include "forms/Control.h"

#include <QLabel>

namespace dbctrls {

class TDBText : public forms::TControl<QLabel>, private db::TDataLink {
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent);
    ~TDBText() override;

    void SetDataSource(db::TDataSource* source) { db::TDataLink::SetDataSource(source); }
    db::TDataSource* DataSource() const { return db::TDataLink::DataSource(); }
    void SetDataField(const QString& field);
    const QString& DataField() const { return field_; }
    QString Caption() const { return text(); }

private:
    void ActiveChanged() override { refresh(); }
    void DataSetChanged() override { refresh(); }
    void DataSetScrolled() override { refresh(); }
    void RecordChanged() override { refresh(); }
    void refresh();

    QString field_;
};

} // namespace dbctrls
