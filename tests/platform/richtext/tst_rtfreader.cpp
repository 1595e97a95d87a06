/*
 * Feeds short byte strings to readRtf and checks the text, character formats and paragraph formats
 * that end up in a QTextDocument. Qt Test runs a slot once for each row that the slot's "_data"
 * twin adds, so a new case is usually just a new row. The helpers at the top turn a document or a
 * format into one string, and the rows state that string whole. Input that is not RTF goes through
 * loadRichOrPlain as well, and the last test loads the real usage file and looks for its phrases
 * and layout.
 */
#include "richtext/RtfReader.h"

#include <QFile>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

using namespace richtext;

namespace {

// A document in Windows-1250 around `body`, as the shop's own files are written.
QByteArray rtf(const QByteArray& body) { return "{\\rtf1\\ansi\\ansicpg1250 " + body + "}"; }

// The document's characters with paragraphs as '\n'; other special characters stay as they are.
QString textOf(const QTextDocument& doc)
{
    // toRawText keeps U+2028, no-break spaces and U+2029 as they are, while toPlainText would turn
    // them into newlines and plain spaces. The rows for \line and \~ depend on that difference.
    QString text = doc.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// The outermost group is left open: a test appends its body and the closing brace. The empty entry
// before the first semicolon of the colour table is colour 0, so \cf1 is red and \cf2 is blue.
const QByteArray kFormatHeader = "{\\rtf1\\ansi\\ansicpg1250\\deff0"
                                 "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}{\\f1\\fmodern Courier New;}}"
                                 "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// Each format as one line, so a table row states its whole expectation.
QString describe(const QTextCharFormat& f)
{
    // The parts come in a fixed order, so the expected strings must list them as bold, italic,
    // underline, strike, size, family, colour.
    QStringList parts;
    if (f.fontWeight() >= QFont::Bold)
        parts << "bold";
    if (f.fontItalic())
        parts << "italic";
    if (f.fontUnderline())
        parts << "underline";
    if (f.fontStrikeOut())
        parts << "strike";
    // A format without a family adds an empty part, and the join then leaves a space at the end,
    // as in "12pt ".
    parts << QString::number(f.fontPointSize()) + "pt" << f.fontFamilies().toStringList().join(',');
    // The colour is printed only if the format sets one. Automatic colour thus reads differently
    // from an explicit black.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        parts << f.foreground().color().name();
    return parts.join(' ');
}

QString describe(const QTextBlockFormat& f)
{
    // The lookup needs an exact value. A combination of flags, or an alignment outside these four,
    // prints "?" and matches no row.
    static const QMap<int, QString> alignments = {{int(Qt::AlignLeft), "left"},
                                                  {int(Qt::AlignHCenter), "center"},
                                                  {int(Qt::AlignRight), "right"},
                                                  {int(Qt::AlignJustify), "justify"}};
    // Margins and indents are in the document's pixels, not in the twips of the source.
    QString text = QStringLiteral("%1 l=%2 r=%3 i=%4 t=%5 b=%6")
                       .arg(alignments.value(int(f.alignment()), "?"))
                       .arg(f.leftMargin())
                       .arg(f.rightMargin())
                       .arg(f.textIndent())
                       .arg(f.topMargin())
                       .arg(f.bottomMargin());
    // The stops are printed in the order the format holds them, so a row checks their order too,
    // and a paragraph without stops adds nothing.
    for (const QTextOption::Tab& tab : f.tabPositions())
        text += QStringLiteral(" tab=%1").arg(tab.position);
    return text;
}

// The format of the one character `marker` in the document.
QTextCharFormat formatOf(const QTextDocument& doc, QChar marker)
{
    // The index in the raw text serves as the cursor position. Only the first occurrence counts,
    // so a body must not use the marker earlier in its text.
    const int pos = doc.toRawText().indexOf(marker);
    // A missing marker gives an empty format. It is described with the size "0pt", which no row
    // expects, so the test fails rather than passing by chance.
    if (pos < 0)
        return {};
    // The cursor's constructor wants a non-const document. Here the cursor is only moved and read,
    // so the document stays unchanged.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor.setPosition(pos + 1); // a cursor reports the format of the character before it
    return cursor.charFormat();
}

} // namespace

class tst_RtfReader : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void characterFormat_data();
    void characterFormat();
    void blockFormat_data();
    void blockFormat();
    void notRtf_data();
    void notRtf();
    void malformed_data();
    void malformed();
    // This one has no table and runs once, on the file that QUENDRA_USAGE_FILE names.
    void usageDocument();
};

