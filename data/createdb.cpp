// quendra-createdb PATH [--demo]: creates a Quendra database with its five tables, and the
// demo data when asked. An existing file is left alone.
//
// quendra-createdb --settings-name: prints the name of the database that the settings in the
// current directory give (database.gdb when they name none), read as the program reads them; when
// they cannot be read, says why and fails. The launcher asks it before it makes a database.

#include "ConnectionSettings.h"
#include "DatabaseSetup.h"
#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args == QStringList{QStringLiteral("--settings-name")}) {
        try {
            std::printf("%s\n", ConnectionSettings::Load().databaseName.toUtf8().constData());
        } catch (const rtl::Exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr,
                     "usage: quendra-createdb PATH [--demo]\n       quendra-createdb --settings-name\n");
        return 2;
    }
    // A local file is made absolute; host/port:path names a database on a server.
    const bool onServer = args.first().contains(QLatin1Char(':'));
    const QString path = onServer ? args.first() : QFileInfo(args.first()).absoluteFilePath();
    if (!onServer && QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s exists already; nothing done\n", qPrintable(path));
        return 1;
    }
    try {
        CreateQuendraDatabase(path, demo, qEnvironmentVariable("ISC_USER", "sysdba"),
                              qEnvironmentVariable("ISC_PASSWORD"));
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("created %s%s\n", qPrintable(path), demo ? " with demo data" : "");
    return 0;
}
