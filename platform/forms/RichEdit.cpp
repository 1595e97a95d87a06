/*
 * Fills a display-only text view from a file: the bytes are read up to a limit, trimmed, parsed
 * into the widget's document, and marked with a notice when cut.
 */
#include "RichEdit.h"

#include "richtext/RtfReader.h"
#include "rtl/FileReading.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

namespace forms {

TRichEdit::TRichEdit(QWidget* parent) : TControl<QTextEdit>(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(false);
}

void TRichEdit::LoadFromFile(const QString& fileName)
{
    // One byte past the limit tells a longer file from one of exactly that size, and makes
    // bytes[end] below a valid read.
    QByteArray bytes = rtl::ReadFileBytes(fileName, MaxLoadBytes + 1);
    const bool cut = bytes.size() > MaxLoadBytes;
    if (cut) {
        // Not inside a UTF-8 character: a plain text cut there would no longer read as UTF-8.
        qsizetype end = MaxLoadBytes;
        for (int i = 0; i < 3 && end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80; ++i)
            --end;
        bytes.truncate(end);
    }
    richtext::loadRichOrPlain(bytes, *document());
    if (cut) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        // Plain formats, so the notice does not take on the look of the last paragraph.
        end.insertBlock(QTextBlockFormat(), QTextCharFormat());
        end.insertText(OmittedNotice);
        document()->clearUndoRedoStacks();
        document()->setModified(false);
    }
    moveCursor(QTextCursor::Start); // the reader starts at the top
}

} // namespace forms
