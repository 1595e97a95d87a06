#pragma once
// The new-film window: index, title and year typed, the category picked by stepping through the
// film categories, which it borrows the shared query to list.

#include "dbctrls/DBNavigator.h"
#include "dbctrls/DBText.h"
#include "forms/Forms.h"

class TForm2 : public forms::TForm {
    Q_OBJECT
public:
    TForm2();

    forms::TLabel* Label1;
    forms::TLabel* Label4;
    forms::TEdit* Edit1;
    forms::TLabel* Label2;
    forms::TEdit* Edit2;
    forms::TLabel* Label3;
    forms::TEdit* Edit3;
    forms::TLabel* Label5;
    dbctrls::TDBText* DBText1;
    dbctrls::TDBNavigator* DBNavigator1;
    dbctrls::TDBText* DBText2;
    forms::TButton* Button1;

    void FormShow() override;
    void FormClose() override;
    void Button1Click();

private:
    // The category of an insert the server refused. The labels are detached by then, so a second
    // "Felvesz" takes the category from here, the one that was shown when the first was pressed.
    QString refusedCategory_;
};

extern TForm2* Form2;
