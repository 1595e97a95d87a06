#pragma once
// The new-film-category window: index and description, one row into FKATEGORIA.

#include "forms/Forms.h"

class TForm5 : public forms::TForm {
    Q_OBJECT
public:
    TForm5();

    forms::TLabel* Label3;
    forms::TLabel* Label1;
    forms::TEdit* Edit1;
    forms::TLabel* Label2;
    forms::TEdit* Edit2;
    forms::TButton* Button1;

    void FormClose() override;
    void Button1Click();
};

extern TForm5* Form5;
