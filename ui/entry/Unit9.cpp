#include "Unit9.h"

#include "Unit1.h"
#include "Unit3.h"
#include "Views.h"
#include "dbctrls/DBCtrls.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"

using namespace forms;
using namespace dbctrls;

TForm9* Form9 = nullptr;

namespace {

// The lists are those of the main window's customers, films and price categories views.
QString customersFile() { return views::QueryFileOf(QStringLiteral("tagok")); }
QString filmsFile() { return views::QueryFileOf(QStringLiteral("filmek")); }
QString pricesFile() { return views::QueryFileOf(QStringLiteral("penzugy")); }

// Reads a list again and makes the row current that was current before, found by its first
// column, where it still exists. A list that a lost connection closed comes back at its row first.
void reopenKeepingRow(db::TIBQuery* q, const QString& file)
{
    q->Resume();
    const QString key =
        q->Active() && q->FieldCount() > 0 && q->RecNo() >= 0 ? q->Fields(0)->AsString() : QString();
    q->Close();
    q->SQL()->LoadFromFile(file);
    q->Open();
    if (key.isEmpty() || q->FieldCount() == 0)
        return;
    db::QuietControls quiet(*q);
    for (; !q->Eof(); q->Next())
        if (q->Fields(0)->AsString() == key)
            return;
    q->First();
}

} // namespace

TForm9::TForm9()
{
    SetCaption(QStringLiteral("Új kölcsönzés felvétele"));
    SetBorderStyle(bsDialog);
    SetClientSize(643, 483);
    SetPosition(230, 143);

    for (const char* name : {"IBQuery1", "IBQuery2", "IBQuery3"}) {
        auto q = std::make_unique<db::TIBQuery>(QString::fromLatin1(name));
        q->SetDatabase(DataModule3->IBDatabase1);
        q->SetTransaction(DataModule3->IBTransaction1);
        q->BufferChunks = 1000;
        sources_.push_back(std::make_unique<db::TDataSource>(q.get()));
        queries_.push_back(std::move(q));
    }
    IBQuery1 = queries_[0].get();
    IBQuery2 = queries_[1].get();
    IBQuery3 = queries_[2].get();
    DataSource1 = sources_[0].get();
    DataSource2 = sources_[1].get();
    DataSource3 = sources_[2].get();

    QWidget* c = Client();
    Label1 = NewLabel(c, QStringLiteral("Új kölcsönzés felvétele"), {16, 8, 170, 20}, 16);
    Label2 = NewLabel(c, QStringLiteral("Kérem, válassza ki a személyt:"), {32, 32, 182, 16}, 13);
    DBGrid1 = NewDataControl<TDBGrid>(c, DataSource1, {24, 56, 585, 105}, 0);
    Label3 = NewLabel(c, QStringLiteral("Kérem válassza ki a filmet:"), {32, 168, 157, 16}, 13);
    DBGrid2 = NewDataControl<TDBGrid>(c, DataSource2, {24, 184, 585, 105}, 1);
    Label4 = NewLabel(c, QStringLiteral("Kérem, válassza ki a kölcsönzési díjat:"), {32, 296, 228, 16}, 13);
    DBGrid3 = NewDataControl<TDBGrid>(c, DataSource3, {24, 312, 585, 113}, 2);
    Label5 = NewLabel(c, QStringLiteral("A kölcsönzés kezdete:"), {40, 432, 107, 13}, 11);
    Label6 = NewLabel(c, QStringLiteral("Label6"), {152, 432, 32, 13}, 11);
    Button1 = NewButton(c, QStringLiteral("Felvesz"), {488, 432, 121, 25}, 3, [this] { Button1Click(); });
}

TForm9::~TForm9()
{
    // The grids let go of their sources before the sources and queries go.
    for (TDBGrid* g : {DBGrid1, DBGrid2, DBGrid3})
        g->SetDataSource(nullptr);
}

void TForm9::FormCreate()
{
    IBQuery1->Close();
    IBQuery2->Close();
    IBQuery3->Close();
    IBQuery1->SQL()->LoadFromFile(customersFile());
    IBQuery2->SQL()->LoadFromFile(filmsFile());
    IBQuery3->SQL()->LoadFromFile(pricesFile());
    IBQuery1->Open();
    IBQuery2->Open();
    IBQuery3->Open();
    TakeRentalStart();
}

void TForm9::TakeRentalStart()
{
    RentalStart = rtl::DateTimeToStr(rtl::Now());
    Label6->SetCaption(RentalStart);
}

// A rental starts when its window is shown, not when the program started, and customers, films
// and prices added during the day can be picked: the start is taken and the lists are read again
// at every showing.
void TForm9::FormShow()
{
    TakeRentalStart();
    reopenKeepingRow(IBQuery1, customersFile());
    reopenKeepingRow(IBQuery2, filmsFile());
    reopenKeepingRow(IBQuery3, pricesFile());
}

void TForm9::Button1Click()
{
    // Lists that a lost connection closed (connecting anew for a "Felvesz" that then failed) come
    // back at the rows picked, so that no rental is recorded with an empty pick.
    for (db::TIBQuery* list : {IBQuery1, IBQuery2, IBQuery3})
        list->Resume();
    const QString start = RentalStart;
    const QString customer = DBGrid1->FirstColumnText();
    const QString film = DBGrid2->FirstColumnText();
    const QString price = DBGrid3->FirstColumnText();
    int hours = 0;
    if (IBQuery3->Active() && !IBQuery3->IsEmpty()) {
        if (IBQuery3->FieldCount() < 3)
            throw rtl::Exception(
                QStringLiteral("Az árkategóriák listájából hiányzik a kölcsönzési idő (a harmadik oszlop)."));
        hours = IBQuery3->Fields(2)->AsInteger();
    }
    const QString due = rtl::DateTimeToStr((rtl::StrToDateTime(start) * 24 + hours) / 24);

    db::TIBQuery* q = DataModule3->IBQuery1;
    q->Close();
    q->SQL()->Clear();
    for (const QString& line : RentalInsertSql())
        q->SQL()->Add(line);
    q->ParamByName(QStringLiteral("tind"))->SetAsString(customer);
    q->ParamByName(QStringLiteral("find"))->SetAsString(film);
    q->ParamByName(QStringLiteral("pind"))->SetAsString(price);
    q->ParamByName(QStringLiteral("kdatum"))->SetAsString(start);
    q->ParamByName(QStringLiteral("kdlejar"))->SetAsString(due);
    q->ParamByName(QStringLiteral("visszahozva"))->Clear();
    q->Open();
    Close();
}

QStringList TForm9::RentalInsertSql()
{
    // The next key is the server's, computed inside the insert; an empty table starts at 1.
    return {QStringLiteral("INSERT INTO KOLCSONZES (kind, tind, find, pind, kdatum, kdlejar, visszahozva)"),
            QStringLiteral("VALUES ((SELECT COALESCE(MAX(kind), 0) + 1 FROM KOLCSONZES),"),
            QStringLiteral(":tind, :find, :pind, :kdatum, :kdlejar, :visszahozva)")};
}

void TForm9::FormClose() { Form1->ShowViewAfterEntry(this); }
