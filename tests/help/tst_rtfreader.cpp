/*
 * Feeds byte strings to RtfReader and checks the QTextDocument it fills: its text, the format of a
 * chosen character, or the message when the input is refused. Input with a valid RTF start must
 * give a document however damaged the rest is; other input must give an error and an empty
 * document. Most tests take their rows from a _data slot and wrap the body with rtf(), then
 * compare through textOf(). The last two read the help shipped with the program and look for
 * phrases in it. Every test uses its own document, so their order does not matter.
 */
#include "help/RtfReader.h"
#include "ui/Twips.h"

#include <QAbstractTextDocumentLayout>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The document's text with paragraphs as "\n"; line breaks, no-break spaces and the like stay
// as the characters they are.
QString textOf(const QTextDocument &document)
{
    // toPlainText() would turn no-break spaces into blanks and line separators into "\n", and the
    // rows for \~ and \line could not tell them apart.
    QString text = document.toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), u'\n');
    return text;
}

// The blank after \deff0 ends that control word, so a body may begin with a letter or a digit
// without being taken as part of it.
QByteArray rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0 " + body + "}";
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT
private slots:
    void readsText_data();
    void readsText();
    void readsFormats_data();
    void readsFormats();
    void survivesMalformedInput_data();
    void survivesMalformedInput();
    void survivesRandomBytes();
    void refusesWhatIsNotRichText_data();
    void refusesWhatIsNotRichText();
    void readFileNamesTheReason();
    void readsTheProgramHelp();
    void helpDescribesTheWholeProgram();
};

