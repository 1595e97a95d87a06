#include "Unit1.h"

#include "RentalSlip.h"
#include "Unit3.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Views.h"
#include "db/DataSetText.h"
#include "db/FindNext.h"
#include "dbctrls/DBCtrls.h"
#include "dbctrls/ListPrintout.h"
#include "forms/Dialogs.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"

#include <QShortcut>

using namespace forms;
using namespace dbctrls;

TForm1* Form1 = nullptr;
QString CurrentTable;
QString CurrentKeyField;
QString SelectedKey;

TForm1::TForm1()
{
    SetCaption(QStringLiteral("Quendra"));
    SetBorderStyle(bsSingle);

    MainMenu1 = new TMainMenu(this);
    File1 = NewMenuItem(MainMenu1, QStringLiteral("File"));
    Kilps1 = NewMenuItem(File1, QStringLiteral("Kilépés"), [this] { Kilps1Click(); });
    File1->Add(Kilps1);
    About1 = NewMenuItem(MainMenu1, QStringLiteral("About"));
    Hasznlat1 = NewMenuItem(About1, QStringLiteral("Használat"), [this] { Hasznlat1Click(); });
    Nvjegy1 = NewMenuItem(About1, QStringLiteral("Névjegy"), [this] { Nvjegy1Click(); });
    About1->Add(Hasznlat1);
    About1->Add(Nvjegy1);
    MainMenu1->Add(File1);
    MainMenu1->Add(About1);
    SetMenu(MainMenu1);
    SetClientSize(798, 556);

    Panel1 = NewControl<TPanel>(Client(), {0, 0, 798, 556}, 0);
    Panel1->SetCaption(QStringLiteral("Panel1"));
    Panel2 = NewControl<TPanel>(Client(), {8, 8, 681, 537}, 1);
    Panel3 = NewControl<TPanel>(Client(), {696, 8, 97, 537}, 2);

    // One control a line: parent, caption, place (left, top, width, height), tab order, handler.
    // clang-format off
    Label1 = NewLabel(Panel2, QStringLiteral("Nyilvántartás"), {8, 8, 97, 20}, 16);
    Button7 = NewButton(Panel2, QStringLiteral("Új felvétele"), {176, 8, 105, 25}, 1, [this] { Button7Click(); });
    Button8 = NewButton(Panel2, QStringLiteral("Módosítás"), {288, 8, 105, 25}, 2, [this] { Button8Click(); });
    Button9 = NewButton(Panel2, QStringLiteral("Törlés"), {400, 8, 105, 25}, 3, [this] { Button9Click(); });
    Button14 = NewButton(Panel2, QStringLiteral("Visszahozva"), {512, 8, 105, 25}, 5, [this] { Button14Click(); });
    Label2 = NewLabel(Panel2, QStringLiteral("Label2"), {24, 48, 32, 13});
    Edit1 = NewControl<TEdit>(Panel2, {152, 56, 401, 21}, 6);
    Button13 = NewButton(Panel2, QStringLiteral("Keresés"), {560, 56, 105, 25}, 4, [this] { Button13Click(); });
    DBGrid1 = NewDataControl<TDBGrid>(Panel2, DataModule3->DataSource1, {8, 88, 665, 441}, 0);
    // clang-format on

    // The view buttons, top to bottom, each from its view's row; then the exit button.
    for (const views::View& view : views::All())
        this->*view.button = NewButton(Panel3, view.caption.toString(), view.place, view.tabOrder,
                                       [this, click = view.click] { (this->*click)(); });
    Button4 = NewButton(Panel3, QStringLiteral("Kilép"), {8, 504, 81, 25}, 3, [this] { Button4Click(); });

    AddDeskCommands();
}

void TForm1::FormCreate()
{
    // The window opens on the first view, as its button would show it, but for the steps of
    // connecting first.
    const views::View& first = views::All().front();
    Form1->SetPosition(100, 80);
    CurrentTable = first.table.toString();
    CurrentKeyField = first.key.toString();
    Label2->SetCaption(first.caption.toString());
    DataModule3->IBDatabase1->Open();
    DataModule3->IBQuery1->SQL()->LoadFromFile(first.queryFile.toString());
    DataModule3->IBQuery1->Open();
    Button14->SetEnabled(false);
}

// ---- Views

