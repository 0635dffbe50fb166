// libFuzzer target for the help's RTF reader: every input must end in a document or a
// refusal, never a crash, a hang or a sanitizer report. The document is also laid out, as the
// help window would.
#include "help/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

// Fontconfig keeps the patterns of every font the layout asked for until the process ends:
// a cache, not a leak of the reader.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text layout needs the fonts, which need a GUI application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument document;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (RtfReader::read(input, document).ok()) {
        document.toPlainText();
        document.documentLayout()->documentSize();
    }
    return 0;
}
