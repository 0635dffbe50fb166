/*
 * Turns the bytes of an RTF file into the paragraphs and character formats of a QTextDocument.
 * readFile checks and loads the file, read checks the format and prepares the document, and parse
 * walks the bytes once, sending braces to the group handlers, backslashes to the control handlers
 * and the rest to the text path. Formatting lives in m_state, which an opening brace saves on
 * m_stack and the matching closing brace restores. Text passes through two buffers, m_pendingBytes
 * for bytes not yet decoded and m_run for characters sharing one format, so they must be flushed
 * in that order before anything that changes their meaning or place.
 */
#include "RtfReader.h"

#include "RtfScanner.h"

#include "ui/Twips.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Windows-1252 from 0x80 to 0x9F; the other high bytes are the same as in Latin-1. The five
// bytes Windows leaves undefined read as the replacement character.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Only 0x80 to 0x9F goes through the table: byte 0x80 takes entry 0, U+20AC. Elsewhere the byte
// value is already the code point, so 0xE8 gives U+00E8.
QChar windows1252(uchar byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kWindows1252High[byte - 0x80]);
    return QChar(byte);
}

constexpr int kMaxTwips = 31680; // 22 inches: wider than any page
constexpr int kMaxTabStops = 64;
constexpr int kMaxColors = 4096;
constexpr int kMaxFontName = 256;

// Indents may be negative, as in a hanging first line, so the lower bound defaults to minus the
// limit; spacing and tab stops pass 0. An indent of -50000 becomes -31680, a spacing of -100
// becomes 0.
int clampTwips(int value, int low = -kMaxTwips)
{
    return std::clamp(value, low, kMaxTwips);
}

// Characters that would break the document's structure (Qt marks frames and objects with
// characters of its own) or are plain control codes become the replacement character or go;
// a surrogate without its partner becomes the replacement character.
QString cleaned(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(c) || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFC ||
                   c == 0xFFFE || c == 0xFFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (c >= 0x20 || c == u'\t') {
            out += text[i];
        }
    }
    return out;
}

// Accepts a UTF-8 byte order mark and blanks before the opening brace. start is where parsing has
// to begin: a mark followed by CR LF gives 5.
bool looksLikeRtf(QByteArrayView data, qsizetype &start)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    start = i;
    return data.sliced(i).startsWith("{\\rtf");
}

} // namespace

RtfReader::RtfReader(QTextDocument &document) : m_document(document), m_cursor(&document) {}

// Success means only that the data was accepted as RTF. Whether the text was read to its closing
// brace is reported through complete, which may be null. A refusal leaves the document empty,
// because it is cleared before the checks.
Esito RtfReader::read(QByteArrayView data, QTextDocument &document, bool *complete)
{
    document.clear();
    if (complete)
        *complete = false;
    if (data.size() > kMaxBytes)
        return Esito::rifiuto(QStringLiteral("Il file è troppo grande (più di %1 MB).")
                                  .arg(kMaxBytes / (1024 * 1024)));
    qsizetype start = 0;
    if (data.isEmpty())
        return Esito::rifiuto(QStringLiteral("Il file è vuoto."));
    if (!looksLikeRtf(data, start))
        return Esito::rifiuto(QStringLiteral("Il file non è in formato RTF (testo formattato)."));
    const bool undo = document.isUndoRedoEnabled();
    // Building the help is not an edit the user could undo, and the stack would double the
    // memory.
    document.setUndoRedoEnabled(false);
    // Without tab stops of its own a paragraph has one every half inch, as in RTF.
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(Twips::toPixels(720));
    document.setDefaultTextOption(option);
    RtfReader reader(document);
    reader.parse(data.sliced(start));
    document.setUndoRedoEnabled(undo);
    // m_finished is set only by a closing brace that ends the document, so data that stops early
    // leaves complete false while the text read so far stays in the document.
    if (complete)
        *complete = reader.m_finished;
    return Esito::fatto();
}

