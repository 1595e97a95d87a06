// quendra-createdb PATH [--demo]: creates a Quendra database with its five tables, and the
// demo data when asked. An existing file is left alone.

#include "DatabaseSetup.h"
#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quendra-createdb PATH [--demo]\n");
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
