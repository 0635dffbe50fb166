// Reading a 1 MB help file: our RTF reader into a QTextDocument, against `unrtf --html` on the
// same file, run side by side (one of each per round) and reported as medians.
#include "ui/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A help-like document: headings, bold and italic runs, lists, escapes, Unicode, tables of
// fonts and colours, a skipped picture now and then.
QByteArray generatedHelp(qsizetype size)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
                     "{\\colortbl;\\red0\\green51\\blue128;\\red128\\green32\\blue0;}"
                     "{\\info{\\title Guida}}\n";
    for (int section = 0; rtf.size() < size; ++section) {
        rtf += "\\pard\\sb240\\sa100\\plain\\fs28\\b\\cf1 Sezione " + QByteArray::number(section) +
               ": la prova di carico\\par\n";
        rtf += "\\pard\\qj\\sa80\\plain\\fs20 Il solaio \\'e8 caricato con elementi di peso noto; "
               "la {\\b freccia letta} resta {\\i minore} della freccia teorica \\u8776? e la "
               "prova \\'e8 {\\ul valida}. Carico q = p \\'d7 b / B [kg/m\\'b2]\\par\n";
        for (int item = 0; item < 4; ++item)
            rtf += "\\pard\\fi-284\\li568\\tx568\\sa40 \\bullet\\tab {\\b\\cf2 esegui} "
                   "\\endash{} apre l\\rquote introduzione dei dati\\par\n";
        if (section % 20 == 0)
            rtf += "{\\pict\\pngblip " + QByteArray(2000, 'a') + "}\n";
    }
    return rtf + "}";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

bool runUnrtf(const QString &file)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), file});
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 21;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Provasta.rtf"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(generatedHelp(1024 * 1024));
    }
    const bool haveUnrtf = runUnrtf(file);

    std::vector<double> ours, oursLaidOut, unrtf, processStart;
    qsizetype characters = 0;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(milliseconds([&] {
            QTextDocument document;
            RtfReader::readFile(file, document);
            characters = document.characterCount();
        }));
        oursLaidOut.push_back(milliseconds([&] {
            QTextDocument document;
            RtfReader::readFile(file, document);
            document.setTextWidth(440); // the help box, in pixels
            document.documentLayout()->documentSize();
        }));
        if (haveUnrtf) {
            unrtf.push_back(milliseconds([&] { runUnrtf(file); }));
            processStart.push_back(
                milliseconds([] { QProcess::execute(QStringLiteral("true"), {}); }));
        }
    }

    std::printf("file: %lld bytes, %lld characters read, %d rounds, medians\n",
                qlonglong(QFileInfo(file).size()), qlonglong(characters), rounds);
    std::printf("RtfReader::readFile into QTextDocument   %8.1f ms\n", median(ours));
    std::printf("  the same, then laid out 440 px wide    %8.1f ms\n", median(oursLaidOut));
    if (haveUnrtf) {
        std::printf("unrtf --html (whole process)             %8.1f ms\n", median(unrtf));
        std::printf("  of which starting a process (true)     %8.1f ms\n", median(processStart));
        std::printf("ratio unrtf / RtfReader                  %8.2f\n",
                    median(unrtf) / median(ours));
    } else {
        std::printf("unrtf not found: no comparison\n");
    }
    return 0;
}