void tst_RtfReader::text_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("words") << rtf("Hello world") << "Hello world";
    // Only the first space after a control word belongs to it. The second one after \b is text,
    // while the single one after \b0 is swallowed, hence "one twothree".
    QTest::newRow("control word takes one space") << rtf("one\\b  two\\b0 three") << "one twothree";
    // A character that cannot continue the number ends the control word and is kept as text, here
    // the y and the full stop.
    QTest::newRow("control word ended by other char") << rtf("x\\b1y\\i0.") << "xy.";
    // \par ends a paragraph and opens the next, so a final \par leaves an empty last paragraph and
    // a newline at the end.
    QTest::newRow("paragraphs") << rtf("one\\par two\\par") << "one\ntwo\n";
    QTest::newRow("backslash newline is a paragraph") << rtf("a\\\nb") << "a\nb";
    // Bare CR and LF only wrap the source and give no text. After a backslash, as in the row
    // before, a line feed means a paragraph.
    QTest::newRow("line breaks in the source") << rtf("a\r\nb\rc\nd") << "abcd";
    QTest::newRow("line and tab") << rtf("a\\line b\\tab c\td") << u"a\u2028b\tc\td"_qs;
    QTest::newRow("escaped symbols") << rtf("\\\\ \\{ \\}") << "\\ { }";
    // \~, \- and \_ become the no-break space, soft hyphen and non-breaking hyphen; \| and \:
    // leave nothing.
    QTest::newRow("special symbols") << rtf("a\\~b\\-c\\_d\\|e\\:f") << u"a\u00a0b\u00adc\u2011def"_qs;
    QTest::newRow("named characters")
        << rtf("\\bullet\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote") << u"•—–‘’“”"_qs;
    QTest::newRow("hungarian in 1250")
        << rtf("\\'f5\\'fb\\'d5\\'db\\'e1\\'e9\\'ed\\'f3\\'f6\\'fc\\'fa\\'c1\\'c9") << u"őűŐŰáéíóöüúÁÉ"_qs;
    QTest::newRow("upper-case hex") << rtf("\\'F5\\'DB") << u"őŰ"_qs;
    QTest::newRow("raw 8-bit bytes") << rtf("\xf5\xfb") << u"őű"_qs;
    QTest::newRow("1252 document") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'f5\\'e9}") << u"õé"_qs;
    // The same byte changes with the current font: f5 is ő in \f1 (charset 238) but õ in \f0
    // (charset 0), and e4 is д in \f2 (charset 204). The last e4 follows a group that chose \f1,
    // and it is д again because the closing brace brings \f2 back.
    QTest::newRow("font charsets choose the code page")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Times;}{\\f1\\fcharset238 Arial CE;}"
               "{\\f2\\fcharset204 Arial Cyr;}}\\f1\\'f5\\f0\\'f5\\f2\\'e4{\\f1\\'fb}\\'e4}")
        << u"őõдűд"_qs;
    // \deff1 makes the second font apply before any \f is seen, so the first f5 is ő. \plain
    // returns to that font, and so to its code page, after \f0 gave õ.
    QTest::newRow("default font's charset for unmarked text")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset238 B;}}"
                      "\\'f5\\f0\\'f5\\plain\\'f5}")
        << u"őõő"_qs;
    QTest::newRow("unicode with fallback") << rtf("\\u337?\\u369?\\u336\\'d5") << u"őűŐ"_qs;
    // The number is a signed 16-bit value: -1279 + 65536 = 64257, which is U+FB01.
    QTest::newRow("negative unicode") << rtf("\\u-1279?") << u"\ufb01"_qs;
    QTest::newRow("uc0 has no fallback") << rtf("\\uc0\\u337\\'f5") << u"őő"_qs;
    QTest::newRow("uc2 skips two hex bytes") << rtf("\\uc2\\u337\\'6f\\'22x") << u"őx"_qs;
    QTest::newRow("uc2 skips two letters") << rtf("\\uc2\\u337 ab c") << u"ő c"_qs;
    // A closing brace ends the skipping even if the fallback has not come yet; otherwise the x
    // would be lost.
    QTest::newRow("fallback ends with the group") << rtf("{\\u337}x") << u"őx"_qs;
    QTest::newRow("uc belongs to its group") << rtf("{\\uc0 \\u337}\\u369?y") << u"őűy"_qs;
    // None of these groups holds body text. An unknown destination marked with \* is dropped
    // together with its nested groups, so Y must not appear either.
    QTest::newRow("skipped destinations")
        << rtf("{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}}"
               "{\\info{\\title T}{\\author A}}{\\*\\generator G;}{\\header H}{\\footer F}"
               "{\\pict\\pngblip 89504e47}{\\object{\\*\\objdata 01}}{\\*\\unknowndest X{\\b Y}}text")
        << "text";
    // The five bytes after the delimiting space are "a}{\b", taken as data without looking at the
    // braces. The next brace closes the picture, and only z is text.
    QTest::newRow("binary data may hold braces") << rtf("{\\pict\\bin5 a}{\\b}z") << "z";
    QTest::newRow("field shows its result")
        << rtf("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}") << "link";
    // \bar12 starts like \b but is a word of its own. The whole run of letters must be matched,
    // and the number goes with the ignored word.
    QTest::newRow("unknown control words ignored") << rtf("\\foo\\bar12 x\\zzz-5 y") << "xy";
    QTest::newRow("hidden text") << rtf("a{\\v hidden}b\\v c\\v0 d") << "abd";
    QTest::newRow("upr shows the unicode half") << rtf("{\\upr{ansi}{\\*\\ud{uni}}}") << "uni";
    // \pntext holds the bullet as ready text and is shown, while the \pn group only describes the
    // list and is skipped.
    QTest::newRow("list text") << rtf("{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Item")
                               << u"·\tItem"_qs;
    QTest::newRow("leading white space") << QByteArray(" \r\n\t{\\rtf1 x}") << "x";
    QTest::newRow("nothing after the outermost group") << QByteArray("{\\rtf1 in}out{more}") << "in";
    QTest::newRow("truncated") << QByteArray("{\\rtf1 Hello {\\b wor") << "Hello wor";
    // An escape cut off after one digit gives no character, and the text before it is kept.
    QTest::newRow("truncated in a hex escape") << QByteArray("{\\rtf1 ab\\'f") << "ab";
}

