// The one file writer: a file is replaced only by a complete new one, keeps what it was when the
// writing fails or is given up (on a disk that fills part way too), keeps its permissions and its
// links, and a protected file is never a target, however it is named.

#include "SmallDisk.h"
#include "rtl/Exception.h"
#include "rtl/FileWriter.h"

#include <QtTest>
#include <sys/stat.h>

namespace {

// A file that cannot be opened gives a marker text, so a missing file is not mistaken for an empty
// one.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A failed QVERIFY leaves only this helper. The failure is recorded, but the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// lstat looks at the name itself, so a symbolic link is reported as a link and not as its target.
// If the call fails the mode stays 0.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

// Hidden and system entries are listed too, so a temporary file left behind, or a pipe, shows up
// in the comparison.
QStringList namesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

// Writes `bytes` through the writer in pieces of 1000, as the program's writers do.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    // A write error does not throw inside the callback. The loop sees it through Failed() and
    // stops, and the tests expect the exception from WriteFileWhole itself.
    rtl::WriteFileWhole(path, [&](rtl::TCheckedFile& file) {
        for (qsizetype at = 0; at < bytes.size() && !file.Failed(); at += 1000)
            file.write(bytes.mid(at, 1000));
    });
}

} // namespace

// The three tests cover a write that succeeds, one that breaks off, and one whose target is
// refused. Each works in a temporary folder of its own.
class TestFileWriter : public QObject {
    Q_OBJECT
private slots:
    void replaces_data();
    void replaces();
    void failureKeepsTheOldFile_data();
    void failureKeepsTheOldFile();
    void protectedFiles_data();
    void protectedFiles();
};

void TestFileWriter::replaces_data()
{
    QTest::addColumn<QString>("old"); // "", or the mode of a file there already
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("a new file") << "" << false;
    QTest::newRow("a file readable by its group only") << "640" << false;
    QTest::newRow("a file through a symbolic link") << "600" << true;
}

void TestFileWriter::replaces()
{
    QFETCH(QString, old);
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    const QString file = dir.filePath("lista.csv");
    if (!old.isEmpty()) {
        // The mode is set by hand, because the one given at creation depends on the umask of
        // whoever runs the test.
        writeFile(file, "régi");
        ::chmod(QFile::encodeName(file).constData(), mode_t(old.toInt(nullptr, 8)));
    }
    if (throughLink)
        QVERIFY(QFile::link(file, dir.filePath("link.csv")));
    // A fixed umask makes the mode of a new file predictable: 0666 without 022 is 0644. It belongs
    // to the whole process and is put back before the checks, since a failing check leaves the
    // function at once.
    const mode_t umask = ::umask(022);
    writeWhole(dir.filePath(throughLink ? "link.csv" : "lista.csv"), QByteArray(5000, 'x'));
    ::umask(umask);
    // The content is read from the real file even when the writer was given the link, so the write
    // must have gone through it.
    QCOMPARE(contentOf(file), QByteArray(5000, 'x'));
    // An existing file keeps its own mode, such as 640, whatever the umask says.
    QCOMPARE(modeOf(file) & 07777, old.isEmpty() ? mode_t(0644) : mode_t(old.toInt(nullptr, 8)));
    if (throughLink)
        QVERIFY(S_ISLNK(modeOf(dir.filePath("link.csv"))));
    // One name, or two with the link: no temporary file may remain.
    QCOMPARE(namesIn(dir.path()).size(), throughLink ? 2 : 1);
}

void TestFileWriter::failureKeepsTheOldFile_data()
{
    // This word chooses the scene that the test sets up: the disk, what already has the target's
    // name, and whether the callback gives up.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message"); // part of the error; empty when the writing is given up
    QTest::newRow("given up") << "abort"
                              << "";
    QTest::newRow("a disk that fills part way") << "full"
                                                << "No space left on device";
    QTest::newRow("a disk with no room") << "no room"
                                         << "No space left on device";
    QTest::newRow("a folder of that name") << "folder"
                                           << "Is a directory";
    QTest::newRow("a pipe of that name") << "pipe"
                                         << "Not a regular file";
}

