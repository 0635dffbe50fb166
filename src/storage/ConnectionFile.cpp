/*
 * Recognises, reads and writes the small text file that names a server archive. isConnectionFile
 * looks at the start of a file, or at its suffix, to tell it from an SQLite archive; read loads it
 * within the size limit and hands the bytes to parse. parse goes line by line, passes each key and
 * value to take, and stops at the first refusal with its line number. The caller's address changes
 * only when the whole text has been accepted. text writes the form that parse reads.
 */
#include "ConnectionFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <QStringList>

#include <optional>

namespace {

// The length is given because the header ends with a zero byte, which a plain C string would lose:
// 15 characters and the zero make 16.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);
const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QString kSuffix = QStringLiteral("archivio");
const QString kSection = QStringLiteral("[archivio]");
const QString kKind = QStringLiteral("postgresql");

bool isComment(const QString &line)
{
    // Expects a line already trimmed: one with spaces before its # would not be seen as a comment.
    return line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'));
}

QByteArray withoutMark(const QByteArray &content)
{
    return content.startsWith(kUtf8Mark) ? content.mid(kUtf8Mark.size()) : content;
}

Esito atLine(int line, const QString &what)
{
    return Esito::rifiuto(QStringLiteral("riga %1: %2").arg(line).arg(what));
}

// Since parse refuses these characters, a value it accepts holds no line break, the separator that
// key() puts between its parts.
bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

std::optional<int> portNumber(const QString &text)
{
    // The digits are checked first because toInt also takes a sign and surrounding spaces: "+5432"
    // is refused here. An empty text passes the loop, and toInt then fails on it.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int port = text.toInt(&ok);
    // "1" and "65535" are accepted; "0" and "65536" fail the range, and a number too long for an
    // int leaves ok false.
    return ok && port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

// Sets the key's value; a refusal without the line, which the caller adds.
QString take(const QString &key, const QString &value, ServerAddress &address)
{
    // The kind is checked but not stored, as ServerAddress has no field for it.
    if (key == QLatin1String("tipo")) {
        if (value.compare(kKind, Qt::CaseInsensitive) != 0)
            return QStringLiteral("il tipo di archivio «%1» non è previsto: l'unico tipo è %2")
                .arg(value, kKind);
    } else if (key == QLatin1String("host")) {
        address.host = value;
    } else if (key == QLatin1String("porta")) {
        const std::optional<int> port = portNumber(value);
        if (!port)
            return QStringLiteral("la porta «%1» non è un numero da 1 a 65535").arg(value);
        address.port = *port;
    } else if (key == QLatin1String("database")) {
        address.database = value;
    } else if (key == QLatin1String("utente")) {
        address.user = value;
    } else if (key == QLatin1String("password") || key == QLatin1String("passwd")) {
        // Unlike the other refusals of a value or key, this one does not quote what was written,
        // so a password does not end up in a message.
        return QStringLiteral("la password non si scrive nel file di connessione: il programma "
                              "la chiede quando serve, oppure la si scrive nel file delle "
                              "password ~/.pgpass");
    } else {
        return QStringLiteral("la chiave «%1» non è prevista (le chiavi sono tipo, host, porta, "
                              "database e utente)")
            .arg(key);
    }
    return QString();
}

bool looksLikeConnection(const QString &path, const QByteArray &start)
{
    // The header outweighs the name: an SQLite file called "x.archivio" is still an archive file.
    if (start.startsWith(kSqliteHeader))
        return false;
    // The suffix alone is enough, so a badly written *.archivio file reaches parse and gets a
    // refusal that names the line.
    if (QFileInfo(path).suffix().compare(kSuffix, Qt::CaseInsensitive) == 0)
        return true;
    // The first line that is not blank or a comment.
    for (const QByteArray &raw : withoutMark(start).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!isComment(line))
            return line.startsWith(QLatin1Char('['));
    }
    return false;
}

} // namespace

QString ServerAddress::key() const
{
    // The arg overload with several texts fills all the places in one pass, so a "%2" inside a
    // host name is not taken for a place to fill.
    return QStringLiteral("%1\n%2\n%3\n%4").arg(host, QString::number(port), database, user);
}

QString ServerAddress::description() const
{
    return QStringLiteral("database \"%1\" del server \"%2\" (porta %3), utente \"%4\"")
        .arg(database, host, QString::number(port), user);
}

