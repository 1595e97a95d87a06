// The usage text: loaded into the usage window's rich-text control at start-up, its first page
// painted on "Használat". Of any file only the first MaxLoadBytes are read, so a huge file must cost
// what a file of that size costs.
//
//   BM_LoadUsageText/K/S   start-up's load of file kind K of S bytes
//   BM_ShowUsageText/K/S   the first paint after it (the text layout of what is shown)
//
// Kinds: 0 this repository's Qnd.rtf (the shop's guide, for scale; S ignored), 1 RTF in one
// paragraph, 2 RTF in short paragraphs, 3 one line of plain text. The anchor of each 50 MB figure
// is the same kind at exactly MaxLoadBytes: all that must be read and laid out.

#include "forms/Forms.h"
#include "forms/RichEdit.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QString usageFile(int kind, qint64 bytes)
{
    if (kind == 0)
        return QStringLiteral(QUENDRA_SOURCE_DIR "/Qnd.rtf");
    const QString path =
        QDir::current().filePath(QStringLiteral("bench-data/usage-%1-%2.rtf").arg(kind).arg(bytes));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(QStringLiteral("bench-data"));
    const QByteArray head = kind == 3 ? QByteArray() : QByteArray("{\\rtf1\\ansi ");
    const QByteArray piece = kind == 1   ? QByteArray("sz\\'f3 ")
                             : kind == 2 ? QByteArray("Egy bekezd\\'e9s.\\par ")
                                         : QByteArray("árvíztűrő tükörfúrógép ");
    QByteArray content = head + piece.repeated(int((bytes - head.size()) / piece.size()));
    content += QByteArray(bytes - content.size(), ' ');
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != bytes)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void BM_LoadUsageText(benchmark::State& state)
{
    const QString path = usageFile(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        forms::TRichEdit edit(nullptr);
        edit.resize(673, 441);
        edit.LoadFromFile(path);
    }
}

void BM_ShowUsageText(benchmark::State& state)
{
    const QString path = usageFile(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        forms::TRichEdit edit(nullptr);
        edit.resize(673, 441);
        edit.LoadFromFile(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(edit.grab());
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    const qint64 limit = forms::TRichEdit(nullptr).MaxLoadBytes;
    b->Args({0, 0});
    for (int kind = 1; kind <= 3; ++kind)
        b->Args({kind, limit})->Args({kind, 50'000'000});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Application->Initialize(argc, argv);
    // Registered once a control can be made, to ask it for its limit.
    benchmark::RegisterBenchmark("BM_LoadUsageText", BM_LoadUsageText)
        ->Apply(sizes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ShowUsageText", BM_ShowUsageText)
        ->Apply(sizes)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
