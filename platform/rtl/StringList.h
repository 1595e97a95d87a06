#pragma once
// A list of text lines, as statement texts and query files are kept.

#include <QString>
#include <QStringList>
#include <functional>

namespace rtl {

class TStrings {
public:
    int Count() const { return int(lines_.size()); }
    const QString& operator[](int i) const { return lines_[i]; }
    const QStringList& Lines() const { return lines_; }

    void Add(const QString& line);
    void Clear();
    void Assign(const QStringList& lines);

    // The lines, each followed by CR LF, the last one included.
    QString Text() const;

    // Reads a text file (8-bit, the system's code page) into lines; a line ends at CR LF, a lone CR
    // or a lone LF. On failure raises EFOpenError naming the full path, and the list is unchanged.
    // A file larger than MaxFileBytes is refused so, before any of it is read.
    void LoadFromFile(const QString& fileName);

    // Far above any statement; a file beyond it (a log or a dump put there by mistake) would
    // only fill the memory before the server refused it.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // Called before every change, so an owner can react (a query closes itself).
    std::function<void()> OnChanging;

private:
    void changing();
    QStringList lines_;
};

// The lines of a text, split at CR LF, lone CR and lone LF; a last line without an ending counts.
QStringList SplitLines(const QString& text);

} // namespace rtl
