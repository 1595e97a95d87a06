/*
 * Keeps the program's views as one constant table and finds a row in it by button, by table name
 * or by entry window. The lookups scan the rows in order and hand out references or pointers into
 * that static table, so callers never free them and they stay valid. The windows are reached
 * through small functions, because the form globals are read at the time of the call and could not
 * be constants in the table.
 */
#include "Views.h"

#include "Unit1.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit12.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit8.h"
#include "Unit9.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"

namespace views {

namespace {

// The rentals not returned whose due time has come, at the moment the view is shown. That moment
// is the program's own text, the statement's only value.
QStringList OverdueStatement()
{
    const rtl::TDateTime now = rtl::Now();
    // The joins are inner ones, so a rental whose film, member or price row is absent does not
    // appear in the list.
    return {QStringLiteral("SELECT kind,TVEZNEV,TKERNEV,FCIM,kdatum,AROSSZEG,ARLEJAR"),
            QStringLiteral("FROM KOLCSONZES,FILMEK,TAGOK,penzugy"),
            QStringLiteral("WHERE KOLCSONZES.FIND=FILMEK.FIND AND KOLCSONZES.TIND=TAGOK.TIND"),
            QStringLiteral("And KOLCSONZES.PIND=PENZUGY.PIND and visszahozva is null"),
            QStringLiteral("and kdlejar <= \"") + rtl::DateTimeToStr(now) + QStringLiteral("\""),
            QStringLiteral("order by kind;")};
}

// A template because the editors are of different types that share only RowToShow and ShowModal.
// Form8 serves two views, and the table passed tells them apart: IBTable1 for filmek, IBTable2 for
// fkategoria.
template <class Editor> void EditAt(Editor* editor, db::TIBTable* table, const QString& key)
{
    // Set before ShowModal, which returns only once the window has closed.
    editor->RowToShow = {table, key};
    editor->ShowModal();
}

// clang-format off
constexpr View kViews[] = {
    {u"Filmek", &TForm1::Button1, &TForm1::Button1Click, {8, 8, 81, 25}, 0,
     u"sql-select\\filmek.sql", nullptr, u"filmek", u"find", false, false,
     [] () -> forms::TForm* { return Form2; },
     [](const QString& key) { EditAt(Form8, Form8->IBTable1, key); }},
    {u"Ügyfelek", &TForm1::Button2, &TForm1::Button2Click, {8, 40, 81, 25}, 1,
     u"sql-select\\tagok.sql", nullptr, u"tagok", u"tind", false, false,
     [] () -> forms::TForm* { return Form4; },
     [](const QString& key) { EditAt(Form11, Form11->IBTable1, key); }},
    {u"Film kategóriák", &TForm1::Button5, &TForm1::Button5Click, {8, 72, 81, 25}, 5,
     u"sql-select\\fkategoria.sql", nullptr, u"fkategoria", u"fkatind", false, false,
     [] () -> forms::TForm* { return Form5; },
     [](const QString& key) { EditAt(Form8, Form8->IBTable2, key); }},
    {u"Ár kategóriák", &TForm1::Button6, &TForm1::Button6Click, {8, 104, 81, 25}, 4,
     u"sql-select\\penzugy.sql", nullptr, u"penzugy", u"pind", false, false,
     [] () -> forms::TForm* { return Form10; },
     [](const QString& key) { EditAt(Form12, Form12->IBTable1, key); }},
    {u"Kölcsönzések", &TForm1::Button3, &TForm1::Button3Click, {8, 168, 81, 25}, 2,
     u"sql-select\\kolcsonzes.sql", nullptr, u"kolcsonzes", u"kind", true, true,
     [] () -> forms::TForm* { return Form9; },
     [](const QString& key) { EditAt(Form13, Form13->IBTable1, key); }},
    {u"Kint lévő filmek", &TForm1::Button11, &TForm1::Button11Click, {8, 200, 81, 25}, 6,
     u"sql-select/kintlevof.sql", nullptr, u"kolcsonzes", {}, false, false, nullptr, nullptr},
    {u"Elmaradások", &TForm1::Button10, &TForm1::Button10Click, {8, 232, 81, 25}, 7,
     {}, OverdueStatement, u"kolcsonzes", {}, false, false, nullptr, nullptr},
};
// clang-format on

} // namespace

std::span<const View> All() { return kViews; }

const View& ShownBy(const forms::TButton* button, const TForm1& form)
{
    for (const View& view : kViews)
        if (form.*view.button == button)
            return view;
    throw rtl::Exception(QStringLiteral("Ismeretlen nézet: %1").arg(button ? button->Caption() : QString()));
}

const View* OfTable(const QString& table)
{
    // Reports are skipped since they name a table too: "kolcsonzes" stands in three rows, and only
    // the one with key "kind" may answer. The comparison is case-sensitive, so "Filmek" finds
    // nothing.
    for (const View& view : kViews)
        if (!view.IsReport() && view.table == table)
            return &view;
    return nullptr;
}

QString QueryFileOf(const QString& table)
{
    const View* view = OfTable(table);
    if (!view)
        throw rtl::Exception(QStringLiteral("Ismeretlen tábla vagy mező: %1").arg(table));
    // Never empty here, as the one row without a query file is a report, which OfTable passes
    // over.
    return view->queryFile.toString();
}

const View* EnteredIn(const forms::TForm* window)
{
    // Reports have a null entryWindow, so it is tested before the call.
    for (const View& view : kViews)
        if (view.entryWindow && view.entryWindow() == window)
            return &view;
    return nullptr;
}

} // namespace views
