/*
 * Each change notification the label handles ends in refresh, which rebuilds the text from the
 * data set's current row.
 */
#include "DBText.h"

namespace dbctrls {

TDBText::TDBText(QWidget* parent) : TControl<QLabel>(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps Qt from reading field data that looks like markup as rich text.
    setTextFormat(Qt::PlainText);
}

TDBText::~TDBText() { db::TDataLink::SetDataSource(nullptr); }

void TDBText::SetDataField(const QString& field)
{
    field_ = field;
    refresh();
}

void TDBText::refresh()
{
    db::TDataSet* ds = DataSet();
    if (field_.isEmpty() || !ds || !ds->Active()) {
        clear();
        return;
    }
    clear(); // nothing stale stays shown when the field is missing
    setText(ds->FieldByName(field_)->DisplayText());
}

} // namespace dbctrls
