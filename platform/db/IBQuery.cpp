#include "IBQuery.h"

#include "engine/StatementLexer.h"

namespace db {

TIBQuery::TIBQuery(QString name) : TIBCustomDataSet(std::move(name))
{
    sql_.OnChanging = [this] {
        Close();
        ForgetPlace();
        paramsStale_ = true;
    };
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
    return const_cast<TIBQuery*>(this)->Params()->FindParam(name);
}

} // namespace db
