#pragma once
// The RTF reader's engine: one pass over the bytes, a stack of group states, and a cursor that
// writes runs of text and paragraphs into the document. Used through RtfReader.h.

#include "richtext/CodePageDecoder.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextCursor>

#include <array>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

class QTextDocument;
class QTextCharFormat;

namespace richtext {

class RtfParser {
public:
    RtfParser(const QByteArray& input, QTextDocument& doc);
    // Reads the whole input into the document given to the constructor; call once.
    void run();

    // Groups nested deeper than this are read as holding no text.
    static constexpr int kMaxDepth = 1000;

private:
    enum class Destination { Body, Skip, FontTable, ColorTable, UnicodeAlternative };
    enum class Script { Normal, Super, Sub };

    struct CharState {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        bool hidden = false;
        Script script = Script::Normal;
        int halfPoints = 24;
        int font = -1; // -1: the document's default font
        int color = 0;
        int highlight = 0;
        bool operator==(const CharState&) const = default;
    };

    static constexpr int kMaxTabStops = 32;

    struct ParaState {
        Qt::Alignment alignment = Qt::AlignLeft;
        int leftTwips = 0;
        int rightTwips = 0;
        int firstTwips = 0;
        int beforeTwips = 0;
        int afterTwips = 0;
        std::array<int, kMaxTabStops> tabTwips{};
        int tabCount = 0;
    };

    struct GroupState {
        Destination destination = Destination::Body;
        CharState chars;
        ParaState para;
        int unicodeFallback = 1; // \ucN: characters that follow each \uN for older readers
    };

    struct FontDef {
        QString family;
        int codePage = 0; // 0: the document's code page
    };

    // Tokens
    void readControl();
    void openGroup();
    bool closeGroup(); // false once the outermost group has closed
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char symbol);
    void textByte(unsigned char byte, bool countsAsFallback = true);
    void hexByte(unsigned char byte);
    bool consumeFallback();

    // Control words, by what they act on. The table in RtfParser.cpp gives each known word its
    // meaning; a handler per kind of meaning carries it out.
    enum class CharacterWord;           // the group's character formatting
    enum class ParagraphWord;           // the group's paragraph formatting
    enum class TextWord;                // a paragraph's end and Unicode characters in the body text
    enum class Character : char16_t {}; // a word that stands for one character, \bullet or \tab
    enum class DocumentWord;            // the document's code page and default font
    enum class TableWord;               // the font or colour table entry being read
    enum class DestinationWord;         // where the group's text goes
    using WordMeaning = std::variant<CharacterWord, ParagraphWord, TextWord, Character, DocumentWord,
                                     TableWord, DestinationWord>;
    static const std::unordered_map<std::string_view, WordMeaning>& wordMeanings();

    // A control word's number: \b and \b1 switch on, \b0 switches off; none given reads as 0.
    struct Param {
        bool given;
        int value;
        bool on() const { return !given || value != 0; }
    };
    void apply(CharacterWord word, Param param);
    void apply(ParagraphWord word, Param param);
    void apply(TextWord word, Param param);
    void apply(Character character, Param param);
    void apply(DocumentWord word, Param param);
    void apply(TableWord word, Param param);
    void apply(DestinationWord word, Param param);

    // Body text
    void appendByte(unsigned char byte);
    void appendChars(const QString& text);
    void beginRun();
    void flushBytes();
    void flushRun();
    void endParagraph();
    void applyBlockFormat();
    QTextCharFormat charFormat(const CharState& chars) const;
    int currentCodePage() const;

    // Tables
    void finishFontEntry();
    void finishColorEntry();

    GroupState& top() { return stack_.back(); }

    const QByteArray input_;
    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;

    QTextCursor cursor_;
    CodePageDecoder decoder_;

    std::vector<GroupState> stack_;
    int excessDepth_ = 0;  // groups opened beyond kMaxDepth and not closed yet
    int fallbackLeft_ = 0; // characters still to skip after a \uN

    int documentCodePage_ = 1252;
    int defaultFont_ = 0;
    std::unordered_map<int, FontDef> fonts_;
    std::vector<QColor> colors_; // an invalid colour is the table's "auto" entry

    // The font table entry being read
    int entryFont_ = -1;
    int entryCharset_ = -1;
    int entryCodePage_ = 0;
    QByteArray entryName_;

    // The colour table entry being read
    int entryRed_ = 0, entryGreen_ = 0, entryBlue_ = 0;
    bool entryHasColor_ = false;

    // Text not yet in the document: bytes waiting for their code page, then decoded text,
    // all in the character state runState_.
    QByteArray pendingBytes_;
    int pendingCodePage_ = 0;
    QString pendingText_;
    CharState runState_;
};

} // namespace richtext
