#pragma once

#include <QString>
#include <QStringView>

// Blanks of the job's text fields: where a reader trims, only the blank ' ' goes; a tab, a
// line break or a no-break space is part of the text.
class Blanks
{
public:
    static QStringView trimmed(QStringView text)
    {
        qsizetype from = 0;
        qsizetype to = text.size();
        while (from < to && text.at(from) == QLatin1Char(' '))
            ++from;
        while (to > from && text.at(to - 1) == QLatin1Char(' '))
            --to;
        return text.mid(from, to - from);
    }

    static QStringView withoutTrailing(QStringView text)
    {
        qsizetype to = text.size();
        while (to > 0 && text.at(to - 1) == QLatin1Char(' '))
            --to;
        return text.left(to);
    }

    // Empty, or nothing but blanks.
    static bool only(QStringView text) { return trimmed(text).isEmpty(); }
};
