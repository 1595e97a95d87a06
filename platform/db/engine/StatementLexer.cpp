/*
 * Replaces a statement's named parameters with '?' in one pass from left to right, copying
 * comments and literals unchanged. ParseParams asks SkipCommentOrQuoted at each position it
 * reaches: a later index marks a stretch to copy whole, the same index means ordinary text. No
 * state is kept between calls, so a caller must not ask from inside a literal, where the closing
 * quote would pass for an opening one.
 */
#include "StatementLexer.h"

namespace db {

namespace {

// What ends q'<open>…: ( [ { < are closed by their pairs, any other character by itself.
QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

} // namespace

qsizetype SkipCommentOrQuoted(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    if (i >= n)
        return i;
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            // In 'a''b' the quotes at 2 and 3 are stepped over as a pair, so the one at 5 ends the
            // literal and 6 is returned.
            if (sql[j] == c && j + 1 < n && sql[j + 1] == c)
                j += 2;
            else if (sql[j++] == c)
                break;
        }
        return j;
    }
    // q'…': only where a name does not go on (abq'x' is the name abq and a literal).
    if ((c == u'q' || c == u'Q') && i + 2 < n && sql[i + 1] == u'\'' && (i == 0 || !IsWordChar(sql[i - 1]))) {
        const QChar close = closingOf(sql[i + 2]);
        // A closing character counts only with a quote right after it: q'[a]b]' passes the ] at 4
        // and returns 8.
        for (qsizetype j = i + 3; j + 1 < n; ++j)
            if (sql[j] == close && sql[j + 1] == u'\'')
                return j + 2;
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
        qsizetype j = i;
        while (j < n && sql[j] != QLatin1Char('\n') && sql[j] != QLatin1Char('\r'))
            ++j;
        return j;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
        const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
        return close < 0 ? n : close + 2;
    }
    return i;
}

ParsedStatement ParseParams(const QString& sql)
{
    ParsedStatement out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (const qsizetype end = SkipCommentOrQuoted(sql, i); end > i) {
            out.text += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && IsWordChar(sql[j]))
                ++j;
            // A repeated name is listed again, which keeps markers in step with the '?'s: ":a +
            // :a" gives "? + ?" and a, a.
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

} // namespace db
