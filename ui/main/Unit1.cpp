/*
 * Runs the main window, where one shared query, DataModule3->IBQuery1, feeds the list and also
 * carries out deletes and returns. A view button closes that query, loads another statement and
 * opens it, while CurrentTable and CurrentKeyField record what is listed so that the record
 * commands know their target. Since a delete or a return replaces the list's statement, it ends by
 * clicking a view button, which brings the list back. Search, sort, print and export work on the
 * open list; the rental slip reads through a query of its own.
 */
#include "Unit1.h"

#include "RentalSlip.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit12.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"
#include "db/DataSetText.h"
#include "db/FindNext.h"
#include "db/SortedStatement.h"
#include "dbctrls/DBCtrls.h"
#include "dbctrls/ListPrintout.h"
#include "forms/Dialogs.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"

#include <QShortcut>

using namespace forms;
using namespace dbctrls;

TForm1* Form1 = nullptr;
// The table of the view shown, in the lower-case spelling that the comparisons and the name check
// below expect.
QString CurrentTable;
// The key column for the delete's WHERE. Button10Click and Button11Click leave it as it was; they
// switch the record commands off, so it is not used while their lists are shown.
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

    // One control a line, as in the layout table.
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

    Button1 = NewButton(Panel3, QStringLiteral("Filmek"), {8, 8, 81, 25}, 0, [this] { Button1Click(); });
    Button2 = NewButton(Panel3, QStringLiteral("Ügyfelek"), {8, 40, 81, 25}, 1, [this] { Button2Click(); });
    Button5 = NewButton(Panel3, QStringLiteral("Film kategóriák"), {8, 72, 81, 25}, 5, [this] { Button5Click(); });
    Button6 = NewButton(Panel3, QStringLiteral("Ár kategóriák"), {8, 104, 81, 25}, 4, [this] { Button6Click(); });
    Button3 = NewButton(Panel3, QStringLiteral("Kölcsönzések"), {8, 168, 81, 25}, 2, [this] { Button3Click(); });
    Button11 = NewButton(Panel3, QStringLiteral("Kint lévő filmek"), {8, 200, 81, 25}, 6, [this] { Button11Click(); });
    Button10 = NewButton(Panel3, QStringLiteral("Elmaradások"), {8, 232, 81, 25}, 7, [this] { Button10Click(); });
    Button4 = NewButton(Panel3, QStringLiteral("Kilép"), {8, 504, 81, 25}, 3, [this] { Button4Click(); });
    // clang-format on

    AddDeskCommands();
}

// Sets up the films view by hand, without ShowTableView, so the names, the title and the statement
// set here have to agree with those in Button1Click.
void TForm1::FormCreate()
{
    Form1->SetPosition(100, 80);
    CurrentTable = QStringLiteral("filmek");
    CurrentKeyField = QStringLiteral("find");
    Label2->SetCaption(QStringLiteral("Filmek"));
    DataModule3->IBDatabase1->Open();
    DataModule3->IBQuery1->SQL()->LoadFromFile(QStringLiteral("sql-select\\filmek.sql"));
    DataModule3->IBQuery1->Open();
    Button14->SetEnabled(false);
}

// ---- Views

void TForm1::ShowViewTitle(const QString& caption)
{
    Label2->SetCaption(caption);
    // A search's miss was about the list it searched.
    Edit1->ClearMark();
}

void TForm1::SetRecordCommands(bool enabled)
{
    Button7->SetEnabled(enabled);
    Button8->SetEnabled(enabled);
    Button9->SetEnabled(enabled);
}

// Shows one table's list. The enabled commands, the two names and the statement change together
// here, so that the record commands act on the table that is listed. The slip command follows from
// the table's name, Button14 from returnedEnabled; both are on for the rentals.
void TForm1::ShowTableView(const QString& caption, bool returnedEnabled, const QString& queryFile,
                           const QString& table, const QString& keyField)
{
    ShowViewTitle(caption);
    Button14->SetEnabled(returnedEnabled);
    Klcsnzsibizonylatnyomtatsa1->SetEnabled(table == QLatin1String("kolcsonzes"));
    SetRecordCommands(true);
    DataModule3->IBQuery1->Close();
    DataModule3->IBQuery1->SQL()->LoadFromFile(queryFile);
    CurrentTable = table;
    CurrentKeyField = keyField;
    DataModule3->IBQuery1->Open();
}

void TForm1::Button1Click()
{
    ShowTableView(QStringLiteral("Filmek"), false, QStringLiteral("sql-select\\filmek.sql"),
                  QStringLiteral("filmek"), QStringLiteral("find"));
}

