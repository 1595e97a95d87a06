#pragma once
// The whole program started in a benchmark shop's folder, as the staff start it, its main window
// shown (offscreen): the query files and the usage text are put beside the database first.

#include "DatabaseSetup.h"
#include "Program.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

class BenchProgram {
public:
    explicit BenchProgram(const QString& databasePath) : previous_(QDir::currentPath())
    {
        QDir::setCurrent(QFileInfo(databasePath).absolutePath());
        CopyShopFiles(QStringLiteral(QUENDRA_SOURCE_DIR), QDir::currentPath());
        CreateProgram();
        Form1->Show();
        QCoreApplication::processEvents();
    }
    ~BenchProgram()
    {
        DestroyProgram();
        QDir::setCurrent(previous_);
    }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

private:
    QString previous_;
};
