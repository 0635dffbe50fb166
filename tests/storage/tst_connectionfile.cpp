// The connection file of an office archive: what a good one gives, what a bad one is told (in
// Italian, with its line), and how a connection file is told apart from an archive file by its
// content. Real files in a temporary folder.

#include "ArchiveTestFiles.h"
#include "storage/ArchiveFile.h"
#include "storage/ConnectionFile.h"

#include <QTemporaryDir>
#include <QTest>

// QtTest pairs a slot ending in _data with the slot of the same name and runs the latter once for
// each row; the last two slots have no data and run once.
class TestConnectionFile : public QObject
{
    Q_OBJECT
private slots:
    void goodFiles_data();
    void goodFiles();
    void badFiles_data();
    void badFiles();
    void toldApartByContent_data();
    void toldApartByContent();
    void badFileOpened();
    void writtenAsRead();
};

namespace {

const QByteArray kExample = "[archivio]\n"
                            "tipo=postgresql\n"
                            "host=server-dello-studio\n"
                            "porta=5432\n"
                            "database=provasta\n"
                            "utente=rossi\n";

} // namespace

void TestConnectionFile::goodFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::newRow("as the README writes it")
        << kExample << "server-dello-studio" << 5432 << "provasta"
        << "rossi";
    // The port is optional, and leaving it out gives PostgreSQL's usual one.
    QTest::newRow("no porta: 5432")
        << QByteArray(
               "[archivio]\ntipo=postgresql\nhost=10.0.0.5\ndatabase=lavori\nutente=bianchi\n")
        << "10.0.0.5" << 5432 << "lavori"
        << "bianchi";
    // A host may be a folder path, as PostgreSQL uses for local sockets. The last line has no line
    // end here and must still be read.
    QTest::newRow("a socket folder, another port")
        << QByteArray("[archivio]\ntipo=postgresql\nhost=/run/postgresql\nporta=5433\n"
                      "database=provasta\nutente=rossi")
        << "/run/postgresql" << 5433 << "provasta"
        << "rossi";
    // Blanks are dropped around both key and value, and the type is matched whatever its case: "
    // tipo = PostgreSQL " counts as tipo=postgresql.
    QTest::newRow("Windows line ends, a byte order mark, blanks around")
        << QByteArray("\xEF\xBB\xBF[archivio]\r\n  tipo = PostgreSQL \r\nhost=srv\r\n"
                      "database = provasta\r\nutente=rossi\r\n")
        << "srv" << 5432 << "provasta"
        << "rossi";
    // Both # and ; open a comment line, and the section name is accepted with a capital too.
    QTest::newRow("comments and blank lines")
        << QByteArray("# l'archivio dello studio\n\n[Archivio]\n; il server al piano terra\n"
                      "tipo=postgresql\nhost=srv\n\ndatabase=provasta\nutente=rossi\n")
        << "srv" << 5432 << "provasta"
        << "rossi";
    // Only the first = parts key from value, so the user keeps the second one. The bytes C3 A0 are
    // à in UTF-8.
    QTest::newRow("names in UTF-8, an = in a value")
        << QByteArray("[archivio]\ntipo=postgresql\nhost=srv\ndatabase=collaudi_2024\n"
                      "utente=niccolò=d'\xc3\xa0\n")
        << "srv" << 5432 << "collaudi_2024" << QStringLiteral("niccolò=d'à");
}

void TestConnectionFile::goodFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    ServerAddress address;
    const Esito esito = ConnectionFile::parse(content, address);
    // On failure the parser's own message is printed, which tells which line of the row's content
    // was refused.
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    QCOMPARE(address.host, host);
    QCOMPARE(address.port, port);
    QCOMPARE(address.database, database);
    QCOMPARE(address.user, user);
}

