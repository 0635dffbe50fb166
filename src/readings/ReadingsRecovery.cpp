#include "ReadingsRecovery.h"

#include "core/Blanks.h"
#include "core/StatoLavoro.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QStandardPaths>

#include <utility>

ReadingsRecovery::ReadingsRecovery(StatoLavoro &stato, const QString &folder, QObject *parent)
    : QObject(parent), m_stato(stato), m_folder(folder)
{
    connect(&m_stato, &StatoLavoro::lettureCambiate, this, &ReadingsRecovery::onReadingsReplaced);
    connect(&m_stato, &StatoLavoro::lavoroCambiato, this, &ReadingsRecovery::onJobChanged);
}

// The journal closes and keeps its file: readings not stored are offered at the next start.
ReadingsRecovery::~ReadingsRecovery() = default;

QString ReadingsRecovery::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString ReadingsRecovery::filePath() const
{
    return m_journal.isOpen() ? m_journal.filePath() : QString();
}

QString ReadingsRecovery::description() const
{
    return describe(std::as_const(m_stato).lavoro());
}

QString ReadingsRecovery::describe(const Lavoro &l)
{
    QStringList parts;
    for (const QString &text : {Blanks::trimmed(l.Proprietario.value()).toString(),
                                Blanks::trimmed(l.Comune.value()).toString()}) {
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(" – "));
}

Esito ReadingsRecovery::remember(const Esito &esito)
{
    m_problem = esito.errore;
    return esito;
}

Esito ReadingsRecovery::begin(const LoadTest &after)
{
    return remember(
        m_journal.begin(m_folder, after, description(), std::as_const(m_stato).lavoro()));
}

template <typename Write> Esito ReadingsRecovery::record(const LoadTest &after, Write write)
{
    if (!m_journal.isOpen())
        return begin(after);
    Esito esito = write();
    // The journal refuses a change that does not follow from what it holds; the readings are
    // what counts, so then they are written whole.
    if (m_journal.test() != after)
        esito = m_journal.recordTest(after);
    // A change of the job not yet told (RIPORTA just now) goes with the readings.
    if (esito.ok())
        esito = m_journal.recordJob(std::as_const(m_stato).lavoro());
    return remember(esito);
}

Esito ReadingsRecovery::rowChanged(qsizetype index, const LoadTest &after)
{
    return record(after, [&] {
        return index >= 0 && index < after.rows().size()
                   ? m_journal.recordRow(index, after.rows()[index])
                   : m_journal.recordTest(after);
    });
}

Esito ReadingsRecovery::rowInserted(qsizetype index, const LoadTest &after)
{
    return record(after, [&] {
        return index >= 0 && index < after.rows().size()
                   ? m_journal.recordInsertedRow(index, after.rows()[index])
                   : m_journal.recordTest(after);
    });
}

Esito ReadingsRecovery::rowRemoved(qsizetype index, const LoadTest &after)
{
    return record(after, [&] { return m_journal.recordRemovedRow(index); });
}

Esito ReadingsRecovery::settingsChanged(const LoadTest &after)
{
    return record(after, [&] { return m_journal.recordSettings(after.settings()); });
}

Esito ReadingsRecovery::testChanged(const LoadTest &after)
{
    return record(after, [&] { return m_journal.recordTest(after); });
}

void ReadingsRecovery::onReadingsReplaced()
{
    // The window's own changes reach the journal before the job; anything else that replaces
    // the readings (Leggi, AZZERA) leaves the file for the next start.
    if (m_journal.isOpen() && m_stato.letture() != m_journal.test()) {
        m_left.append({m_journal.filePath(), m_journal.test()});
        m_journal.close();
        m_problem.clear();
    }
}

void ReadingsRecovery::onJobChanged()
{
    // A job changed while its readings are not stored: the file follows it, so that a restore
    // gives the checks and the documents the job as it was.
    if (m_journal.isOpen())
        remember(m_journal.recordJob(std::as_const(m_stato).lavoro()));
}

