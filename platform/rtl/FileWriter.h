#pragma once
// The one way the program writes a file: whole or not at all. The content goes into a temporary
// file beside the target; every write is checked (a short count is a failure, as a disk that fills
// part way gives one), then the file is flushed to the disk and closed, and only then renamed over
// the target. On any failure the temporary file is removed and a file that was there stays byte for
// byte as it was.
//
// The program's own files (its database, the files it reads its statements and its guide from) are
// never a target. They are compared by device and inode, so another name for one (a link, a path
// spelled differently) is refused just the same.

#include <QIODevice>
#include <QString>
#include <functional>

namespace rtl {

// What a writer writes to: straight to the file, every byte accounted for. write(2) may take only
// part of a buffer when the disk fills, and only the next call says why; a write that fails returns
// -1, and so does every write after it.
class TCheckedFile final : public QIODevice {
public:
    explicit TCheckedFile(int fd);
    bool isSequential() const override { return true; }
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    int fd_;
    int error_ = 0;
};

// Writes `fileName` whole through `write`. A failed write is raised once `write` returns (it may
// stop early when the file has Failed()), as EFCreateError naming the file and the system's reason;
// so are a failed flush, close and rename.
// An exception out of `write` (EAbort when the user gives up) removes the temporary file and goes
// on up. A symbolic link is written through: the file it names is replaced and the link stays. A
// file replaced keeps its permissions; a new one gets those the umask leaves. Refuses, before
// anything is written, a target that is a protected file or no regular file.
void WriteFileWhole(const QString& fileName, const std::function<void(TCheckedFile&)>& write);

// Protects `path` from every writer; for a folder, every file in it at the time of writing. `role`
// says what it is in the refusal ("adatbázis"). A relative path is taken from the current folder.
void ProtectFromWriters(const QString& path, const QString& role);

} // namespace rtl
