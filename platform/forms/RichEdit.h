#pragma once
// A read-only rich-text view: the user can select the text but not change it; lines wrap at the
// control's width and there are no scroll bars.

#include "Control.h"

#include <QTextEdit>

namespace forms {

class TRichEdit : public TControl<QTextEdit> {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent);

    // Reads a file as rich text (RTF), or as plain text when it is not RTF. A file that cannot be
    // opened is the file-open error, naming its full path; the content stays as it was.
    void LoadFromFile(const QString& fileName);
    QString Text() const { return toPlainText(); }
};

} // namespace forms
