/*
 * Turns a problem kind, a path and an optional detail into the Italian sentence the user reads,
 * with one set of wordings for a file and a parallel one for an archive behind a server. Each set
 * hands the kinds it does not word itself to the other, so a caller may pass any kind to either.
 * The kinds handed over in the two directions must stay disjoint, or the two functions would call
 * each other without end. The path only goes into the text: no file is opened or looked up here.
 */
#include "ArchiveProblem.h"

#include <QDir>

// Works on a copy, so the problem it is called on keeps its plain sentence, and the kind goes
// through unchanged. The text "Errore." with the words "disk I/O error" becomes "Errore. (disk I/O
// error)"; empty words add no brackets.
ArchiveProblem ArchiveProblem::withWords(const QString &words) const
{
    ArchiveProblem problem = *this;
    if (!words.isEmpty())
        problem.text += QStringLiteral(" (") + words + u')';
    return problem;
}

ArchiveProblem ArchiveProblem::ofFile(const QString &path, Kind kind, const QString &detail)
{
    // For display only: on Windows "C:/dati/a.db" is shown as "C:\dati\a.db", elsewhere the path
    // stays as it is.
    const QString file = QDir::toNativeSeparators(path);
    QString text;
    // Without a default branch, a compiler that warns about unhandled enumerators points here when
    // a kind is added to the enum; a kind left out would reach the user with an empty text.
    switch (kind) {
    // A default problem, for which ok() is true; path and detail are ignored.
    case None:
        return {};
    case NoFile:
        text = QStringLiteral("Nessun file archivio è stato scelto.");
        break;
    case Missing:
        text = QStringLiteral("Il file archivio \"%1\" non esiste.").arg(file);
        break;
    // The detail, when given, takes the place of the general reason in the brackets, so a caller
    // that knows more, such as that the path is a folder, can say so.
    case NotArchive:
        text = detail.isEmpty()
                   ? QStringLiteral("Il file \"%1\" non è un archivio di Provasta (non è un "
                                    "database SQLite valido).")
                         .arg(file)
                   : QStringLiteral("Il file \"%1\" non è un archivio di Provasta (%2).")
                         .arg(file, detail);
        break;
    case NoTable:
        text = QStringLiteral("Il file \"%1\" non contiene la tabella Provasta: non è un "
                              "archivio di Provasta.")
                   .arg(file);
        break;
    case MissingColumn:
        text = QStringLiteral("Nella tabella Provasta del file \"%1\" manca la colonna %2.")
                   .arg(file, detail);
        break;
    case ReadOnly:
        text = QStringLiteral("Il file archivio \"%1\" è di sola lettura: le modifiche non "
                              "possono essere salvate.")
                   .arg(file);
        break;
    case Locked:
        text = QStringLiteral("Il file archivio \"%1\" è bloccato da un altro programma: "
                              "riprovare più tardi.")
                   .arg(file);
        break;
    case DiskFull:
        text = QStringLiteral("Il disco del file archivio \"%1\" è pieno: le modifiche non sono "
                              "state salvate.")
                   .arg(file);
        break;
    // The numbers, not the order in the sentence, decide what goes where: %1 is the path and %2
    // the detail, here the record's number. Both go in with one arg() call, so a path that itself
    // contains "%2" is not filled in a second time, as it would be with two chained calls.
    case RecordGone:
        text = QStringLiteral("Il record numero %2 non si trova più nel file archivio \"%1\".")
                   .arg(file, detail);
        break;
    // The sentence supplies its own full stop after the detail, so the detail should come without
    // one.
    case Other:
        text = QStringLiteral("Errore nel file archivio \"%1\": %2.").arg(file, detail);
        break;
    case Damaged:
        text = QStringLiteral("Il file archivio \"%1\" è danneggiato: una sua parte non si può "
                              "leggere. Per non peggiorare il danno, da ora il programma non vi "
                              "scrive più nulla. Conservare subito una copia del file così "
                              "com'è, prima di ogni altra operazione.")
                   .arg(file);
        break;
    case CountersUsedUp:
        text = QStringLiteral("Nel file archivio \"%1\" i contatori sono esauriti: un record ha "
                              "già il contatore più alto possibile (%2). Non si possono "
                              "aggiungere altri record a questo archivio.")
                   .arg(file, detail);
        break;
    case CounterNotUnique:
        text = QStringLiteral("Nel file archivio \"%1\" più record hanno il contatore %2: la "
                              "modifica li toccherebbe tutti e non viene eseguita.")
                   .arg(file, detail);
        break;
    case Changed:
        text = QStringLiteral("Il record numero %2 del file archivio \"%1\" è stato modificato "
                              "da un altro programma dopo che è stato visualizzato.")
                   .arg(file, detail);
        break;
    case Unsafe:
        text = QStringLiteral("Il file archivio \"%1\" contiene istruzioni proprie (trigger o "
                              "viste) che il programma non riesce a disattivare: viene aperto "
                              "in sola lettura.")
                   .arg(file);
        break;
    // These kinds exist only for an archive reached through a connection file, so their wording is
    // kept once, in ofServer, which must not send them back here.
    case BadConnectionFile:
    case NoServer:
    case Password:
    case ConnectionLost:
        return ofServer(path, kind, detail);
    }
    return {kind, text};
}

