/*
 * Finds a statement's parameters by name, ignoring case, and rebuilds the list for new names while
 * carrying over the values already set.
 */
#include "Params.h"

#include "Errors.h"

namespace db {

TParam* TParams::FindParam(const QString& name)
{
    for (TParam& p : params_)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name)
{
    if (TParam* p = FindParam(name))
        return p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TParams::Rebuild(const QStringList& names)
{
    std::vector<TParam> next;
    for (const QString& name : names) {
        bool seen = false;
        for (const TParam& p : next)
            seen = seen || p.Name().compare(name, Qt::CaseInsensitive) == 0;
        // A name repeated, as in ID and id, gets one parameter, at its first place.
        if (seen)
            continue;
        if (TParam* old = FindParam(name))
            next.push_back(*old);
        else
            next.emplace_back(name);
    }
    // Replaced only here because FindParam above searches the old list; TParam pointers obtained
    // earlier are invalid afterwards.
    params_ = std::move(next);
}

} // namespace db
