#pragma once
// The main window: one grid listing the current view, a button per view, the record commands,
// the search row, the exit button and the menu.

#include "dbctrls/DBGrid.h"
#include "forms/Forms.h"

class TForm1 : public forms::TForm {
    Q_OBJECT
public:
    TForm1();

    forms::TMainMenu* MainMenu1;
    forms::TMenuItem* File1;
    forms::TMenuItem* Kilps1;
    forms::TMenuItem* About1;
    forms::TMenuItem* Hasznlat1;
    forms::TMenuItem* Nvjegy1;
    // Above "Kilépés": printing and saving the list, the rental slip, a separator.
    forms::TMenuItem* PrintList;
    forms::TMenuItem* SaveListAsCsv;
    forms::TMenuItem* PrintRentalSlip;
    forms::TMenuItem* ListToolsSeparator;

    forms::TPanel* Panel1;
    forms::TPanel* Panel2;
    forms::TPanel* Panel3;
    forms::TLabel* Label1;
    forms::TButton* Button7;
    forms::TButton* Button8;
    forms::TButton* Button9;
    forms::TButton* Button14;
    forms::TLabel* Label2;
    forms::TEdit* Edit1;
    forms::TButton* Button13;
    dbctrls::TDBGrid* DBGrid1;
    forms::TButton* Button1;
    forms::TButton* Button2;
    forms::TButton* Button5;
    forms::TButton* Button6;
    forms::TButton* Button3;
    forms::TButton* Button11;
    forms::TButton* Button10;
    forms::TButton* Button4;

    void FormCreate() override;

    // The views.
    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button6Click();
    void Button3Click();
    void Button11Click();
    void Button10Click();
    // The record commands and the search.
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button14Click();
    void Button13Click();
    // Exit and the menu.
    void Button4Click();
    void Kilps1Click();
    void Hasznlat1Click();
    void Nvjegy1Click();

    // Sorting by a column, finding by part of a text, printing and saving the list, the slip.
    void DBGrid1TitleClick(int column);
    void FindNextKey(); // F3
    void FindKey();     // Ctrl+F
    void PrintListClick();
    void SaveListAsCsvClick();
    void PrintRentalSlipClick();

    // An entry window closes: the view whose rows it adds is listed again, as its button's click.
    void ShowViewAfterEntry(const forms::TForm* entryWindow);

private:
    // A view button's click: the label, the record commands, the state and the shared query's
    // statement, as the view's row in views::All() says.
    void ShowView(const forms::TButton* button);
    // `name` itself when it is one of the program's own table or key column names; else throws.
    static QString CheckOwnTableOrColumnName(const QString& name);
    // The view button that lists CurrentTable again, clicked; nothing for a name of no table view.
    void ShowCurrentTableAgain();

    // The menu items, keys and title clicks that sort, find, print and save.
    void AddDeskCommands();
    // A search's outcome without a window: a miss marks the search box until its text changes,
    // and beeps; a match clears the mark.
    void ShowSearchResult(bool found);
};

// The main window's state, read and written by the record commands.
extern QString CurrentTable;
extern QString CurrentKeyField;
extern QString SelectedKey;

extern TForm1* Form1;