bool ReadingsRecovery::readingsStored(const LoadTest &stored)
{
    // A file left by AZZERA or CHIUDI goes too when these are its readings: SALVA before
    // CHIUDI writes the pending record only as the program ends.
    bool removed = true;
    for (qsizetype i = m_left.size() - 1; i >= 0; --i) {
        if (m_left[i].test != stored)
            continue;
        removed = LoadTestJournal::discard(m_left[i].path).ok() && removed;
        m_left.removeAt(i);
    }
    if (!m_journal.isOpen() || m_journal.test() != stored)
        return removed;
    if (!m_journal.remove().ok()) {
        // The readings are safe in the archive: a file left behind is only offered once more.
        m_journal.close();
        return false;
    }
    m_problem.clear();
    return removed;
}

QString ReadingsRecovery::restoreChoice()
{
    return QStringLiteral("Ripristina");
}

QString ReadingsRecovery::discardChoice()
{
    return QStringLiteral("Elimina");
}

QString ReadingsRecovery::offerText(const LoadTestJournal::Recovered &recovered)
{
    const auto when = [](const QDateTime &utc) {
        const QDateTime local = utc.toLocalTime();
        return QStringLiteral("il %1 alle %2")
            .arg(local.toString(QStringLiteral("dd/MM/yyyy")),
                 local.toString(QStringLiteral("hh:mm")));
    };
    QString text = QStringLiteral("Sono rimaste letture della prova di carico mai salvate in "
                                  "archivio.\n\n");
    // The job as it last was, when the file holds it: the header names it as it was begun.
    const QString job = recovered.job ? describe(*recovered.job) : recovered.description;
    if (!job.isEmpty())
        text += QStringLiteral("Lavoro: %1\n").arg(job);
    if (recovered.started.isValid())
        text += QStringLiteral("Iniziate %1").arg(when(recovered.started));
    if (recovered.lastChange.isValid())
        text += QStringLiteral(", ultima modifica %1").arg(when(recovered.lastChange));
    const qsizetype gauges = recovered.test.gauges().size();
    const qsizetype rows = recovered.test.rows().size();
    text += QStringLiteral("\n%1 %2, %3 %4.\n")
                .arg(gauges)
                .arg(gauges == 1 ? QStringLiteral("comparatore") : QStringLiteral("comparatori"))
                .arg(rows)
                .arg(rows == 1 ? QStringLiteral("riga di letture")
                               : QStringLiteral("righe di letture"));
    if (!recovered.problem.isEmpty())
        text += QStringLiteral("\n%1\n").arg(recovered.problem);
    text += QStringLiteral("\nRipristinarle nel lavoro corrente o eliminarle?");
    return text;
}

QString ReadingsRecovery::readingsJobChoice()
{
    return QStringLiteral("Lavoro delle letture");
}

QString ReadingsRecovery::jobInMemoryChoice()
{
    return QStringLiteral("Lavoro in memoria");
}

QString ReadingsRecovery::keptForLater(const QString &path)
{
    return QStringLiteral("Le letture non sono state ripristinate: il file di recupero «%1» resta "
                          "e sarà proposto di nuovo al prossimo avvio.")
        .arg(path);
}

QString ReadingsRecovery::jobQuestion(const Lavoro &readingsJob, const Lavoro &inMemory)
{
    const auto named = [](const Lavoro &job) {
        const QString text = describe(job);
        return text.isEmpty() ? QStringLiteral("senza proprietario né comune") : text;
    };
    return QStringLiteral("Il lavoro in memoria non è quello delle letture ripristinate.\n\n"
                          "Lavoro delle letture: %1\nLavoro in memoria: %2\n\n"
                          "Quale lavoro tenere con le letture? Quello non scelto si perde, se "
                          "non è salvato in archivio.")
        .arg(named(readingsJob), named(inMemory));
}

ReadingsRecovery::JobChoice ReadingsRecovery::takesJob(const Lavoro &readingsJob, Dialogs &dialogs,
                                                       QWidget *parent)
{
    const Lavoro &inMemory = std::as_const(m_stato).lavoro();
    if (inMemory == readingsJob)
        return JobChoice::InMemory;
    // A job never typed (as at start, or after AZZERA) loses nothing.
    Lavoro reset = inMemory;
    azzeraCampi(reset);
    if (inMemory == Lavoro() || inMemory == reset)
        return JobChoice::Readings;
    // The readings are judged against their own job: it is the default. Either choice loses the
    // other job unless it was saved, so Esc chooses neither: the file stays for another start.
    switch (dialogs.choose(parent, jobQuestion(readingsJob, inMemory),
                           {readingsJobChoice(), jobInMemoryChoice(), cancelChoice()}, 0, 2)) {
    case 0:
        return JobChoice::Readings;
    case 1:
        return JobChoice::InMemory;
    default:
        break;
    }
    return JobChoice::Neither;
}

