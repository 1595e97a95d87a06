#pragma once
// A small disk for a test: a tmpfs of a size of its own on a temporary folder, mounted in a mount
// namespace of the test's own, so nothing outside the test sees it, and unmounted when the test
// ends. Mounting needs root, as CI runs the tests; elsewhere Ready() is false and Why() says why.
// The namespace is the calling thread's: the program writes its files on that thread.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

class SmallDisk {
public:
    // `bytes` of room, in whole pages.
    explicit SmallDisk(qint64 bytes)
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("needs root, to mount a small disk");
            return;
        }
        if (!privateMounts()) {
            why_ = QStringLiteral("cannot make a mount namespace here");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("quendra-test", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            why_ = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ready() const { return mounted_; }
    QString Why() const { return why_; }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Every name on the disk, hidden ones included, but the filler.
    QStringList Names() const
    {
        QStringList names =
            QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }
    qint64 Free() const
    {
        struct statvfs st;
        if (::statvfs(QFile::encodeName(dir_.path()).constData(), &st) != 0)
            return -1;
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }
    // Fills the disk with a file of its own until `bytes` (whole pages) are left.
    void LeaveFree(qint64 bytes)
    {
        QFile filler(Path(QStringLiteral(".filler")));
        filler.open(QIODevice::Append);
        const qint64 fill = Free() - bytes;
        if (fill > 0)
            filler.write(QByteArray(fill, '\0'));
    }

private:
    static bool privateMounts()
    {
        static const bool made =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return made;
    }

    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};
