#include "ConnectionSettings.h"

#include "rtl/SysUtils.h"

#include <QFileInfo>
#include <QSettings>

ConnectionSettings ConnectionSettings::Load(const QString& iniFile)
{
    ConnectionSettings s;
    if (QFileInfo::exists(iniFile)) {
        QSettings ini(iniFile, QSettings::IniFormat);
        s.databaseName = ini.value(QStringLiteral("Database/Name"), s.databaseName).toString();
        s.userName = ini.value(QStringLiteral("Database/User"), s.userName).toString();
        s.password = ini.value(QStringLiteral("Database/Password")).toString();

        rtl::TFormatSettings& fs = rtl::FormatSettings();
        fs.ShortDateFormat = ini.value(QStringLiteral("Regional/ShortDateFormat"), fs.ShortDateFormat).toString();
        fs.LongTimeFormat = ini.value(QStringLiteral("Regional/LongTimeFormat"), fs.LongTimeFormat).toString();
        const QString sep = ini.value(QStringLiteral("Regional/DecimalSeparator")).toString();
        if (sep.size() == 1)
            fs.DecimalSeparator = sep[0];
    }
    if (qEnvironmentVariableIsSet("ISC_USER"))
        s.userName = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        s.password = qEnvironmentVariable("ISC_PASSWORD");
    return s;
}