void TestRtfReader::readsText_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain text") << rtf("Ciao mondo") << QStringLiteral("Ciao mondo");
    // Two blanks follow \b0: the first ends the control word and the second is text.
    QTest::newRow("blank after a control word is its end")
        << rtf("\\b Ciao\\b0  mondo") << QStringLiteral("Ciao mondo");
    QTest::newRow("line ends in the file are not text")
        << rtf("uno\r\ndue\ntre") << QStringLiteral("unoduetre");
    QTest::newRow("groups and nesting") << rtf("a{b{c}d}e") << QStringLiteral("abcde");
    QTest::newRow("par") << rtf("uno\\par due\\par\\par tre") << QStringLiteral("uno\ndue\n\ntre");
    QTest::newRow("backslash and line end is a paragraph")
        << rtf("uno\\\ndue") << QStringLiteral("uno\ndue");
    QTest::newRow("line") << rtf("uno\\line due") << QStringLiteral("uno\u2028due");
    QTest::newRow("tab") << rtf("a\\tab b") << QStringLiteral("a\tb");
    QTest::newRow("default code page 1252")
        << rtf("perch\\'e9 citt\\'e0 \\'80 \\'93x\\'94") << QStringLiteral("perché città € “x”");
    QTest::newRow("ansicpg 1250") << rtf("\\ansicpg1250 \\'a5\\'b9") << QStringLiteral("Ąą");
    QTest::newRow("ansicpg 1251") << rtf("\\ansicpg1251 \\'c0\\'e1") << QStringLiteral("Аб");
    // The four bytes form two characters, 93 FA and 96 7B, so bytes from neighbouring escapes have
    // to be joined before decoding. The last one, 7B, is the code of an opening brace and must not
    // open a group.
    QTest::newRow("ansicpg 932, two bytes one character")
        << rtf("\\ansicpg932 \\'93\\'fa\\'96\\'7b") << QStringLiteral("日本");
    QTest::newRow("unknown code page reads as 1252")
        << rtf("\\ansicpg99999 \\'e8") << QStringLiteral("è");
    QTest::newRow("raw high bytes use the code page")
        << rtf("perch\xe9") << QStringLiteral("perché");
    QTest::newRow("u with its fallback skipped") << rtf("\\u8364?x") << QStringLiteral("€x");
    // An escaped byte counts as one fallback character, not as the four it takes in the file.
    QTest::newRow("u fallback as an escape") << rtf("\\u8220\\'93x") << QStringLiteral("“x");
    // RTF writes the number as a signed 16-bit value, so codes above 32767 come out negative:
    // -3913 + 65536 = 61623, which is F0B7.
    QTest::newRow("u negative") << rtf("\\u-3913?") << QString(QChar(0xF0B7));
    // The halves arrive as two separate words: -10179 is D83D and -8704 is DE00, together U+1F600.
    // The fallback between them must not split the pair.
    QTest::newRow("u surrogate pair")
        << rtf("\\u-10179?\\u-8704?") << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("uc2 skips two") << rtf("\\uc2\\u8364 xyz") << QStringLiteral("€z");
    QTest::newRow("uc0 skips none") << rtf("\\uc0\\u8364 xyz") << QStringLiteral("€xyz");
    QTest::newRow("uc belongs to its group") << rtf("{\\uc2 a}\\u8364 xy") << QStringLiteral("a€y");
    // Three characters should be skipped, but the brace ends the skipping at once, so "x" inside
    // the group is kept.
    QTest::newRow("fallback stops at a brace") << rtf("\\uc3\\u8364{x}y") << QStringLiteral("€xy");
    QTest::newRow("special characters")
        << rtf("a\\~b\\-c\\_d\\{\\}\\\\") << QStringLiteral("a\u00A0b\u00ADc\u2011d{}\\");
    QTest::newRow("typographic words")
        << rtf("\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote")
        << QStringLiteral("—–•‘’“”");
    // \* marks a destination that a reader may skip when it does not know it. The nested group has
    // to go with it, and text resumes after the matching brace.
    QTest::newRow("star destination skipped")
        << rtf("a{\\*\\nonsense hidden {\\b deeper}}b") << QStringLiteral("ab");
    QTest::newRow("picture skipped") << rtf("a{\\pict\\pngblip 89504e47}b") << QStringLiteral("ab");
    QTest::newRow("info skipped") << rtf("{\\info{\\title Titolo}{\\author Io}}a")
                                  << QStringLiteral("a");
    QTest::newRow("stylesheet skipped")
        << rtf("{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}a") << QStringLiteral("a");
    QTest::newRow("headers and footers skipped")
        << rtf("{\\header H}{\\headerl L}{\\footer F}{\\footerr R}a") << QStringLiteral("a");
    QTest::newRow("object skipped")
        << rtf("a{\\object{\\objdata 0102}{\\result r}}b") << QStringLiteral("ab");
    // The instruction part of a field is skipped and only its last result, \fldrslt, reaches the
    // text.
    QTest::newRow("field shows its result")
        << rtf("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt sito}}") << QStringLiteral("sito");
    QTest::newRow("font and colour tables are not text")
        << rtf("{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}a")
        << QStringLiteral("a");
    // The 4 bytes after the blank are "{", "}", "}" and a backslash. They are raw data, so they
    // neither open nor close a group, and the "b" after them is plain text.
    QTest::newRow("binary data skipped") << rtf("a\\bin4 {}}\\b") << QStringLiteral("ab");
    // The three braces are data of the picture. Counted as closing braces they would end the
    // document early and "c" would be lost.
    QTest::newRow("binary inside a skipped picture")
        << rtf("a{\\pict\\bin3 }}}b}c") << QStringLiteral("ac");
    QTest::newRow("unknown words ignored") << rtf("\\zzz42 a\\qwerty b") << QStringLiteral("ab");
    QTest::newRow("text after the last brace ignored")
        << QByteArray("{\\rtf1 a}b") << QStringLiteral("a");
    QTest::newRow("leading blanks and byte order mark")
        << QByteArray("\xEF\xBB\xBF\r\n {\\rtf1 a}") << QStringLiteral("a");
    // The first three codes are FDD0, FFFC and FFFE, and the fourth is the first half of a pair
    // with no second half. Each becomes a replacement character. Code 7 is a control character and
    // leaves nothing.
    QTest::newRow("characters that would break the document")
        << rtf("a\\u64976?\\u65532?\\u-2?\\u-10179?b\\u7?c")
        << QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFDbc");
}

void TestRtfReader::readsText()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QTextDocument document;
    QVERIFY(RtfReader::read(input, document).ok());
    QCOMPARE(textOf(document), text);
}

