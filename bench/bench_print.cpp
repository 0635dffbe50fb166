// Printing each of the four documents to a PDF file, the whole road (formula, template found
// and parsed, archive read, record rendered, pages laid out and written), against the floor:
// the same finished HTML put into a QTextDocument and printed to PDF. Medians of repeated runs,
// printed as rows "figure<TAB>median<TAB>floor<TAB>unit".
#include "../tests/print/TestArchive.h"
#include "print/DocumentPrinter.h"
#include "print/ReportControl.h"
#include "print/SelectionFormula.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A dialog seam that only counts: the benchmark never shows anything.
class SilentDialogs : public Dialogs
{
public:
    void message(QWidget *, const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    QString inputBox(QWidget *, const QString &, const QString &, const QString &d) override
    {
        return d;
    }
    std::optional<QString> openFile(QWidget *, const QString &, int) override { return {}; }
    void setPointer(Pointer) override {}
};

double medianMs(const std::function<void()> &work, int runs)
{
    work(); // warm-up: fonts and plugins loaded once
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
    const QString archive = dir.filePath(QStringLiteral("lavori.mdb"));
    if (!TestArchive::create(archive) ||
        TestArchive::insert(archive, TestArchive::workedExample()) != 1)
        return 1;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    SilentDialogs dialogs;
    const int runs = 25;

    for (const char *report : {"docprel.rpt", "daticol.rpt", "RelCol.rpt", "Nomina.rpt"}) {
        ReportControl control(dialogs);
        control.setDestination(ReportControl::Destination::File);
        control.setPrintFileName(pdf);
        control.setReportFileName(QString::fromLatin1(report));
        control.setSelectionFormula(SelectionFormula::forCounter(1));
        control.setDataFile(archive);
        if (!control.start().ok())
            return 1;
        const QString html = control.renderedHtml().first();

        const double whole = medianMs([&] { control.start(); }, runs);
        const double floor = medianMs(
            [&] {
                QTextDocument document;
                document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
                document.setHtml(html);
                DocumentPrinter::toPdf(document, pdf);
            },
            runs);
        // QByteArray::number always writes the point, whatever the locale.
        std::printf("print %s to PDF\t%s\t%s\tms\n", report,
                    QByteArray::number(whole, 'f', 3).constData(),
                    QByteArray::number(floor, 'f', 3).constData());
    }
    return 0;
}