QString ReadingsRecovery::cancelChoice()
{
    return QStringLiteral("Annulla");
}

// As Leggi does for a record: the job, its marker and the done boxes its fields fill.
void ReadingsRecovery::restoreJob(const Lavoro &job)
{
    m_stato.lavoro() = job;
    const QString owner = Blanks::trimmed(job.Proprietario.value()).toString();
    m_stato.setMarcatore(owner.isEmpty() ? QStringLiteral("NUOVO") : owner);
    m_stato.azzeraFatti();
    if (job.luce > 0)
        m_stato.segnaFatto(StatoLavoro::Geometria);
    if (job.carprovafascia > 0)
        m_stato.segnaFatto(StatoLavoro::Carichi);
    if (!owner.isEmpty())
        m_stato.segnaFatto(StatoLavoro::Anagrafica);
    if (job.frecciateor != 0)
        m_stato.segnaFatto(StatoLavoro::Lettura);
}

QString ReadingsRecovery::keptText(const QString &problem, const QString &path,
                                   const Parsed<QString> &aside)
{
    const QString kept =
        aside.ok() ? QStringLiteral("Il file non è stato eliminato: è conservato come «%1».")
                         .arg(QDir::toNativeSeparators(aside.value))
                   : QStringLiteral("Il file non è stato eliminato: resta «%1».")
                         .arg(QDir::toNativeSeparators(path));
    return problem.isEmpty() ? kept : problem + QStringLiteral("\n\n") + kept;
}

void ReadingsRecovery::offerLeftovers(Dialogs &dialogs, QWidget *parent)
{
    using Outcome = LoadTestJournal::Recovered::Outcome;
    for (const QString &path : LoadTestJournal::leftovers(m_folder)) {
        const LoadTestJournal::Recovered recovered = LoadTestJournal::read(path);
        if (recovered.whole() && recovered.test.isEmpty()) {
            LoadTestJournal::discard(path);
            continue;
        }
        // The version that wrote it can restore it: it stays where that version looks.
        if (recovered.outcome == Outcome::Newer) {
            dialogs.message(parent, recovered.problem +
                                        QStringLiteral("\n\nIl file non è stato eliminato."));
            continue;
        }
        // Nothing here can be restored, yet the file may hold readings: it is kept, out of the
        // way of the next start.
        if (recovered.test.isEmpty()) {
            dialogs.message(parent,
                            keptText(recovered.problem, path, LoadTestJournal::setAside(path)));
            continue;
        }
        // Restoring is the default (Enter and Esc): it loses nothing.
        if (!dialogs.question(parent, offerText(recovered), restoreChoice(), discardChoice())) {
            const Esito discarded = LoadTestJournal::discard(path);
            if (!discarded.ok())
                dialogs.message(parent, discarded.errore);
            continue;
        }
        if (recovered.job) {
            const JobChoice choice = takesJob(*recovered.job, dialogs, parent);
            if (choice == JobChoice::Neither) {
                dialogs.message(parent, keptForLater(path));
                continue;
            }
            if (choice == JobChoice::Readings)
                restoreJob(*recovered.job);
        }
        // The readings get a file of this program before the old one goes, so that they are
        // on disk all the time.
        const Esito begun = begin(recovered.test);
        m_stato.setLetture(recovered.test);
        if (!begun.ok()) {
            dialogs.message(parent, begun.errore);
            return;
        }
        // A file restored in part keeps what could not be restored.
        if (recovered.whole())
            LoadTestJournal::discard(path);
        else
            dialogs.message(parent, keptText(QStringLiteral("Le letture ripristinate non sono "
                                                            "tutte quelle del file di recupero."),
                                             path, LoadTestJournal::setAside(path)));
        return;
    }
}