void TestRtfReader::readsFormats_data()
{
    // The format of the first character of "probe" is checked.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    const QByteArray fonts = "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}";
    // The lone ";" at the start is entry 0, the automatic colour, so \cf1 is red and \cf2 is blue.
    const QByteArray colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    // One inch is 1440 twips. Converting it here keeps fixed pixel numbers out of the rows.
    const int inch = Twips::toPixels(1440);

    QTest::newRow("bold") << rtf("a\\b x") << "x"
                          << "bold" << QVariant(true);
    QTest::newRow("b0 ends bold") << rtf("\\b a\\b0 x") << "x"
                                  << "bold" << QVariant(false);
    QTest::newRow("group ends bold") << rtf("{\\b a}x") << "x"
                                     << "bold" << QVariant(false);
    QTest::newRow("nested group keeps outer bold") << rtf("{\\b a{\\i b}x}") << "x"
                                                   << "bold" << QVariant(true);
    QTest::newRow("nested group ends italic") << rtf("{\\b a{\\i b}x}") << "x"
                                              << "italic" << QVariant(false);
    QTest::newRow("italic") << rtf("\\i x") << "x"
                            << "italic" << QVariant(true);
    QTest::newRow("underline") << rtf("\\ul x") << "x"
                               << "underline" << QVariant(true);
    QTest::newRow("double underline") << rtf("\\uldb x") << "x"
                                      << "underline" << QVariant(true);
    QTest::newRow("ulnone") << rtf("\\ul a\\ulnone x") << "x"
                            << "underline" << QVariant(false);
    QTest::newRow("strike") << rtf("\\strike x") << "x"
                            << "strike" << QVariant(true);
    QTest::newRow("strike0") << rtf("\\strike a\\strike0 x") << "x"
                             << "strike" << QVariant(false);
    QTest::newRow("default size 12 points") << rtf("x") << "x"
                                            << "size" << QVariant(12.0);
    // \fs counts half points: 36 / 2 = 18.
    QTest::newRow("fs in half points") << rtf("\\fs36 x") << "x"
                                       << "size" << QVariant(18.0);
    QTest::newRow("plain resets") << rtf("\\b\\i\\fs40 a\\plain x") << "x"
                                  << "bold" << QVariant(false);
    QTest::newRow("font table") << rtf(fonts + "\\f1 x") << "x"
                                << "family" << QVariant(QStringLiteral("Courier New"));
    // Written without rtf(), which would put \deff0 first. The default font is named before the
    // font table, so its number must be kept until the table has been read.
    QTest::newRow("default font") << QByteArray("{\\rtf1\\deff1" + fonts + " x}") << "x"
                                  << "family" << QVariant(QStringLiteral("Courier New"));
    // All fonts share one group and are told apart by the ";" alone. The number after \f is a key
    // and not a position: 3 names the second font.
    QTest::newRow("font table without inner groups")
        << rtf("{\\fonttbl\\f0 Arial;\\f3 Times New Roman;}\\f3 x") << "x"
        << "family" << QVariant(QStringLiteral("Times New Roman"));
    QTest::newRow("colour") << rtf(colors + "\\cf2 x") << "x"
                            << "color" << QVariant(QStringLiteral("#0000ff"));
    // An empty name means that the character carries no colour of its own, as opposed to an
    // explicit black.
    QTest::newRow("cf0 is the automatic colour") << rtf(colors + "\\cf1 a\\cf0 x") << "x"
                                                 << "color" << QVariant(QString());
    QTest::newRow("colour beyond the table") << rtf(colors + "\\cf9 x") << "x"
                                             << "color" << QVariant(QString());
    QTest::newRow("ql") << rtf("\\qc a\\par\\ql x") << "x"
                        << "align" << QVariant(int(Qt::AlignLeft));
    QTest::newRow("qc") << rtf("\\qc x") << "x"
                        << "align" << QVariant(int(Qt::AlignHCenter));
    QTest::newRow("qr") << rtf("\\qr x") << "x"
                        << "align" << QVariant(int(Qt::AlignRight));
    QTest::newRow("qj") << rtf("\\qj x") << "x"
                        << "align" << QVariant(int(Qt::AlignJustify));
    // \qr comes after the "x" but before \par, and still applies to the whole paragraph.
    QTest::newRow("alignment is the paragraph's, taken at its end")
        << rtf("x\\qr\\par y") << "x"
        << "align" << QVariant(int(Qt::AlignRight));
    QTest::newRow("pard resets") << rtf("\\qc a\\par\\pard x") << "x"
                                 << "align" << QVariant(int(Qt::AlignLeft));
    QTest::newRow("li") << rtf("\\li1440 x") << "x"
                        << "left" << QVariant(inch);
    QTest::newRow("ri") << rtf("\\ri1440 x") << "x"
                        << "right" << QVariant(inch);
    QTest::newRow("fi negative") << rtf("\\fi-1440\\li2880 x") << "x"
                                 << "first" << QVariant(-inch);
    QTest::newRow("tx") << rtf("\\tx1440 x") << "x"
                        << "tab" << QVariant(inch);
    // \tx counts from the margin, the expected value from where the first line starts. That line
    // starts at 720 - 360 = 360, so the stop at 720 lies 360 twips further on.
    QTest::newRow("tx measured from the first line's start")
        << rtf("\\fi-360\\li720\\tx720 \\bullet\\tab x") << "x"
        << "tab" << QVariant(Twips::toPixels(360));
    // The number does not fit an integer, so it must be limited while it is read and must not wrap
    // round. The upper limit is 1638 points, or 3276 half points.
    QTest::newRow("huge font size clamped") << rtf("\\fs99999999999999999999 x") << "x"
                                            << "size" << QVariant(1638.0);
    QTest::newRow("huge indent clamped") << rtf("\\li-99999999999 x") << "x"
                                         << "left" << QVariant(Twips::toPixels(-31680));
}

