// libFuzzer target for the RTF reader (and its plain-text fallback).
#include "ReadOneInput.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns about fonts odd inputs ask for; thousands of lines would only slow the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Fonts and layout need the application object for the whole run.
    static int appArgc = 1;
    static char* appArgv[] = {(*argc > 0 ? (*argv)[0] : const_cast<char*>("rtf_fuzzer")), nullptr};
    static QGuiApplication app(appArgc, appArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readOneInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
