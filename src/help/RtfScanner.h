#pragma once

#include <QByteArrayView>

#include <string_view>

// Reading rich text (RTF) as the reader meets it: control words with their numbers, control
// symbols, hexadecimal bytes and plain bytes, and the control words the reader knows. What a
// word does to the document is the reader's business (RtfReader).

// What a known control word is for.
enum class RtfWord
{
    Unknown,
    Skip,
    FontTable,
    ColorTable,
    Par,
    Line,
    Tab,
    Char,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Font,
    DefaultFont,
    Color,
    Red,
    Green,
    Blue,
    Plain,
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
    CodePage,
    Charset,
    Unicode,
    UnicodeSkip,
    Binary,
};

struct RtfKeyword
{
    std::string_view name;
    RtfWord kind;
    int value = 0; // the character of RtfWord::Char, the code page of RtfWord::Charset
};

// The known control word of that name, or nullptr.
const RtfKeyword *findRtfKeyword(QByteArrayView word);

// Walks the bytes of a rich text; never reads past their end, never overflows a number.
class RtfScanner
{
public:
    // The longest control word RTF allows; a longer one is no known word.
    static constexpr int kMaxWordLength = 32;
    // Numbers are clamped to this size; extra digits are read and dropped.
    static constexpr int kMaxParam = 1000000000;

    struct ControlWord
    {
        QByteArrayView word; // cut after kMaxWordLength + 1 letters
        bool hasParam = false;
        int param = 0;
    };

    explicit RtfScanner(QByteArrayView data = {}) : m_data(data) {}

    bool atEnd() const { return m_pos >= m_data.size(); }
    // The next byte, consumed.
    char next() { return m_data[m_pos++]; }
    // Whether a control word (rather than a symbol) follows the backslash just read.
    bool wordFollows() const;
    // The control word after the backslash, its number and the blank that ends it.
    ControlWord readControlWord();
    // The two hexadecimal digits of a \' escape; -1 when there is none.
    int readHexByte();
    // The data of \binN, which is not text.
    void skip(qsizetype count);

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