void tst_RtfReader::text()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QTextDocument doc;
    // The old text shows that reading replaces the document's content instead of adding to it.
    doc.setPlainText("old content");
    QVERIFY(readRtf(input, doc));
    QCOMPARE(textOf(doc), expected);
}

void tst_RtfReader::characterFormat_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // With no \fs the size is 12 points, and the family comes from \deff0 in the header.
    QTest::newRow("defaults") << QByteArray("X") << "12pt Arial";
    QTest::newRow("bold") << QByteArray("\\b X") << "bold 12pt Arial";
    QTest::newRow("bold off") << QByteArray("\\b a\\b0 X") << "12pt Arial";
    QTest::newRow("italic") << QByteArray("\\i X") << "italic 12pt Arial";
    QTest::newRow("underline") << QByteArray("\\ul X") << "underline 12pt Arial";
    QTest::newRow("double underline") << QByteArray("\\uldb X") << "underline 12pt Arial";
    QTest::newRow("ulnone") << QByteArray("\\ul a\\ulnone X") << "12pt Arial";
    QTest::newRow("ul0") << QByteArray("\\ul a\\ul0 X") << "12pt Arial";
    QTest::newRow("strike") << QByteArray("\\strike X\\strike0 b") << "strike 12pt Arial";
    // \fs counts half points, so 31 gives 15.5.
    QTest::newRow("half-point size") << QByteArray("\\fs31 X") << "15.5pt Arial";
    QTest::newRow("font") << QByteArray("\\f1 X") << "12pt Courier New";
    // The header defines only \f0 and \f1. An unknown number leaves the family out instead of
    // keeping Arial, hence the space at the end of the expected text.
    QTest::newRow("unknown font keeps the family unset") << QByteArray("\\f7 X") << "12pt ";
    QTest::newRow("colour") << QByteArray("\\cf2 X") << "12pt Arial #0000ff";
    QTest::newRow("auto colour") << QByteArray("\\cf1 a\\cf0 X") << "12pt Arial";
    // The table ends at index 2. A higher index sets no colour at all, just as \cf0 does.
    QTest::newRow("colour beyond the table") << QByteArray("\\cf9 X") << "12pt Arial";
    QTest::newRow("all at once") << QByteArray("\\b\\i\\ul\\strike\\fs40\\f1\\cf1 X")
                                 << "bold italic underline strike 20pt Courier New #ff0000";
    QTest::newRow("group restores") << QByteArray("{\\b\\i\\fs40\\f1\\cf1 a}X") << "12pt Arial";
    QTest::newRow("plain resets") << QByteArray("\\b\\i\\ul\\strike\\fs40\\f1\\cf1\\plain X") << "12pt Arial";
}