void TForm1::ShowView(const forms::TButton* button)
{
    const views::View& view = views::ShownBy(button, *this);
    // A statement made now compares with the moment the view was asked for.
    const QStringList statement = view.statement ? view.statement() : QStringList();
    Label2->SetCaption(view.caption.toString());
    // A search's miss was about the list it searched.
    Edit1->ClearMark();
    for (TButton* command : {Button7, Button8, Button9})
        command->SetEnabled(!view.IsReport());
    Button14->SetEnabled(view.returned);
    PrintRentalSlip->SetEnabled(view.slip);
    // A report names its table at once; a table view takes its table and key once its statement
    // is in hand, so that a file that cannot be read leaves the state of the view before.
    if (view.IsReport())
        CurrentTable = view.table.toString();
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    if (view.statement)
        q->SQL()->Assign(statement);
    else
        q->SQL()->LoadFromFile(view.queryFile.toString());
    if (!view.IsReport()) {
        CurrentTable = view.table.toString();
        CurrentKeyField = view.key.toString();
    }
    q->Open();
}

void TForm1::Button1Click() { ShowView(Button1); }

void TForm1::Button2Click() { ShowView(Button2); }

void TForm1::Button5Click() { ShowView(Button5); }

void TForm1::Button6Click() { ShowView(Button6); }

void TForm1::Button3Click() { ShowView(Button3); }

void TForm1::Button11Click() { ShowView(Button11); }

void TForm1::Button10Click() { ShowView(Button10); }

void TForm1::ShowViewAfterEntry(const forms::TForm* entryWindow)
{
    if (const views::View* view = views::EnteredIn(entryWindow))
        (this->*view->button)->Click();
}

void TForm1::ShowCurrentTableAgain()
{
    if (const views::View* view = views::OfTable(CurrentTable))
        (this->*view->button)->Click();
}

// ---- Record commands

// Names that go into a statement's text come from the program's own tables and keys only.
QString TForm1::CheckOwnTableOrColumnName(const QString& name)
{
    for (const views::View& view : views::All())
        if (!view.IsReport() && (view.table == name || view.key == name))
            return name;
    throw rtl::Exception(QStringLiteral("Ismeretlen tábla vagy mező: %1").arg(name));
}

void TForm1::Button7Click()
{
    // Each entry window lists its table again when it closes.
    if (const views::View* view = views::OfTable(CurrentTable))
        view->entryWindow()->ShowModal();
}

void TForm1::Button8Click()
{
    // The editor opens at the row current here; its changes are listed once it has closed,
    // however it was closed.
    const views::View* view = views::OfTable(CurrentTable);
    if (!view)
        return;
    view->editAt(DBGrid1->FirstColumnText());
    (this->*view->button)->Click();
}

