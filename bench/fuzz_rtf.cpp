// libFuzzer target for the help's RTF reader: every input must end in a document or a
// refusal, never a crash, a hang or a sanitizer report. The document is also laid out, as the
// help window would. The same bytes, read as UTF-8 text, are also written as an RTF writer
// writes text (escapes, \uN with its fallback, \par, \tab, bold and italic runs), and must
// read back as that text.
#include "FuzzCheck.h"
#include "help/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

using fuzz::check;

// What no document holds as text: control codes, the characters Qt marks its own structure
// with, the non-characters.
bool holdsAsText(char32_t c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n';
    return !(c >= 0xFDD0 && c <= 0xFDEF) && c != 0xFFFC && c != 0xFFFE && c != 0xFFFF &&
           c != 0x2028 && c != 0x2029;
}

void unicodeEscape(QByteArray &rtf, char16_t unit)
{
    rtf += "\\u" + QByteArray::number(unit > 32767 ? int(unit) - 65536 : int(unit)) + '?';
}

// The text as an RTF writer writes it, and the text a reader must give back.
QByteArray asRtf(const QString &text, QString &expected)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0 ";
    bool bold = false;
    qsizetype at = 0;
    for (const char32_t c : text.toUcs4()) {
        if (!holdsAsText(c))
            continue;
        // Now and then a change of format between characters.
        const bool group = ++at % 64 == 32;
        if (at % 64 == 0)
            rtf += (bold = !bold) ? "\\b " : "\\b0 ";
        if (group)
            rtf += "{\\i ";
        if (c == '\n')
            rtf += "\\par ";
        else if (c == '\t')
            rtf += "\\tab ";
        else if (c == '\\' || c == '{' || c == '}')
            rtf += '\\' + QByteArray(1, char(c));
        else if (c < 0x7F)
            rtf += char(c);
        else if (c <= 0xFFFF)
            unicodeEscape(rtf, char16_t(c));
        else {
            unicodeEscape(rtf, QChar::highSurrogate(c));
            unicodeEscape(rtf, QChar::lowSurrogate(c));
        }
        if (group)
            rtf += '}';
        // Not QString::fromUcs4, which takes a U+FEFF for a byte order mark and drops it.
        if (QChar::requiresSurrogates(c)) {
            expected += QChar(QChar::highSurrogate(c));
            expected += QChar(QChar::lowSurrogate(c));
        } else {
            expected += QChar(char16_t(c));
        }
    }
    return rtf + '}';
}

void readsBackWrittenText(const QByteArray &bytes)
{
    QString expected;
    const QByteArray rtf = asRtf(QString::fromUtf8(bytes), expected);
    QTextDocument document;
    check(RtfReader::read(rtf, document).ok());
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks << block.text();
    check(blocks.join(QLatin1Char('\n')) == expected);
}

} // namespace

// Fontconfig keeps the patterns of every font the layout asked for until the process ends:
// a cache, not a leak of the reader.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text layout needs the fonts, which need a GUI application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument document;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (RtfReader::read(input, document).ok()) {
        document.toPlainText();
        document.documentLayout()->documentSize();
    }
    readsBackWrittenText(input.toByteArray());
    return 0;
}
