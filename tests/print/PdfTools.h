#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The PDF files the program writes, read back with poppler's tools (package poppler-utils), as
// an engineer or an office would open them.
namespace PdfTools {

struct Output
{
    bool ok = false;
    QString text;  // standard output, UTF-8
    QString error; // why it did not run, for the test's message
};

inline Output run(const QString &tool, const QStringList &args)
{
    QProcess process;
    process.start(tool, args);
    Output out;
    if (!process.waitForStarted()) {
        out.error =
            tool + QStringLiteral(" non si avvia: installare poppler-utils (scripts/setup)");
        return out;
    }
    process.waitForFinished(60000);
    out.text = QString::fromUtf8(process.readAllStandardOutput());
    out.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!out.ok)
        out.error = tool + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
    return out;
}

// The text of each page, in reading order; with layout, as it stands on the page (a table's row
// on one line).
inline QStringList pages(const QString &pdf, QString *error = nullptr, bool layout = false)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")};
    if (layout)
        args.prepend(QStringLiteral("-layout"));
    const Output out = run(QStringLiteral("pdftotext"), args);
    if (!out.ok) {
        if (error)
            *error = out.error;
        return {};
    }
    QStringList pages = out.text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace PdfTools