void TForm1::Button9Click()
{
    Button14->SetEnabled(false);
    SelectedKey = DBGrid1->FirstColumnText();
    if (SelectedKey.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Tényleg törli a bejegyzést?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add(QStringLiteral("DELETE FROM ") + CheckOwnTableOrColumnName(CurrentTable));
    q->SQL()->Add(QStringLiteral("WHERE ") + CheckOwnTableOrColumnName(CurrentKeyField) +
                  QStringLiteral(" = :key"));
    q->ParamByName(QStringLiteral("key"))->SetAsString(SelectedKey);
    q->Open();
    ShowCurrentTableAgain();
}

void TForm1::Button14Click()
{
    const QString stamp = rtl::DateTimeToStr(rtl::Now());
    SelectedKey = DBGrid1->FirstColumnText();
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add(QStringLiteral("UPDATE ") + CheckOwnTableOrColumnName(CurrentTable));
    q->SQL()->Add(QStringLiteral("SET visszahozva = :stamp"));
    q->SQL()->Add(QStringLiteral("WHERE kind = :key AND visszahozva IS NULL"));
    q->ParamByName(QStringLiteral("stamp"))->SetAsString(stamp);
    q->ParamByName(QStringLiteral("key"))->SetAsString(SelectedKey);
    q->Open();
    Button3->Click();
}

// ---- Search

void TForm1::Button13Click()
{
    const QString text = Edit1->Text();
    bool matched = false;
    db::TIBQuery* q = DataModule3->IBQuery1;
    // The grid follows once, when the search has ended. Given up while the rows are fetched, the
    // search leaves the row where it was.
    TWaitCursor wait;
    db::QuietControls quiet(*q);
    db::KeepRowIfGivenUp keep(*q);
    q->First();
    if (q->IsEmpty())
        return;
    // The rows are compared as they are held: the search text is turned once into what each
    // field would have to hold for its text to be the search text. They are compared as they are
    // fetched, so a match near the top is found without reading the rest.
    const auto searchText = q->PrepareTextMatch(text);
    const int fields = q->FieldCount();
    matched = db::MoveToFirstMatch(*q, [&] {
        for (int f = 0; f < fields; ++f)
            if (searchText->Matches(q->Fields(f)))
                return true;
        return false;
    });
    // Nothing found leaves the last row current.
    ShowSearchResult(matched);
}

// ---- Exit and menu

void TForm1::Button4Click()
{
    DataModule3->IBDatabase1->Close();
    Close();
}

void TForm1::Kilps1Click()
{
    DataModule3->IBDatabase1->Close();
    Close();
}

void TForm1::Hasznlat1Click() { Form7->Show(); }

void TForm1::Nvjegy1Click() { Form6->Show(); }

// ---- Sorting, finding, printing and saving the list, the rental slip

void TForm1::AddDeskCommands()
{
    PrintList = NewMenuItem(File1, QStringLiteral("Lista nyomtatása…"), [this] { PrintListClick(); });
    SaveListAsCsv =
        NewMenuItem(File1, QStringLiteral("Lista mentése CSV-be…"), [this] { SaveListAsCsvClick(); });
    PrintRentalSlip = NewMenuItem(File1, QStringLiteral("Kölcsönzési bizonylat nyomtatása…"),
                                  [this] { PrintRentalSlipClick(); });
    ListToolsSeparator = NewMenuItem(File1, QStringLiteral("-"));
    int at = 0;
    for (TMenuItem* item : {PrintList, SaveListAsCsv, PrintRentalSlip, ListToolsSeparator})
        File1->Insert(at++, item);
    // The rentals view enables it.
    PrintRentalSlip->SetEnabled(false);

    DBGrid1->SetOnTitleClick([this](int column) { DBGrid1TitleClick(column); });
    const auto key = [this](QKeySequence keys, void (TForm1::*handler)()) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                [this, handler] { Dispatch([this, handler] { (this->*handler)(); }); });
    };
    key(QKeySequence(Qt::Key_F3), &TForm1::FindNextKey);
    key(QKeySequence(Qt::CTRL | Qt::Key_F), &TForm1::FindKey);
}

void TForm1::DBGrid1TitleClick(int column)
{
    db::TIBQuery* q = DataModule3->IBQuery1;
    if (!q->Active() || column < 0 || column >= q->FieldCount())
        return;
    // The list's order is the query's; the grid's arrow shows it. Texts sort in Hungarian order
    // where the database has it.
    q->SortBy(column, column == q->SortColumn() && !q->SortDescending(), DataModule3->TextCollation());
}

void TForm1::FindNextKey()
{
    // Nothing to look for: the row stays, and nothing is said.
    if (Edit1->Text().isEmpty())
        return;
    // Nothing found leaves the current row.
    TWaitCursor wait;
    ShowSearchResult(db::FindNextContaining(*DataModule3->IBQuery1, Edit1->Text()));
}

void TForm1::ShowSearchResult(bool found)
{
    if (found) {
        Edit1->ClearMark();
    } else {
        Edit1->MarkUntilChanged();
        Beep();
    }
}

void TForm1::FindKey()
{
    Edit1->setFocus(Qt::ShortcutFocusReason);
    Edit1->selectAll();
}

void TForm1::PrintListClick()
{
    const QString moment = rtl::DateTimeToStr(rtl::Now());
    TListPrintout printout(*DataModule3->IBQuery1, Label2->Caption(), moment);
    ShowPrintPreview(printout);
}

void TForm1::SaveListAsCsvClick()
{
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->CheckActive();
    const QString name =
        SaveFileDialog(QStringLiteral("Lista mentése CSV-be"), Label2->Caption() + QStringLiteral(".csv"),
                       QStringLiteral("CSV fájlok (*.csv)"), QStringLiteral("csv"));
    if (!name.isEmpty())
        db::SaveAsCsv(*q, name);
}

void TForm1::PrintRentalSlipClick()
{
    const QString key = DBGrid1->FirstColumnText();
    if (key.isEmpty())
        return;
    TRentalSlipPrintout printout(ReadRentalSlip(key), rtl::DateTimeToStr(rtl::Now()));
    ShowPrintPreview(printout);
}
