#pragma once
// A query whose statement text is a list of lines, with named parameters. Open runs the statement:
// a SELECT's rows become the query's rows with the first row current; any other statement executes
// and leaves the query open with no fields and no rows.
//
// The query may list its result sorted by one of its columns. It owns that order: the text stays as
// written, and the query runs it re-ordered on the server (SortedStatement) until the text changes,
// when the statement's own order is back. Read again through a lost connection, the rows keep it.

#include "IBCustomDataSet.h"
#include "rtl/StringList.h"

#include <memory>

namespace db {

class TIBQuery : public TIBCustomDataSet {
public:
    explicit TIBQuery(QString name = {});

    // Changing the text of an open query closes it first.
    rtl::TStrings* SQL() { return &sql_; }
    TParams* Params();
    TParam* ParamByName(const QString& name) { return Params()->ParamByName(name); }

    // Lists the open result again sorted by `column` (from 0), a text column by `textCollation`
    // when given. The controls see the rows read again once, not a close and an open. A statement
    // that cannot be sorted so raises EDatabaseError and leaves the rows as they were.
    void SortBy(int column, bool descending, const QString& textCollation = {});
    int SortColumn() const override { return sortColumn_; }
    bool SortDescending() const override { return sortDescending_; }

protected:
    QString StatementText() const override { return sortColumn_ >= 0 ? sortedText_ : sql_.Text(); }
    const TParam* ParamValue(const QString& name) const override;

private:
    rtl::TStrings sql_;
    mutable TParams params_;
    mutable bool paramsStale_ = true;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    QString sortedText_;
};

} // namespace db