void TestConnectionFile::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("said");
    QTest::newRow("a password in the file")
        << QByteArray(kExample + "password=segreta\n")
        << "riga 7: la password non si scrive nel file di connessione";
    // The key alone is enough to be refused: this gives the password message and not the one about
    // a missing value.
    QTest::newRow("an empty password too")
        << QByteArray(kExample + "password=\n")
        << "riga 7: la password non si scrive nel file di connessione";
    // replace() changes the array in place, so each case works on a copy of kExample. The text
    // replaced occurs once in it, which keeps the change to a single line.
    QTest::newRow("another kind of server")
        << QByteArray(kExample).replace("postgresql", "mysql")
        << "riga 2: il tipo di archivio «mysql» non è previsto: l'unico tipo è postgresql";
    QTest::newRow("a port that is no number")
        << QByteArray(kExample).replace("5432", "54x2")
        << "riga 4: la porta «54x2» non è un numero da 1 a 65535";
    // 65536 is the first number above the range, so this row checks the upper limit itself, where
    // the row before has text that is no number at all.
    QTest::newRow("a port out of range") << QByteArray(kExample).replace("5432", "65536")
                                         << "riga 4: la porta «65536» non è un numero da 1 a 65535";
    QTest::newRow("an unknown key") << QByteArray(kExample).replace("utente=", "user=")
                                    << "riga 6: la chiave «user» non è prevista";
    // Both places are named: the repeated line, 7, and the first one, 3.
    QTest::newRow("a key twice") << QByteArray(kExample + "host=altro\n")
                                 << "riga 7: la chiave host compare già alla riga 3";
    QTest::newRow("a value missing")
        << QByteArray(kExample).replace("database=provasta", "database=")
        << "riga 5: manca il valore di database";
    QTest::newRow("a line that is no key=value")
        << QByteArray(kExample).replace("utente=rossi", "utente rossi")
        << "riga 6: «utente rossi» non è una riga chiave=valore";
    QTest::newRow("no section") << QByteArray("tipo=postgresql\nhost=srv\n")
                                << "riga 1: il file deve cominciare con la riga [archivio]";
    QTest::newRow("another section") << QByteArray("[database]\ntipo=postgresql\n")
                                     << "riga 1: la sezione «[database]» non è prevista";
    QTest::newRow("a second section")
        << QByteArray(kExample + "[altro]\n") << "riga 7: il file ha una sola sezione, [archivio]";
    // Something absent has no line to point to, so the message starts with what is missing instead
    // of a line number.
    QTest::newRow("a line required is missing")
        << QByteArray("[archivio]\ntipo=postgresql\nhost=srv\nutente=rossi\n")
        << "manca la riga database=...";
    // Several required lines are missing here, and the one reported is tipo.
    QTest::newRow("only the section") << QByteArray("[archivio]\n") << "manca la riga tipo=...";
    QTest::newRow("only comments") << QByteArray("# niente\n") << "manca la riga [archivio]";
    // EC opens a three-byte sequence in UTF-8, but a line end follows it, so the text cannot be
    // decoded. The line is still found and reported.
    QTest::newRow("not UTF-8") << QByteArray(kExample).replace("rossi", "ross\xEC")
                               << "riga 6: il testo non è in UTF-8";
    // Six bytes: "ros", the byte 01, "si". They are valid UTF-8, so this gets past the encoding
    // check and is refused for the control character.
    QTest::newRow("a control character")
        << QByteArray(kExample).replace("rossi", QByteArray("ros\x01si", 6))
        << "riga 6: il valore di utente contiene caratteri di controllo";
    QTest::newRow("too large") << QByteArray(kExample + QByteArray(ConnectionFile::maxSize, '#'))
                               << "il file è troppo grande per essere un file di connessione";
}

void TestConnectionFile::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, said);
    ServerAddress address;
    // A marker put in beforehand, to show that a failed parse leaves the caller's address as it
    // was.
    address.host = QStringLiteral("prima");
    const Esito esito = ConnectionFile::parse(content, address);
    QVERIFY(!esito.ok());
    // Only the beginning is compared, so a message may go on after the part given in the table.
    QVERIFY2(esito.errore.startsWith(said), qPrintable(esito.errore));
    QCOMPARE(address.host, QStringLiteral("prima")); // nothing taken from a bad file
}