void TForm1::Button2Click()
{
    ShowTableView(QStringLiteral("Ügyfelek"), false, QStringLiteral("sql-select\\tagok.sql"),
                  QStringLiteral("tagok"), QStringLiteral("tind"));
}

void TForm1::Button5Click()
{
    ShowTableView(QStringLiteral("Film kategóriák"), false, QStringLiteral("sql-select\\fkategoria.sql"),
                  QStringLiteral("fkategoria"), QStringLiteral("fkatind"));
}

void TForm1::Button6Click()
{
    ShowTableView(QStringLiteral("Ár kategóriák"), false, QStringLiteral("sql-select\\penzugy.sql"),
                  QStringLiteral("penzugy"), QStringLiteral("pind"));
}

void TForm1::Button3Click()
{
    ShowTableView(QStringLiteral("Kölcsönzések"), true, QStringLiteral("sql-select\\kolcsonzes.sql"),
                  QStringLiteral("kolcsonzes"), QStringLiteral("kind"));
}

void TForm1::Button11Click()
{
    ShowViewTitle(QStringLiteral("Kint lévő filmek"));
    SetRecordCommands(false);
    Button14->SetEnabled(false);
    Klcsnzsibizonylatnyomtatsa1->SetEnabled(false);
    CurrentTable = QStringLiteral("kolcsonzes");
    DataModule3->IBQuery1->Close();
    DataModule3->IBQuery1->SQL()->Clear();
    DataModule3->IBQuery1->SQL()->LoadFromFile(QStringLiteral("sql-select/kintlevof.sql"));
    DataModule3->IBQuery1->Open();
}

// Lists the rentals not yet returned whose due time is now or earlier; one due at this very moment
// counts. The joins are inner, so a rental is listed only while its film, customer and price rows
// exist, whereas the slip prints without them.
void TForm1::Button10Click()
{
    const rtl::TDateTime now = rtl::Now();
    ShowViewTitle(QStringLiteral("Elmaradások"));
    SetRecordCommands(false);
    Button14->SetEnabled(false);
    Klcsnzsibizonylatnyomtatsa1->SetEnabled(false);
    CurrentTable = QStringLiteral("kolcsonzes");
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add(QStringLiteral("SELECT kind,TVEZNEV,TKERNEV,FCIM,kdatum,AROSSZEG,ARLEJAR"));
    q->SQL()->Add(QStringLiteral("FROM KOLCSONZES,FILMEK,TAGOK,penzugy"));
    q->SQL()->Add(QStringLiteral("WHERE KOLCSONZES.FIND=FILMEK.FIND AND KOLCSONZES.TIND=TAGOK.TIND"));
    q->SQL()->Add(QStringLiteral("And KOLCSONZES.PIND=PENZUGY.PIND and visszahozva is null"));
    // The moment is the program's own text, the statement's only value.
    q->SQL()->Add(QStringLiteral("and kdlejar <= \"") + rtl::DateTimeToStr(now) + QStringLiteral("\""));
    q->SQL()->Add(QStringLiteral("order by kind;"));
    q->Open();
}

// ---- Record commands

// Names that go into a statement's text come from the program's own tables and keys only.
QString TForm1::CheckOwnTableOrColumnName(const QString& name)
{
    // Compared with case, so "FILMEK" is refused; a new view needs its table and key added here
    // before a delete can work on it.
    static const QStringList names = {"filmek", "tagok", "fkategoria", "penzugy", "kolcsonzes",
                                      "find",   "tind",  "fkatind",    "pind",    "kind"};
    if (!names.contains(name))
        throw rtl::Exception(QStringLiteral("Ismeretlen tábla vagy mező: %1").arg(name));
    return name;
}

// Gives the button whose click lists the table anew, so that a command can restore the view it
// replaced. A name without a view gives null, which the caller has to check.
forms::TButton* TForm1::ViewButtonOf(const QString& table) const
{
    if (table == QLatin1String("filmek"))
        return Button1;
    if (table == QLatin1String("tagok"))
        return Button2;
    if (table == QLatin1String("fkategoria"))
        return Button5;
    if (table == QLatin1String("penzugy"))
        return Button6;
    if (table == QLatin1String("kolcsonzes"))
        return Button3;
    return nullptr;
}

