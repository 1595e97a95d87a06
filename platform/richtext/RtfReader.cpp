#include "richtext/RtfReader.h"

#include "richtext/CodePageDecoder.h"
#include "richtext/RtfParser.h"

#include <QStringDecoder>
#include <QTextDocument>

namespace richtext {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Plain text keeps its line breaks and tabs; other control characters and the code points that
// QTextDocument keeps for its own frame and object markers are dropped.
QString plainText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = CodePageDecoder().decode(1250, bytes);
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7f || u == 0xfdd0 || u == 0xfdd1 ||
               u == 0xfffc;
    });
    return text;
}

// Loads without an undo history (it would double the memory) and leaves the document unmodified.
template <typename Fill> void fillDocument(QTextDocument& doc, Fill fill)
{
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    fill();
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
}

} // namespace

bool isRtf(const QByteArray& bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && isBlank(bytes[i]))
        ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

bool readRtf(const QByteArray& bytes, QTextDocument& doc)
{
    const bool rtf = isRtf(bytes);
    fillDocument(doc, [&] {
        if (rtf)
            RtfParser(bytes, doc).run();
    });
    return rtf;
}

void loadRichOrPlain(const QByteArray& bytes, QTextDocument& doc)
{
    if (!readRtf(bytes, doc))
        fillDocument(doc, [&] { doc.setPlainText(plainText(bytes)); });
}

} // namespace richtext