// Clears the document and complete itself, since its own refusals return before read is reached.
Esito RtfReader::readFile(const QString &path, QTextDocument &document, bool *complete)
{
    document.clear();
    if (complete)
        *complete = false;
    const QFileInfo info(path);
    if (!info.exists())
        return Esito::rifiuto(QStringLiteral("Il file non esiste."));
    if (!info.isFile())
        return Esito::rifiuto(QStringLiteral("Il nome non indica un file."));
    if (info.size() > kMaxBytes)
        return Esito::rifiuto(QStringLiteral("Il file è troppo grande (più di %1 MB).")
                                  .arg(kMaxBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Esito::rifiuto(QStringLiteral("Il file non può essere aperto in lettura."));
    // Read one byte more than allowed: a file that grew since the check is still refused.
    const QByteArray data = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Esito::rifiuto(QStringLiteral("Il file non può essere letto."));
    return read(data, document, complete);
}

void RtfReader::parse(QByteArrayView data)
{
    m_in = RtfScanner(data);
    m_stack.reserve(kMaxDepth);
    // Stops at the brace that ends the document, so bytes after it are ignored. Braces and
    // backslashes are handled even inside a skipped group, because the nesting count depends on
    // them.
    while (!m_in.atEnd() && !m_finished) {
        const char c = m_in.next();
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            readControl();
            break;
        // Raw line breaks in RTF carry no text. They do not flush the pending bytes either, so a
        // multi-byte character may continue on the next line.
        case '\r':
        case '\n':
            break;
        default:
            if (m_skipDepth == 0)
                plainByte(uchar(c));
            break;
        }
    }
    // Runs also when the data ends without its closing brace, so the last buffered text is not
    // lost.
    finish();
}

void RtfReader::openGroup()
{
    m_fallbackToSkip = 0;
    // Groups inside a skipped one are only counted; their state is not saved, so closeGroup must
    // not restore any for them.
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    // Bytes still waiting belong to the text before the brace and must be decoded under the state
    // outside the group.
    flushBytes();
    // Past the depth bound a group is counted but shares the state of the group around it, so what
    // it changes stays in force after it closes. The count keeps later closing braces matched with
    // the right saved state.
    if (m_stack.size() < kMaxDepth)
        m_stack.append(m_state);
    else
        ++m_flatDepth;
}

void RtfReader::closeGroup()
{
    m_fallbackToSkip = 0;
    // Only braces nested in the skipped group return here. In {\*\x {a} b} the count goes 1, 2, 1,
    // and the last brace brings it to 0 and falls through, because that group's state was saved
    // before skipping began.
    if (m_skipDepth > 0 && --m_skipDepth > 0)
        return;
    flushBytes();
    if (m_flatDepth > 0) {
        --m_flatDepth;
        return;
    }
    // The last font name may lack its semicolon. This must come before the state is restored,
    // while the destination still says font table.
    if (m_state.destination == Destination::FontTable)
        commitFont();
    if (m_stack.isEmpty()) {
        m_finished = true; // a closing brace too many: the document has ended
        return;
    }
    if (m_stack.size() == 1) {
        // The document's own group ends: its last paragraph keeps the properties in force.
        m_finished = true;
        return;
    }
    m_state = m_stack.takeLast();
}

void RtfReader::readControl()
{
    if (m_in.atEnd())
        return;
    if (m_in.wordFollows()) {
        const RtfScanner::ControlWord word = m_in.readControlWord();
        controlWord(word.word, word.hasParam, word.param);
        return;
    }
    controlSymbol(m_in.next());
}

void RtfReader::controlSymbol(char symbol)
{
    if (m_skipDepth > 0) {
        if (symbol == '\'')
            m_in.readHexByte();
        return;
    }
    // Handled before the flush below, so that consecutive escapes gather into one multi-byte
    // character.
    if (symbol == '\'') {
        const int byte = m_in.readHexByte();
        if (byte >= 0)
            encodedByte(uchar(byte));
        return;
    }
    flushBytes();
    // The whole group is skipped, whatever word follows the star, even one the keyword table
    // knows.
    if (symbol == '*') {
        startSkipping();
        return;
    }
    if (skipsFallback())
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        emitChar(QLatin1Char(symbol));
        break;
    case '~':
        emitChar(QChar(0x00A0));
        break;
    case '-':
        emitChar(QChar(0x00AD));
        break;
    case '_':
        emitChar(QChar(0x2011));
        break;
    case '\t':
        emitChar(u'\t');
        break;
    // A backslash at the end of a line counts as a paragraph end, like \par.
    case '\r':
    case '\n':
        paragraph();
        break;
    default:
        break;
    }
}

