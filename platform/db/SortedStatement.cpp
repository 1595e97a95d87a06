#include "SortedStatement.h"

#include "DB.h"
#include "Errors.h"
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

// The statement's tokens outside comments and blanks; each literal (SkipCommentOrQuoted: both
// quotes are literals in dialect 1) is a single token.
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
            if (c != u'-' && c != u'/')
                tokens.push_back({Token::Literal, i, end, depth});
            i = end;
        } else if (IsWordChar(c)) {
            const qsizetype start = i;
            while (i < n && IsWordChar(s[i]))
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

    bool isSelect() const { return isWord(0, QLatin1String("SELECT")) || isWord(0, QLatin1String("WITH")); }

    // The first clause that follows ORDER BY, from token `from` on: ROWS, OFFSET, FETCH, FOR UPDATE
    // or WITH LOCK.
    size_t tailClause(size_t from, size_t end) const
    {
        for (size_t i = std::max<size_t>(from, 1); i < end; ++i)
            if (isOuter(i, QLatin1String("ROWS")) || isOuter(i, QLatin1String("OFFSET")) ||
                isOuter(i, QLatin1String("FETCH")) || startsLock(i))
                return i;
        return end;
    }

    // FOR UPDATE or WITH LOCK: the clauses that close a statement and cannot be inside a derived
    // table.
    size_t lockClause(size_t end) const
    {
        for (size_t i = 1; i < end; ++i)
            if (startsLock(i))
                return i;
        return end;
    }

    // Whether the statement picks some of its rows at its outer level: FIRST or SKIP after a
    // SELECT (of any member of a UNION), ROWS, OFFSET or FETCH. Which rows those are depends on
    // the statement's own order, so sorting by another changes them. A column may be called FIRST
    // or OFFSET; as a clause, a count follows.
    bool limitsRows(size_t end) const
    {
        for (size_t i = 0; i < end; ++i)
            if ((isOuter(i, QLatin1String("SELECT")) &&
                 (isWord(i + 1, QLatin1String("FIRST")) || isWord(i + 1, QLatin1String("SKIP"))) &&
                 isCount(i + 2)) ||
                ((isOuter(i, QLatin1String("ROWS")) || isOuter(i, QLatin1String("OFFSET"))) &&
                 isCount(i + 1)) ||
                (isOuter(i, QLatin1String("FETCH")) &&
                 (isWord(i + 1, QLatin1String("FIRST")) || isWord(i + 1, QLatin1String("NEXT")))))
                return true;
        return false;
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

    // The items of the ORDER BY at token `order`, up to token `tail`: the tokens of each, from its
    // first up to the comma after it (or `tail`).
    struct Item {
        size_t first, last;
    };
    std::vector<Item> orderItems(size_t order, size_t tail) const
    {
        std::vector<Item> items;
        size_t first = order + 2;
        for (size_t i = first; i <= tail; ++i)
            if (i == tail || isOuterChar(i, ',')) {
                items.push_back({first, i});
                first = i + 1;
            }
        return items;
    }

    // Where an ORDER BY item's direction and null placement begin: its end when it has neither.
    size_t itemDirection(Item item) const
    {
        size_t last = item.last;
        if (last > item.first + 1 && isWord(last - 2, QLatin1String("NULLS")) &&
            (isWord(last - 1, QLatin1String("FIRST")) || isWord(last - 1, QLatin1String("LAST"))))
            last -= 2;
        if (last > item.first &&
            (isWord(last - 1, QLatin1String("ASC")) || isWord(last - 1, QLatin1String("ASCENDING")) ||
             isWord(last - 1, QLatin1String("DESC")) || isWord(last - 1, QLatin1String("DESCENDING"))))
            last -= 1;
        return last;
    }

    // What an ORDER BY item sorts by: its tokens without direction and null placement, without
    // blanks and comments.
    QString itemExpression(Item item) const
    {
        QString expression;
        for (size_t i = item.first; i < itemDirection(item); ++i)
            expression += text(i);
        return expression;
    }

    // The item's direction and null placement, as written but for blanks and comments.
    QString itemDirectionText(Item item) const
    {
        QString words;
        for (size_t i = itemDirection(item); i < item.last; ++i)
            words += QLatin1Char(' ') + text(i).toString();
        return words;
    }

private:
    bool startsLock(size_t i) const
    {
        return (isOuter(i, QLatin1String("FOR")) && isWord(i + 1, QLatin1String("UPDATE"))) ||
               (isOuter(i, QLatin1String("WITH")) && isWord(i + 1, QLatin1String("LOCK")));
    }
    // A count of rows: a number, an expression in parentheses or a parameter.
    bool isCount(size_t i) const
    {
        if (i >= size())
            return false;
        const QChar c = text_[tokens_[i].start];
        return tokens_[i].kind == Token::Word ? c.isDigit() : c == u'(' || c == u'?' || c == u':';
    }

    const QString& text_;
    std::vector<Token> tokens_;
};

bool namesColumn(const QString& expression, const SortColumn& column)
{
    return expression == QString::number(column.position) ||
           column.names.contains(expression, Qt::CaseInsensitive);
}

// What breaks the ties of a derived table sorted by `column`: the statement's own ORDER BY. Its
// items go by their positions when each names a column of the result; otherwise the rows are
// numbered as they come, in the statement's own order, which costs the server a pass more over
// them (its sort keeps no order among ties).
QString ownOrder(const Statement& st, size_t end, const SortColumn& column,
                 const std::vector<SortColumn>& result)
{
    const size_t order = st.orderBy(end);
    if (order == st.size())
        return {};
    QString keys;
    for (const Statement::Item item : st.orderItems(order, st.tailClause(order + 2, end))) {
        const QString expression = st.itemExpression(item);
        if (namesColumn(expression, column))
            continue;
        const auto named = std::find_if(result.begin(), result.end(),
                                        [&](const SortColumn& c) { return namesColumn(expression, c); });
        if (named == result.end())
            return QStringLiteral(", ROW_NUMBER() OVER ()");
        keys += QStringLiteral(", ") + QString::number(named->position) + st.itemDirectionText(item);
    }
    return keys;
}

// A statement that picks some of its rows, as a derived table sorted by `clause`: the rows it
// picks stay those. A FOR UPDATE clause follows.
QString wrapped(const QString& text, const Statement& st, size_t end, const QString& clause)
{
    const qsizetype from = st[0].start;
    const qsizetype to = st[st.lockClause(end) - 1].end;
    return text.left(from) + QStringLiteral("SELECT * FROM (") + text.mid(from, to - from) +
           QStringLiteral(") ") + clause + text.mid(to);
}

} // namespace

