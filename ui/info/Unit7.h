#pragma once
// The licence and usage window: the document "Qnd.rtf", read once at start-up.

#include "forms/Forms.h"
#include "forms/RichEdit.h"

class TForm7 : public forms::TForm {
    Q_OBJECT
public:
    TForm7();

    forms::TRichEdit* RichEdit1;

    void FormCreate() override;
};

extern TForm7* Form7;
