// The test report of a test of 20 rows and of 200 rows, each printed in a process of its own,
// the whole road (template rendered, pages laid out with their kept groups, diagram drawn, PDF/A
// written), against the floor: the same finished HTML printed to PDF by Qt alone
// (QTextDocument::print), also each in a process of its own, in turn with the report. A layout
// that grows with the square of the document shows as a page of the 200 rows costing more than
// a page of the 20.
//
// Without arguments it runs itself and prints rows "figure<TAB>median<TAB>floor<TAB>unit"; with
// "--report ROWS" or "--floor ROWS" it prints once and writes "<milliseconds><TAB><pages>" (0
// pages for the floor: Qt lays out a copy of its text and does not tell).
#include "../tests/print/TestArchive.h"
#include "../tests/print/VerbaleFixtures.h"
#include "Timing.h"
#include "print/DocumentPrinter.h"
#include "print/VerbaleReport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 9;

struct Printed
{
    double ms = -1;
    int pages = 0;
};

ArchiveRecord archived()
{
    ArchiveRecord record = TestArchive::workedExample();
    record.insert(QStringLiteral("contatore"), QStringLiteral("1"));
    return record;
}

// One print in this process: the report's whole road, or Qt alone on the report's HTML.
Printed printOnce(bool floor, int rows, const QString &pdf)
{
    const LoadTest test = VerbaleFixtures::testOfRows(rows);
    Printed printed;
    if (!floor) {
        printed.ms = timing::milliseconds([&] {
            PrintedDocument document;
            if (!VerbaleReport::produce(archived(), test, document).ok() ||
                !DocumentPrinter::toPdf(document, pdf, &printed.pages).ok())
                printed.pages = -1;
        });
        return printed;
    }
    PrintedDocument unused;
    QString html;
    if (!VerbaleReport::produce(archived(), test, unused, VerbaleReport::templateFile(), &html)
             .ok())
        return printed;
    printed.ms = timing::milliseconds([&] {
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
        document.setHtml(html);
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        document.print(&writer);
    });
    return printed;
}

// The same in a fresh process.
Printed printInProcess(const QString &self, bool floor, int rows)
{
    QProcess child;
    child.start(self, {floor ? QStringLiteral("--floor") : QStringLiteral("--report"),
                       QString::number(rows)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split('\t');
    if (fields.size() != 2)
        return {};
    return {fields[0].toDouble(), fields[1].toInt()};
}

struct Figures
{
    double report = 0;
    double floor = 0;
    int pages = 0;
};

// Report and floor in turn, so that a machine growing slower or faster weighs on both.
bool measure(const QString &self, int rows, Figures &figures)
{
    std::vector<double> report;
    std::vector<double> floor;
    for (int run = 0; run < kRuns; ++run) {
        const Printed r = printInProcess(self, false, rows);
        const Printed f = printInProcess(self, true, rows);
        if (r.ms < 0 || f.ms < 0 || r.pages <= 0)
            return false;
        report.push_back(r.ms);
        floor.push_back(f.ms);
        figures.pages = r.pages;
    }
    figures.report = timing::median(report);
    figures.floor = timing::median(floor);
    return true;
}

void row(const QString &figure, double median, double floor)
{
    // QByteArray::number always writes the point, whatever the locale.
    std::printf("%s\t%s\t%s\tms\n", qPrintable(figure),
                QByteArray::number(median, 'f', 3).constData(),
                QByteArray::number(floor, 'f', 3).constData());
}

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
    const QStringList args = app.arguments();
    if (args.size() == 3) {
        const Printed printed = printOnce(args[1] == QLatin1String("--floor"), args[2].toInt(),
                                          dir.filePath(QStringLiteral("out.pdf")));
        if (printed.ms < 0 || printed.pages < 0)
            return 1;
        std::printf("%s\t%d\n", QByteArray::number(printed.ms, 'f', 3).constData(), printed.pages);
        return 0;
    }

    Figures few;
    Figures many;
    if (!measure(app.applicationFilePath(), 20, few) ||
        !measure(app.applicationFilePath(), 200, many))
        return 1;
    row(QStringLiteral("verbale 20 rows, %1 pages (floor: Qt alone)").arg(few.pages), few.report,
        few.floor);
    row(QStringLiteral("verbale 200 rows, %1 pages (floor: Qt alone)").arg(many.pages), many.report,
        many.floor);
    // A page of the long report against a page of the short one.
    row(QStringLiteral("verbale a page of 200 rows (floor: of 20)"), many.report / many.pages,
        few.report / few.pages);
    return 0;
}
