/*
 * Splits the bytes of a rich text into control words, numbers and hexadecimal bytes, and looks
 * words up in a fixed table that gives each its kind and, for some, a value. One position, m_pos,
 * is shared by the scanner's methods and only moves forward, so the order of calls decides what is
 * read. After a backslash, wordFollows() tells whether readControlWord() applies, and the word it
 * returns can then go to findRtfKeyword(). The bytes are viewed, not copied, so they must outlive
 * both the scanner and the words it returns.
 */
#include "RtfScanner.h"

#include <algorithm>
#include <array>

namespace {

// Sorted by name: looked up by binary search.
constexpr std::array kKeywords = {
    RtfKeyword{"aftncn", RtfWord::Skip},
    RtfKeyword{"aftnsep", RtfWord::Skip},
    RtfKeyword{"aftnsepc", RtfWord::Skip},
    RtfKeyword{"annotation", RtfWord::Skip},
    RtfKeyword{"ansi", RtfWord::Charset, 1252},
    RtfKeyword{"ansicpg", RtfWord::CodePage},
    RtfKeyword{"atnauthor", RtfWord::Skip},
    RtfKeyword{"atnid", RtfWord::Skip},
    RtfKeyword{"author", RtfWord::Skip},
    RtfKeyword{"b", RtfWord::Bold},
    RtfKeyword{"bin", RtfWord::Binary},
    RtfKeyword{"blue", RtfWord::Blue},
    RtfKeyword{"bullet", RtfWord::Char, 0x2022},
    RtfKeyword{"buptim", RtfWord::Skip},
    RtfKeyword{"cell", RtfWord::Tab},
    RtfKeyword{"cf", RtfWord::Color},
    RtfKeyword{"colorschememapping", RtfWord::Skip},
    RtfKeyword{"colortbl", RtfWord::ColorTable},
    RtfKeyword{"comment", RtfWord::Skip},
    RtfKeyword{"creatim", RtfWord::Skip},
    RtfKeyword{"datastore", RtfWord::Skip},
    RtfKeyword{"deff", RtfWord::DefaultFont},
    RtfKeyword{"doccomm", RtfWord::Skip},
    RtfKeyword{"docvar", RtfWord::Skip},
    RtfKeyword{"emdash", RtfWord::Char, 0x2014},
    RtfKeyword{"emspace", RtfWord::Char, 0x2003},
    RtfKeyword{"endash", RtfWord::Char, 0x2013},
    RtfKeyword{"enspace", RtfWord::Char, 0x2002},
    RtfKeyword{"f", RtfWord::Font},
    RtfKeyword{"fi", RtfWord::FirstIndent},
    RtfKeyword{"fldinst", RtfWord::Skip},
    RtfKeyword{"fonttbl", RtfWord::FontTable},
    RtfKeyword{"footer", RtfWord::Skip},
    RtfKeyword{"footerf", RtfWord::Skip},
    RtfKeyword{"footerl", RtfWord::Skip},
    RtfKeyword{"footerr", RtfWord::Skip},
    RtfKeyword{"footnote", RtfWord::Skip},
    RtfKeyword{"fs", RtfWord::FontSize},
    RtfKeyword{"ftncn", RtfWord::Skip},
    RtfKeyword{"ftnsep", RtfWord::Skip},
    RtfKeyword{"ftnsepc", RtfWord::Skip},
    RtfKeyword{"generator", RtfWord::Skip},
    RtfKeyword{"green", RtfWord::Green},
    RtfKeyword{"header", RtfWord::Skip},
    RtfKeyword{"headerf", RtfWord::Skip},
    RtfKeyword{"headerl", RtfWord::Skip},
    RtfKeyword{"headerr", RtfWord::Skip},
    RtfKeyword{"i", RtfWord::Italic},
    RtfKeyword{"info", RtfWord::Skip},
    RtfKeyword{"keywords", RtfWord::Skip},
    RtfKeyword{"latentstyles", RtfWord::Skip},
    RtfKeyword{"ldblquote", RtfWord::Char, 0x201C},
    RtfKeyword{"li", RtfWord::LeftIndent},
    RtfKeyword{"line", RtfWord::Line},
    RtfKeyword{"listoverridetable", RtfWord::Skip},
    RtfKeyword{"listtable", RtfWord::Skip},
    RtfKeyword{"lquote", RtfWord::Char, 0x2018},
    RtfKeyword{"mac", RtfWord::Charset, 10000},
    RtfKeyword{"nestcell", RtfWord::Tab},
    RtfKeyword{"nonshppict", RtfWord::Skip},
    RtfKeyword{"object", RtfWord::Skip},
    RtfKeyword{"operator", RtfWord::Skip},
    RtfKeyword{"page", RtfWord::Par},
    RtfKeyword{"par", RtfWord::Par},
    RtfKeyword{"pard", RtfWord::Pard},
    RtfKeyword{"pc", RtfWord::Charset, 437},
    RtfKeyword{"pca", RtfWord::Charset, 850},
    RtfKeyword{"pict", RtfWord::Skip},
    RtfKeyword{"plain", RtfWord::Plain},
    RtfKeyword{"pn", RtfWord::Skip},
    RtfKeyword{"printim", RtfWord::Skip},
    RtfKeyword{"private", RtfWord::Skip},
    RtfKeyword{"qc", RtfWord::AlignCenter},
    RtfKeyword{"qj", RtfWord::AlignJustify},
    RtfKeyword{"ql", RtfWord::AlignLeft},
    RtfKeyword{"qr", RtfWord::AlignRight},
    RtfKeyword{"rdblquote", RtfWord::Char, 0x201D},
    RtfKeyword{"red", RtfWord::Red},
    RtfKeyword{"revtbl", RtfWord::Skip},
    RtfKeyword{"revtim", RtfWord::Skip},
    RtfKeyword{"ri", RtfWord::RightIndent},
    RtfKeyword{"row", RtfWord::Par},
    RtfKeyword{"rquote", RtfWord::Char, 0x2019},
    RtfKeyword{"rsidtbl", RtfWord::Skip},
    RtfKeyword{"rxe", RtfWord::Skip},
    RtfKeyword{"sa", RtfWord::SpaceAfter},
    RtfKeyword{"sb", RtfWord::SpaceBefore},
    RtfKeyword{"sect", RtfWord::Par},
    RtfKeyword{"shpinst", RtfWord::Skip},
    RtfKeyword{"strike", RtfWord::Strike},
    RtfKeyword{"striked", RtfWord::Strike},
    RtfKeyword{"stylesheet", RtfWord::Skip},
    RtfKeyword{"subject", RtfWord::Skip},
    RtfKeyword{"tab", RtfWord::Tab},
    RtfKeyword{"tc", RtfWord::Skip},
    RtfKeyword{"template", RtfWord::Skip},
    RtfKeyword{"themedata", RtfWord::Skip},
    RtfKeyword{"title", RtfWord::Skip},
    RtfKeyword{"tx", RtfWord::TabStop},
    RtfKeyword{"txe", RtfWord::Skip},
    RtfKeyword{"u", RtfWord::Unicode},
    RtfKeyword{"uc", RtfWord::UnicodeSkip},
    RtfKeyword{"ul", RtfWord::Underline},
    RtfKeyword{"uld", RtfWord::Underline},
    RtfKeyword{"uldash", RtfWord::Underline},
    RtfKeyword{"uldashd", RtfWord::Underline},
    RtfKeyword{"uldashdd", RtfWord::Underline},
    RtfKeyword{"uldb", RtfWord::Underline},
    RtfKeyword{"ulhwave", RtfWord::Underline},
    RtfKeyword{"ulldash", RtfWord::Underline},
    RtfKeyword{"ulnone", RtfWord::UnderlineNone},
    RtfKeyword{"ulth", RtfWord::Underline},
    RtfKeyword{"ulthd", RtfWord::Underline},
    RtfKeyword{"ulthdash", RtfWord::Underline},
    RtfKeyword{"ulthdashd", RtfWord::Underline},
    RtfKeyword{"ulthdashdd", RtfWord::Underline},
    RtfKeyword{"ulthldash", RtfWord::Underline},
    RtfKeyword{"ululdbwave", RtfWord::Underline},
    RtfKeyword{"ulw", RtfWord::Underline},
    RtfKeyword{"ulwave", RtfWord::Underline},
    RtfKeyword{"xe", RtfWord::Skip},
    RtfKeyword{"xmlnstbl", RtfWord::Skip},
};

// A new entry in the wrong place stops the build here, instead of making the binary search miss
// words at run time. A name comes before the longer ones that begin with it, as "par" before
// "pard". Two equal names would pass this check, and the search would then find the first.
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end(),
                             [](const RtfKeyword &a, const RtfKeyword &b) {
                                 return a.name < b.name;
                             }));

