// The files the program writes, in the running program: every writer (the list's CSV, the list's
// and the slip's PDF, the print dialog's PDF file) writes a file whole or not at all, also on a disk
// that fills part way; the shop's own files are never a target; the save dialogs start in the
// user's documents folder; a CSV keeps the text a spreadsheet would run as text; a big printout
// can be given up while its rows are read and while its pages are drawn.

#include "ProgramFixture.h"
#include "SmallDisk.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

using namespace forms;

namespace {

db::TDataSet* shared() { return DataModule3->IBQuery1; }

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The number of pages pdfinfo reads in the file; -1 when it cannot read it whole.
int pdfPages(const QString& path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    return QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
}

void trigger(QWidget* window, const QString& caption)
{
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == caption)
            return action->trigger();
    QFAIL(qPrintable("no action " + caption));
}

// The ways a list or a slip is written.
enum class Writer { Csv, ListPdf, SlipPdf, PrintedToFile };

// Writes with `writer` into `path`, as the user would: the menu item, the preview's "Mentés PDF-be…",
// or the print dialog's file. `inPreview` runs in the preview before the writing.
void write(Writer writer, const QString& path, const std::function<void(TPrintPreview*)>& inPreview = {})
{
    const auto inThePreview = [&](TPrintPreview* preview) {
        if (inPreview)
            inPreview(preview);
        if (writer == Writer::PrintedToFile) {
            preview->Printer()->setOutputFileName(path);
            Dispatch([&] { preview->PrintOn(*preview->Printer()); });
        } else {
            SaveFileDialogSetNextAnswer(path);
            trigger(preview, "Mentés PDF-be…");
        }
    };
    switch (writer) {
    case Writer::Csv:
        SaveFileDialogSetNextAnswer(path);
        Form1->SaveListAsCsv->Click();
        break;
    case Writer::ListPdf:
    case Writer::PrintedToFile:
        WithPreview([] { Form1->PrintList->Click(); }, inThePreview);
        break;
    case Writer::SlipPdf:
        Form1->Button3->Click();
        WithPreview([] { Form1->PrintRentalSlip->Click(); }, inThePreview);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestFiles : public ProgramTest {
    Q_OBJECT
protected:
    void started() override { showMainWindow(); }

private slots:
    void fullDisk_data();
    void fullDisk();
    void shopFilesRefused_data();
    void shopFilesRefused();
    void saveDialogStartsInDocuments();
    void csvFormulas_data();
    void csvFormulas();
    void printoutGivenUp_data();
    void printoutGivenUp();
};

void TestFiles::fullDisk_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<int>("room"); // KiB left free on the disk
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("fits");
    const QList<std::pair<const char*, Writer>> writers = {{"CSV", Writer::Csv},
                                                           {"list PDF", Writer::ListPdf},
                                                           {"slip PDF", Writer::SlipPdf},
                                                           {"print dialog's PDF", Writer::PrintedToFile}};
    for (const auto& [name, writer] : writers) {
        const int room = writer == Writer::SlipPdf ? 8 : 16;
        QTest::addRow("%s, a new file", name) << writer << room << false << false;
        QTest::addRow("%s, over a file", name) << writer << room << true << false;
        QTest::addRow("%s over a file, room enough", name) << writer << 1024 << true << true;
    }
}

// The disk fills part way through the file: one message naming the file and the reason, the old
// file byte for byte as it was, nothing left behind, the room given back.
void TestFiles::fullDisk()
{
    QFETCH(Writer, writer);
    QFETCH(int, room);
    QFETCH(bool, replacing);
    QFETCH(bool, fits);
    SmallDisk disk(2 * 1024 * 1024);
    if (!disk.Ready())
        QSKIP(qPrintable(disk.Why()));
    UseLongFilmsView(*shop_, 3000);
    const QString path = disk.Path(writer == Writer::Csv ? "lista.csv" : "lista.pdf");
    const QByteArray old = "a file the clerk keeps\r\n";
    if (replacing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    disk.LeaveFree(qint64(room) * 1024);
    const qint64 freeBefore = disk.Free();

    write(writer, path);

    QCOMPARE(disk.Names(), replacing || fits ? QStringList{QFileInfo(path).fileName()} : QStringList{});
    if (fits) {
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        if (writer == Writer::Csv)
            QCOMPARE(contentOf(path).count("\r\n"), 3001);
        else
            QVERIFY(pdfPages(path) >= 1);
        return;
    }
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains(path) && errors().first().contains("No space left on device"),
             qPrintable(errors().first()));
    if (replacing)
        QCOMPARE(contentOf(path), old);
    QCOMPARE(disk.Free(), freeBefore);
    // The list is still there to write elsewhere.
    QVERIFY(shared()->Active());
    QCOMPARE(shared()->RecNo(), 0);
}

void TestFiles::shopFilesRefused_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("target"); // in the shop's folder
    QTest::addColumn<QString>("file");   // the shop's file it is
    for (const auto& [name, writer] :
         QList<std::pair<const char*, Writer>>{{"CSV", Writer::Csv}, {"PDF", Writer::ListPdf}}) {
        QTest::addRow("%s: the database", name) << writer << "database.gdb"
                                                << "database.gdb";
        QTest::addRow("%s: the database, named otherwise", name) << writer << "sql-select/../database.gdb"
                                                                 << "database.gdb";
        QTest::addRow("%s: the database's hard link", name) << writer << "masolat.gdb"
                                                            << "database.gdb";
        QTest::addRow("%s: a symbolic link to the database", name) << writer << "lista.csv"
                                                                   << "database.gdb";
        QTest::addRow("%s: a query file not read yet", name) << writer << "sql-select/kolcsonzes.sql"
                                                             << "sql-select/kolcsonzes.sql";
        QTest::addRow("%s: the usage text", name) << writer << "Qnd.rtf"
                                                  << "Qnd.rtf";
        QTest::addRow("%s: the settings", name) << writer << "quendra.ini"
                                                << "quendra.ini";
    }
}

