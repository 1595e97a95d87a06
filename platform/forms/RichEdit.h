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
    // opened is the file-open error, naming its full path; the content stays as it was. Of a file
    // longer than MaxLoadBytes only the beginning is read, and the line OmittedNotice follows it.
    void LoadFromFile(const QString& fileName);
    QString Text() const { return toPlainText(); }

    // Far more than any guide needs; a longer text would take the text layout seconds, and a
    // single paragraph of it minutes.
    qint64 MaxLoadBytes = 2 * 1024 * 1024;
    QString OmittedNotice = QStringLiteral("[The rest of the file is not shown.]");
};

} // namespace forms
