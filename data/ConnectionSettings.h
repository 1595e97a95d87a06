#pragma once
// The connection settings and regional settings of an installation: quendra.ini in the current
// directory, with ISC_USER and ISC_PASSWORD from the environment taking precedence (Firebird's own
// convention). The password is never written anywhere by the program.
//
// Every value is read exactly as written: the rest of its line after the first '=', blanks,
// quotes, ',', ';' and '#' included. A line that starts with ';' or '#' is a comment. The file is
// UTF-8 (a byte-order mark allowed), or UTF-16 or UTF-32 with its byte-order mark. A file that is
// there but cannot be read (unreadable, no such text, a line of no known kind) raises an
// rtl::Exception that names it: its settings are never replaced by the defaults.

#include <QString>
#include <QStringList>

struct ConnectionSettings {
    QString databaseName = QStringLiteral("database.gdb");
    QString userName = QStringLiteral("sysdba");
    QString password;
    // Seconds the desk waits for one answer of a database server before it gives the action up
    // ([Database] ServerTimeout, a whole number from 1 to 3600).
    int serverTimeout = 30;
    // A sentence for each setting that could not be used: its default stands.
    QStringList refused;

    // Reads [Database] Name, User, Password and ServerTimeout of the settings file (if any), then
    // the environment. Settings that cannot be read raise an error: the data module is not made,
    // and the program ends before a window shows. A ServerTimeout that cannot be used is listed in
    // `refused`.
    static ConnectionSettings Load(const QString& iniFile = QStringLiteral("quendra.ini"));
};

// Puts the [Regional] section of the settings file (if any) into force. The date and time formats
// go into statements and into date-time columns as text, so only formats that the server reads
// back as the same moment are taken: the pattern letters and the separators it converts. Any other
// format is refused: its default stays in force, and once every setting is applied an
// rtl::Exception names the refused settings.
void LoadRegionalSettings(const QString& iniFile = QStringLiteral("quendra.ini"));
