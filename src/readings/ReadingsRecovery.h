#pragma once

#include "core/Esito.h"
#include "core/LoadTestJournal.h"

#include <QObject>
#include <QString>

class Dialogs;
class StatoLavoro;
class QWidget;

// Keeps the job's readings safe on disk while they are not stored in an archive: one recovery
// file (LoadTestJournal) per running program, begun at the first change the user confirms and
// written at every one after it. The file goes only once the readings it holds are stored in
// an archive (readingsStored). When the job's readings are replaced from outside the readings
// window (Leggi, AZZERA, CHIUDI) the file is closed and kept: readings never stored are offered
// at the next start (offerLeftovers), since neither AZZERA nor CHIUDI asks before it drops
// them. Readings that come from an archive are not written until they change. The file holds
// the job too, as it is whenever it changes while the file is open, so that restored readings
// come back with the job they belong to.
class ReadingsRecovery : public QObject
{
    Q_OBJECT
public:
    // folder: where the files are kept (defaultFolder() in the program, a test's own folder).
    ReadingsRecovery(StatoLavoro &stato, const QString &folder, QObject *parent = nullptr);
    ~ReadingsRecovery() override;

    // The user's data folder (QStandardPaths::AppDataLocation).
    static QString defaultFolder();
    const QString &folder() const { return m_folder; }

    // The file written for the job's readings, empty while there is none.
    QString filePath() const;
    // The last write failed: the message says what is not safe. Empty when all went well.
    const QString &problem() const { return m_problem; }

    // The readings window calls one of these after every change the user confirms, with the
    // readings as they are after it, before it hands them to the job. A refused write comes
    // back as a message (problem() keeps it); the readings stand all the same.
    Esito rowChanged(qsizetype index, const LoadTest &after);
    Esito rowInserted(qsizetype index, const LoadTest &after);
    Esito rowRemoved(qsizetype index, const LoadTest &after);
    Esito settingsChanged(const LoadTest &after);
    // Any other change: gauges, a block pasted, an import, "Riempi dal lavoro".
    Esito testChanged(const LoadTest &after);

    // At start-up: each file left by a program that ended without storing its readings is
    // offered, the most recent first, with two choices: restore its readings into the job (the
    // default; they then get a file of this program) or delete it. After a restore the others
    // wait for the next start. Files read whole with no readings go without a question. A
    // restore deletes a file only when all it holds is restored: one restored in part is
    // renamed aside (LoadTestJournal::setAside) and the user told where, and so is one that
    // cannot be read or is of another kind, without a question; one of a newer version of the
    // program is told and left where it is. The job the readings belong to comes back with them
    // when the job in memory is new (nothing typed); when another job is in memory the user
    // chooses which to keep (jobQuestion), the job of the readings by default; Esc keeps both
    // as they are and the file for the next start.
    void offerLeftovers(Dialogs &dialogs, QWidget *parent);

    // The question offerLeftovers asks for one file, and its two buttons.
    static QString offerText(const LoadTestJournal::Recovered &recovered);
    static QString restoreChoice();
    static QString discardChoice();
    // The question when the job in memory is another than the readings', and its three buttons.
    static QString jobQuestion(const Lavoro &readingsJob, const Lavoro &inMemory);
    static QString readingsJobChoice();
    static QString jobInMemoryChoice();
    static QString cancelChoice();
    // What is said when that question is left with Annulla.
    static QString keptForLater(const QString &path);

public slots:
    // The archive side calls this once the record holding `stored` is written to the archive
    // file (committed). The file goes when it holds exactly these readings (also one closed
    // since by AZZERA or CHIUDI); when the user has changed them since, it stays. Returns false
    // when a file could not be deleted.
    bool readingsStored(const LoadTest &stored);

private:
    void onReadingsReplaced();
    void onJobChanged();
    // Whether the job of restored readings goes into memory: asks when another is there.
    enum class JobChoice
    {
        Readings,
        InMemory,
        Neither // nothing restored, the file kept
    };
    JobChoice takesJob(const Lavoro &readingsJob, Dialogs &dialogs, QWidget *parent);
    void restoreJob(const Lavoro &job);
    Esito begin(const LoadTest &after);
    // Writes one change through `write`, or begins the file with `after` when there is none;
    // whatever the journal then holds differently from `after` is written whole.
    template <typename Write> Esito record(const LoadTest &after, Write write);
    Esito remember(const Esito &esito);
    // The message for a file kept: why, then where it is.
    static QString keptText(const QString &problem, const QString &path,
                            const Parsed<QString> &aside);
    QString description() const;
    // The job's owner and place, as the file's header and the questions name it.
    static QString describe(const Lavoro &job);

    // A file closed when the readings were replaced, with what it holds.
    struct LeftFile
    {
        QString path;
        LoadTest test;
    };

    StatoLavoro &m_stato;
    QString m_folder;
    LoadTestJournal m_journal;
    QList<LeftFile> m_left;
    QString m_problem;
};
