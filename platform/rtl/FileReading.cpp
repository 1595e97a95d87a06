#include "FileReading.h"

#include "Exception.h"
#include "SysUtils.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace rtl {

namespace {

// Opens the file for reading, or raises EFOpenError with the system's reason.
void openForReading(QFile& file)
{
    if (file.open(QIODevice::ReadOnly))
        return;
    // QFile keeps no errno; open(2) again for the system's own wording of the reason.
    const QByteArray native = QFile::encodeName(file.fileName());
    errno = 0;
    FILE* f = std::fopen(native.constData(), "rb");
    const int err = f ? 0 : errno;
    if (f)
        std::fclose(f);
    const QString reason = err ? QString::fromLocal8Bit(std::strerror(err)) : file.errorString();
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), reason));
}

} // namespace

QByteArray ReadFileBytes(const QString& fileName, qint64 maxBytes)
{
    QFile file(ExpandFileName(fileName));
    openForReading(file);
    return maxBytes < 0 ? file.readAll() : file.read(maxBytes);
}

QByteArray ReadWholeFile(const QString& fileName, qint64 limit)
{
    QFile file(ExpandFileName(fileName));
    openForReading(file);
    // The size a file reports first; a device reports none, so what is read is checked too.
    qint64 size = file.size();
    QByteArray bytes;
    if (size <= limit) {
        bytes = file.read(limit + 1);
        size = bytes.size();
    }
    if (size > limit) {
        const QString length = bytes.isEmpty() ? QStringLiteral("%1 bytes long").arg(size)
                                               : QStringLiteral("longer than %1 bytes").arg(limit);
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". The file is %2; at most %3 bytes are read")
                              .arg(file.fileName(), length)
                              .arg(limit));
    }
    return bytes;
}

} // namespace rtl