void RtfReader::controlWord(QByteArrayView word, bool hasParam, int param)
{
    // A word over the length limit is treated as unknown without a lookup. Unknown words are
    // ignored, but the text after them is still read.
    const RtfKeyword *keyword =
        word.size() <= RtfScanner::kMaxWordLength ? findRtfKeyword(word) : nullptr;
    const RtfWord kind = keyword ? keyword->kind : RtfWord::Unknown;
    // Comes before the skip test: raw binary data may contain braces and backslashes, which would
    // upset the group count if they were parsed, above all in a skipped group.
    if (kind == RtfWord::Binary) {
        m_in.skip(hasParam ? param : 0);
        return;
    }
    if (m_skipDepth > 0)
        return;
    // Decodes the waiting bytes before the word takes effect. A code page change would otherwise
    // drop the decoder they need, and a format change would apply to them too early.
    if (kind != RtfWord::Unicode)
        flushBytes();
    if (skipsFallback())
        return;
    // A toggle without a number switches on: \b and \b1 give bold, \b0 ends it.
    const bool on = !hasParam || param != 0;
    CharState &chars = m_state.chars;
    ParaState &para = m_state.para;
    switch (kind) {
    case RtfWord::Unknown:
    case RtfWord::Binary:
        break;
    case RtfWord::Skip:
        startSkipping();
        break;
    case RtfWord::FontTable:
    case RtfWord::ColorTable:
        // A table needs a group of its own to end in; beyond the depth bound there is none.
        if (m_flatDepth > 0)
            startSkipping();
        else
            m_state.destination =
                kind == RtfWord::FontTable ? Destination::FontTable : Destination::ColorTable;
        break;
    case RtfWord::Par:
        paragraph();
        break;
    case RtfWord::Line:
        emitChar(QChar(QChar::LineSeparator));
        break;
    case RtfWord::Tab:
        emitChar(u'\t');
        break;
    case RtfWord::Char:
        emitChar(QChar(char16_t(keyword->value)));
        break;
    case RtfWord::Bold:
        chars.bold = on;
        break;
    case RtfWord::Italic:
        chars.italic = on;
        break;
    case RtfWord::Underline:
        chars.underline = on;
        break;
    case RtfWord::UnderlineNone:
        chars.underline = false;
        break;
    case RtfWord::Strike:
        chars.strike = on;
        break;
    case RtfWord::FontSize:
        // The size is in half points, so \fs24 is 12 points. A missing, zero or negative size
        // leaves the current one in force.
        if (hasParam && param > 0)
            chars.halfPoints = std::clamp(param, 2, 3276);
        break;
    case RtfWord::Font:
        // Inside the font table \f starts a new entry, so the name gathered for the previous
        // number is stored first. Elsewhere it selects a font.
        if (m_state.destination == Destination::FontTable) {
            commitFont();
            m_fontNumber = param;
        } else {
            chars.font = param;
        }
        break;
    // Kept outside the saved state, so closing a group does not undo it, and applied at once to
    // text that comes before any \f.
    case RtfWord::DefaultFont:
        m_defaultFont = param;
        chars.font = param;
        break;
    case RtfWord::Color:
        chars.color = param;
        break;
    case RtfWord::Red:
        m_red = std::clamp(param, 0, 255);
        m_colorGiven = true;
        break;
    case RtfWord::Green:
        m_green = std::clamp(param, 0, 255);
        m_colorGiven = true;
        break;
    case RtfWord::Blue:
        m_blue = std::clamp(param, 0, 255);
        m_colorGiven = true;
        break;
    case RtfWord::Plain:
        chars = CharState{};
        chars.font = m_defaultFont;
        break;
    // Paragraph properties, tab stops included, carry over from one paragraph to the next until
    // this word resets them.
    case RtfWord::Pard:
        para = ParaState{};
        break;
    case RtfWord::AlignLeft:
        para.alignment = Qt::AlignLeft;
        break;
    case RtfWord::AlignCenter:
        para.alignment = Qt::AlignHCenter;
        break;
    case RtfWord::AlignRight:
        para.alignment = Qt::AlignRight;
        break;
    case RtfWord::AlignJustify:
        para.alignment = Qt::AlignJustify;
        break;
    case RtfWord::LeftIndent:
        para.leftIndent = clampTwips(param);
        break;
    case RtfWord::RightIndent:
        para.rightIndent = clampTwips(param);
        break;
    case RtfWord::FirstIndent:
        para.firstIndent = clampTwips(param);
        break;
    case RtfWord::SpaceBefore:
        para.spaceBefore = clampTwips(param, 0);
        break;
    case RtfWord::SpaceAfter:
        para.spaceAfter = clampTwips(param, 0);
        break;
    case RtfWord::TabStop:
        if (para.tabStops.size() < kMaxTabStops)
            para.tabStops.append(clampTwips(param, 0));
        break;
    case RtfWord::CodePage:
        setCodePage(param);
        break;
    case RtfWord::Charset:
        setCodePage(keyword->value);
        break;
    case RtfWord::Unicode: {
        flushBytes();
        // \u takes a signed 16-bit number: negative values stand for code units above 32767.
        const int unit = param < 0 ? param + 65536 : param;
        emitChar(unit >= 0 && unit <= 0xFFFF ? QChar(char16_t(unit))
                                             : QChar(QChar::ReplacementCharacter));
        m_fallbackToSkip = m_state.unicodeSkip;
        break;
    }
    case RtfWord::UnicodeSkip:
        m_state.unicodeSkip = std::clamp(param, 0, 255);
        break;
    }
}