void tst_RtfReader::characterFormat()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QTextDocument doc;
    QVERIFY(readRtf(kFormatHeader + body + "}", doc));
    QCOMPARE(describe(formatOf(doc, 'X')), expected);
}

void tst_RtfReader::blockFormat_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("defaults") << QByteArray("X\\par") << "left l=0 r=0 i=0 t=0 b=0";
    QTest::newRow("centred") << QByteArray("\\qc X\\par") << "center l=0 r=0 i=0 t=0 b=0";
    QTest::newRow("right") << QByteArray("\\qr X\\par") << "right l=0 r=0 i=0 t=0 b=0";
    QTest::newRow("justified") << QByteArray("\\qj X\\par") << "justify l=0 r=0 i=0 t=0 b=0";
    QTest::newRow("left again") << QByteArray("\\qc\\ql X\\par") << "left l=0 r=0 i=0 t=0 b=0";
    // Fifteen twips make one pixel (1440 and 96 to the inch): 300 gives 20, 600 gives 40, -150
    // gives -10. The negative first-line indent also adds a tab stop at the left margin, counted
    // from where the first line starts: 20 - 10 = 10 is the start, and the margin lies 10 further
    // on.
    QTest::newRow("margins in twips")
        << QByteArray("\\li300\\ri600\\fi-150\\sb150\\sa75 X\\par") << "left l=20 r=40 i=-10 t=10 b=5 tab=10";
    QTest::newRow("tab stops") << QByteArray("\\tx720\\tx1440 X\\par")
                               << "left l=0 r=0 i=0 t=0 b=0 tab=48 tab=96";
    // The first line starts at 40 - 20 = 20. From there the left margin at 40 is the stop at 20,
    // and \tx900, which is 60 pixels, is the stop at 40.
    QTest::newRow("tab stops of a hanging indent")
        << QByteArray("\\li600\\fi-300\\tx900 X\\par") << "left l=40 r=0 i=-20 t=0 b=0 tab=20 tab=40";
    QTest::newRow("pard resets") << QByteArray("\\qc\\li300\\tx720\\pard X\\par")
                                 << "left l=0 r=0 i=0 t=0 b=0";
    // The properties in force when \par comes apply to the whole paragraph, even if they were set
    // after its text.
    QTest::newRow("properties at the end of the paragraph")
        << QByteArray("X\\qr\\li150\\par") << "right l=10 r=0 i=0 t=0 b=0";
    QTest::newRow("next paragraph keeps them")
        << QByteArray("\\qc a\\par X\\par") << "center l=0 r=0 i=0 t=0 b=0";
    // The brace undoes \qc and \li before \par is reached, so the paragraph has the defaults
    // although its group set others.
    QTest::newRow("group restores") << QByteArray("{\\qc\\li300}X\\par") << "left l=0 r=0 i=0 t=0 b=0";
    QTest::newRow("last paragraph without par") << QByteArray("a\\par\\qr X") << "right l=0 r=0 i=0 t=0 b=0";
    // Both indents stop at 31680 twips, which is 2112 pixels. The capped values cancel out, so the
    // first line starts at 0 and the stop at the margin is 2112.
    QTest::newRow("huge indents are capped")
        << QByteArray("\\li99999999\\fi-99999999 X") << "left l=2112 r=0 i=-2112 t=0 b=0 tab=2112";
}

void tst_RtfReader::blockFormat()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QTextDocument doc;
    QVERIFY(readRtf(kFormatHeader + body + "}", doc));
    // This search ignores case, so a body must not have an x in an earlier paragraph. When nothing
    // is found the cursor is null and its block invalid, which the next line catches.
    const QTextBlock block = doc.find("X").block();
    QVERIFY(block.isValid());
    QCOMPARE(describe(block.blockFormat()), expected);
}

