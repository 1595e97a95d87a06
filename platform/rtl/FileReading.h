#pragma once
// Reading files whole, with a limit, and the system's reason when they cannot be read.

#include <QByteArray>
#include <QString>

namespace rtl {

// The content of a file, or its first maxBytes when maxBytes is not negative; raises EFOpenError
// naming the full path and the system's reason.
QByteArray ReadFileBytes(const QString& fileName, qint64 maxBytes = -1);

// The whole content of a file of at most `limit` bytes. A larger one raises EFOpenError naming the
// full path and its size, before any of it is read; so does one that turns out longer as it is
// read (a device, a file still growing).
QByteArray ReadWholeFile(const QString& fileName, qint64 limit);

} // namespace rtl
