/*
 * Runs a statement as written or re-ordered by one column, and parses its parameters from the
 * written text only when they are next asked for after a change.
 */
#include "IBQuery.h"

#include "SortedStatement.h"
#include "engine/StatementLexer.h"

namespace db {

TIBQuery::TIBQuery(QString name) : TIBCustomDataSet(std::move(name))
{
    sql_.OnChanging = [this] {
        Close();
        ForgetPlace();
        paramsStale_ = true;
        sortColumn_ = -1;
        sortedText_.clear();
    };
}

void TIBQuery::SortBy(int column, bool descending, const QString& textCollation)
{
    CheckActive();
    if (column < 0 || column >= FieldCount())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(column));
    // Starts from the written text, not sortedText_, so a second sort replaces the first.
    const QString statement = sql_.Text();
    CheckSortable(statement, *this);
    // Built before Close, so a throw here leaves the previous order in force.
    QString sorted =
        SortedStatement(statement, SortColumnOf(Fields(column)->Info(), column, descending, textCollation),
                        SortColumnsOf(*this));
    QuietControls quiet(*this);
    Close();
    sortColumn_ = column;
    sortDescending_ = descending;
    sortedText_ = std::move(sorted);
    Open();
}

TParams* TIBQuery::Params()
{
    if (paramsStale_) {
        params_.Rebuild(ParseParams(sql_.Text()).markers);
        paramsStale_ = false;
    }
    return &params_;
}

const TParam* TIBQuery::ParamValue(const QString& name) const
{
    // This lookup may be the first since the text changed, so it may have to rebuild params_.
    return const_cast<TIBQuery*>(this)->Params()->FindParam(name);
}

} // namespace db
