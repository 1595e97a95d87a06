/*
 * Shows a document in one rich-text box, filled in FormCreate, so a window opened later shows the
 * text as it was read then.
 */
#include "Unit7.h"

using namespace forms;

TForm7* Form7 = nullptr;

TForm7::TForm7()
{
    SetCaption(QStringLiteral("Licensz és használati utasítás"));
    SetBorderStyle(bsDialog);
    SetClientSize(688, 453);
    SetPosition(201, 125);
    RichEdit1 = NewControl<TRichEdit>(Client(), {8, 8, 673, 441}, 0);
    RichEdit1->OmittedNotice = QStringLiteral("[A fájl túl hosszú: a további része nem jelenik meg.]");
}

void TForm7::FormCreate() { RichEdit1->LoadFromFile(QStringLiteral("Qnd.rtf")); }
