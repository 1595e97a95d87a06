#pragma once
// The whole program, started as at start-up on a fresh shop database, with the error box and the
// message dialog answered by the test.

#include "Program.h"
#include "TestShop.h"
#include "Unit1.h"
#include "Unit3.h"
#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "forms/PageView.h"
#include "forms/Printing.h"
#include "forms/ProgressWindow.h"
#include "rtl/SysUtils.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

struct RunningProgram {
    QStringList errors; // what the default error box showed

    RunningProgram()
    {
        forms::SetErrorBoxHook([this](const QString& text) { errors << text; });
        // As the application object does: errors that reach no handler go to the box too.
        rtl::SetErrorReporter([](const rtl::Exception& e) { forms::ShowErrorBox(e.Message()); });
        forms::MessageDlgClearHistory();
        forms::InstallProgressWindow();
        CreateProgram();
    }
    ~RunningProgram() { DestroyProgram(); }
};

// The grid's contents: each row's field texts joined by '|'.
inline QStringList GridRows(QAbstractItemView* grid)
{
    QStringList rows;
    QAbstractItemModel* m = grid->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList f;
        for (int c = 0; c < m->columnCount(); ++c)
            f << m->index(r, c).data().toString();
        rows << f.join('|');
    }
    return rows;
}

// Makes the cell current, as a click would, fetching up to its row first.
inline void SelectCell(QAbstractItemView* grid, int row, int column = 0)
{
    QAbstractItemModel* m = grid->model();
    while (m->rowCount() <= row && m->canFetchMore({}))
        m->fetchMore({});
    grid->setCurrentIndex(m->index(row, column));
}

// Typing into the current cell: the first key opens the editor (unless one is open already), the
// rest go into it.
inline void TypeIntoCell(dbctrls::TDBGrid* grid, const QString& text)
{
    if (QLineEdit* open = grid->Editor())
        return QTest::keyClicks(open, text);
    QTest::keyClick(grid, text.at(0).toLatin1());
    QVERIFY(grid->Editor());
    QTest::keyClicks(grid->Editor(), text.mid(1));
}

inline QStringList GridTitles(QAbstractItemView* grid)
{
    QStringList t;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        t << grid->model()->headerData(c, Qt::Horizontal).toString();
    return t;
}

inline rtl::TDateTime At(const QString& text) { return rtl::StrToDateTime(text); }

// Returns once everything the program has put off until its event loop runs (an error raised
// inside Qt's item-view calls, shown once the call has returned) has run: a mark put off now runs
// after all of it.
inline void RunPutOffWork()
{
    bool ran = false;
    forms::AfterLongWork(QCoreApplication::instance(), [&ran] { ran = true; });
    QTRY_VERIFY(ran);
}

// A long table for a view's query file to list: SOK, `rows` rows of N (from 0) and T ('sor').
inline void AddLongTable(const TestShop& shop, int rows)
{
    shop.exec({"create table sok (n integer, t varchar(20))"});
    shop.exec({QString("insert into sok select first %1 row_number() over () - 1, 'sor' from rdb$fields a, "
                       "rdb$fields b")
                   .arg(rows)});
}

// A small shop with fixed dates: films 1–4, customers 1–3, two categories, two price
// categories; rentals 1 (returned), 2 (out, due 2026.12.10 12:00:00), 3 (out, due 2026.12.20).
inline void SeedFixedShop(const TestShop& shop)
{
    shop.exec(
        {"insert into fkategoria values (1, 'Vígjáték')", "insert into fkategoria values (2, 'Dráma')",
         "insert into filmek values (1, 'A tanú', 1969, 1)",
         "insert into filmek values (2, 'Kontroll', 2003, 2)",
         "insert into filmek values (3, 'Macskafogó', 1986, 1)",
         "insert into filmek values (4, 'Vuk', 1981, 1)",
         "insert into tagok values (1, 'Kovács', 'Anna', 1985, 'Budapest', 2020)",
         "insert into tagok values (2, 'Nagy', 'Péter', 1978, 'Szeged', 2021)",
         "insert into tagok values (3, 'Kovács', 'Béla', 1990, 'Pécs', 2022)",
         "insert into penzugy values (1, 500, 24)", "insert into penzugy values (2, 800, 48)",
         "insert into kolcsonzes values (1, 1, 1, 1, '2026-12-01 10:00:00', '2026-12-02 10:00:00', "
         "'2026-12-02 09:00:00')",
         "insert into kolcsonzes values (2, 3, 2, 2, '2026-12-08 12:00:00', '2026-12-10 12:00:00', null)",
         "insert into kolcsonzes values (3, 2, 3, 1, '2026-12-19 00:00:00', '2026-12-20 00:00:00', null)"});
}

// The fixture of a test class that runs the whole program: before each test function a fresh shop
// (the small fixed one of SeedFixedShop unless the class makes its own) and the program started on
// it, its start-up reporting nothing; after it, both gone.
class ProgramTest : public QObject {
    Q_OBJECT
protected:
    explicit ProgramTest(TestShop::Content content = TestShop::Empty) : content_(content) {}

    // Fills the new shop before the program starts on it.
    virtual void prepareShop(TestShop& shop)
    {
        if (content_ == TestShop::Empty)
            SeedFixedShop(shop);
    }
    // Runs once the program has started.
    virtual void started() {}
    // The main window shown and active, at a fixed moment (2026.12.15 12:00:00).
    void showMainWindow()
    {
        rtl::SetFixedNow(At("2026.12.15 12:00:00"));
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    QStringList& errors() { return program_->errors; }
    std::unique_ptr<TestShop> shop_;
    std::unique_ptr<RunningProgram> program_;

private slots:
    void init()
    {
        shop_ = std::make_unique<TestShop>(content_);
        prepareShop(*shop_);
        program_ = std::make_unique<RunningProgram>();
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        started();
    }
    void cleanup()
    {
        program_.reset();
        shop_.reset();
    }

private:
    TestShop::Content content_;
};

// The long table of a shop for the cases that need many rows, listed by the films view: a CSV of
// some 30 KB and a printout of some 60 pages for 3,000 rows.
inline void UseLongFilmsView(const TestShop& shop, int rows)
{
    AddLongTable(shop, rows);
    shop.writeFile("sql-select/filmek.sql", "SELECT n, t FROM sok\r\nORDER BY n;\r\n");
    Form1->Button1->Click();
    QCoreApplication::processEvents();
}

// Runs `open`, which shows a print preview, and `inPreview` while the preview is up.
inline void WithPreview(const std::function<void()>& open,
                        const std::function<void(forms::TPrintPreview*)>& inPreview)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<forms::TPrintPreview*>(QApplication::activeModalWidget());
        QVERIFY(preview);
        seen = true;
        QTRY_VERIFY(preview->Preview()->PageCount() > 0);
        inPreview(preview);
        preview->reject();
    });
    open();
    QVERIFY(seen);
}
