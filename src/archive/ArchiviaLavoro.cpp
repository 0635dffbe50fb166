#include "ArchiviaLavoro.h"

#include "ArchiveWindow.h"
#include "RecordBinding.h"
#include "core/StatoLavoro.h"
#include "storage/ArchiveColumns.h"
#include "storage/ArchiveTexts.h"
#include "storage/ReadingsTables.h"
#include "ui/Dialogs.h"

#include <QSqlDatabase>

void archivialavoro(StatoLavoro &stato, Dialogs &dialogs,
                    const std::function<ArchiveWindow *()> &archiveWindow, QWidget *parent,
                    const std::function<void(ArchiveWindow &, qint64 counter)> &filled)
{
    for (int gruppo = 0; gruppo < 4; ++gruppo)
        if (!stato.fatto(gruppo))
            return;
    const QString prima = QStringLiteral("PRIMA BISOGNA CHIAMARE L'ARCHIVIO");
    ArchiveWindow *window = archiveWindow();
    if (!window || !window->binding()->isOpen()) {
        // A window without an archive holds nothing: it goes, so that the next "APRI ARCHIVIO"
        // opens the file chosen then instead of showing this empty one.
        if (window)
            window->unload();
        dialogs.message(parent, prima);
        return;
    }
    if (!window->addRecord()) {
        dialogs.message(parent, prima);
        return;
    }
    // The readings reach the file with the record, in its transaction.
    window->binding()->setNewRecordReadings(stato.letture());
    for (const auto &[box, text] : testiArchivio(stato.lavoro())) {
        if (box == ArchiveColumns::descriptionKey)
            window->setDescriptionText(text);
        else
            window->setFieldText(box, text);
    }
    if (filled)
        filled(*window, window->binding()->currentCounter());
    window->exec();
}

QStringList takeRecordReadings(StatoLavoro &stato, const RecordBinding &binding)
{
    if (binding.isNewRecord()) {
        stato.setLetture(binding.newRecordReadings());
        return {};
    }
    const qint64 counter = binding.currentCounter();
    if (counter < 0 || !binding.isOpen()) {
        stato.setLetture(LoadTest());
        return {};
    }
    LoadTest test;
    bool found = false;
    const Esito esito = ReadingsTables(QSqlDatabase::database(binding.connectionName(), false),
                                       binding.databaseName())
                            .read(counter, test, found);
    // A job is never left with the readings of another one.
    stato.setLetture(esito.ok() ? test : LoadTest());
    if (esito.ok())
        return {};
    return {esito.errore + QStringLiteral(" Il lavoro resta senza letture.")};
}
