#pragma once
// Benchmark databases: a generated shop per size, made once and kept under the build folder, so a
// run measures the program and not the generator.

#include <QDir>
#include <QString>

#include "ShopGenerator.h"

inline QString BenchShop(int rentals)
{
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("bench-data/%1").arg(rentals));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/database.gdb");
    if (!QFile::exists(path))
        generateShop(path.toStdString(), 5000, 3000, rentals);
    return path;
}

// A shop like a real one, whose staff record every return: every rental back but the newest 157,
// some of which are overdue (quendra-genshop --out 157).
inline QString RealisticBenchShop(int rentals)
{
    const QString dir =
        QDir::current().absoluteFilePath(QStringLiteral("bench-data/realistic-%1").arg(rentals));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/database.gdb");
    if (!QFile::exists(path))
        generateShop(path.toStdString(), 5000, 3000, rentals, 1, 157);
    return path;
}