// Looks for the probe, reads the formats at that place and picks out the one property named by the
// row.
void TestRtfReader::readsFormats()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, probe);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    QTextDocument document;
    QVERIFY(RtfReader::read(input, document).ok());
    // find() stops at the first match, so a row must not use the probe's letter earlier in its
    // visible text.
    const QTextCursor found = document.find(probe);
    QVERIFY2(!found.isNull(), qPrintable(textOf(document)));
    QTextCursor cursor(&document);
    // charFormat() describes the character before the cursor, so the cursor goes just behind the
    // first character of the probe.
    cursor.setPosition(found.selectionStart() + 1);
    const QTextCharFormat chars = cursor.charFormat();
    const QTextBlockFormat block = cursor.blockFormat();

    // Stays invalid for a property name not listed below, which makes the comparison fail instead
    // of passing unnoticed. A paragraph without tab stops gives -1, a value no row expects.
    QVariant actual;
    if (property == "bold")
        actual = chars.fontWeight() == QFont::Bold;
    else if (property == "italic")
        actual = chars.fontItalic();
    else if (property == "underline")
        actual = chars.fontUnderline();
    else if (property == "strike")
        actual = chars.fontStrikeOut();
    else if (property == "size")
        actual = chars.fontPointSize();
    else if (property == "family")
        actual = chars.fontFamilies().toStringList().value(0);
    else if (property == "color")
        actual = chars.hasProperty(QTextFormat::ForegroundBrush) ? chars.foreground().color().name()
                                                                 : QString();
    else if (property == "align")
        actual = int(block.alignment() & Qt::AlignHorizontal_Mask);
    else if (property == "left")
        actual = int(block.leftMargin());
    else if (property == "right")
        actual = int(block.rightMargin());
    else if (property == "first")
        actual = int(block.textIndent());
    else if (property == "tab")
        actual = block.tabPositions().isEmpty() ? -1 : int(block.tabPositions().first().position);
    QCOMPARE(actual, expected);
}

void TestRtfReader::survivesMalformedInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text"); // what is still readable

    QTest::newRow("missing closing braces") << QByteArray("{\\rtf1 a{\\b b{c") << "abc";
    QTest::newRow("closing brace too many") << QByteArray("{\\rtf1 a}}}b") << "a";
    // "x" lies in the innermost group and "y" after all the closing braces. Levels beyond any
    // depth limit still have to be counted: otherwise the closing braces would end the document
    // too soon and "y" would be dropped as text after the last brace.
    QTest::newRow("100000 deep nesting")
        << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "y}"
        << "xy";
    QTest::newRow("100000 deep, never closed")
        << QByteArray("{\\rtf1 a") + QByteArray(100000, '{') + "\\b x"
        << "ax";
    // Skipping has to work at this depth too, or "00" and "A;" would show up as text.
    QTest::newRow("skipped destination beyond the depth bound")
        << QByteArray("{\\rtf1 ") + QByteArray(500, '{') + "{\\pict 00}{\\fonttbl\\f0 A;}x" +
               QByteArray(500, '}') + "y}"
        << "xy";
    QTest::newRow("truncated u escape") << QByteArray("{\\rtf1 ab\\u12") << "ab";
    QTest::newRow("u at the end") << QByteArray("{\\rtf1 ab\\u") << "ab";
    QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 ab\\") << "ab";
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 ab\\'4") << "ab";
    // Without two hex digits only the backslash and the apostrophe are dropped; the letters stay
    // as text.
    QTest::newRow("hex escape without digits") << QByteArray("{\\rtf1 a\\'zz}") << "azz";
    // A number no character can have gives one replacement character. The "x" is its fallback and
    // is skipped as usual.
    QTest::newRow("u out of range") << QByteArray("{\\rtf1 \\u99999999999 x}") << "\uFFFD";
    // The skip count exceeds what is left, so "abc" goes and the skipping ends at the brace.
    QTest::newRow("huge uc") << QByteArray("{\\rtf1 \\uc999999999 \\u8364 abc}") << "€";
    // The length runs past the end of the input, so everything after the blank counts as data.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin99999999999 b}") << "a";
    // A negative length skips nothing, and reading goes on with "b".
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
    QTest::newRow("overlong control word")
        << QByteArray("{\\rtf1 a\\") + QByteArray(5000, 'b') + " c}"
        << "ac";
    // The length of 14 is given because a zero byte lies in the middle: 8 bytes up to "a", 3
    // control bytes, then a blank, "b" and the brace.
    QTest::newRow("nul and control bytes") << QByteArray("{\\rtf1 a\0\1\x1f b}", 14) << "a b";
    QTest::newRow("font table never closed") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial") << "";
    QTest::newRow("huge font and colour numbers")
        << QByteArray("{\\rtf1{\\fonttbl{\\f99999999999 A;}}\\f-99999999999\\cf99999999999 x}")
        << "x";
}

