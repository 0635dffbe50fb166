// Reading a 1 MB help file into the help window (read, set in its box, laid out), against
// `unrtf --html` converting the same file (the peer), one of each per round; medians.
// Prints rows "figure<TAB>median<TAB>peer<TAB>unit".
#include "Timing.h"
#include "help/HelpWindow.h"
#include "help/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using timing::median;
using timing::milliseconds;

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

bool runUnrtf(const QString &file)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // unrtf writes the pictures it meets into its working folder.
    process.setWorkingDirectory(QFileInfo(file).absolutePath());
    process.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), file});
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 11;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Provasta.rtf"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(generatedHelp(1024 * 1024));
    }
    if (!runUnrtf(file)) {
        std::fprintf(stderr, "unrtf non trovato: nessun confronto\n");
        return 1;
    }

    // The program keeps one help window and loads the file at every opening.
    HelpWindow window;
    auto *box = window.findChild<QTextEdit *>();
    std::vector<double> ours, reader, unrtf;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(milliseconds([&] {
            window.loadHelp(file, {file});
            box->document()->documentLayout()->documentSize();
        }));
        reader.push_back(milliseconds([&] {
            QTextDocument document;
            RtfReader::readFile(file, document);
        }));
        unrtf.push_back(milliseconds([&] { runUnrtf(file); }));
    }
    // QByteArray::number always writes the point, whatever the locale.
    const auto ms = [](double v) { return QByteArray::number(v, 'f', 3); };
    std::printf("help 1 MB: into the help window, vs unrtf\t%s\t%s\tms\n",
                ms(median(ours)).constData(), ms(median(unrtf)).constData());
    std::printf("help 1 MB: RtfReader alone, vs unrtf\t%s\t%s\tms\n",
                ms(median(reader)).constData(), ms(median(unrtf)).constData());
    return 0;
}
