// An archive file from anywhere, read for printing (ArchiveReader) and its records printed
// (DocumentValues, the renderer). The input is the file. Whatever it holds:
// - reading gives the records or a message, never a crash;
// - the file is read only: after the reads its bytes are the same, and no file is beside it;
// - a counter formula gives only the record with that counter;
// - each record prints through a template without error and without markup from the archive.
// SQLite itself is not the program's code and is not instrumented; what the fuzzer sees is the
// reader's answers and the values of the records it finds.
#include "FuzzCheck.h"
#include "print/ArchiveReader.h"
#include "print/ReadingsOutcome.h"
#include "print/TemplateRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

using fuzz::check;

const QTemporaryDir &folder()
{
    return fuzz::scratchFolder(QStringLiteral("fuzz_archive"));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TemplateRenderer &renderer()
{
    static TemplateRenderer instance;
    static const bool loaded = [] {
        QByteArray text;
        for (const QString &name : TemplateRenderer::values({}).keys())
            text += "{{" + name.toUtf8() + "}}|";
        return instance.loadText(text, QStringLiteral("fuzz")).ok();
    }();
    check(loaded);
    return instance;
}

void readsFor(const QString &path, const QString &formulaText)
{
    SelectionFormula formula;
    check(SelectionFormula::parse(formulaText, formula).ok());
    QList<ArchiveRecord> records;
    const Esito esito = ArchiveReader::read(path, formula, records);
    if (!esito.ok()) {
        check(!esito.errore.isEmpty() && records.isEmpty());
        return;
    }
    for (const ArchiveRecord &record : records) {
        if (formula.column() == QLatin1String("contatore"))
            check(record.value(QStringLiteral("contatore")).toDouble() == formula.number());
        QString html;
        // A record whose readings cannot be read is refused by a template that shows their
        // outcome, with the reason; any other renders.
        const Esito rendered = renderer().render(record, html);
        check(rendered.ok() || (!ReadingsOutcome::readable(record).ok() &&
                                rendered.errore == ReadingsOutcome::readable(record).errore));
        if (!rendered.ok())
            continue;
        check(!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('>')));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = folder().filePath(QStringLiteral("lavori.mdb"));
    for (const char *side : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(side));
    QFile file(path);
    check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    readsFor(path, QStringLiteral("{contatore}= 1"));
    readsFor(path, QStringLiteral("{Comune} = 'Bologna'"));
    readsFor(path, QStringLiteral("{luce}= 500"));
    check(contents(path) == bytes);
    // Nothing is left beside it either. A file kept in WAL mode (header byte 18 or 19 is 2)
    // may get -wal and -shm files from a reader of a writable file: only the others are checked.
    const bool wal = bytes.size() > 19 && (bytes.at(18) == 2 || bytes.at(19) == 2);
    if (!wal)
        for (const char *side : {"-journal", "-wal", "-shm"})
            check(!QFile::exists(path + QLatin1String(side)));
    return 0;
}
