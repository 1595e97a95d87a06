/*
 * Replaces a file in one step. WriteFileWhole resolves the name, turns away unsuitable targets,
 * lets the caller fill a new neighbouring file through TCheckedFile, and renames it over the
 * target once flush and close have succeeded. Meanwhile a Temporary owns the descriptor and the
 * name, so an exception cleans up both. ProtectFromWriters fills a process-wide list that
 * protectionOf consults when an existing file is to be replaced. The list has no lock, so
 * registering must not run beside a writing on another thread.
 */
#include "FileWriter.h"

#include "Exception.h"
#include "SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rtl {

namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void cannotCreate(const QString& path, const QString& why)
{
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, why));
}

[[noreturn]] void cannotWrite(const QString& path, int error)
{
    throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason(error)));
}

bool statOf(const QString& path, struct stat& st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Looked up anew at every writing: a file once protected may have been replaced since, and the
// number of one deleted may now be another file's.
struct ProtectedPath {
    QString path;
    QString role;
};

std::vector<ProtectedPath>& protectedPaths()
{
    static std::vector<ProtectedPath> paths;
    return paths;
}

// The protected file that `target` is, as "role" or "role: its name" when named otherwise.
QString protectionOf(const QString& targetPath, const struct stat& target)
{
    const auto described = [&](const ProtectedPath& p, const QString& name) {
        return name == targetPath ? p.role : QStringLiteral("%1: „%2”").arg(p.role, name);
    };
    for (const ProtectedPath& p : protectedPaths()) {
        struct stat now;
        // A path that cannot be looked up now, for instance because no such file exists yet, is
        // passed over and does not stop the writing.
        if (!statOf(p.path, now))
            continue;
        if (!S_ISDIR(now.st_mode)) {
            if (sameFile(now, target))
                return described(p, p.path);
            continue;
        }
        const QDir folder(p.path);
        // Only the folder's direct entries are compared; subfolders are not searched.
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            struct stat file;
            if (statOf(folder.filePath(name), file) && sameFile(file, target))
                return described(p, folder.filePath(name));
        }
    }
    return {};
}

// A new file beside `target`, named after it; mode 0666 as the umask leaves it.
int createTemporary(const QString& target, QString& temporary)
{
    // O_EXCL fails with EEXIST on a name already taken, which costs only another draw; any other
    // error ends the loop at once and is left in errno for the caller. A draw of 0x2a for
    // "list.txt" gives "list.txt.00002a.part".
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = QStringLiteral("%1.%2.part")
                        .arg(target)
                        .arg(QRandomGenerator::global()->bounded(0x1000000), 6, 16, QLatin1Char('0'));
        const int fd =
            ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The temporary file until it has become the target: closed and removed however the writing ends.
class Temporary {
public:
    Temporary(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    // Cleans up only what is still owned: Close() leaves fd_ at -1, and a successful RenameTo()
    // empties path_.
    ~Temporary()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.isEmpty())
            ::unlink(QFile::encodeName(path_).constData());
    }
    // A copy would close the same descriptor and remove the same file a second time.
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int Fd() const { return fd_; }
    // Flushed to the disk and closed; 0 or the reason it failed.
    int Close()
    {
        int error = 0;
        // A file system that cannot sync (EINVAL) has nothing to say about the data.
        if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP)
            error = errno;
        if (::close(fd_) != 0 && !error)
            error = errno;
        // Reset even when close failed, since the number may by then belong to another open file.
        fd_ = -1;
        return error;
    }
    // The rename stays within one file system because createTemporary puts the file in the
    // target's own folder.
    int RenameTo(const QString& target)
    {
        if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0)
            return errno;
        path_.clear();
        return 0;
    }

private:
    int fd_;
    QString path_;
};

} // namespace

TCheckedFile::TCheckedFile(int fd) : fd_(fd)
{
    // Unbuffered, so that a write reaches writeData at once and its failure is known when it
    // returns.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TCheckedFile::writeData(const char* data, qint64 len)
{
    if (error_)
        return -1;
    qint64 done = 0;
    // If 6 of 10 bytes are taken, the next call offers the remaining 4. An interrupted call is
    // repeated with nothing lost.
    while (done < len) {
        const ssize_t n = ::write(fd_, data + done, size_t(len - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing yet reports no error becomes EIO, or the loop would never
            // end.
            error_ = n < 0 ? errno : EIO;
            setErrorString(reason(error_));
            return -1;
        }
        done += n;
    }
    return done;
}

void ProtectFromWriters(const QString& path, const QString& role)
{
    const ProtectedPath entry{ExpandFileName(path), role};
    for (ProtectedPath& p : protectedPaths())
        if (p.path == entry.path)
            return void(p = entry);
    protectedPaths().push_back(entry);
}

void WriteFileWhole(const QString& fileName, const std::function<void(TCheckedFile&)>& write)
{
    const QString shown = ExpandFileName(fileName);
    QString target = shown;
    const QFileInfo info(target);
    // Resolved before the temporary file is named, so that it lies beside the real file and the
    // rename leaves the link alone. Messages keep the name the caller gave.
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        target = info.canonicalFilePath();

    struct stat old;
    const bool replacing = statOf(target, old);
    if (replacing) {
        if (S_ISDIR(old.st_mode))
            cannotCreate(shown, reason(EISDIR));
        if (!S_ISREG(old.st_mode))
            cannotCreate(shown, QStringLiteral("Not a regular file"));
        const QString role = protectionOf(shown, old);
        if (!role.isEmpty())
            throw EFCreateError(QStringLiteral("„%1” a program saját fájlja (%2), nem írható felül. "
                                               "Válasszon másik nevet vagy mappát.")
                                    .arg(shown, role));
    }

    QString path;
    const int fd = createTemporary(target, path);
    if (fd < 0)
        cannotCreate(shown, reason(errno));
    Temporary temporary(fd, path);
    // The owner goes first, because changing it can clear the set-user-ID and set-group-ID bits
    // that fchmod then restores.
    if (replacing) {
        // The owner can be kept only by root; the permissions always.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(fd, old.st_uid, old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
    }

    TCheckedFile device(fd);
    write(device);
    int error = device.Error();
    // Close() runs even after a failed write, but the earlier error is the one reported.
    if (const int closed = temporary.Close(); !error)
        error = closed;
    if (!error)
        error = temporary.RenameTo(target);
    if (error)
        cannotWrite(shown, error);
}

} // namespace rtl