void tst_RtfReader::notRtf_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("utf-8") << u"Kölcsönzések ő\n"_qs.toUtf8() << u"Kölcsönzések ő\n"_qs;
    QTest::newRow("utf-8 with byte order mark") << QByteArray("\xef\xbb\xbfKilép") << u"Kilép"_qs;
    // These bytes are not valid UTF-8, so the plain text is read as Windows-1250 instead.
    QTest::newRow("windows-1250") << QByteArray("K\xf6lcs\xf6nz\xe9sek \xf5\xfb\xd5\xdb")
                                  << u"Kölcsönzések őűŐŰ"_qs;
    QTest::newRow("crlf lines") << QByteArray("one\r\ntwo") << "one\ntwo";
    // Only the start of the input decides. RTF further on is shown as the plain characters it
    // consists of.
    QTest::newRow("rtf later in the file") << QByteArray("Hello {\\rtf1 x}") << "Hello {\\rtf1 x}";
    QTest::newRow("almost rtf") << QByteArray("{\\rt x}") << "{\\rt x}";
    // The length is given because the data holds a NUL. The literal is split because \x00b would
    // be read as one hex escape.
    QTest::newRow("controls dropped") << QByteArray("a\x01"
                                                    "\x00"
                                                    "b",
                                                    4)
                                      << "ab";
    QTest::newRow("empty") << QByteArray() << "";
}

void tst_RtfReader::notRtf()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QTextDocument doc;
    doc.setPlainText("old content");
    QVERIFY(!readRtf(input, doc));
    // Refused input still clears the document: the old content is gone when readRtf returns false.
    QVERIFY(doc.isEmpty());

    loadRichOrPlain(input, doc);
    QCOMPARE(doc.toPlainText(), expected);
    // Loading must not count as an edit, so the document is left unmodified.
    QVERIFY(!doc.isModified());
}