// Qt's "Replace?" is not enough: a save aimed at one of the shop's own files is refused with one
// message, and the file stays as it was.
void TestFiles::shopFilesRefused()
{
    QFETCH(Writer, writer);
    QFETCH(QString, target);
    QFETCH(QString, file);
    if (!QFileInfo(shop_->databasePath()).exists())
        QSKIP("the database is the server's, not a file of this desk");
    shop_->writeFile("quendra.ini", "[Regional]\r\nDecimalSeparator=,\r\n");
    QVERIFY(QFile::link(shop_->path("database.gdb"), shop_->path("lista.csv")));
    QVERIFY(::link(QFile::encodeName(shop_->path("database.gdb")).constData(),
                   QFile::encodeName(shop_->path("masolat.gdb")).constData()) == 0);
    const QStringList before = QDir(shop_->dir()).entryList(QDir::AllEntries | QDir::Hidden);
    const QByteArray content = file == "database.gdb" ? QByteArray() : contentOf(shop_->path(file));

    write(writer, shop_->path(target));

    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains("a program saját fájlja") &&
                 errors().first().contains(QDir::cleanPath(shop_->path(target))),
             qPrintable(errors().first()));
    QCOMPARE(QDir(shop_->dir()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QVERIFY(QFileInfo(shop_->path("lista.csv")).isSymLink());
    if (!content.isEmpty())
        QCOMPARE(contentOf(shop_->path(file)), content);
    // The database is whole, and the desk goes on with it.
    QCOMPARE(shop_->scalar("select count(*) from kolcsonzes"), QString("3"));
    errors().clear();
    Form1->Button3->Click();
    QVERIFY(errors().isEmpty());
    QCOMPARE(shared()->RecordCount(), 3);
}

void TestFiles::saveDialogStartsInDocuments()
{
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir user;
    qputenv("HOME", QFile::encodeName(user.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(user.filePath(".config")));
    const auto folderShown = [] {
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        Form1->SaveListAsCsv->Click();
        return shown;
    };
    // Without a documents folder, the home folder; never the shop's folder the program works in.
    QCOMPARE(folderShown(), QDir(user.path()).absolutePath());
    QVERIFY(QDir(user.path()).mkdir("Documents"));
    QCOMPARE(folderShown(), QDir(user.filePath("Documents")).absolutePath());
    qputenv("HOME", home);
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    QVERIFY(errors().isEmpty());
    QVERIFY(QDir(user.path()).entryList(QDir::Files).isEmpty());
}

void TestFiles::csvFormulas_data()
{
    QTest::addColumn<QString>("text");    // the text column's value, as a literal
    QTest::addColumn<QByteArray>("line"); // the row in the CSV: n;text;x;y
    QTest::newRow("a formula") << "'=HYPERLINK(\"http://x.hu\";\"katt\")'"
                               << QByteArray("1;\"'=HYPERLINK(\"\"http://x.hu\"\";\"\"katt\"\")\";-5;-0,25");
    QTest::newRow("a sum with +") << "'+1+1'" << QByteArray("1;\"'+1+1\";-5;-0,25");
    QTest::newRow("a sum with -") << "'-2+3'" << QByteArray("1;\"'-2+3\";-5;-0,25");
    QTest::newRow("a function with @") << "'@SUM(A1:A9)'" << QByteArray("1;\"'@SUM(A1:A9)\";-5;-0,25");
    QTest::newRow("a tab first") << "ascii_char(9) || 'x'" << QByteArray("1;\"'\tx\";-5;-0,25");
    QTest::newRow("a carriage return first") << "ascii_char(13) || 'x'" << QByteArray("1;\"'\rx\";-5;-0,25");
    QTest::newRow("a minus sign alone") << "'-'" << QByteArray("1;\"'-\";-5;-0,25");
    QTest::newRow("= inside") << "'a=b'" << QByteArray("1;a=b;-5;-0,25");
    QTest::newRow("a blank before =") << "' =1'" << QByteArray("1; =1;-5;-0,25");
    QTest::newRow("a phone number") << "'+36 1 234 5678'" << QByteArray("1;\"'+36 1 234 5678\";-5;-0,25");
    QTest::newRow("null") << "null" << QByteArray("1;;-5;-0,25");
}

// A text that begins as a formula gets an apostrophe and quotes; the negative numbers beside it stay
// numbers.
void TestFiles::csvFormulas()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    shop_->exec({"create table keplet (n integer, t varchar(60), x integer, y double precision)",
                 "insert into keplet values (1, " + text + ", -5, -0.25)"});
    shop_->writeFile("sql-select/filmek.sql", "SELECT n, t, x, y FROM keplet");
    Form1->Button1->Click();
    const QString path = shop_->path("lista.csv");
    write(Writer::Csv, path);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QCOMPARE(contentOf(path), QByteArray("\xEF\xBB\xBFN;T;X;Y\r\n") + line + "\r\n");
}

void TestFiles::printoutGivenUp_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("reading the rows") << "rows";
    QTest::newRow("drawing the pages of a PDF") << "pdf";
    QTest::newRow("drawing the pages of the print dialog's file") << "printed";
}

