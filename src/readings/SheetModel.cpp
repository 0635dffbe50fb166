#include "SheetModel.h"

QList<QStringList> SheetModel::blockFromText(const QString &text)
{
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
    for (const QStringList &line : block)
        text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}