// Nothing is left but the old file (or nothing, where there was none), and it is as it was.
void TestFileWriter::failureKeepsTheOldFile()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Declared outside the block so that the small disk lives until the last check.
    std::unique_ptr<SmallDisk> disk;
    QString folder = dir.path();
    if (how == "full" || how == "no room") {
        disk = std::make_unique<SmallDisk>(1024 * 1024);
        // Where such a disk cannot be set up, the row is skipped with the reason and does not
        // fail.
        if (!disk->Ready())
            QSKIP(qPrintable(disk->Why()));
        folder = disk->Path("");
    }
    const QString path = QDir(folder).filePath("lista.csv");
    if (how == "folder")
        QVERIFY(QDir(folder).mkdir("lista.csv"));
    else if (how == "pipe")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    else
        writeFile(path, "régi");
    // The space is taken away only after the old file is in place. With 16 KB free the 64 KB
    // written below run out part way; with 0 there is no room from the start.
    if (disk)
        disk->LeaveFree(how == "full" ? 16 * 1024 : 0);
    const qint64 freeBefore = disk ? disk->Free() : 0;
    const QStringList before = namesIn(folder);

    try {
        if (how == "abort")
            rtl::WriteFileWhole(path, [](rtl::TCheckedFile& file) {
                // Some data is already written when the callback gives up, so there is something
                // to throw away.
                file.write(QByteArray(5000, 'x'));
                throw rtl::EAbort();
            });
        else
            writeWhole(path, QByteArray(64 * 1024, 'x'));
        QFAIL("written");
    } catch (const rtl::EAbort&) {
        // EAbort passes through to the caller unchanged and is expected only in the row without a
        // message.
        QVERIFY(message.isEmpty());
    } catch (const rtl::EFCreateError& e) {
        // The error has to give both the system's reason and the path of the file.
        QVERIFY2(!message.isEmpty() && e.Message().contains(message) && e.Message().contains(path),
                 qPrintable(e.Message()));
    }
    QCOMPARE(namesIn(folder), before);
    // A folder has no content to read, and opening a pipe would wait for a writer that never
    // comes.
    if (how != "folder" && how != "pipe")
        QCOMPARE(contentOf(path), QByteArray("régi"));
    // Equal free space shows that no data is still held on the disk, even under no name.
    if (disk)
        QCOMPARE(disk->Free(), freeBefore);
}

void TestFileWriter::protectedFiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the file") << "sajat.gdb" << true;
    QTest::newRow("the file, named otherwise") << "lekerdezes/../sajat.gdb" << true;
    // A hard link shares only the file itself, not its path, so comparing names would miss it.
    QTest::newRow("a hard link to it") << "masolat.gdb" << true;
    QTest::newRow("a symbolic link to it") << "link.csv" << true;
    QTest::newRow("a file in a protected folder") << "lekerdezes/filmek.sql" << true;
    // Protecting a folder covers the file already in it, but a new name there may still be
    // written.
    QTest::newRow("a new file in a protected folder") << "lekerdezes/uj.csv" << false;
    QTest::newRow("a file beside them") << "lista.csv" << false;
    // A protected file replaced since is protected as the new file; the old one, kept under
    // another name, is not.
    QTest::newRow("the replaced file") << "regi.txt" << false;
    QTest::newRow("its replacement") << "utmutato.txt" << true;
}

void TestFileWriter::protectedFiles()
{
    QFETCH(QString, target);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("lekerdezes"));
    // Each file holds its own name as content, so a changed or swapped file can be told apart.
    for (const char* name : {"sajat.gdb", "lista.csv", "lekerdezes/filmek.sql", "utmutato.txt"})
        writeFile(dir.filePath(name), name);
    QVERIFY(::link(QFile::encodeName(dir.filePath("sajat.gdb")).constData(),
                   QFile::encodeName(dir.filePath("masolat.gdb")).constData()) == 0);
    QVERIFY(QFile::link(dir.filePath("sajat.gdb"), dir.filePath("link.csv")));
    rtl::ProtectFromWriters(dir.filePath("sajat.gdb"), "adatbázis");
    rtl::ProtectFromWriters(dir.filePath("lekerdezes"), "lekérdezésfájl");
    rtl::ProtectFromWriters(dir.filePath("utmutato.txt"), "használati útmutató");
    // The protected file moves away and a new one takes its name after the protection was set. The
    // name must stay protected, and the old file must become writable.
    QVERIFY(QFile::rename(dir.filePath("utmutato.txt"), dir.filePath("regi.txt")));
    writeFile(dir.filePath("utmutato.txt"), "utmutato.txt");
    const QString path = dir.filePath(target);
    // For a target that does not exist yet this is the "(missing)" marker. It is compared only
    // after a refusal.
    const QByteArray old = contentOf(path);

    try {
        writeWhole(path, "új");
        QVERIFY(!refused);
        QCOMPARE(contentOf(path), QByteArray("új"));
    } catch (const rtl::EFCreateError& e) {
        // The message shows the tidied path, so "lekerdezes/../sajat.gdb" appears as "sajat.gdb"
        // in the folder.
        QVERIFY2(refused && e.Message().contains("a program saját fájlja") &&
                     e.Message().contains(QDir::cleanPath(path)),
                 qPrintable(e.Message()));
        QCOMPARE(contentOf(path), old);
    }
    // Whether the write was refused or done, the link must not have been replaced by a plain file.
    QVERIFY(QFileInfo(dir.filePath("link.csv")).isSymLink());
}

// Files need no window system, so a core application is enough here.
QTEST_GUILESS_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
