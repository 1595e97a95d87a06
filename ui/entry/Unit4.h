/*
 * Declares a dialog whose labels and boxes are public members set up by its constructor;
 * Button1Click stores the typed texts and closes it, and FormClose hands over to the main window.
 */
#pragma once
// The new-customer window: six values typed, one row into TAGOK.

#include "forms/Forms.h"

class TForm4 : public forms::TForm {
    Q_OBJECT
public:
    TForm4();

    forms::TLabel* Label1;
    forms::TLabel* Label4;
    forms::TEdit* Edit1;
    forms::TLabel* Label2;
    forms::TEdit* Edit2;
    forms::TLabel* Label5;
    forms::TEdit* Edit3;
    forms::TLabel* Label7;
    forms::TEdit* Edit4;
    forms::TLabel* Label3;
    forms::TEdit* Edit5;
    forms::TLabel* Label6;
    forms::TEdit* Edit6;
    forms::TButton* Button1;

    void FormClose() override;
    void Button1Click();
};

extern TForm4* Form4;