// The archive is named by its connection file, the one the user chose and the window's caption
// shows.
ArchiveProblem ArchiveProblem::ofServer(const QString &path, Kind kind, const QString &detail)
{
    const QString archive = QDir::toNativeSeparators(path);
    QString text;
    switch (kind) {
    case None:
        return {};
    // The file's wording serves for these three as well; ofFile words each of them itself, so the
    // call ends there.
    case NoFile:
    case Missing:
    case Unsafe:
        return ofFile(path, kind, detail);
    // Unlike the wording for a file, this one has no general reason to fall back on: the caller
    // has to give the detail.
    case NotArchive:
        text = QStringLiteral("L'archivio \"%1\" non è un archivio di Provasta (%2).")
                   .arg(archive, detail);
        break;
    case NoTable:
        text = QStringLiteral("Nel database dell'archivio \"%1\" non c'è la tabella Provasta: "
                              "un archivio nuovo si crea con \"provasta-archivio nuovo\".")
                   .arg(archive);
        break;
    case MissingColumn:
        text = QStringLiteral("Nella tabella Provasta dell'archivio \"%1\" manca la colonna %2.")
                   .arg(archive, detail);
        break;
    // Here the limit is the rights of the database user, not a mark on a file.
    case ReadOnly:
        text = QStringLiteral("Nell'archivio \"%1\" l'utente può solo leggere: le modifiche "
                              "non possono essere salvate.")
                   .arg(archive);
        break;
    // Speaks of a record in use by another user, where the wording for a file blames a program
    // that holds the whole file.
    case Locked:
        text = QStringLiteral("Nell'archivio \"%1\" il record è in uso da parte di un altro "
                              "utente: riprovare più tardi.")
                   .arg(archive);
        break;
    case DiskFull:
        text = QStringLiteral("Il disco del server dell'archivio \"%1\" è pieno: le modifiche "
                              "non sono state salvate.")
                   .arg(archive);
        break;
    case RecordGone:
        text = QStringLiteral("Il record numero %2 non si trova più nell'archivio \"%1\".")
                   .arg(archive, detail);
        break;
    case Other:
        text = QStringLiteral("Errore nell'archivio \"%1\": %2.").arg(archive, detail);
        break;
    // Leaves out the advice to copy the file, since the data lie on the server and the path names
    // only the connection file.
    case Damaged:
        text = QStringLiteral("Il server dell'archivio \"%1\" segnala dati danneggiati: "
                              "avvisare chi gestisce il server.")
                   .arg(archive);
        break;
    case CountersUsedUp:
        text = QStringLiteral("Nell'archivio \"%1\" i contatori sono esauriti: un record ha già "
                              "il contatore più alto possibile (%2). Non si possono aggiungere "
                              "altri record a questo archivio.")
                   .arg(archive, detail);
        break;
    case CounterNotUnique:
        text = QStringLiteral("Nell'archivio \"%1\" più record hanno il contatore %2: la "
                              "modifica li toccherebbe tutti e non viene eseguita.")
                   .arg(archive, detail);
        break;
    case Changed:
        text = QStringLiteral("Il record numero %2 dell'archivio \"%1\" è stato modificato da "
                              "un altro programma dopo che è stato visualizzato.")
                   .arg(archive, detail);
        break;
    case BadConnectionFile:
        text =
            QStringLiteral("Il file di connessione \"%1\" non è valido: %2.").arg(archive, detail);
        break;
    case NoServer:
        text =
            QStringLiteral("Impossibile collegarsi all'archivio \"%1\": %2.").arg(archive, detail);
        break;
    case Password:
        text = QStringLiteral("L'archivio \"%1\" non si apre senza password: %2.")
                   .arg(archive, detail);
        break;
    // The detail is not used here; withWords can still add the engine's words. The sentence claims
    // only that the operation was not confirmed, because a connection that breaks during a commit
    // leaves its outcome unknown.
    case ConnectionLost:
        text = QStringLiteral("Il collegamento con il server dell'archivio \"%1\" si è "
                              "interrotto e l'ultima operazione non è stata confermata. "
                              "Riprovare: il programma si collega di nuovo.")
                   .arg(archive);
        break;
    }
    return {kind, text};
}