SortColumn SortColumnOf(const ColumnInfo& column, int index, bool descending, const QString& textCollation)
{
    SortColumn sort{index + 1, descending, {column.name}};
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

std::vector<SortColumn> SortColumnsOf(const TDataSet& result)
{
    std::vector<SortColumn> columns;
    for (int i = 0; i < result.FieldCount(); ++i)
        columns.push_back(SortColumnOf(result.Fields(i)->Info(), i, false));
    return columns;
}

QString SortedStatement(const QString& text, const SortColumn& column, const std::vector<SortColumn>& result)
{
    const Statement st(text);
    QString clause = QStringLiteral("ORDER BY ") + QString::number(column.position);
    if (!column.collation.isEmpty())
        clause += QStringLiteral(" COLLATE ") + column.collation;
    if (column.descending)
        clause += QStringLiteral(" DESC");

    const size_t end = st.bodyEnd();
    if (st.limitsRows(end))
        return wrapped(text, st, end, clause + ownOrder(st, end, column, result));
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
    const size_t tail = st.tailClause(order + 2, end);
    const qsizetype itemsTo = tail < end ? st[tail].start : (end > 0 ? st[end - 1].end : text.size());
    qsizetype from = st[order + 1].end;
    for (const Statement::Item item : st.orderItems(order, tail)) {
        const qsizetype to = item.last < tail ? st[item.last].start : itemsTo;
        if (!namesColumn(st.itemExpression(item), column)) {
            const QString written = text.mid(from, to - from);
            clause += QLatin1Char(',');
            if (written.isEmpty() || !written.front().isSpace())
                clause += QLatin1Char(' ');
            clause += written;
        }
        from = item.last < tail ? st[item.last].end : to;
    }
    if (tail < end && !clause.back().isSpace())
        clause += QLatin1Char(' ');
    return text.left(st[order].start) + clause + text.mid(itemsTo);
}

void CheckSortable(const QString& text, const TDataSet& result)
{
    const Statement st(text);
    const QString cannot = QStringLiteral("A lista nem rendezhető oszlop szerint: ");
    if (!st.isSelect())
        throw EDatabaseError(cannot + QStringLiteral("az utasítása nem SELECT."));
    if (!st.limitsRows(st.bodyEnd()))
        return;
    // The server names an unnamed expression by its kind (ADD, CONSTANT) and gives it no table.
    const QString limits =
        cannot + QStringLiteral("az utasítása a sorok egy részét adja (FIRST, SKIP, ROWS, OFFSET "
                                "vagy FETCH), és így minden oszlopának saját név kell. ");
    for (int i = 0; i < result.FieldCount(); ++i) {
        const ColumnInfo& c = result.Fields(i)->Info();
        if (c.name.isEmpty() || (c.relation.isEmpty() && c.column == c.name))
            throw EDatabaseError(limits +
                                 QStringLiteral("A(z) %1. oszlopnak nincs neve: a lekérdezésfájlban adjon "
                                                "neki egyet (… AS név).")
                                     .arg(i + 1));
        for (int j = 0; j < i; ++j)
            if (result.Fields(j)->Info().name == c.name)
                throw EDatabaseError(
                    limits + QStringLiteral("A(z) %1. és a(z) %2. oszlop neve egyaránt %3: a "
                                            "lekérdezésfájlban adjon az egyiknek más nevet (… AS név).")
                                 .arg(j + 1)
                                 .arg(i + 1)
                                 .arg(c.name));
    }
}

} // namespace db