// Level 1 stands for the group now open, so its own closing brace ends the skipping.
void RtfReader::startSkipping()
{
    if (m_skipDepth == 0)
        m_skipDepth = 1;
}

// After \uN the next characters are the fallback for readers without Unicode: skip them.
bool RtfReader::skipsFallback()
{
    // Each call uses up one unit: a plain byte, an escaped byte, a control symbol or a control
    // word counts as one character.
    if (m_fallbackToSkip <= 0)
        return false;
    --m_fallbackToSkip;
    return true;
}

void RtfReader::plainByte(uchar byte)
{
    // Unescaped high bytes take the same path as \' escapes, so they too are decoded with the
    // current code page.
    if (byte >= 0x80) {
        encodedByte(byte);
        return;
    }
    flushBytes();
    if (skipsFallback())
        return;
    switch (m_state.destination) {
    case Destination::Text:
        if (byte >= 0x20 || byte == '\t')
            emitChar(QLatin1Char(char(byte)));
        break;
    case Destination::FontTable:
        if (byte == ';')
            commitFont();
        else if (byte >= 0x20 && m_fontName.size() < kMaxFontName)
            m_fontName += QLatin1Char(char(byte));
        break;
    case Destination::ColorTable:
        if (byte == ';')
            commitColor();
        break;
    }
}

void RtfReader::encodedByte(uchar byte)
{
    if (skipsFallback())
        return;
    if (m_windows1252) {
        emitChar(windows1252(byte));
        return;
    }
    // Multi-byte code pages: the bytes of one character come as consecutive escapes.
    m_pendingBytes.append(char(byte));
    // Bounds the buffer. The decoder keeps its state between calls, so a character cut at this
    // point is completed by the next batch.
    if (m_pendingBytes.size() >= 1024)
        flushBytes();
}

void RtfReader::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    // Bytes are queued only while m_windows1252 is false, and setCodePage clears that flag only
    // after storing a decoder, so one exists here.
    const QString text = m_decoder->decode(m_pendingBytes);
    m_pendingBytes.clear();
    emitText(text);
}

void RtfReader::emitChar(QChar c)
{
    switch (m_state.destination) {
    case Destination::Text:
        if (m_run.isEmpty()) {
            // The run takes the format of its first character. A later change of format costs
            // nothing until a character arrives under it; then the old run is written out first.
            m_runChars = m_state.chars;
        } else if (m_runChars != m_state.chars) {
            flushRun();
            m_runChars = m_state.chars;
        }
        m_run += c;
        break;
    case Destination::FontTable:
        if (c == u';')
            commitFont();
        else if (m_fontName.size() < kMaxFontName)
            m_fontName += c;
        break;
    case Destination::ColorTable:
        break;
    }
}

void RtfReader::emitText(const QString &text)
{
    for (QChar c : text)
        emitChar(c);
}