// Damage after a valid start is not an error: read() must report success and keep the text it
// could make out.
void TestRtfReader::survivesMalformedInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QTextDocument document;
    QVERIFY(RtfReader::read(input, document).ok());
    QCOMPARE(textOf(document), text);
}

void TestRtfReader::survivesRandomBytes()
{
    // Random bytes behind a valid start, and random bytes made of the characters that matter to
    // the reader: every run ends with a document, whatever its text.
    QRandomGenerator random(20240611);
    // Braces, backslashes, digits and the letters of common control words make valid pieces of RTF
    // likely, which evenly spread bytes would seldom produce. The two high bytes bring in the code
    // page. The generator has a fixed seed, so a failing run can be repeated.
    const QByteArray alphabet = "{}\\'*0123456789abcdefuclnprstxbiq- ;?\x80\xe9\n";
    for (int run = 0; run < 300; ++run) {
        QByteArray data = "{\\rtf1 ";
        const int size = int(random.bounded(1, 4000));
        for (int i = 0; i < size; ++i) {
            // Odd runs take any byte value and even runs take from the alphabet, 150 runs of each.
            data += run % 2 ? char(random.bounded(256))
                            : alphabet[int(random.bounded(int(alphabet.size())))];
        }
        QTextDocument document;
        QVERIFY(RtfReader::read(data, document).ok());
        // An input byte may give at most one character. The 1 is for the final paragraph
        // separator, which characterCount() includes even in an empty document.
        QVERIFY(document.characterCount() <= data.size() + 1);
        document.documentLayout()->documentSize(); // laying it out must not fail either
    }
}

void TestRtfReader::refusesWhatIsNotRichText_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    const QString notRtf = QStringLiteral("Il file non è in formato RTF (testo formattato).");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("Il file è vuoto.");
    QTest::newRow("plain text") << QByteArray("Guida di Provasta") << notRtf;
    // The RTF start must come first, with only blanks or a byte order mark before it; finding it
    // further on is not enough.
    QTest::newRow("html") << QByteArray("<html><body>{\\rtf1}</body></html>") << notRtf;
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << notRtf;
    // The 7 bytes of the header put this input just over the limit, so only its size can be the
    // reason for the refusal.
    QTest::newRow("too big") << QByteArray("{\\rtf1 ") + QByteArray(RtfReader::kMaxBytes, 'a')
                             << QStringLiteral("Il file è troppo grande (più di 16 MB).");
}

void TestRtfReader::refusesWhatIsNotRichText()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QTextDocument document;
    // Text from an earlier load must be gone after a refusal; without it the final check would
    // pass on a document that was empty all along.
    document.setPlainText(QStringLiteral("testo di prima"));
    const Esito esito = RtfReader::read(input, document);
    QCOMPARE(esito.errore, message);
    QVERIFY(document.isEmpty());
}

