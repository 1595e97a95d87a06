#pragma once
// Bytes of a Windows code page (or a code page named by an RTF font charset) as text.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <map>

namespace richtext {

class CodePageDecoder {
public:
    // The code page an RTF \fcharsetN stands for; 0 when the charset names none (the default
    // charset, symbol fonts, unknown numbers), so the document's code page applies.
    static int codePageForCharset(int charset);

    // Decodes `bytes` in `codePage`; a code page we cannot decode falls back to Windows-1252.
    QString decode(int codePage, const QByteArray& bytes);

private:
    QStringDecoder* decoderFor(int codePage);

    // Only known code pages get an entry, so the map stays small whatever the input names.
    std::map<int, QStringDecoder> decoders_;
};

} // namespace richtext