// Given up, a printout leaves nothing: no preview, no file, the old file as it was, no message, and
// the list where it was.
void TestFiles::printoutGivenUp()
{
    QFETCH(QString, when);
    UseLongFilmsView(*shop_, 3000);
    SelectCell(Form1->DBGrid1, 7);
    const QString path = shop_->path("lista.pdf");
    shop_->writeFile("lista.pdf", "régi");
    if (when == "rows") {
        GiveUpNextLongWorkAfter(500);
        Form1->PrintList->Click();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!shared()->AllFetched());
    } else {
        // Mégse in the progress window, while the pages are drawn.
        write(when == "pdf" ? Writer::ListPdf : Writer::PrintedToFile, path, [&](TPrintPreview* preview) {
            QVERIFY(preview->Preview()->PageCount() > 50);
            SetProgressWindowDelay(0);
            const int pages = preview->Preview()->PageCount();
            QTimer::singleShot(0, [pages] {
                auto* window = qobject_cast<TProgressWindow*>(QApplication::activeModalWidget());
                QVERIFY(window);
                const QString label = window->findChild<QLabel*>()->text();
                QVERIFY2(label.startsWith("Oldalak nyomtatása… ") &&
                             label.endsWith(" / " + QString::number(pages)),
                         qPrintable(label));
                QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton);
            });
        });
    }
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QVERIFY(!LongWorkRunning());
    QCOMPARE(contentOf(path), QByteArray("régi"));
    QCOMPARE(QDir(shop_->dir()).entryList({"lista.pdf*"}, QDir::Files | QDir::Hidden),
             QStringList{"lista.pdf"});
    QCOMPARE(shared()->RecNo(), 7);
    // Asked again, the whole list is written.
    SetProgressWindowDelay(-1);
    write(Writer::ListPdf, path);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    QVERIFY(pdfPages(path) > 50);
}

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
