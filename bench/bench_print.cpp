// Printing each of the four documents to a PDF/A file, the whole road (formula, template found
// and parsed, archive read, record rendered, pages laid out and written), against the floor:
// the same finished HTML put into a QTextDocument and printed to PDF by Qt alone. Also the
// records with the longest values an archive from elsewhere may hold: one unbroken text of
// 300,000 characters as the description, and as the owner (which the letter prints five
// times). The test report of a test of 60 rows and 8 gauges with its load-deflection diagram,
// against the same report without the diagram. Medians of repeated runs, printed as rows
// "figure<TAB>median<TAB>floor<TAB>unit".
#include "../tests/print/TestArchive.h"
#include "../tests/print/VerbaleFixtures.h"
#include "SilentDialogs.h"
#include "Timing.h"
#include "print/DocumentPrinter.h"
#include "print/ReportControl.h"
#include "print/SelectionFormula.h"
#include "print/VerbaleReport.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using timing::medianMs;

// Qt alone: the finished HTML into a document, printed on A4 at the same resolution.
void qtAlone(const QString &html, const QString &pdf)
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    document.setHtml(html);
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    document.print(&writer);
}

// The whole road of the test report from its record and readings into a PDF/A file.
bool printVerbale(const ArchiveRecord &record, const LoadTest &test, const QString &templateName,
                  const QString &pdf)
{
    PrintedDocument document;
    return VerbaleReport::produce(record, test, document, templateName).ok() &&
           DocumentPrinter::toPdf(document, pdf).ok();
}

// The installed report without its diagram, in folder.
QString verbaleWithoutDiagram(const QString &share, const QDir &folder)
{
    QFile installed(QDir(share).filePath(VerbaleReport::templateFile()));
    if (!installed.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = installed.readAll();
    text.replace("{{" + VerbaleReport::diagramInsert().toUtf8() + "}}", "");
    const QString path = folder.filePath(QStringLiteral("verbale-senza-diagramma.rpt"));
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size())
        return {};
    return path;
}

struct Case
{
    QString figure;
    QString report;
    qint64 counter;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const QString share =
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../share"));
    QDir::setCurrent(share);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("lavori.mdb"));
    if (!TestArchive::create(archive) ||
        TestArchive::insert(archive, TestArchive::workedExample()) != 1)
        return 1;
    const QString word(300000, QLatin1Char('x'));
    ArchiveRecord longDescription = TestArchive::workedExample();
    longDescription.insert(QStringLiteral("Descrizione"), word);
    ArchiveRecord longOwner = TestArchive::withOwner(TestArchive::workedExample(), word);
    if (TestArchive::insert(archive, longDescription) != 2 ||
        TestArchive::insert(archive, longOwner) != 3)
        return 1;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    SilentDialogs dialogs;

    QList<Case> cases;
    for (const char *report : {"docprel.rpt", "daticol.rpt", "RelCol.rpt", "Nomina.rpt"})
        cases << Case{QStringLiteral("print %1 to PDF/A").arg(QLatin1String(report)),
                      QString::fromLatin1(report), 1};
    cases << Case{QStringLiteral("print docprel.rpt, 300,000-char description"),
                  QStringLiteral("docprel.rpt"), 2};
    cases << Case{QStringLiteral("print Nomina.rpt, 300,000-char owner"),
                  QStringLiteral("Nomina.rpt"), 3};

    for (const Case &c : cases) {
        ReportControl control(dialogs);
        control.setDestination(ReportControl::Destination::File);
        control.setPrintFileName(pdf);
        control.setReportFileName(c.report);
        control.setSelectionFormula(SelectionFormula::forCounter(c.counter));
        control.setDataFile(archive);
        if (!control.start().ok())
            return 1;
        const QString html = control.renderedHtml().first();
        const int runs = c.counter == 1 ? 25 : 5;
        const double whole = medianMs([&] { control.start(); }, runs);
        const double floor = medianMs([&] { qtAlone(html, pdf); }, runs);
        // QByteArray::number always writes the point, whatever the locale.
        std::printf("%s\t%s\t%s\tms\n", qPrintable(c.figure),
                    QByteArray::number(whole, 'f', 3).constData(),
                    QByteArray::number(floor, 'f', 3).constData());
    }

    ArchiveRecord record = TestArchive::workedExample();
    record.insert(QStringLiteral("contatore"), QStringLiteral("1"));
    const LoadTest test = VerbaleFixtures::longTest();
    const QString plain = verbaleWithoutDiagram(share, QDir(dir.path()));
    if (plain.isEmpty() || !printVerbale(record, test, VerbaleReport::templateFile(), pdf) ||
        !printVerbale(record, test, plain, pdf))
        return 1;
    const double whole =
        medianMs([&] { printVerbale(record, test, VerbaleReport::templateFile(), pdf); }, 15);
    const double floor = medianMs([&] { printVerbale(record, test, plain, pdf); }, 15);
    std::printf("print verbale.rpt 60x8 (floor: no diagram)\t%s\t%s\tms\n",
                QByteArray::number(whole, 'f', 3).constData(),
                QByteArray::number(floor, 'f', 3).constData());
    return 0;
}
