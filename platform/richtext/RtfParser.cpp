/*
 * Turns RTF bytes into the text and formats of a QTextDocument in one forward pass. run reads byte
 * by byte and hands braces to openGroup and closeGroup, backslashes to readControl and the rest to
 * textByte; control words go through a table to the apply overload for their kind. Formatting
 * lives on a stack with one state per open group, whose destination decides whether text is shown,
 * gathered for a font or dropped. Shown text waits in pendingBytes_, then pendingText_, until the
 * character state changes or the paragraph ends. Fonts and colours must have been read before the
 * text that uses them.
 */
#include "richtext/RtfParser.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace richtext {

namespace {

constexpr int kMaxParam = 1'000'000'000; // numbers saturate here; no overflow whatever the digits
// The longest word in the table, colorschememapping, has 18 letters, so nothing known is lost to
// this limit.
constexpr int kMaxWordLength = 32;
constexpr int kMaxTableEntries = 1024;
constexpr int kMaxFontNameBytes = 256;
constexpr int kMaxTwips = 31680;     // 22 inches, beyond any page
constexpr int kMaxHalfPoints = 3276; // Word's own limit of 1638 points
constexpr int kMaxUnicodeFallback = 255;
constexpr int kTwipsPerPixel = 15; // 1440 twips an inch at 96 pixels an inch

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int twips(int value) { return std::clamp(value, -kMaxTwips, kMaxTwips); }
qreal pixels(int twips) { return qreal(twips) / kTwipsPerPixel; }

// Characters the document must not receive as text: controls (line breaks come from \par and
// \line only) and the code points QTextDocument uses for its own frame and object markers.
QString sanitized(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t') || u == 0x7f || u == 0xfdd0 || u == 0xfdd1 || u == 0xfffc)
            continue;
        // QTextCursor would start a new block at a paragraph separator, past endParagraph and its
        // block format; a line separator only breaks the line.
        out.append(u == QChar::ParagraphSeparator ? QChar(QChar::LineSeparator) : c);
    }
    return out;
}

} // namespace

// The words are split into one enum per kind because the type picks the apply overload in
// controlWord. These change the character state of the current group and so end with it.
enum class RtfParser::CharacterWord {
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Font,
    Color,
    Highlight,
    Hidden,
    Super,
    Sub,
    NoSuperSub,
    Plain,
};

enum class RtfParser::ParagraphWord {
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    TabStop,
};

enum class RtfParser::TextWord { Par, Unicode, UnicodeSkip };

enum class RtfParser::DocumentWord { Ansi, AnsiCodePage, Mac, Pc, Pca, DefaultFont };

enum class RtfParser::TableWord { Charset, FontCodePage, Red, Green, Blue };

enum class RtfParser::DestinationWord { FontTable, ColorTable, Skip, UnicodePair, UnicodeText };

