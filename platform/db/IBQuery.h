#pragma once
// A query whose statement text is a list of lines, with named parameters. Open runs the statement:
// a SELECT's rows become the query's rows with the first row current; any other statement executes
// and leaves the query open with no fields and no rows.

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

protected:
    QString StatementText() const override { return sql_.Text(); }
    const TParam* ParamValue(const QString& name) const override;

private:
    rtl::TStrings sql_;
    mutable TParams params_;
    mutable bool paramsStale_ = true;
};

} // namespace db
