/*
 * Tries to open the connection with the best password at hand and, on failure, lets a second look
 * by ServerArchive decide what happens next: one silent retry, a message on why the server is not
 * reachable, or a request for a password. The helpers around it turn the outcome into Italian
 * text: a cause recognised in the server's words, the prompt, or the advice on the password file.
 * The loop in open() holds the state, and a typed password reaches the session after it has opened
 * the connection.
 */
#include "ServerLogin.h"

#include "ArchiveSession.h"
#include "ConnectionFile.h"
#include "ServerArchive.h"

#include <QRegularExpression>
#include <QSqlError>

namespace {

// The server's own reason for refusing a connection, in Italian; empty when the words (the
// server's, in English or Italian as the server is set, or libpq's) say none of these.
QString knownCause(const ServerAddress &address, const QString &words)
{
    // Matches anywhere in the words and in either case. The patterns are read as UTF-8 because one
    // of them holds an accented letter.
    const auto says = [&words](const char *pattern) {
        return words.contains(QRegularExpression(QString::fromUtf8(pattern),
                                                 QRegularExpression::CaseInsensitiveOption));
    };
    // Begins the sentences that name the port, as: il server "archivio" (porta 5432).
    const QString server = QStringLiteral("il server \"%1\" (porta %2)")
                               .arg(address.host, QString::number(address.port));
    // The first match wins. The patterns accept whatever name stands in the quotes; the sentence
    // takes its names from the address.
    if (says(R"(database "[^"]*" does not exist|database "[^"]*" non esiste)"))
        return QStringLiteral("%1 non ha il database \"%2\"").arg(server, address.database);
    if (says(R"(role "[^"]*" does not exist|ruolo "[^"]*" non esiste)"))
        return QStringLiteral("%1 non ha l'utente \"%2\"").arg(server, address.user);
    if (says(R"(no pg_hba\.conf entry|nessuna voce in pg_hba\.conf)"))
        return QStringLiteral("%1 non accetta collegamenti da questo computer per l'utente "
                              "\"%2\" e il database \"%3\"")
            .arg(server, address.user, address.database);
    if (says(R"(permission denied for database|CONNECT privilege|permesso negato per il database)"))
        return QStringLiteral("l'utente \"%1\" non ha il permesso di collegarsi al database "
                              "\"%2\" del server \"%3\"")
            .arg(address.user, address.database, address.host);
    if (says(R"(is not permitted to log in|non è consentito effettuare il login)"))
        return QStringLiteral("il server \"%1\" non permette all'utente \"%2\" di collegarsi")
            .arg(address.host, address.user);
    if (says(R"(too many clients|too many connections|troppi client|troppe connessioni)"))
        return QStringLiteral("%1 ha già tutti i collegamenti che ammette: riprovare più tardi")
            .arg(server);
    if (says(R"(database system is (starting up|shutting down|in recovery)|sistema di database )"))
        return QStringLiteral("%1 si sta avviando o si sta fermando: riprovare tra poco")
            .arg(server);
    // Empty sends open() to its general message, which carries the raw words along.
    return QString();
}

} // namespace

QString ServerLogin::prompt(const ServerAddress &address, bool refused)
{
    const QString prompt =
        QStringLiteral("Password dell'utente \"%1\" per il database \"%2\" del server \"%3\":")
            .arg(address.user, address.database, address.host);
    // From the second question on, the user must see why the same box is back.
    return refused ? QStringLiteral("La password non è stata accettata.\n\n") + prompt : prompt;
}

ArchiveProblem ServerLogin::withoutAsking(const ServerAddress &address, const QString &path,
                                          bool refused)
{
    const QString user = QStringLiteral("utente \"%1\"").arg(address.user);
    // The user's name goes into the first half alone: .arg() binds before the +, so the advice on
    // the password file is joined as it stands.
    return ArchiveProblem::ofServer(
        path, ArchiveProblem::Password,
        (refused ? QStringLiteral("la password dell'%1 non è stata accettata")
                 : QStringLiteral("il server chiede la password dell'%1"))
                .arg(user) +
            QStringLiteral("; la si scrive nel file delle password ~/.pgpass (o nel file indicato "
                           "da PGPASSFILE), in una riga host:porta:database:utente:password"));
}

// Returns an empty problem once db is open. On the other ways out db is not open and the problem
// says why.
ArchiveProblem ServerLogin::open(QSqlDatabase &db, const ServerAddress &address,
                                 const QString &path, ArchiveSession &session,
                                 const PasswordSource &ask)
{
    // A password typed earlier in this session, or for a connection still open; else libpq's
    // own password file; else, where there is someone to ask, the user.
    const QString key = address.key();
    QString password = session.password(key);
    if (password.isEmpty())
        password = ServerArchive::passwordInUse(address);
    bool typed = false;
    bool triedAgain = false;
    // A turn that does not leave the loop has either spent the single retry or obtained a new
    // password.
    for (;;) {
        db.setPassword(password);
        if (db.open())
            break;
        QString words;
        // Asked with the same password that has just failed, so that the answer concerns this
        // attempt.
        ServerArchive::Refusal refusal = ServerArchive::whyRefused(address, password, words);
        // triedAgain is not reset when a new password comes in, so the whole call has one such
        // retry and cannot spin on a server that accepts the check but not db.
        if (refusal == ServerArchive::Refusal::Accepted && !triedAgain) {
            triedAgain = true; // it connects now: the server was starting, say
            continue;
        }
        // The check found nothing wrong, so the words to show are those of db's own failure.
        if (refusal == ServerArchive::Refusal::Accepted)
            words = ServerArchive::engineWords(db.lastError());
        // Another password would not help in these two cases, so the user is not asked.
        if (refusal == ServerArchive::Refusal::Accepted ||
            refusal == ServerArchive::Refusal::Unreachable) {
            const QString cause = knownCause(address, words);
            // A recognised cause is told alone; otherwise the engine's words are added, being the
            // one clue left.
            if (!cause.isEmpty())
                return ArchiveProblem::ofServer(path, ArchiveProblem::NoServer, cause);
            return ArchiveProblem::ofServer(path, ArchiveProblem::NoServer,
                                            address.description() +
                                                QStringLiteral(" non raggiungibile"))
                .withWords(words);
        }
        // What remains is a password matter: refused when one was tried and rejected, otherwise
        // one is wanted.
        const bool refused = refusal == ServerArchive::Refusal::PasswordRefused;
        // An empty std::function means there is nobody to ask.
        if (!ask)
            return withoutAsking(address, path, refused).withWords(words);
        const std::optional<QString> answer = ask(prompt(address, refused));
        // An empty text counts as declining: it would repeat the attempt made with no password.
        if (!answer || answer->isEmpty())
            return ArchiveProblem::ofServer(
                path, ArchiveProblem::Password,
                QStringLiteral("la password dell'utente \"%1\" non è stata data")
                    .arg(address.user));
        password = *answer;
        typed = true;
    }
    // Reached after a successful open, so a mistyped password is not remembered. One found by
    // passwordInUse() is not stored here either, as typed stays false.
    if (typed)
        session.rememberPassword(key, password);
    return {};
}
