#include "BatchFileName.h"

#include <QStringView>
#include <QTextBoundaryFinder>

namespace {

// What no file name nor line on a terminal should hold: control characters (a line break, a
// tab, the escape that starts a terminal's commands), the invisible characters that turn text
// around or hide in it (format marks, line and paragraph separators), and what is no character
// at all (a surrogate alone, a code point Unicode does not assign).
bool controlOrInvisible(char32_t c)
{
    if (c < 0x20 || c == 0x7f)
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// What a file name cannot hold on the systems an office shares files on: the above, the path
// separators and the rest of what Windows refuses.
bool unsafeInName(char32_t c)
{
    return controlOrInvisible(c) || (c < 0x80 && QStringView(u"<>:\"/\\|?*").contains(QChar(c)));
}

// text with "_" for each character unsafe says.
template <typename Unsafe> QString replacing(const QString &text, Unsafe unsafe)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (unsafe(QChar::surrogateToUcs4(c, text.at(i + 1))))
                safe += QLatin1Char('_');
            else
                safe += text.mid(i, 2);
            ++i;
        } else {
            safe += unsafe(c.unicode()) ? QChar(u'_') : c;
        }
    }
    return safe;
}

} // namespace

QString BatchFileName::of(qint64 counter, const QString &owner)
{
    const QString safe =
        cutToBytes(
            replacing(owner.normalized(QString::NormalizationForm_C).trimmed(), unsafeInName),
            ownerBytes)
            .trimmed();
    if (safe.isEmpty())
        return QStringLiteral("%1.pdf").arg(counter);
    return QStringLiteral("%1-%2.pdf").arg(QString::number(counter), safe);
}

QString BatchFileName::cutToBytes(const QString &text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        used += QStringView(text).mid(kept, at - kept).toUtf8().size();
        if (used > bytes)
            break;
        kept = at;
    }
    if (kept > 0)
        return text.left(kept);
    QString cut;
    used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        used += QStringView(text).mid(i, units).toUtf8().size();
        if (used > bytes)
            break;
        cut += text.mid(i, units);
        i += units;
    }
    return cut;
}

QString BatchFileName::forTerminal(const QString &line)
{
    return replacing(line, [](char32_t c) { return c != U'\n' && controlOrInvisible(c); });
}