// RTF gives a paragraph's properties by the time it ends, so the format is set on the block being
// closed, after its text is written. The new block starts plain and gets its own format at its own
// end. Inside a font or colour table the word is ignored.
void RtfReader::paragraph()
{
    if (m_state.destination != Destination::Text)
        return;
    flushRun();
    m_cursor.setBlockFormat(blockFormat(m_state.para));
    m_cursor.insertBlock(QTextBlockFormat(), charFormat(m_state.chars));
}

void RtfReader::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(cleaned(m_run), charFormat(m_runChars));
    m_run.clear();
}

void RtfReader::finish()
{
    flushBytes();
    flushRun();
    // The last paragraph often has no \par. closeGroup leaves the outermost state in place instead
    // of restoring the saved one, so its properties are still here to apply.
    m_cursor.setBlockFormat(blockFormat(m_state.para));
}

void RtfReader::setCodePage(int codePage)
{
    // Windows-1252 is set first, so each early return or failed lookup below leaves a usable
    // state. Code page 437, for instance, is tried as windows-437 and then as cp437.
    m_windows1252 = true;
    m_decoder.reset();
    if (codePage == 1252 || codePage <= 0)
        return;
    QStringDecoder decoder;
    if (codePage == 65001)
        decoder = QStringDecoder(QStringConverter::Utf8);
    if (!decoder.isValid())
        decoder = QStringDecoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QByteArray("cp" + QByteArray::number(codePage)).constData());
    if (codePage == 10000 && !decoder.isValid())
        decoder = QStringDecoder("macintosh");
    // A code page this system does not know is read as Windows-1252, the usual one.
    if (decoder.isValid()) {
        m_decoder.emplace(std::move(decoder));
        m_windows1252 = false;
    }
}

// May be called more than once for an entry. In {\f0 Arial;} the semicolon stores the name and the
// brace finds it empty, which leaves the table unchanged.
void RtfReader::commitFont()
{
    const QString name = m_fontName.trimmed();
    if (!name.isEmpty())
        m_fonts.insert(m_fontNumber, name);
    m_fontName.clear();
}

void RtfReader::commitColor()
{
    // Colours are selected by position, so an entry without components is stored as an invalid
    // colour to hold its place. After \colortbl;\red255\green0\blue0; entry 0 is invalid and \cf1
    // selects red.
    if (m_colors.size() < kMaxColors)
        m_colors.append(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorGiven = false;
}

QTextCharFormat RtfReader::charFormat(const CharState &chars) const
{
    QTextCharFormat format;
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    format.setFontStrikeOut(chars.strike);
    format.setFontPointSize(chars.halfPoints / 2.0);
    // A number missing from the table sets no family, which leaves the document's default font.
    const auto font = m_fonts.constFind(chars.font);
    if (font != m_fonts.constEnd())
        format.setFontFamilies({*font});
    // An index out of range, or an entry stored as invalid, sets no foreground, so the text keeps
    // the default colour.
    if (chars.color >= 0 && chars.color < m_colors.size() && m_colors[chars.color].isValid())
        format.setForeground(m_colors[chars.color]);
    return format;
}

QTextBlockFormat RtfReader::blockFormat(const ParaState &para)
{
    QTextBlockFormat format;
    format.setAlignment(para.alignment);
    format.setLeftMargin(Twips::toPixels(para.leftIndent));
    format.setRightMargin(Twips::toPixels(para.rightIndent));
    format.setTextIndent(Twips::toPixels(para.firstIndent));
    format.setTopMargin(Twips::toPixels(para.spaceBefore));
    format.setBottomMargin(Twips::toPixels(para.spaceAfter));
    if (!para.tabStops.isEmpty()) {
        // RTF measures tab stops from the margin, Qt from where the line starts: the first
        // line's start is where a list puts its bullet before the tab.
        const int lineStart = para.leftIndent + para.firstIndent;
        // With a left indent of 720, a first indent of -360 and a stop at 720, the line starts at
        // 360 and the stop is passed on as 360. Stops at or before the line start are dropped.
        QList<QTextOption::Tab> tabs;
        for (int stop : para.tabStops) {
            if (stop > lineStart)
                tabs.append(
                    QTextOption::Tab(Twips::toPixels(stop - lineStart), QTextOption::LeftTab));
        }
        format.setTabPositions(tabs);
    }
    return format;
}
