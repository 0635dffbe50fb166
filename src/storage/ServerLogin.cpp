#include "ServerLogin.h"

#include "ArchiveSession.h"
#include "ConnectionFile.h"
#include "ServerArchive.h"

#include <QSqlError>

QString ServerLogin::prompt(const ServerAddress &address, bool refused)
{
    const QString prompt =
        QStringLiteral("Password dell'utente \"%1\" per il database \"%2\" del server \"%3\":")
            .arg(address.user, address.database, address.host);
    return refused ? QStringLiteral("La password non è stata accettata.\n\n") + prompt : prompt;
}

ArchiveProblem ServerLogin::withoutAsking(const ServerAddress &address, const QString &path,
                                          bool refused)
{
    const QString user = QStringLiteral("utente \"%1\"").arg(address.user);
    return ArchiveProblem::ofServer(
        path, ArchiveProblem::Password,
        (refused ? QStringLiteral("la password dell'%1 non è stata accettata")
                 : QStringLiteral("il server chiede la password dell'%1"))
                .arg(user) +
            QStringLiteral("; la si scrive nel file delle password ~/.pgpass (o nel file indicato "
                           "da PGPASSFILE), in una riga host:porta:database:utente:password"));
}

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
    for (;;) {
        db.setPassword(password);
        if (db.open())
            break;
        QString words;
        ServerArchive::Refusal refusal = ServerArchive::whyRefused(address, password, words);
        if (refusal == ServerArchive::Refusal::Accepted && !triedAgain) {
            triedAgain = true; // it connects now: the server was starting, say
            continue;
        }
        if (refusal == ServerArchive::Refusal::Accepted)
            words = ServerArchive::engineWords(db.lastError());
        if (refusal == ServerArchive::Refusal::Accepted ||
            refusal == ServerArchive::Refusal::Unreachable)
            return ArchiveProblem::ofServer(path, ArchiveProblem::NoServer,
                                            address.description() +
                                                QStringLiteral(" non raggiungibile"))
                .withWords(words);
        const bool refused = refusal == ServerArchive::Refusal::PasswordRefused;
        if (!ask)
            return withoutAsking(address, path, refused).withWords(words);
        const std::optional<QString> answer = ask(prompt(address, refused));
        if (!answer || answer->isEmpty())
            return ArchiveProblem::ofServer(
                path, ArchiveProblem::Password,
                QStringLiteral("la password dell'utente \"%1\" non è stata data")
                    .arg(address.user));
        password = *answer;
        typed = true;
    }
    if (typed)
        session.rememberPassword(key, password);
    return {};
}
