#pragma once
// The connection settings and regional settings of an installation: quendra.ini in the current
// directory, with ISC_USER and ISC_PASSWORD from the environment taking precedence (Firebird's own
// convention). The password is never written anywhere by the program.

#include <QString>

struct ConnectionSettings {
    QString databaseName = QStringLiteral("database.gdb");
    QString userName = QStringLiteral("sysdba");
    QString password;

    // Reads the settings file (if any) and the environment; also applies the regional settings.
    static ConnectionSettings Load(const QString& iniFile = QStringLiteral("quendra.ini"));
};