void tst_RtfReader::malformed_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    // The outermost group counts too, so nested(999) puts B at depth 1000, the deepest that still
    // holds text. One level more loses B, but the braces are still matched, and so C is back at
    // the outer level and is kept.
    const auto nested = [](int depth) {
        return "{\\rtf1 A" + QByteArray(depth, '{') + "B" + QByteArray(depth, '}') + "C}";
    };
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}b") << "a";
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 a{{{\\b b") << "ab";
    QTest::newRow("998 nested groups hold text") << nested(998) << "ABC";
    QTest::newRow("999 nested groups hold text") << nested(999) << "ABC";
    QTest::newRow("1000 nested groups are text-less") << nested(1000) << "AC";
    QTest::newRow("100000 nested groups") << nested(100000) << "AC";
    QTest::newRow("100000 unclosed groups") << "{\\rtf1 A" + QByteArray(100000, '{') + "B"
                                            << "A";
    QTest::newRow("huge numbers")
        << QByteArray(
               "{\\rtf1\\fs99999999999999999999 a\\u99999999999999 b\\uc99999999999 c\\li-9999999999999 d"
               "\\cf99999999999 e\\f-99999999999 f\\u-99999999999 g}")
        << "acdef";
    QTest::newRow("lone backslash at the end") << QByteArray("{\\rtf1 a\\") << "a";
    QTest::newRow("hex escape at the end") << QByteArray("{\\rtf1 a\\'") << "a";
    // The escape is dropped without taking the two characters after it, so "zz" stays as text.
    QTest::newRow("bad hex escape") << QByteArray("{\\rtf1 a\\'zz}") << "azz";
    // The length is cut to what the input has left, so the rest of the file is data and no text
    // follows.
    QTest::newRow("binary longer than the input") << QByteArray("{\\rtf1 a\\bin999999999 xyz") << "a";
    QTest::newRow("negative binary length") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
    // The explicit length carries the input past its NUL byte. Both that byte and the escaped \'00
    // are dropped.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b\\'00c}", 16) << "abc";
    QTest::newRow("long control word") << "{\\rtf1 \\" + QByteArray(100000, 'a') + " x}"
                                       << "x";
    QTest::newRow("long number") << "{\\rtf1 \\b" + QByteArray(100000, '9') + " x}"
                                 << "x";
    // The first three numbers are U+FDD0, U+FDD1 and U+FFFC, which QTextDocument uses for frame
    // borders and embedded objects, so they are dropped. 8233 is U+2029, its paragraph mark, and
    // becomes a line separator, so no paragraph is split.
    QTest::newRow("document's own markers")
        << QByteArray("{\\rtf1 a\\u-560?b\\u-559?c\\u-4?d\\u8233?e}") << u"abcd\u2028e"_qs;
    // The two halves, D83D and DE00, come from separate control words and must join into one
    // character. The fallback between them must not part them.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << u"😀"_qs;
    QTest::newRow("huge tables") << "{\\rtf1{\\fonttbl" + QByteArray("\\f1 x;").repeated(5000) +
                                        "}{\\colortbl" + QByteArray("\\red1;").repeated(5000) +
                                        "}\\f1\\cf4000 z}"
                                 << "z";
}

void tst_RtfReader::malformed()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QTextDocument doc;
    // Damage does not make the reader refuse: in each of these rows it returns true and keeps the
    // text it could make out.
    QVERIFY(readRtf(input, doc));
    QCOMPARE(textOf(doc), expected);
}

// The licence and user's guide that ships with the program.
void tst_RtfReader::usageDocument()
{
    QFile file(QStringLiteral(QUENDRA_USAGE_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray bytes = file.readAll();
    // The phrases below have Hungarian letters, so the file has to declare the code page they are
    // decoded with.
    QVERIFY(bytes.contains("\\ansicpg1250"));

    QTextDocument doc;
    loadRichOrPlain(bytes, doc); // as the usage window loads it
    const QString text = doc.toPlainText();
    for (const QString& phrase : {u"Licenc"_qs,
                                  u"Quendra fejlesztői, 2026"_qs,
                                  u"Kölcsönzések"_qs,
                                  u"Kint lévő filmek"_qs,
                                  u"Elmaradások"_qs,
                                  u"Film kategóriák"_qs,
                                  u"Ár kategóriák"_qs,
                                  u"Ügyfelek"_qs,
                                  u"Új felvétele"_qs,
                                  u"Felvesz"_qs,
                                  u"Visszahozva"_qs,
                                  u"Törlés"_qs,
                                  u"Tényleg törli a bejegyzést?"_qs,
                                  u"Keresés"_qs,
                                  u"Módosítás"_qs,
                                  u"Kilép"_qs,
                                  u"Kilépés"_qs,
                                  u"Használat"_qs,
                                  u"felelősség"_qs,
                                  u"Kölcsönzés"_qs})
        QVERIFY2(text.contains(phrase), qPrintable(phrase));
    // Nothing of the markup shows, and every byte was decoded.
    QVERIFY(!text.contains('\\'));
    QVERIFY(!text.contains('{'));
    QVERIFY(!text.contains('}'));
    QVERIFY(!text.contains(QChar::ReplacementCharacter));

    // Headings are bold and larger than the body text; the lists are indented.
    int headings = 0;
    int listItems = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // An empty paragraph has no fragment, so there would be no format to read below.
        if (block.text().isEmpty())
            continue;
        // The first fragment stands for the whole paragraph, which is enough to tell a heading.
        const QTextCharFormat first = block.begin().fragment().charFormat();
        if (first.fontWeight() >= QFont::Bold && first.fontPointSize() >= 13)
            ++headings;
        // The tab is the one between a bullet or number and its text. An indented paragraph
        // without one is not counted.
        if (block.blockFormat().leftMargin() > 0 && block.text().contains('\t'))
            ++listItems;
    }
    // These are lower bounds, so the guide can gain sections and items without a change here.
    QVERIFY(headings >= 8);
    QVERIFY(listItems >= 5);

    // What the exit section tells is what the program does: each saved change is committed at
    // once, the other desks see it at their next listing, an unposted editor row is lost.
    const QString exitSection = text.mid(text.lastIndexOf(u"Kilépés\n"_qs));
    // Each phrase has to stand in the part from the last "Kilépés" line on; finding it elsewhere
    // in the guide is not enough.
    for (const QString& phrase :
         {u"Minden mentett változás azonnal véglegesen az adatbázisba kerül"_qs,
          u"amikor legközelebb megjeleníti azt a listát"_qs,
          u"Kilépéskor elvész az a sor, amelyet egy szerkesztőablakban módosított vagy "
          u"felvett, de még nem rögzített"_qs})
        QVERIFY2(exitSection.contains(phrase), qPrintable(phrase));
    // This phrase would contradict the section above, so it is searched for in the whole text.
    QVERIFY(!text.contains(u"csak a kilépés után"_qs));
}

// Documents and fonts need a GUI application object, which this macro creates.
QTEST_MAIN(tst_RtfReader)
#include "tst_rtfreader.moc"
