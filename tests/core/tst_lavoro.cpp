/*
 * Tests the record of a job, the StatoLavoro that holds it and AzzeraLavoro, which resets both. A
 * new record has empty texts, while a reset one has texts filled with blanks to their width, so
 * the two states are not equal. The reset also clears the done flags, the marker and the load test
 * readings, with signals, but keeps the archive fields, the input mode and the chosen archive. The
 * last test covers the cutting and padding that FixedText does on assignment.
 */
#include "core/StatoLavoro.h"

#include <QSignalSpy>
#include <QTest>

class TestLavoro : public QObject
{
    Q_OBJECT
private slots:
    void startStateIsEmpty();
    void resetFillsBlanks();
    void resetTwiceEqualsOnce();
    void resetKeepsArchiveFieldsAndMode();
    void resetClearsFlagsAndMarker();
    void resetClearsTheReadings();
    void fixedWidthStoring_data();
    void fixedWidthStoring();
};

void TestLavoro::startStateIsEmpty()
{
    const Lavoro lavoro;
    QCOMPARE(lavoro.Proprietario.value(), QString());
    QCOMPARE(lavoro.vinc.value(), QString());
    QCOMPARE(lavoro.luce, qint16(0));
    QCOMPARE(lavoro.frecciateor, 0.0);
    StatoLavoro stato;
    QCOMPARE(stato.marcatore(), QStringLiteral("NUOVO"));
    QCOMPARE(stato.modoInput(), 0);
    for (int k = 0; k < 4; ++k)
        QVERIFY(!stato.fatto(k));
}

// Sets a few fields first, so that the zeros and blanks found afterwards come from the reset and
// not from the start state.
void TestLavoro::resetFillsBlanks()
{
    StatoLavoro stato;
    stato.lavoro().luce = 450;
    stato.lavoro().bb = 218.96875;
    stato.lavoro().Proprietario = QStringLiteral("Rossi Mario");
    AzzeraLavoro(stato);
    const Lavoro &l = stato.lavoro();
    // Two texts restart from "0" and not from blanks: vinc, one character wide, and Giorno, where
    // 14 blanks follow to make 15.
    QCOMPARE(l.vinc.value(), QStringLiteral("0"));
    QCOMPARE(l.Giorno.value(), QStringLiteral("0") + QString(14, QLatin1Char(' ')));
    QCOMPARE(l.Anno.value(), QString(50, QLatin1Char(' ')));
    QCOMPARE(l.Proprietario.value(), QString(25, QLatin1Char(' ')));
    QCOMPARE(l.Descrizione.value(), QString(500, QLatin1Char(' ')));
    QCOMPARE(l.datacomm.value(), QString(10, QLatin1Char(' ')));
    QCOMPARE(l.solIT.value(), QStringLiteral(" "));
    QCOMPARE(l.luce, qint16(0));
    QCOMPARE(l.bb, 0.0);
}

// Compares with the result of the first reset, not with a new Lavoro, whose texts are not padded.
void TestLavoro::resetTwiceEqualsOnce()
{
    StatoLavoro stato;
    stato.lavoro().modelas = 200000;
    stato.lavoro().Mese = QStringLiteral("marzo");
    AzzeraLavoro(stato);
    const Lavoro once = stato.lavoro();
    AzzeraLavoro(stato);
    QVERIFY(stato.lavoro() == once);
}

void TestLavoro::resetKeepsArchiveFieldsAndMode()
{
    StatoLavoro stato;
    stato.lavoro().nomefile = QStringLiteral("lavoro1");
    stato.lavoro().DATA = QStringLiteral("12/03/2003");
    stato.setModoInput(3);
    stato.setArchivioScelto(QStringLiteral("/tmp/a.mdb"));
    AzzeraLavoro(stato);
    // The name survives with the padding it got when assigned: 7 characters and 13 blanks make 20.
    QCOMPARE(stato.lavoro().nomefile.value(),
             QStringLiteral("lavoro1") + QString(13, QLatin1Char(' ')));
    QCOMPARE(stato.lavoro().DATA.value(), QStringLiteral("12/03/2003"));
    QCOMPARE(stato.modoInput(), 3);
    QCOMPARE(stato.archivioScelto(), QStringLiteral("/tmp/a.mdb"));
}

void TestLavoro::resetClearsFlagsAndMarker()
{
    StatoLavoro stato;
    for (int k = 0; k < 4; ++k)
        stato.segnaFatto(k);
    stato.setMarcatore(QStringLiteral("Rossi"));
    // The spies are created after the flags and the marker are set, so they count only the signals
    // of the reset: one for each of the four flags and one for the marker.
    QSignalSpy flags(&stato, &StatoLavoro::fattoCambiato);
    QSignalSpy marker(&stato, &StatoLavoro::marcatoreCambiato);
    AzzeraLavoro(stato);
    for (int k = 0; k < 4; ++k)
        QVERIFY(!stato.fatto(k));
    QCOMPARE(stato.marcatore(), QStringLiteral("NUOVO"));
    QCOMPARE(flags.count(), 4);
    QCOMPARE(marker.count(), 1);
}

void TestLavoro::resetClearsTheReadings()
{
    StatoLavoro stato;
    LoadTest test;
    // The gauge goes in before the row, so blankRow() is asked of a test that already has it.
    QVERIFY(test.insertGauge(0, Gauge{QStringLiteral("F1"), GaugePosition::Midspan, 0.01}).ok());
    QVERIFY(test.insertRow(0, test.blankRow()).ok());
    LoadTestSettings settings;
    // Values set by hand, so that finding the default settings later shows they were reset along
    // with the readings.
    settings.residualLimit = 0.2;
    settings.calculatedDeflection = 3.5;
    QVERIFY(test.setSettings(settings).ok());
    stato.setLetture(test);
    QSignalSpy readings(&stato, &StatoLavoro::lettureCambiate);
    AzzeraLavoro(stato);
    QVERIFY(stato.letture().isEmpty());
    QCOMPARE(stato.letture().settings(), LoadTestSettings());
    QCOMPARE(readings.count(), 1);
}

// The field is ten characters wide: a longer text loses its end and a shorter one gains blanks,
// even when it is empty.
void TestLavoro::fixedWidthStoring_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("cut") << "ABCDEFGHIJKL"
                         << "ABCDEFGHIJ";
    QTest::newRow("padded") << "AB"
                            << "AB        ";
    QTest::newRow("empty") << ""
                           << "          ";
    QTest::newRow("accents count as one") << "àèìòùàèìòùà"
                                          << "àèìòùàèìòù";
    // A letter outside the basic plane is one character and is not split.
    QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\x9D\x90\x80") + "123456789X"
                                             << QString::fromUtf8("\xF0\x9D\x90\x80") + "123456789";
}

// Assigns to an existing field, the way the fields of Lavoro are filled.
void TestLavoro::fixedWidthStoring()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    FixedText<10> field;
    field = text;
    QCOMPARE(field.value(), stored);
}

QTEST_GUILESS_MAIN(TestLavoro)
#include "tst_lavoro.moc"