// Built on the first call and shared by every parser. Its keys are views of string literals, which
// outlive the map. Lookup is by exact case, so \B is not \b.
const std::unordered_map<std::string_view, RtfParser::WordMeaning>& RtfParser::wordMeanings()
{
    using C = CharacterWord;
    using P = ParagraphWord;
    using T = TextWord;
    using Ch = Character;
    using Doc = DocumentWord;
    using Tbl = TableWord;
    using Dest = DestinationWord;
    // clang-format off
    static const std::unordered_map<std::string_view, WordMeaning> meanings = [] {
        // Tables are flattened: a cell becomes a tab, and a row, like a page or a section, ends
        // the paragraph.
        std::unordered_map<std::string_view, WordMeaning> m = {
            {"b", C::Bold}, {"i", C::Italic}, {"strike", C::Strike}, {"striked", C::Strike},
            {"ulnone", C::UnderlineNone}, {"fs", C::FontSize}, {"f", C::Font}, {"cf", C::Color},
            {"highlight", C::Highlight}, {"cb", C::Highlight}, {"v", C::Hidden}, {"super", C::Super},
            {"up", C::Super}, {"sub", C::Sub}, {"dn", C::Sub}, {"nosupersub", C::NoSuperSub},
            {"plain", C::Plain},

            {"pard", P::Pard}, {"ql", P::AlignLeft}, {"qc", P::AlignCenter}, {"qr", P::AlignRight},
            {"qj", P::AlignJustify}, {"qd", P::AlignJustify}, {"li", P::LeftIndent}, {"lin", P::LeftIndent},
            {"ri", P::RightIndent}, {"rin", P::RightIndent}, {"fi", P::FirstIndent}, {"sb", P::SpaceBefore},
            {"sa", P::SpaceAfter}, {"tx", P::TabStop},

            {"par", T::Par}, {"page", T::Par}, {"sect", T::Par}, {"row", T::Par}, {"u", T::Unicode},
            {"uc", T::UnicodeSkip},

            {"line", Ch(QChar::LineSeparator)}, {"tab", Ch('\t')}, {"cell", Ch('\t')},
            {"bullet", Ch(0x2022)}, {"emdash", Ch(0x2014)}, {"endash", Ch(0x2013)}, {"emspace", Ch(0x2003)},
            {"enspace", Ch(0x2002)}, {"qmspace", Ch(0x2005)}, {"lquote", Ch(0x2018)}, {"rquote", Ch(0x2019)},
            {"ldblquote", Ch(0x201c)}, {"rdblquote", Ch(0x201d)}, {"zwj", Ch(0x200d)}, {"zwnj", Ch(0x200c)},
            {"ltrmark", Ch(0x200e)}, {"rtlmark", Ch(0x200f)},

            {"ansi", Doc::Ansi}, {"ansicpg", Doc::AnsiCodePage}, {"mac", Doc::Mac}, {"pc", Doc::Pc},
            {"pca", Doc::Pca}, {"deff", Doc::DefaultFont},

            {"fcharset", Tbl::Charset}, {"cpg", Tbl::FontCodePage}, {"red", Tbl::Red}, {"green", Tbl::Green},
            {"blue", Tbl::Blue},

            {"fonttbl", Dest::FontTable}, {"colortbl", Dest::ColorTable}, {"upr", Dest::UnicodePair},
            {"ud", Dest::UnicodeText},
        };
        // The character state has a single underline flag, so each style of line is shown as a
        // plain one.
        for (std::string_view w : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                                   "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                                   "ululdbwave", "ulw", "ulwave"})
            m.emplace(w, C::Underline);
        // Destinations whose content is not part of the text; each hides its whole group.
        for (std::string_view w : {"stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
                                   "footer", "footerl", "footerr", "footerf", "object", "objdata", "footnote",
                                   "annotation", "fldinst", "filetbl", "revtbl", "rsidtbl", "listtable",
                                   "listoverridetable", "generator", "xmlnstbl", "themedata",
                                   "colorschememapping", "latentstyles", "datastore", "nonshppict", "shppict",
                                   "shp", "shpinst", "bkmkstart", "bkmkend", "xe", "tc", "txe", "pn", "pntxta",
                                   "pntxtb", "private", "userprops", "docvar", "template", "comment", "atnid",
                                   "atnauthor", "atndate", "atnref", "atntime", "pgdsctbl", "listpicture",
                                   "fchars", "lchars", "falt", "panose", "title", "author", "operator",
                                   "subject", "keywords", "doccomm", "company", "category", "manager",
                                   "hlinkbase"})
            m.emplace(w, Dest::Skip);
        return m;
    }();
    // clang-format on
    return meanings;
}

void RtfParser::controlWord(std::string_view word, bool hasParam, int param)
{
    if (word == "bin") {
        // Raw bytes follow; they may hold braces and backslashes, so they are stepped over whole.
        const qsizetype count = hasParam ? std::max(param, 0) : 0;
        pos_ += std::min<qsizetype>(count, size_ - pos_);
        consumeFallback();
        return;
    }
    if (consumeFallback())
        return;
    const auto& meanings = wordMeanings();
    const auto it = meanings.find(word);
    // An unknown word changes nothing and leaves its group's text visible. Thus \fldrslt, absent
    // from the table, shows a field's result while \fldinst hides its instruction.
    if (it == meanings.end())
        return;
    std::visit([this, p = Param{hasParam, param}](auto meaning) { apply(meaning, p); }, it->second);
}

void RtfParser::apply(CharacterWord word, Param p)
{
    GroupState& g = top();
    CharState& c = g.chars;
    switch (word) {
    case CharacterWord::Bold:
        c.bold = p.on();
        break;
    case CharacterWord::Italic:
        c.italic = p.on();
        break;
    case CharacterWord::Underline:
        c.underline = p.on();
        break;
    case CharacterWord::UnderlineNone:
        c.underline = false;
        break;
    case CharacterWord::Strike:
        c.strike = p.on();
        break;
    case CharacterWord::FontSize:
        // Half-points: \fs28 is 14 points and a bare \fs is 12. Zero is raised to 1, as a font
        // needs a positive size.
        c.halfPoints = p.given ? std::clamp(p.value, 1, kMaxHalfPoints) : 24;
        break;
    case CharacterWord::Font:
        // In the font table \f starts the next entry.
        if (g.destination == Destination::FontTable) {
            // Needed for entries that lack a semicolon. After one that had it, entryFont_ is
            // already -1 and this stores nothing.
            finishFontEntry();
            entryFont_ = p.value;
        } else if (p.given) {
            c.font = p.value;
        }
        break;
    case CharacterWord::Color:
        // Index 0 stands for the default colour; charFormat sets no colour for it.
        c.color = p.given ? p.value : 0;
        break;
    case CharacterWord::Highlight:
        c.highlight = p.given ? p.value : 0;
        break;
    case CharacterWord::Hidden:
        c.hidden = p.on();
        break;
    case CharacterWord::Super:
        c.script = p.on() ? Script::Super : Script::Normal;
        break;
    case CharacterWord::Sub:
        c.script = p.on() ? Script::Sub : Script::Normal;
        break;
    case CharacterWord::NoSuperSub:
        c.script = Script::Normal;
        break;
    case CharacterWord::Plain:
        c = CharState{};
        break;
    }
}

void RtfParser::apply(ParagraphWord word, Param p)
{
    ParaState& para = top().para;
    switch (word) {
    case ParagraphWord::Pard:
        para = ParaState{};
        break;
    case ParagraphWord::AlignLeft:
        para.alignment = Qt::AlignLeft;
        break;
    case ParagraphWord::AlignCenter:
        para.alignment = Qt::AlignHCenter;
        break;
    case ParagraphWord::AlignRight:
        para.alignment = Qt::AlignRight;
        break;
    case ParagraphWord::AlignJustify:
        para.alignment = Qt::AlignJustify;
        break;
    case ParagraphWord::LeftIndent:
        para.leftTwips = twips(p.value);
        break;
    case ParagraphWord::RightIndent:
        para.rightTwips = twips(p.value);
        break;
    case ParagraphWord::FirstIndent:
        para.firstTwips = twips(p.value);
        break;
    case ParagraphWord::SpaceBefore:
        para.beforeTwips = std::max(twips(p.value), 0);
        break;
    case ParagraphWord::SpaceAfter:
        para.afterTwips = std::max(twips(p.value), 0);
        break;
    case ParagraphWord::TabStop:
        if (para.tabCount < kMaxTabStops)
            para.tabTwips[para.tabCount++] = std::max(twips(p.value), 0);
        break;
    }
}

void RtfParser::apply(TextWord word, Param p)
{
    GroupState& g = top();
    const bool body = g.destination == Destination::Body;
    switch (word) {
    case TextWord::Par:
        if (body)
            endParagraph();
        break;
    case TextWord::Unicode: {
        if (!p.given)
            break;
        // A signed 16-bit number; writers that know more of Unicode may write the code point.
        const int code = p.value < 0 ? p.value + 65536 : p.value;
        if (body && code >= 0 && code <= 0x10ffff) {
            const char32_t ucs4 = char32_t(code);
            appendChars(QString::fromUcs4(&ucs4, 1));
        }
        fallbackLeft_ = g.unicodeFallback;
        break;
    }
    case TextWord::UnicodeSkip:
        g.unicodeFallback = std::clamp(p.value, 0, kMaxUnicodeFallback);
        break;
    }
}

void RtfParser::apply(Character character, Param)
{
    if (top().destination == Destination::Body)
        appendChars(QString(QChar(char16_t(character))));
}

void RtfParser::apply(DocumentWord word, Param p)
{
    switch (word) {
    case DocumentWord::Ansi:
        documentCodePage_ = 1252;
        break;
    case DocumentWord::AnsiCodePage:
        // After \ansi has set 1252, \ansicpg1250 replaces it; a zero would name no code page and
        // is ignored.
        if (p.value > 0)
            documentCodePage_ = p.value;
        break;
    case DocumentWord::Mac:
        documentCodePage_ = 10000;
        break;
    case DocumentWord::Pc:
        documentCodePage_ = 437;
        break;
    case DocumentWord::Pca:
        documentCodePage_ = 850;
        break;
    case DocumentWord::DefaultFont:
        defaultFont_ = p.value;
        break;
    }
}

void RtfParser::apply(TableWord word, Param p)
{
    const int component = std::clamp(p.value, 0, 255);
    switch (word) {
    case TableWord::Charset:
        entryCharset_ = p.value;
        break;
    case TableWord::FontCodePage:
        entryCodePage_ = p.value;
        break;
    case TableWord::Red:
        entryRed_ = component;
        entryHasColor_ = true;
        break;
    case TableWord::Green:
        entryGreen_ = component;
        entryHasColor_ = true;
        break;
    case TableWord::Blue:
        entryBlue_ = component;
        entryHasColor_ = true;
        break;
    }
}

void RtfParser::apply(DestinationWord word, Param)
{
    Destination& d = top().destination;
    const bool body = d == Destination::Body;
    switch (word) {
    case DestinationWord::FontTable:
        // Tables are read only from the body: inside a hidden group the word has no effect, so the
        // group stays hidden.
        if (body)
            d = Destination::FontTable;
        break;
    case DestinationWord::ColorTable:
        if (body)
            d = Destination::ColorTable;
        break;
    case DestinationWord::Skip:
        d = Destination::Skip;
        break;
    case DestinationWord::UnicodePair:
        // {\upr{8-bit text}{\*\ud{Unicode text}}}: only the Unicode half is shown.
        if (body)
            d = Destination::UnicodeAlternative;
        break;
    case DestinationWord::UnicodeText:
        if (d == Destination::UnicodeAlternative)
            d = Destination::Body;
        break;
    }
}

void RtfParser::controlSymbol(char symbol)
{
    if (consumeFallback())
        return;
    GroupState& g = top();
    switch (symbol) {
    case '*':
        // An optional destination: hidden unless we read it. Inside \upr the \ud part follows.
        if (g.destination != Destination::UnicodeAlternative)
            g.destination = Destination::Skip;
        return;
    case '\\':
    case '{':
    case '}':
        textByte(static_cast<unsigned char>(symbol), false);
        return;
    case '~':
        if (g.destination == Destination::Body)
            appendChars(QString(QChar(QChar::Nbsp)));
        return;
    case '-':
        if (g.destination == Destination::Body)
            appendChars(QString(QChar(QChar::SoftHyphen)));
        return;
    case '_':
        if (g.destination == Destination::Body)
            appendChars(QString(QChar(0x2011)));
        return;
    // A backslash before a line end means \par. Of a CR LF pair this takes the CR, and run drops
    // the bare LF, so only one paragraph ends.
    case '\n':
    case '\r':
        if (g.destination == Destination::Body)
            endParagraph();
        return;
    default:
        return; // \| \: and unknown symbols
    }
}

// The characters after \uN that older readers show instead: a text byte, a \'hh, a control
// symbol or a control word each count as one; a group's brace ends them early.
bool RtfParser::consumeFallback()
{
    if (fallbackLeft_ <= 0)
        return false;
    --fallbackLeft_;
    return true;
}

void RtfParser::textByte(unsigned char byte, bool countsAsFallback)
{
    if (countsAsFallback && consumeFallback())
        return;
    GroupState& g = top();
    switch (g.destination) {
    case Destination::Body:
        if (byte == '\t')
            appendChars(QStringLiteral("\t"));
        else if (byte >= 0x20)
            appendByte(byte);
        return;
    // A semicolon closes the entry; bytes past kMaxFontNameBytes are dropped, so the name is
    // shortened and the entry kept.
    case Destination::FontTable:
        if (byte == ';')
            finishFontEntry();
        else if (entryName_.size() < kMaxFontNameBytes)
            entryName_.append(char(byte));
        return;
    case Destination::ColorTable:
        if (byte == ';')
            finishColorEntry();
        return;
    case Destination::Skip:
    case Destination::UnicodeAlternative:
        return;
    }
}

// Kept apart from textByte because an escaped byte is data whatever its value: \'3b in a font name
// is a semicolon, not the end of the entry.
void RtfParser::hexByte(unsigned char byte)
{
    if (consumeFallback())
        return;
    GroupState& g = top();
    if (g.destination == Destination::Body)
        appendByte(byte); // control bytes are dropped once decoded
    else if (g.destination == Destination::FontTable && entryName_.size() < kMaxFontNameBytes)
        entryName_.append(char(byte));
}

RtfParser::RtfParser(const QByteArray& input, QTextDocument& doc)
    : input_(input), data_(input_.constData()), size_(input_.size()), cursor_(&doc)
{
    stack_.reserve(64);
    // The stack is never empty from here on: closeGroup refuses to pop the last state, so
    // stack_.back() is valid throughout.
    stack_.emplace_back();
}

void RtfParser::run()
{
    // One edit block makes the whole load a single step and spares the layout a pass per
    // insertion.
    cursor_.beginEditBlock();
    // The input opens with white space and "{\rtf" (checked by the caller): start inside the
    // outermost group, which the stack's first state stands for.
    while (pos_ < size_ && data_[pos_] != '{')
        ++pos_;
    ++pos_;
    while (pos_ < size_) {
        const char c = data_[pos_++];
        if (c == '{') {
            openGroup();
        } else if (c == '}') {
            if (!closeGroup())
                break; // the document ends with its outermost group; what follows is not read
        } else if (c == '\\') {
            readControl();
        } else if (c != '\r' && c != '\n' && excessDepth_ == 0) {
            textByte(static_cast<unsigned char>(c));
        }
    }
    // The last paragraph needs no \par, so its text and format are completed here. In a truncated
    // input the innermost group still open supplies the format.
    flushRun();
    applyBlockFormat();
    cursor_.endEditBlock();
}

void RtfParser::readControl()
{
    if (pos_ >= size_)
        return; // a lone backslash at the end
    const char first = data_[pos_];
    if (!isLetter(first)) {
        ++pos_;
        if (first == '\'') {
            int value = 0;
            int digits = 0;
            // One digit is accepted too: \'e1 is 14 * 16 + 1 = 225, while \'e before a space is
            // 14. With no digit nothing is emitted.
            while (digits < 2 && pos_ < size_ && hexValue(data_[pos_]) >= 0)
                value = value * 16 + hexValue(data_[pos_++]), ++digits;
            if (digits > 0 && excessDepth_ == 0)
                hexByte(static_cast<unsigned char>(value));
        } else if (excessDepth_ == 0) {
            controlSymbol(first);
        }
        return;
    }

    const qsizetype start = pos_;
    while (pos_ < size_ && isLetter(data_[pos_]))
        ++pos_;
    const std::string_view word(data_ + start, size_t(pos_ - start));

    bool negative = false;
    // A hyphen is a sign only before a digit; in \b-x it ends the word and is shown as text.
    if (pos_ + 1 < size_ && data_[pos_] == '-' && isDigit(data_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    bool hasParam = false;
    long long value = 0;
    while (pos_ < size_ && isDigit(data_[pos_])) {
        hasParam = true;
        // Saturating at each digit keeps value * 10 within long long and the result within int,
        // also when negated: 99999999999 gives 1000000000.
        value = std::min<long long>(value * 10 + (data_[pos_++] - '0'), kMaxParam);
    }
    if (pos_ < size_ && data_[pos_] == ' ')
        ++pos_; // the delimiting space belongs to the control word

    if (excessDepth_ > 0) {
        // Deep groups hold no text, but binary data in them must still be stepped over.
        if (word == "bin" && hasParam && !negative)
            pos_ += std::min<qsizetype>(value, size_ - pos_);
        return;
    }
    if (word.size() > size_t(kMaxWordLength)) {
        consumeFallback(); // an unknown word, though too long to be one
        return;
    }
    controlWord(word, hasParam, int(negative ? -value : value));
}

void RtfParser::openGroup()
{
    fallbackLeft_ = 0;
    // Groups nested beyond kMaxDepth are only counted, not stacked, so that each closing brace
    // still meets its own opening one while their text is dropped.
    if (excessDepth_ > 0 || int(stack_.size()) >= kMaxDepth) {
        ++excessDepth_;
        return;
    }
    // The copy is how a group inherits formatting and destination; closeGroup drops it, which
    // undoes whatever was changed inside.
    stack_.push_back(stack_.back());
}

bool RtfParser::closeGroup()
{
    fallbackLeft_ = 0;
    if (excessDepth_ > 0) {
        --excessDepth_;
        return true;
    }
    if (stack_.back().destination == Destination::FontTable)
        finishFontEntry(); // an entry may end with its group instead of a semicolon
    if (stack_.size() == 1)
        return false;
    // Pending text may stay unflushed here: it carries its own runState_, and beginRun writes it
    // out when the next text differs.
    stack_.pop_back();
    return true;
}

int RtfParser::currentCodePage() const
{
    const int font = stack_.back().chars.font;
    // A negative font number stands for the one \deff named. A font missing from the table, or one
    // with no code page of its own, leaves the document's.
    const auto it = fonts_.find(font < 0 ? defaultFont_ : font);
    if (it != fonts_.end() && it->second.codePage > 0)
        return it->second.codePage;
    return documentCodePage_;
}

void RtfParser::beginRun()
{
    const CharState& chars = stack_.back().chars;
    // Neighbouring text with an equal state, even from different groups, joins one run. Once the
    // state differs, the old run must go out before runState_ is overwritten, or it would get the
    // new format.
    if ((!pendingBytes_.isEmpty() || !pendingText_.isEmpty()) && !(chars == runState_))
        flushRun();
    runState_ = chars;
}

void RtfParser::appendByte(unsigned char byte)
{
    // Hidden text leaves no trace, not even a new run, so text on both sides of it can still be
    // joined.
    if (top().chars.hidden)
        return;
    beginRun();
    const int codePage = currentCodePage();
    // Bytes already waiting belong to the old code page. It can change within a run, since
    // \ansicpg is no part of the character state.
    if (!pendingBytes_.isEmpty() && codePage != pendingCodePage_)
        flushBytes();
    // Consecutive bytes are decoded together, so double-byte code pages read whole characters.
    pendingCodePage_ = codePage;
    pendingBytes_.append(char(byte));
}

void RtfParser::appendChars(const QString& text)
{
    if (top().chars.hidden)
        return;
    beginRun();
    // Earlier bytes are decoded first, or the character would land in front of them.
    flushBytes();
    pendingText_ += sanitized(text);
}

void RtfParser::flushBytes()
{
    if (pendingBytes_.isEmpty())
        return;
    pendingText_ += sanitized(decoder_.decode(pendingCodePage_, pendingBytes_));
    pendingBytes_.clear();
}

void RtfParser::flushRun()
{
    flushBytes();
    if (pendingText_.isEmpty())
        return;
    cursor_.insertText(pendingText_, charFormat(runState_));
    pendingText_.clear();
}

void RtfParser::endParagraph()
{
    // Order matters: flushed text must be in the block before it is formatted, and the block must
    // be formatted before insertBlock moves the cursor to the next.
    flushRun();
    applyBlockFormat();
    cursor_.insertBlock();
}

void RtfParser::applyBlockFormat()
{
    // A paragraph takes the properties in force at its end, as RTF defines.
    const ParaState& p = stack_.back().para;
    // Built from scratch and set whole, so nothing of the previous block, whose format insertBlock
    // copied, carries over.
    QTextBlockFormat format;
    format.setAlignment(p.alignment);
    format.setLeftMargin(pixels(p.leftTwips));
    format.setRightMargin(pixels(p.rightTwips));
    format.setTextIndent(pixels(p.firstTwips));
    format.setTopMargin(pixels(p.beforeTwips));
    format.setBottomMargin(pixels(p.afterTwips));
    // RTF measures tab stops from the margin and stops at a hanging indent too; Qt measures
    // them from where the first line starts.
    std::vector<int> stops(p.tabTwips.begin(), p.tabTwips.begin() + p.tabCount);
    if (p.firstTwips < 0)
        stops.push_back(p.leftTwips);
    // With \li720\fi-360\tx1440 the first line starts at 360. The stops 720 and 1440 lie 360 and
    // 1080 twips further on, so Qt gets tabs at 24 and 72 pixels.
    const int origin = p.leftTwips + p.firstTwips;
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    QList<QTextOption::Tab> tabs;
    for (int stop : stops) {
        if (stop > origin)
            tabs.append(QTextOption::Tab(pixels(stop - origin), QTextOption::LeftTab));
    }
    if (!tabs.isEmpty())
        format.setTabPositions(tabs);
    cursor_.setBlockFormat(format);
}

QTextCharFormat RtfParser::charFormat(const CharState& chars) const
{
    QTextCharFormat format;
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    format.setFontStrikeOut(chars.strike);
    format.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.script != Script::Normal)
        format.setVerticalAlignment(chars.script == Script::Super ? QTextCharFormat::AlignSuperScript
                                                                  : QTextCharFormat::AlignSubScript);
    // Without a known family none is set, and the text keeps the document's default font.
    const auto font = fonts_.find(chars.font < 0 ? defaultFont_ : chars.font);
    if (font != fonts_.end() && !font->second.family.isEmpty())
        format.setFontFamilies({font->second.family});
    // Index 0, an index past the table and an entry without components each leave the colour
    // unset.
    if (chars.color > 0 && size_t(chars.color) < colors_.size() && colors_[size_t(chars.color)].isValid())
        format.setForeground(colors_[size_t(chars.color)]);
    if (chars.highlight > 0 && size_t(chars.highlight) < colors_.size() &&
        colors_[size_t(chars.highlight)].isValid())
        format.setBackground(colors_[size_t(chars.highlight)]);
    return format;
}

void RtfParser::finishFontEntry()
{
    // A full table still lets a known number be redefined. An entryFont_ of -1, left by an entry
    // already finished, stores nothing.
    if (entryFont_ >= 0 && (fonts_.size() < size_t(kMaxTableEntries) || fonts_.count(entryFont_))) {
        FontDef def;
        // \cpg beats \fcharset: charset 238 gives 1250 unless \cpg names another page. The name
        // was gathered as raw bytes and is decoded only now, when its code page is settled.
        def.codePage =
            entryCodePage_ > 0 ? entryCodePage_ : CodePageDecoder::codePageForCharset(entryCharset_);
        def.family =
            decoder_.decode(def.codePage > 0 ? def.codePage : documentCodePage_, entryName_).trimmed();
        fonts_[entryFont_] = def;
    }
    entryFont_ = -1;
    entryCharset_ = -1;
    entryCodePage_ = 0;
    entryName_.clear();
}

void RtfParser::finishColorEntry()
{
    // An entry without components is stored as an invalid colour to keep the numbering. In
    // \colortbl;\red255; the empty first entry takes index 0 and red takes 1, so \cf1 is red.
    if (colors_.size() < size_t(kMaxTableEntries))
        colors_.push_back(entryHasColor_ ? QColor(entryRed_, entryGreen_, entryBlue_) : QColor());
    entryRed_ = entryGreen_ = entryBlue_ = 0;
    entryHasColor_ = false;
}

} // namespace richtext
