#pragma once
// The statement text as the server reads it: its comments and quoted literals, its words, and the
// named parameters (:name) outside both.

#include <QString>
#include <QStringList>

namespace db {

struct ParsedStatement {
    QString text;        // markers replaced by '?'
    QStringList markers; // parameter name of each '?', in order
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

} // namespace db
