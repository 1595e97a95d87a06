#pragma once
// The About window: the system's name, its version and its makers.

#include "forms/Forms.h"

class TForm6 : public forms::TForm {
    Q_OBJECT
public:
    TForm6();

    forms::TLabel* Label1;
    forms::TLabel* Label9;
    forms::TLabel* Label3;
    forms::TLabel* Label4;
    forms::TLabel* Label5;
    forms::TLabel* Label6;
    forms::TLabel* Label7;
    forms::TLabel* Label8;
};

extern TForm6* Form6;
