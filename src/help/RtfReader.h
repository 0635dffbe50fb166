#pragma once

#include "RtfScanner.h"
#include "core/Esito.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QTextCursor>

#include <optional>

class QTextBlockFormat;
class QTextCharFormat;
class QTextDocument;

// Reads rich text (RTF) into a QTextDocument: groups, paragraphs and line breaks, tabs, bold,
// italic, underline, strike, font size, fonts, text colours, alignment, indents, spacing, tab
// stops, code-page and Unicode escapes and the special characters. Destinations that are not
// shown (pictures, info, style sheet, headers, footers, objects, \* groups) are skipped whole.
//
// The file comes from outside and is never trusted: its size and the nesting depth are
// bounded, numbers are clamped, and a truncated or damaged file gives the text read so far.
class RtfReader
{
public:
    // Groups nested deeper than this are read as part of the group that encloses them.
    static constexpr int kMaxDepth = 200;
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    // Replaces the content of document with the rich text in data. Refuses, with an Italian
    // message and an empty document, what is not rich text or is too big.
    // complete, when given, tells whether the text reached the end of its outer group: false
    // for a file cut short, whose text so far is still read.
    static Esito read(QByteArrayView data, QTextDocument &document, bool *complete = nullptr);
    // The same for a file; the message also says when the file is missing or unreadable.
    static Esito readFile(const QString &path, QTextDocument &document, bool *complete = nullptr);

private:
    enum class Destination
    {
        Text,
        FontTable,
        ColorTable
    };

    struct CharState
    {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        int halfPoints = 24;
        int font = 0;
        int color = -1;
        bool operator==(const CharState &) const = default;
    };

    struct ParaState
    {
        Qt::Alignment alignment = Qt::AlignLeft;
        int leftIndent = 0; // twips, like all the distances below
        int rightIndent = 0;
        int firstIndent = 0;
        int spaceBefore = 0;
        int spaceAfter = 0;
        QList<int> tabStops;
    };

    struct GroupState
    {
        CharState chars;
        ParaState para;
        int unicodeSkip = 1;
        Destination destination = Destination::Text;
    };

    explicit RtfReader(QTextDocument &document);

    void parse(QByteArrayView data);
    void openGroup();
    void closeGroup();
    void readControl();
    void controlSymbol(char symbol);
    void controlWord(QByteArrayView word, bool hasParam, int param);
    void startSkipping();

    void plainByte(uchar byte);
    void encodedByte(uchar byte);
    void flushBytes();
    bool skipsFallback();
    void emitChar(QChar c);
    void emitText(const QString &text);
    void paragraph();
    void flushRun();
    void finish();

    void setCodePage(int codePage);
    void commitFont();
    void commitColor();
    QTextCharFormat charFormat(const CharState &chars) const;
    static QTextBlockFormat blockFormat(const ParaState &para);

    QTextDocument &m_document;
    QTextCursor m_cursor;
    RtfScanner m_in;
    bool m_finished = false;

    GroupState m_state;
    QList<GroupState> m_stack;
    int m_flatDepth = 0; // groups beyond kMaxDepth, read without a state of their own
    int m_skipDepth = 0; // > 0 while inside a destination that is skipped
    int m_fallbackToSkip = 0;

    QString m_run;
    CharState m_runChars;

    bool m_windows1252 = true;
    std::optional<QStringDecoder> m_decoder;
    QByteArray m_pendingBytes;

    int m_defaultFont = 0;
    QHash<int, QString> m_fonts;
    int m_fontNumber = 0;
    QString m_fontName;

    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorGiven = false;
};