void TForm1::Button7Click()
{
    // Each entry window lists its table again when it closes.
    if (CurrentTable == QLatin1String("filmek"))
        Form2->ShowModal();
    else if (CurrentTable == QLatin1String("tagok"))
        Form4->ShowModal();
    else if (CurrentTable == QLatin1String("kolcsonzes"))
        Form9->ShowModal();
    else if (CurrentTable == QLatin1String("fkategoria"))
        Form5->ShowModal();
    else if (CurrentTable == QLatin1String("penzugy"))
        Form10->ShowModal();
}

void TForm1::Button8Click()
{
    // The editor opens at the row current here; its changes are listed once it has closed,
    // however it was closed.
    const QString key = DBGrid1->FirstColumnText();
    if (CurrentTable == QLatin1String("filmek")) {
        Form8->RowToShow = {Form8->IBTable1, key};
        Form8->ShowModal();
        Button1->Click();
    } else if (CurrentTable == QLatin1String("tagok")) {
        Form11->RowToShow = {Form11->IBTable1, key};
        Form11->ShowModal();
        Button2->Click();
    } else if (CurrentTable == QLatin1String("fkategoria")) {
        // Form8 edits films and film categories alike; naming its second table here makes it open
        // at the category.
        Form8->RowToShow = {Form8->IBTable2, key};
        Form8->ShowModal();
        Button5->Click();
    } else if (CurrentTable == QLatin1String("penzugy")) {
        Form12->RowToShow = {Form12->IBTable1, key};
        Form12->ShowModal();
        Button6->Click();
    } else if (CurrentTable == QLatin1String("kolcsonzes")) {
        Form13->RowToShow = {Form13->IBTable1, key};
        Form13->ShowModal();
        Button3->Click();
    }
}

void TForm1::Button9Click()
{
    Button14->SetEnabled(false);
    // Read while the list is still open: the query is closed and reused below, and the current row
    // goes with it.
    SelectedKey = DBGrid1->FirstColumnText();
    if (SelectedKey.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Tényleg törli a bejegyzést?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    // Table and column names cannot be bound as parameters, so they pass the name check; the key
    // is a value and is bound.
    q->SQL()->Add(QStringLiteral("DELETE FROM ") + CheckOwnTableOrColumnName(CurrentTable));
    q->SQL()->Add(QStringLiteral("WHERE ") + CheckOwnTableOrColumnName(CurrentKeyField) +
                  QStringLiteral(" = :key"));
    q->ParamByName(QStringLiteral("key"))->SetAsString(SelectedKey);
    q->Open();
    // The query now holds the DELETE, so the view's button is clicked to load its list again.
    if (TButton* view = ViewButtonOf(CurrentTable))
        view->Click();
}

// Records the current rental as returned now. Button14 is enabled for the rentals view, where
// CurrentTable is kolcsonzes, so the key column can be written out as kind.
void TForm1::Button14Click()
{
    const QString stamp = rtl::DateTimeToStr(rtl::Now());
    SelectedKey = DBGrid1->FirstColumnText();
    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    q->SQL()->Add(QStringLiteral("UPDATE ") + CheckOwnTableOrColumnName(CurrentTable));
    q->SQL()->Add(QStringLiteral("SET visszahozva = :stamp"));
    // The null test keeps the first return time: for a rental already stamped, the update matches
    // no row.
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
    // These two are destroyed in reverse order: keep finishes before quiet, so a row put back is
    // in place before the controls follow again.
    db::QuietControls quiet(*q);
    db::KeepRowIfGivenUp keep(*q);
    // Starts at the top each time, so pressing the button again finds the same first match; going
    // on to the next one is FindNextKey's part.
    q->First();
    if (q->IsEmpty())
        return;
    // The rows are compared as they are held: the search text is turned once into what each
    // field would have to hold for its text to be the search text. They are compared as they are
    // fetched, so a match near the top is found without reading the rest.
    const auto searchText = q->PrepareTextMatch(text);
    const int fields = q->FieldCount();
    // A row matches when any one of its fields does; the columns are tried from the first on, and
    // a hit ends the row.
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
    // Kilps1Click does the same from the menu; the two have to be changed together.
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
    Listanyomtatsa1 =
        NewMenuItem(File1, QStringLiteral("Lista nyomtatása…"), [this] { Listanyomtatsa1Click(); });
    ListamentseCSVbe1 =
        NewMenuItem(File1, QStringLiteral("Lista mentése CSV-be…"), [this] { ListamentseCSVbe1Click(); });
    Klcsnzsibizonylatnyomtatsa1 = NewMenuItem(File1, QStringLiteral("Kölcsönzési bizonylat nyomtatása…"),
                                              [this] { Klcsnzsibizonylatnyomtatsa1Click(); });
    N1 = NewMenuItem(File1, QStringLiteral("-"));
    // Inserted at 0 to 3, ahead of the exit item the constructor has already added, so the
    // separator N1 ends up just above it.
    int at = 0;
    for (TMenuItem* item : {Listanyomtatsa1, ListamentseCSVbe1, Klcsnzsibizonylatnyomtatsa1, N1})
        File1->Insert(at++, item);
    // The rentals view enables it.
    Klcsnzsibizonylatnyomtatsa1->SetEnabled(false);

    DBGrid1->SetOnTitleClick([this](int column) { DBGrid1TitleClick(column); });
    // Ties a key to a handler without arguments. The shortcut belongs to the window and is
    // destroyed with it; the handler is captured by value, as the parameter is gone when the key
    // is pressed.
    const auto key = [this](QKeySequence keys, void (TForm1::*handler)()) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                [this, handler] { Dispatch([this, handler] { (this->*handler)(); }); });
    };
    key(QKeySequence(Qt::Key_F3), &TForm1::FindNextKey);
    key(QKeySequence(Qt::CTRL | Qt::Key_F), &TForm1::FindKey);
}

