#pragma once
// The new-price-category window: index, fee and rental period in hours, one row into PENZUGY.

#include "forms/Forms.h"

class TForm10 : public forms::TForm {
    Q_OBJECT
public:
    TForm10();

    forms::TLabel* Label1;
    forms::TLabel* Label2;
    forms::TEdit* Edit1;
    forms::TLabel* Label3;
    forms::TEdit* Edit2;
    forms::TLabel* Label4;
    forms::TEdit* Edit3;
    forms::TButton* Button1;

    void FormClose() override;
    void Button1Click();
};

extern TForm10* Form10;