// ASCII letters only, whatever the locale. Capitals count as part of a word, but the names in the
// table are lower case and compared exactly, so \PAR is read as one word and found to be unknown.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of one hexadecimal digit, 0 to 15 in either case, or -1 for another character, which
// readHexByte() takes as the end of the escape.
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

} // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and nobody frees
// it.
const RtfKeyword *findRtfKeyword(QByteArrayView word)
{
    const std::string_view name(word.data(), size_t(word.size()));
    const auto it =
        std::lower_bound(kKeywords.begin(), kKeywords.end(), name,
                         [](const RtfKeyword &k, std::string_view n) { return k.name < n; });
    // lower_bound gives the first name not less than the word, which need not be the word itself:
    // "bo" lands on "bullet" and an empty word on the first entry. Only an equal name counts as
    // found.
    return it != kKeywords.end() && it->name == name ? &*it : nullptr;
}

// False also at the end of the data, so false alone does not promise a symbol: next() checks no
// bounds and needs atEnd() tested first.
bool RtfScanner::wordFollows() const
{
    return !atEnd() && isLetter(m_data[m_pos]);
}

// Expects the position just after the backslash. For "\li-360 Text" it returns the word "li" with
// hasParam true and param -360, and leaves the position on the "T". Without digits param is 0 and
// hasParam false, which is how "\b" is told from "\b0".
RtfScanner::ControlWord RtfScanner::readControlWord()
{
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && isLetter(m_data[m_pos]))
        ++m_pos;
    ControlWord out;
    // The position has already passed all the letters, so the rest of an overlong word does not
    // turn into text. The one letter kept beyond the limit makes such a word differ from a legal
    // word of 32 letters that begins the same way.
    out.word = m_data.sliced(start, std::min<qsizetype>(m_pos - start, kMaxWordLength + 1));
    bool negative = false;
    // A minus belongs to the number only with a digit right after it; otherwise it stays unread
    // and is the next byte the caller gets.
    if (m_pos + 1 < m_data.size() && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    qint64 value = 0;
    while (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
        out.hasParam = true;
        // Extra digits are read and dropped: a number never overflows.
        value = std::min<qint64>(value * 10 + (m_data[m_pos] - '0'), kMaxParam);
        ++m_pos;
    }
    // One blank is the end mark of the word and not text. A second one stays and is read as a
    // plain byte.
    if (m_pos < m_data.size() && m_data[m_pos] == ' ')
        ++m_pos;
    // The clamp above keeps the value within a billion, so it fits an int with either sign.
    out.param = int(negative ? -value : value);
    return out;
}

// Reads at most two digits: "e9" gives 14 * 16 + 9 = 233. With a single digit, as in "4x", the
// result is 4 and the "x" stays unread; with none, nothing is consumed.
int RtfScanner::readHexByte()
{
    int value = 0;
    int digits = 0;
    while (digits < 2 && m_pos < m_data.size()) {
        const int digit = hexValue(m_data[m_pos]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
        ++digits;
        ++m_pos;
    }
    return digits > 0 ? value : -1;
}

// A count larger than what is left stops at the end, where atEnd() holds. Zero or a negative count
// moves nothing, so the position never goes back over bytes already read.
void RtfScanner::skip(qsizetype count)
{
    if (count > 0)
        m_pos = std::min<qsizetype>(m_data.size(), m_pos + count);
}