bool ConnectionFile::isConnectionFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    // A file that is missing or cannot be opened is judged by its suffix alone.
    // ReadingsArchive::create relies on this to explain a missing connection file.
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo(path).suffix().compare(kSuffix, Qt::CaseInsensitive) == 0;
    // The start is enough to decide, so a large archive is not loaded just to be recognised.
    return looksLikeConnection(path, file.read(4096));
}

Esito ConnectionFile::read(const QString &path, ServerAddress &address)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Esito::rifiuto(
            QStringLiteral("il file non si può leggere (%1)").arg(file.errorString()));
    if (file.size() > maxSize)
        return Esito::rifiuto(
            QStringLiteral("il file è troppo grande per essere un file di connessione"));
    // The extra byte lets parse notice content over the limit even when size() reported less, as
    // with a file that grew in the meantime.
    return parse(file.read(maxSize + 1), address);
}

Esito ConnectionFile::parse(const QByteArray &content, ServerAddress &address)
{
    if (content.size() > maxSize)
        return Esito::rifiuto(
            QStringLiteral("il file è troppo grande per essere un file di connessione"));
    // Filled aside and copied out at the end, so that a refusal halfway leaves the caller's
    // address as it was.
    ServerAddress read;
    QHash<QString, int> seen; // key -> line
    bool inSection = false;
    const QList<QByteArray> lines = withoutMark(content).split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        const int number = n + 1;
        // A new decoder for each line ties an encoding error to the line it is in. Splitting the
        // bytes first cuts no character, since in UTF-8 the line feed byte is never part of a
        // longer sequence.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        // decode gives a lazy result: building the QString is what runs it, and hasError tells
        // nothing before that. Trimming also removes the carriage return of files with Windows
        // line ends.
        const QString line = QString(utf8.decode(lines[n])).trimmed();
        if (utf8.hasError())
            return atLine(number, QStringLiteral("il testo non è in UTF-8"));
        if (isComment(line))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (inSection)
                return atLine(number, QStringLiteral("il file ha una sola sezione, [archivio]"));
            if (line.compare(kSection, Qt::CaseInsensitive) != 0)
                return atLine(number, QStringLiteral("la sezione «%1» non è prevista: il file "
                                                     "comincia con [archivio]")
                                          .arg(line));
            inSection = true;
            continue;
        }
        if (!inSection)
            return atLine(number, QStringLiteral("il file deve cominciare con la riga [archivio]"));
        // Only the first = separates, so "database = a=b" gives the key "database" and the value
        // "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return atLine(number, QStringLiteral("«%1» non è una riga chiave=valore").arg(line));
        // Keys are compared in lower case, so "Host" and "host" count as the same key twice.
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (key.isEmpty())
            return atLine(number, QStringLiteral("manca la chiave prima di ="));
        if (const auto before = seen.constFind(key); before != seen.cend())
            return atLine(number, QStringLiteral("la chiave %1 compare già alla riga %2")
                                      .arg(key, QString::number(before.value())));
        // An empty password goes on to take, which explains that passwords do not belong in the
        // file; "missing value" would invite the user to write one.
        if (value.isEmpty() && key != QLatin1String("password") && key != QLatin1String("passwd"))
            return atLine(number, QStringLiteral("manca il valore di %1").arg(key));
        if (hasControlCharacters(value))
            return atLine(number, QStringLiteral("il valore di %1 contiene caratteri di "
                                                 "controllo")
                                      .arg(key));
        const QString refused = take(key, value, read);
        if (!refused.isEmpty())
            return atLine(number, refused);
        seen.insert(key, number);
    }
    // Reached only by a text that is empty or all comments, since any other line before the
    // section is refused inside the loop.
    if (!inSection)
        return Esito::rifiuto(QStringLiteral("manca la riga [archivio]"));
    // porta is not required: without it the address keeps defaultPort.
    for (const char *required : {"tipo", "host", "database", "utente"})
        if (!seen.contains(QString::fromLatin1(required)))
            return Esito::rifiuto(
                QStringLiteral("manca la riga %1=...").arg(QLatin1String(required)));
    address = read;
    return Esito::fatto();
}

QByteArray ConnectionFile::text(const ServerAddress &address)
{
    // The values are written as they stand. parse gives the same address back when they are not
    // empty, have no outer spaces or control characters, and the port is from 1 to 65535.
    return QStringLiteral("[archivio]\ntipo=%1\nhost=%2\nporta=%3\ndatabase=%4\nutente=%5\n")
        .arg(kKind, address.host, QString::number(address.port), address.database, address.user)
        .toUtf8();
}
