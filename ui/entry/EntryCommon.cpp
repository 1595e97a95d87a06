/*
 * Checks entry values and writes one row through the data module's shared query, replacing
 * whatever statement and result that query held.
 */
#include "EntryCommon.h"

#include "Unit3.h"

namespace entry {

// An empty list counts as filled.
bool AllFilled(std::initializer_list<QString> values)
{
    for (const QString& v : values)
        if (v.isEmpty())
            return false;
    return true;
}

// The loop runs over `names` and indexes `values`, so `values` must be at least as long and in the
// same order. Only values are bound; table and column names go into the SQL text as they are.
void InsertRow(const QString& table, const QStringList& columns, const QStringList& names,
               const QStringList& values)
{
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add(
        QStringLiteral("INSERT INTO ") + table +
        (columns.isEmpty() ? QString() : QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + ')'));
    q->SQL()->Add(QStringLiteral("VALUES (:") + names.join(QStringLiteral(", :")) + ')');
    for (qsizetype i = 0; i < names.size(); ++i)
        q->ParamByName(names[i])->SetAsString(values[i]);
    q->Open();
}

} // namespace entry
