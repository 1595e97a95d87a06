#include "RichEdit.h"

#include "richtext/RtfReader.h"
#include "rtl/Classes.h"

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
    const QByteArray bytes = rtl::ReadFileBytes(fileName);
    richtext::loadRichOrPlain(bytes, *document());
    moveCursor(QTextCursor::Start); // the reader starts at the top
}

} // namespace forms