// Sorts the list by rewriting its statement and opening it again. A first click on column 2 sorts
// ascending, a second finds the marker there and turns to descending, a third finds it descending
// and turns back.
void TForm1::DBGrid1TitleClick(int column)
{
    db::TIBQuery* q = DataModule3->IBQuery1;
    if (!q->Active() || column < 0 || column >= q->FieldCount())
        return;
    // Sorted again, the view's own statement is sorted anew; any other statement is a view shown
    // since, in its file's order.
    if (q->SQL()->Text() != sortedStatement_)
        viewStatement_ = q->SQL()->Text();
    const bool descending = column == DBGrid1->SortMarkerColumn() && !DBGrid1->SortMarkerDescending();
    const db::SortColumn sort =
        db::SortColumnOf(q->Fields(column)->Info(), column, descending, DataModule3->TextCollation());
    // Checked while the list is still open, so an exception here leaves it on show.
    db::CheckSortable(viewStatement_, *q);
    const QString sorted = db::SortedStatement(viewStatement_, sort, db::SortColumnsOf(*q));
    // The same columns in another order: as wide as the clerk left them.
    const std::vector<int> widths = DBGrid1->ColumnWidths();
    q->Close();
    q->SQL()->Assign(rtl::SplitLines(sorted));
    // Kept as the query gives it back, not as it was built, because the next click compares it
    // with Text(), whose line ends may differ.
    sortedStatement_ = q->SQL()->Text();
    q->Open();
    DBGrid1->SetColumnWidths(widths);
    DBGrid1->SetSortMarker(column, descending);
}

void TForm1::FindNextKey()
{
    // Nothing to look for: the row stays, and nothing is said.
    if (Edit1->Text().isEmpty())
        return;
    // Nothing found leaves the current row.
    TWaitCursor wait;
    // Looks for a field containing the text, where Button13Click wants a field's whole text to
    // match.
    ShowSearchResult(db::FindNextContaining(*DataModule3->IBQuery1, Edit1->Text()));
}

// Shared by both searches: a hit clears the mark an earlier miss left on Edit1, a miss sets it and
// beeps.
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

void TForm1::Listanyomtatsa1Click()
{
    const QString moment = rtl::DateTimeToStr(rtl::Now());
    TListPrintout printout(*DataModule3->IBQuery1, Label2->Caption(), moment);
    ShowPrintPreview(printout);
}

void TForm1::ListamentseCSVbe1Click()
{
    db::TIBQuery* q = DataModule3->IBQuery1;
    // Checked before the dialog, so nobody is asked for a file name when no list is open.
    q->CheckActive();
    const QString name =
        SaveFileDialog(QStringLiteral("Lista mentése CSV-be"), Label2->Caption() + QStringLiteral(".csv"),
                       QStringLiteral("CSV fájlok (*.csv)"), QStringLiteral("csv"));
    if (!name.isEmpty())
        db::SaveAsCsv(*q, name);
}

// Prints the slip of the current rental, whose key has to be the list's first column; without a
// current row nothing happens. ReadRentalSlip uses its own query, so the list and its current row
// stay as they are.
void TForm1::Klcsnzsibizonylatnyomtatsa1Click()
{
    const QString key = DBGrid1->FirstColumnText();
    if (key.isEmpty())
        return;
    TRentalSlipPrintout printout(ReadRentalSlip(key), rtl::DateTimeToStr(rtl::Now()));
    ShowPrintPreview(printout);
}