void TestConnectionFile::toldApartByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: a new archive file
    QTest::addColumn<bool>("connection");
    QTest::newRow("an archive file named .mdb") << "lavori.mdb" << QByteArray() << false;
    QTest::newRow("an archive file named .archivio") << "lavori.archivio" << QByteArray() << false;
    QTest::newRow("a connection file named .archivio") << "studio.archivio" << kExample << true;
    QTest::newRow("a connection file with another name") << "studio.txt" << kExample << true;
    // The section need not be on the first line: a blank line and a comment come before it, and
    // the name has no extension to help.
    QTest::newRow("a connection file after comments")
        << "studio" << QByteArray("\n# studio\n" + kExample) << true;
    // The same text gives opposite answers in this row and the next. When the content is neither
    // an archive nor has the section, the .archivio ending decides.
    QTest::newRow("any text named .archivio") << "x.archivio" << QByteArray("ciao\n") << true;
    QTest::newRow("other text, other name") << "note.txt" << QByteArray("ciao\n") << false;
}

void TestConnectionFile::toldApartByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, connection);
    // A new folder for each row, removed at the end of it, so files of the same name from
    // different rows cannot meet.
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    if (content.isEmpty()) {
        QCOMPARE(archivetest::makeArchive(file), QString());
    } else {
        // The file lives in this block only. Leaving the block closes it and writes out its buffer
        // before isConnectionFile() reads it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QCOMPARE(ConnectionFile::isConnectionFile(file), connection);
    if (content.isEmpty()) {
        // An archive file opens as one, whatever its name.
        ArchiveFile archive(file);
        QVERIFY(archive.open().ok());
        QVERIFY(!archive.isServer());
    }
}

void TestConnectionFile::badFileOpened()
{
    // Chosen with "APRI ARCHIVIO": the file's name and the line in the message, nothing
    // written to it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("studio.archivio"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray content = kExample + "password=segreta\n";
    f.write(content);
    // Closed by hand because f stays in scope for the whole test: without this the text could
    // still be in the buffer when the archive is opened.
    f.close();
    ArchiveFile archive(file);
    const ArchiveProblem problem = archive.open();
    QCOMPARE(problem.kind, ArchiveProblem::BadConnectionFile);
    // The parser's message, line number included, comes after the file's full path, so the user
    // learns which file and where in it.
    QVERIFY2(problem.text.startsWith(QStringLiteral("Il file di connessione \"%1\" non è valido: "
                                                    "riga 7: la password non si scrive")
                                         .arg(file)),
             qPrintable(problem.text));
    QVERIFY(!archive.isOpen());
    QCOMPARE(archivetest::bytes(file), content);
}

void TestConnectionFile::writtenAsRead()
{
    ServerAddress address;
    address.host = QStringLiteral("/tmp/una cartella");
    // A port other than 5432, since the default would hide a port that was not written or not read
    // back.
    address.port = 55432;
    address.database = QStringLiteral("provasta");
    address.user = QStringLiteral("rossi");
    ServerAddress read;
    QVERIFY(ConnectionFile::parse(ConnectionFile::text(address), read).ok());
    QCOMPARE(read.key(), address.key());
    // Values that hold what reads like a placeholder are written as they are.
    address.host = QStringLiteral("/tmp/prova%3");
    address.database = QStringLiteral("studio%2");
    // If the values were put in by chained arg() calls, the %2 in the database name could be taken
    // for a place to fill by a later call. Reading back the same text shows it was left alone.
    QVERIFY(ConnectionFile::parse(ConnectionFile::text(address), read).ok());
    QCOMPARE(read.host, address.host);
    QCOMPARE(read.database, address.database);
    QCOMPARE(read.port, 55432);
    QCOMPARE(read.user, address.user);
    // The description is built from the same values and has to leave %2 and %3 alone too.
    QCOMPARE(read.description(),
             QStringLiteral("database \"studio%2\" del server "
                            "\"/tmp/prova%3\" (porta 55432), utente \"rossi\""));
}

QTEST_MAIN(TestConnectionFile)
#include "tst_connectionfile.moc"
