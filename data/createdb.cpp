// quendra-createdb PATH [--demo]: creates a Quendra database with its five tables, and the
// demo data when asked. An existing file is left alone.
// quendra-createdb --upgrade PATH: brings a database that an earlier version made up to this
// version's schema (its indexes and collation), and its rentals' index statistics up to date; run
// again, it finds nothing to do.
// quendra-createdb --settings-name: prints the name of the database that the settings in the
// current directory give (database.gdb when they name none), read as the program reads them; when
// they cannot be read, says why and fails. The launcher asks it before it makes a database.

#include "ConnectionSettings.h"
#include "DatabaseSetup.h"
#include "SchemaUpgrade.h"
#include "db/IBQuery.h"
#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

int upgrade(const QString& name)
{
    DirectConnection connection(name, qEnvironmentVariable("ISC_USER", "sysdba"),
                                qEnvironmentVariable("ISC_PASSWORD"));
    db::TIBQuery catalogue;
    connection.Bind(catalogue);
    SchemaState state = ReadSchemaState(catalogue);
    if (state.missing.isEmpty() && !state.statisticsStale) {
        std::printf("%s is up to date; nothing done\n", qPrintable(name));
        return 0;
    }
    const SchemaUpgrade done = BringSchemaUpToDate(connection.database, catalogue, state);
    for (const QString& step : done.added)
        std::printf("added %s\n", qPrintable(step));
    if (done.statisticsCounted)
        std::printf("counted the statistics of the rentals' indexes anew\n");
    switch (done.outcome) {
    case SchemaUpgrade::Done:
        std::printf("%s is up to date\n", qPrintable(name));
        return 0;
    case SchemaUpgrade::NotPermitted:
        std::fprintf(stderr,
                     "this user may not change the schema of %s: run it as SYSDBA or as the database's owner "
                     "(ISC_USER, ISC_PASSWORD)\n",
                     qPrintable(name));
        return 1;
    case SchemaUpgrade::LeftForLater:
        break;
    }
    std::fprintf(stderr,
                 "another connection is using the tables of %s: close Quendra at every desk and run it "
                 "again\n",
                 qPrintable(name));
    return 1;
}

} // namespace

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
    const bool upgrading = args.removeAll(QStringLiteral("--upgrade")) > 0;
    if (args.size() != 1 || (demo && upgrading)) {
        std::fprintf(stderr, "usage: quendra-createdb PATH [--demo]\n"
                             "       quendra-createdb --upgrade PATH\n"
                             "       quendra-createdb --settings-name\n");
        return 2;
    }
    // A local file is made absolute; host/port:path names a database on a server.
    const bool onServer = args.first().contains(QLatin1Char(':'));
    const QString path = onServer ? args.first() : QFileInfo(args.first()).absoluteFilePath();
    try {
        if (upgrading)
            return upgrade(path);
        if (!onServer && QFileInfo::exists(path)) {
            std::fprintf(stderr, "%s exists already; nothing done\n", qPrintable(path));
            return 1;
        }
        CreateQuendraDatabase(path, demo, qEnvironmentVariable("ISC_USER", "sysdba"),
                              qEnvironmentVariable("ISC_PASSWORD"));
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("created %s%s\n", qPrintable(path), demo ? " with demo data" : "");
    return 0;
}
