/*
 * Turns spreadsheet text into blocks of cells and back, and settles the cases of a paste that need
 * no reading of cells.
 */
#include "SheetModel.h"

#include <algorithm>

QList<QStringList> SheetModel::blockFromText(const QString &text)
{
    // "1\t2\r\n3\t4\n" gives two rows of two cells; an empty text gives no rows.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> block;
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        block << line.split(QLatin1Char('\t'));
    }
    return block;
}

QString SheetModel::textFromBlock(const QList<QStringList> &block)
{
    QString text;
    // The last line gets its line end too, which blockFromText drops again, so a copied block
    // comes back with the same rows.
    for (const QStringList &line : block)
        text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

std::optional<Esito> SheetModel::settledBeforeReading(int row, int column, qsizetype rows,
                                                      const QList<QStringList> &block)
{
    if (row < 0 || column < 0 || row > rows)
        return Esito::rifiuto(QStringLiteral("La cella indicata non è nella tabella."));
    if (row == rows && block.size() == 1 &&
        std::all_of(block[0].begin(), block[0].end(),
                    [](const QString &cell) { return cell.trimmed().isEmpty(); }))
        return Esito::fatto();
    return std::nullopt;
}
