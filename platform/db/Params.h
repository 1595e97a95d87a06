#pragma once
// Named parameters (:name) of a statement text, found only outside quoted literals and comments,
// bound as text or null; the server converts them to the columns' types.

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

class TParam {
public:
    explicit TParam(QString name) : name_(std::move(name)) {}
    const QString& Name() const { return name_; }
    void SetAsString(const QString& value)
    {
        value_ = value;
        null_ = false;
    }
    void Clear() { null_ = true; value_.clear(); }
    bool IsNull() const { return null_; }
    const QString& AsString() const { return value_; }

private:
    QString name_;
    QString value_;
    bool null_ = true;
};

struct ParsedStatement {
    QString text;              // markers replaced by '?'
    QStringList markers;       // parameter name of each '?', in order
};

// Finds the :name markers outside literals and comments (SkipCommentOrQuoted).
ParsedStatement ParseParams(const QString& sql);

// Where the comment or literal that starts at `i` of a statement text ends: a -- comment at its
// line's end, a /* */ comment after its */, a '…' or "…" after its closing quote (a doubled quote
// inside stands for itself), a q'<c>…<c>' after its closing character and quote (the characters
// ( [ { < close with ) ] } >, any other with itself; nothing inside is doubled); what is left open
// runs to the end of the text. `i` when none starts there. x'…' is a '…' after the word x.
qsizetype SkipCommentOrQuoted(const QString& sql, qsizetype i);

// A character of a name or a number in a statement: a letter, a digit, '_' or '$'.
inline bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

class TParams {
public:
    int Count() const { return int(params_.size()); }
    TParam* Items(int i) { return &params_.at(i); }
    TParam* FindParam(const QString& name);
    TParam* ParamByName(const QString& name); // throws EDatabaseError
    // Keeps the values of names that stay.
    void Rebuild(const QStringList& names);

private:
    std::vector<TParam> params_;
};

} // namespace db
