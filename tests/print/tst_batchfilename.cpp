// The name of each PDF of `provasta-archivio stampa ARCHIVIO tutti DOCUMENTO CARTELLA`, by the
// rules the README gives the user: the counter, a dash and the owner trimmed, accents kept, "_"
// for what a file name cannot hold on the systems an office shares files on, the owner's part
// cut to 100 bytes between whole characters, the counter alone for a job without an owner.

#include "print/BatchFileName.h"

#include <QTest>

class TestBatchFileName : public QObject
{
    Q_OBJECT
private slots:
    void fileNames_data();
    void fileNames();
    void linesForATerminal_data();
    void linesForATerminal();
};

void TestBatchFileName::fileNames_data()
{
    QTest::addColumn<qint64>("counter");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("file");
    QTest::newRow("the README's example") << qint64(12) << "Rossi Mario"
                                          << "12-Rossi Mario.pdf";
    QTest::newRow("padded as the archive stores it")
        << qint64(12) << QString("Rossi Mario").leftJustified(25) << "12-Rossi Mario.pdf";
    QTest::newRow("accented letters kept") << qint64(1) << "Niccolò Città d'Oltrepò"
                                           << "1-Niccolò Città d'Oltrepò.pdf";
    QTest::newRow("decomposed accents composed") << qint64(1) << "Nicolo\u0300"
                                                 << "1-Nicolò.pdf";
    QTest::newRow("trimmed") << qint64(1) << "   Rossi  Mario   "
                             << "1-Rossi  Mario.pdf";
    QTest::newRow("path separators") << qint64(1) << "../../etc/Rossi\\Bianchi"
                                     << "1-.._.._etc_Rossi_Bianchi.pdf";
    QTest::newRow("what Windows refuses") << qint64(1) << "Ditta \"A<B>\": sì? *|"
                                          << "1-Ditta _A_B___ sì_ __.pdf";
    QTest::newRow("tab, line break, delete") << qint64(1) << "Rossi\tMario\nsecondo\x7f"
                                             << "1-Rossi_Mario_secondo_.pdf";
    QTest::newRow("a terminal's escape") << qint64(2) << "Rossi\x1b[2J"
                                         << "2-Rossi_[2J.pdf";
    // A separator at the end is a blank there, trimmed as the others.
    QTest::newRow("line and paragraph separators") << qint64(1) << "Rossi\u2028Mario\u2029"
                                                   << "1-Rossi_Mario.pdf";
    // A mark that turns text around would show "Rossiexe.pdf" as "Rossifdp.exe".
    QTest::newRow("invisible marks") << qint64(1) << "Rossi\u202Efdp.exe\u200B"
                                     << "1-Rossi_fdp.exe_.pdf";
    QTest::newRow("leading dots are not hidden files") << qint64(1) << ".."
                                                       << "1-...pdf";
    QTest::newRow("a hidden file's name") << qint64(2) << ".profilo"
                                          << "2-.profilo.pdf";
    QTest::newRow("no owner") << qint64(1) << ""
                              << "1.pdf";
    QTest::newRow("blanks only") << qint64(2) << "  \t  "
                                 << "2.pdf";
    QTest::newRow("a control character only") << qint64(3) << "\x01"
                                              << "3-_.pdf";
    // The counter leads: the same text twice still gives two files.
    QTest::newRow("same text, first job") << qint64(1) << "Rossi/Mario"
                                          << "1-Rossi_Mario.pdf";
    QTest::newRow("same text, second job") << qint64(2) << "Rossi:Mario"
                                           << "2-Rossi_Mario.pdf";
    QTest::newRow("a large counter") << qint64(1099511627776) << "Rossi"
                                     << "1099511627776-Rossi.pdf";
    // The owner's part at most 100 bytes of UTF-8, cut between whole characters.
    QTest::newRow("long") << qint64(1) << QString(150, 'a') << "1-" + QString(100, 'a') + ".pdf";
    QTest::newRow("exactly 100 bytes")
        << qint64(1) << QString(100, 'a') << "1-" + QString(100, 'a') + ".pdf";
    QTest::newRow("long, two bytes a letter")
        << qint64(1) << QString(60, u'è') << "1-" + QString(50, u'è') + ".pdf";
    QTest::newRow("long, four bytes a letter")
        << qint64(1) << QString::fromUtf8("𝔸").repeated(30)
        << "1-" + QString::fromUtf8("𝔸").repeated(25) + ".pdf";
    // q with an accent has no single character: three bytes, kept together.
    QTest::newRow("long, a letter and its accent")
        << qint64(1) << QStringLiteral("q\u0301").repeated(40)
        << "1-" + QStringLiteral("q\u0301").repeated(33) + ".pdf";
    QTest::newRow("long, cut before a blank") << qint64(1) << QString(99, 'a') + "  bbb"
                                              << "1-" + QString(99, 'a') + ".pdf";
}

void TestBatchFileName::fileNames()
{
    QFETCH(qint64, counter);
    QFETCH(QString, owner);
    QFETCH(QString, file);
    const QString name = BatchFileName::of(counter, owner);
    QCOMPARE(name, file);
    QVERIFY(name.toUtf8().size() <=
            QString::number(counter).size() + 1 + BatchFileName::ownerBytes + 4);
}

void TestBatchFileName::linesForATerminal_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Lavoro numero 1 (Rossi Mario)"
                           << "Lavoro numero 1 (Rossi Mario)";
    QTest::newRow("line feed kept") << "uno\ndue"
                                    << "uno\ndue";
    QTest::newRow("a terminal's escape") << "Rossi\x1b[2J"
                                         << "Rossi_[2J";
    QTest::newRow("carriage return") << "Rossi\rBianchi"
                                     << "Rossi_Bianchi";
    QTest::newRow("text turned around") << "Rossi\u202Efdp"
                                        << "Rossi_fdp";
    QTest::newRow("what a file name cannot hold is kept") << "a/b: c?"
                                                          << "a/b: c?";
}

void TestBatchFileName::linesForATerminal()
{
    QFETCH(QString, line);
    QTEST(BatchFileName::forTerminal(line), "shown");
}

QTEST_MAIN(TestBatchFileName)
#include "tst_batchfilename.moc"
