#pragma once
// What the fuzzer and the corpus regression do with one input: read it as the usage window
// does and lay it out at the window's width, so layout sees every format the reader makes.

#include "richtext/RtfReader.h"

#include <QByteArray>
#include <QTextDocument>

inline void readOneInput(const QByteArray& bytes)
{
    QTextDocument doc;
    richtext::loadRichOrPlain(bytes, doc);
    doc.setTextWidth(673);
    (void)doc.size();
}
