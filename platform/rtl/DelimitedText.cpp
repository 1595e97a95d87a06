/*
 * Builds one delimited line by passing each value through DelimitedValue, which quotes only where
 * needed or asked.
 */
#include "DelimitedText.h"

namespace rtl {

QString DelimitedValue(const QString& value, QChar delimiter, bool quote)
{
    if (!quote && !value.contains(delimiter) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DelimitedText(const QStringList& values, QChar delimiter)
{
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += delimiter;
        text += DelimitedValue(values[i], delimiter);
    }
    return text;
}

} // namespace rtl
