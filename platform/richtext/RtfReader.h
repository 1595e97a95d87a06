#pragma once
// Reading the rich text format (RTF) into a QTextDocument, as the usage window shows it.

#include <QByteArray>

class QTextDocument;

namespace richtext {

// True when the bytes open with "{\rtf", after optional white space.
bool isRtf(const QByteArray& bytes);

// Replaces the content of `doc` with the RTF document in `bytes`. Returns false, leaving `doc`
// empty, when the bytes are not RTF. A truncated or malformed document is read as far as it
// goes and still returns true. Bounded in time and memory by the input's length.
bool readRtf(const QByteArray& bytes, QTextDocument& doc);

// RTF when the bytes are RTF; otherwise the bytes as plain text, decoded as UTF-8 when they are
// valid UTF-8 and as Windows-1250 (the Hungarian code page) when not.
void loadRichOrPlain(const QByteArray& bytes, QTextDocument& doc);

} // namespace richtext
