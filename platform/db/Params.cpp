#include "Params.h"

#include "DB.h"

namespace db {

ParsedStatement ParseParams(const QString& sql)
{
    ParsedStatement out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal runs to its closing quote; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = i;
            while (j < n && sql[j] != QLatin1Char('\n') && sql[j] != QLatin1Char('\r'))
                ++j;
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            out.markers.append(sql.mid(i + 1, j - i - 1));
            out.text += QLatin1Char('?');
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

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
        if (seen)
            continue;
        if (TParam* old = FindParam(name))
            next.push_back(*old);
        else
            next.emplace_back(name);
    }
    params_ = std::move(next);
}

} // namespace db
