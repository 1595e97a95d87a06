#include "SortedStatement.h"

#include "Firebird.h"
#include "Params.h"

#include <algorithm>
#include <vector>

namespace db {

namespace {

struct Token {
    enum Kind { Word, Literal, Other } kind;
    qsizetype start, end;
    int depth; // parentheses around the token
};

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The statement's tokens outside comments and blanks; quoted texts (both quotes are literals in
// dialect 1, a doubled quote stands for itself) are single tokens.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (const qsizetype end = SkipCommentOrQuoted(s, i); end > i) {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                tokens.push_back({Token::Literal, i, end, depth});
            i = end;
        } else if (wordChar(c)) {
            const qsizetype start = i;
            while (i < n && wordChar(s[i]))
                ++i;
            tokens.push_back({Token::Word, start, i, depth});
        } else {
            if (c == QLatin1Char(')') && depth > 0)
                --depth;
            tokens.push_back({Token::Other, i, i + 1, depth});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return tokens;
}

class Statement {
public:
    explicit Statement(const QString& text) : text_(text), tokens_(tokenize(text)) {}

    size_t size() const { return tokens_.size(); }
    const Token& operator[](size_t i) const { return tokens_[i]; }
    QStringView text(size_t i) const
    {
        return QStringView(text_).mid(tokens_[i].start, tokens_[i].end - tokens_[i].start);
    }
    bool isWord(size_t i, QLatin1String word) const
    {
        return i < size() && tokens_[i].kind == Token::Word &&
               text(i).compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isOuter(size_t i, QLatin1String word) const { return isWord(i, word) && tokens_[i].depth == 0; }
    bool isOuterChar(size_t i, char c) const
    {
        return i < size() && tokens_[i].kind == Token::Other && tokens_[i].depth == 0 &&
               text_[tokens_[i].start] == QLatin1Char(c);
    }

    // Tokens before the closing semicolons.
    size_t bodyEnd() const
    {
        size_t end = size();
        while (end > 0 && isOuterChar(end - 1, ';'))
            --end;
        return end;
    }

    // The first clause that follows ORDER BY, from token `from` on: ROWS, OFFSET, FETCH, FOR UPDATE
    // or WITH LOCK.
    size_t tailClause(size_t from, size_t end) const
    {
        for (size_t i = std::max<size_t>(from, 1); i < end; ++i)
            if (isOuter(i, QLatin1String("ROWS")) || isOuter(i, QLatin1String("OFFSET")) ||
                isOuter(i, QLatin1String("FETCH")) ||
                (isOuter(i, QLatin1String("FOR")) && isWord(i + 1, QLatin1String("UPDATE"))) ||
                (isOuter(i, QLatin1String("WITH")) && isWord(i + 1, QLatin1String("LOCK"))))
                return i;
        return end;
    }

    // The outermost ORDER: the last one at the outer level followed by BY; size() when there is none.
    size_t orderBy(size_t end) const
    {
        size_t found = size();
        for (size_t i = 0; i + 1 < end; ++i)
            if (isOuter(i, QLatin1String("ORDER")) && isWord(i + 1, QLatin1String("BY")))
                found = i;
        return found;
    }

    // What an ORDER BY item sorts by: its tokens without direction and null placement, without
    // blanks and comments.
    QString itemExpression(size_t first, size_t last) const
    {
        if (last > first + 1 && isWord(last - 2, QLatin1String("NULLS")) &&
            (isWord(last - 1, QLatin1String("FIRST")) || isWord(last - 1, QLatin1String("LAST"))))
            last -= 2;
        if (last > first &&
            (isWord(last - 1, QLatin1String("ASC")) || isWord(last - 1, QLatin1String("ASCENDING")) ||
             isWord(last - 1, QLatin1String("DESC")) || isWord(last - 1, QLatin1String("DESCENDING"))))
            last -= 1;
        QString expression;
        for (size_t i = first; i < last; ++i)
            expression += text(i);
        return expression;
    }

private:
    const QString& text_;
    std::vector<Token> tokens_;
};

bool namesColumn(const QString& expression, const SortColumn& column)
{
    return expression == QString::number(column.position) ||
           column.names.contains(expression, Qt::CaseInsensitive);
}

} // namespace

SortColumn SortColumnOf(const ColumnInfo& column, int index, bool descending, const QString& textCollation)
{
    SortColumn sort{index + 1, descending, {column.name}, {}};
    const bool text = column.fieldType == TFieldType::ftString || column.fieldType == TFieldType::ftFixedChar;
    if (text && column.charSet == kCharsetUtf8)
        sort.collation = textCollation;
    if (!column.column.isEmpty()) {
        sort.names << column.column;
        if (!column.relation.isEmpty())
            sort.names << column.relation + QLatin1Char('.') + column.column;
    }
    return sort;
}

QString SortedStatement(const QString& text, const SortColumn& column)
{
    const Statement st(text);
    QString clause = QStringLiteral("ORDER BY ") + QString::number(column.position);
    if (!column.collation.isEmpty())
        clause += QStringLiteral(" COLLATE ") + column.collation;
    if (column.descending)
        clause += QStringLiteral(" DESC");

    const size_t end = st.bodyEnd();
    const size_t order = st.orderBy(end);
    if (order == st.size()) {
        const size_t tail = st.tailClause(0, end);
        if (tail < end)
            return text.left(st[tail].start) + clause + QLatin1Char(' ') + text.mid(st[tail].start);
        const qsizetype at = end > 0 ? st[end - 1].end : text.size();
        return text.left(at) + QLatin1Char(' ') + clause + text.mid(at);
    }

    // The items keep their own text, comments and line ends included; the text after them follows
    // as it was.
    const size_t itemsStart = order + 2;
    const size_t tail = st.tailClause(itemsStart, end);
    const qsizetype itemsFrom = st[order + 1].end;
    const qsizetype itemsTo = tail < end ? st[tail].start : (end > 0 ? st[end - 1].end : text.size());
    size_t first = itemsStart;
    qsizetype from = itemsFrom;
    for (size_t i = itemsStart; i <= tail; ++i) {
        if (i < tail && !st.isOuterChar(i, ','))
            continue;
        const qsizetype to = i < tail ? st[i].start : itemsTo;
        if (!namesColumn(st.itemExpression(first, i), column)) {
            const QString item = text.mid(from, to - from);
            clause += QLatin1Char(',');
            if (item.isEmpty() || !item.front().isSpace())
                clause += QLatin1Char(' ');
            clause += item;
        }
        first = i + 1;
        from = i < tail ? st[i].end : to;
    }
    if (tail < end && !clause.back().isSpace())
        clause += QLatin1Char(' ');
    return text.left(st[order].start) + clause + text.mid(itemsTo);
}

} // namespace db
