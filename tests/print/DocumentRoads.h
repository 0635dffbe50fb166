#pragma once

#include "core/ExampleJobs.h"
#include "core/Lavoro.h"
#include "core/datainlettere.h"
#include "print/ArchiveRecord.h"
#include "storage/ArchiveColumns.h"
#include "storage/ArchiveTexts.h"

#include <QString>

// The records the documents are printed for, each as a road to the archive gives it:
// - example: a job of the example archive (provasta-archivio esempio), office columns empty;
// - fromEntry: a job saved straight from the data-entry windows: the date in words is not in
//   the job (only "Leggi" writes it), so the archive holds it empty;
// - afterReset: the same saved after AZZERA, which leaves Giorno "0";
// - officeFilled: the office columns typed in the archive window;
// - longest: every text at the full width of its field, unbroken where a word can be, the
//   description at its 500 characters, the office columns as long as a line.
namespace DocumentRoads {

inline ArchiveRecord recordOf(const Lavoro &job)
{
    ArchiveRecord record;
    for (const auto &[box, text] : testiArchivio(job))
        if (const ArchiveColumn *column = ArchiveColumns::byBox(box))
            record.insert(column->name, text);
    return record;
}

inline Lavoro derived(Lavoro job)
{
    ExampleJobs::derive(job, job.avanz.value());
    return job;
}

inline ArchiveRecord example()
{
    Lavoro job = derived(ExampleJobs::first());
    datainlettere(job);
    return recordOf(job);
}

inline ArchiveRecord fromEntry()
{
    return recordOf(derived(ExampleJobs::first()));
}

inline ArchiveRecord afterReset()
{
    Lavoro job = derived(ExampleJobs::first());
    job.Anno = QString();
    job.Mese = QString();
    job.Giorno = QStringLiteral("0");
    return recordOf(job);
}

inline ArchiveRecord officeFilled()
{
    ArchiveRecord record = example();
    record.insert(QStringLiteral("DataNomina"), QStringLiteral("10/02/2003"));
    record.insert(QStringLiteral("DataAccettazione"), QStringLiteral("12/02/2003"));
    record.insert(QStringLiteral("Res_Studio"), QStringLiteral("Bologna"));
    record.insert(QStringLiteral("Ind_Studio"), QStringLiteral("Via Indipendenza 20"));
    record.insert(QStringLiteral("Iscrizione"), QStringLiteral("A1234"));
    record.insert(QStringLiteral("Provincia"), QStringLiteral("Bologna"));
    return record;
}

// Capitals are the widest letters: a name of 25 of them is the widest a field can print.
inline QString widest(int width, const QString &start)
{
    return (start + QString(width, QLatin1Char('W'))).left(width);
}

inline QString longDescription()
{
    const QString sentence = QStringLiteral(
        "Solaio in latero-cemento del primo piano, nervature gettate in opera con pignatte da "
        "venti centimetri, caldana armata con rete elettrosaldata; campata terminale verso la "
        "corte interna. ");
    QString text;
    while (text.size() < 500)
        text += sentence;
    return text.left(500);
}

inline ArchiveRecord longest()
{
    Lavoro job = derived(ExampleJobs::first());
    for (FixedText<25> *field : {&job.Proprietario, &job.Domicilio, &job.residenza,
                                 &job.TipoEdificio, &job.Ubicazione, &job.Comune, &job.Progettista,
                                 &job.DirLav, &job.Calcolatore, &job.Impresa, &job.collaudatore})
        *field = widest(25, field->value().trimmed());
    job.datacomm = QStringLiteral("31/12/1997");
    job.dataconcess = QStringLiteral("31/12/1997");
    job.numconc = widest(10, QStringLiteral("N"));
    job.datainizio = QStringLiteral("29/10/1997");
    job.datacertif = QStringLiteral("30/12/1997");
    job.Descrizione = longDescription();
    // The archive keeps 25 characters of the year: "millenovecentonovantasett".
    datainlettere(job);
    ArchiveRecord record = recordOf(job);
    const QString office = widest(25, QStringLiteral("Studio "));
    for (const char *column : {"Res_Studio", "Ind_Studio", "Provincia"})
        record.insert(QString::fromLatin1(column), office);
    record.insert(QStringLiteral("DataNomina"), QStringLiteral("28/02/1997"));
    record.insert(QStringLiteral("DataAccettazione"), QStringLiteral("28/02/1997"));
    record.insert(QStringLiteral("Iscrizione"), widest(10, QStringLiteral("A")));
    return record;
}

} // namespace DocumentRoads
