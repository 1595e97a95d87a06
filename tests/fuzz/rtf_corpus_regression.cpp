// Runs every saved fuzzer input through the reader, so inputs that once crashed or hung the
// reader stay fixed; built with any compiler and run by CTest.
#include "ReadOneInput.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtf_corpus_regression <corpus folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
        readOneInput(file.readAll());
    }
    std::printf("%lld inputs read\n", static_cast<long long>(names.size()));
    return names.isEmpty() ? 1 : 0; // an empty folder means a wrong path, not a pass
}