void TestRtfReader::readFileNamesTheReason()
{
    QTemporaryDir dir;
    QTextDocument document;
    QCOMPARE(RtfReader::readFile(dir.filePath(QStringLiteral("manca.rtf")), document).errore,
             QStringLiteral("Il file non esiste."));
    // A directory exists but cannot be read as a file, so it has a message of its own, different
    // from that of a missing file.
    QCOMPARE(RtfReader::readFile(dir.path(), document).errore,
             QStringLiteral("Il nome non indica un file."));
    QFile file(dir.filePath(QStringLiteral("ok.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rtf("Ciao"));
    // Closing writes out the buffered bytes; before that the reader could find an empty file.
    file.close();
    QVERIFY(RtfReader::readFile(file.fileName(), document).ok());
    QCOMPARE(textOf(document), QStringLiteral("Ciao"));
}

void TestRtfReader::readsTheProgramHelp()
{
    // The help shipped with the program uses the reader's features: headings, bold, lists,
    // escapes. Its text must come out clean.
    QTextDocument document;
    // PROVASTA_SOURCE_DIR must be a string literal set by the build, because it is joined with the
    // path at compile time.
    const Esito esito =
        RtfReader::readFile(QStringLiteral(PROVASTA_SOURCE_DIR "/share/Provasta.rtf"), document);
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    const QString text = textOf(document);
    for (const QString &expected :
         {QStringLiteral("Che cosa fa il programma"), QStringLiteral("è valida"),
          QStringLiteral("provasta-archivio nuovo FILE"),
          QStringLiteral("provasta-archivio esempio FILE"), QStringLiteral("PROVA NON VALIDA"),
          QStringLiteral("[kg/cm²]"), QStringLiteral("cm⁴"), QStringLiteral("α"),
          // Every special character of the help, as the window shows it.
          QStringLiteral("f = n × (Q / 100) × L⁴ / (384 × E × J)"), QStringLiteral("d = B − w"),
          QStringLiteral("2500 kg/m³"), QStringLiteral("“PROVA VALIDA”"),
          QStringLiteral("•\tAIUTO – apre questa guida."), QStringLiteral("si può"),
          QStringLiteral("più righe"), QStringLiteral("lì.")}) {
        QVERIFY2(text.contains(expected), qPrintable(expected));
    }
    // A backslash or brace left over would mean that markup leaked into the text, and a
    // replacement character that an escape could not be decoded. The help itself therefore cannot
    // show any of these characters.
    QVERIFY(!text.contains(u'\\'));
    QVERIFY(!text.contains(u'{'));
    QVERIFY(!text.contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(!text.contains(QStringLiteral("Guida di Provasta"))); // the info group
}

// Ties the wording of the help to the program: renaming a button, a command or a heading in the
// help means changing the phrase here too. The loop stops at the first phrase not found and prints
// it.
void TestRtfReader::helpDescribesTheWholeProgram()
{
    QTextDocument document;
    QVERIFY(RtfReader::readFile(QStringLiteral(PROVASTA_SOURCE_DIR "/share/Provasta.rtf"), document)
                .ok());
    const QString text = textOf(document);
    // The readings window, the test report, the first start, every command of the tool and
    // the office archive each have their place; the help is read-only, and there are five
    // documents.
    for (const QString &expected :
         {QStringLiteral("Le letture della prova di carico"),
          QStringLiteral("COMPARATORI"),
          QStringLiteral("Riempi dal lavoro…"),
          QStringLiteral("RIPORTA"),
          QStringLiteral("Ripristina"),
          QStringLiteral("Il verbale di prova di carico"),
          QStringLiteral("STAMPA VERBALE"),
          QStringLiteral("primo avvio"),
          QStringLiteral("LEGGIMI.txt"),
          QStringLiteral("provasta-archivio nuovo FILE"),
          QStringLiteral("provasta-archivio esempio FILE"),
          QStringLiteral("provasta-archivio stampa ARCHIVIO CONTATORE DOCUMENTO FILE.pdf"),
          QStringLiteral("provasta-archivio stampa ARCHIVIO tutti DOCUMENTO CARTELLA"),
          QStringLiteral("provasta-archivio letture ARCHIVIO CONTATORE --importa FILE.csv"),
          QStringLiteral("provasta-archivio letture ARCHIVIO CONTATORE --esporta FILE.csv"),
          QStringLiteral("provasta-archivio verifica ARCHIVIO CONTATORE"),
          QStringLiteral("provasta-archivio copia SORGENTE DESTINAZIONE"),
          QStringLiteral("L'archivio condiviso dello studio"),
          QStringLiteral("tipo=postgresql"),
          QStringLiteral("Password dell'archivio"),
          QStringLiteral("LETTURA MANCANTE"),
          QStringLiteral("si legge soltanto")}) {
        QVERIFY2(text.contains(expected), qPrintable(expected));
    }
    // These phrases say "four documents" and "is not saved", which would contradict the five
    // documents and the read-only help described above.
    QVERIFY(!text.contains(QStringLiteral("quattro documenti")));
    QVERIFY(!text.contains(QStringLiteral("non viene salvato")));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
