/*
 * Checks the calculations on a floor strip to the last bit: calcsezione gives the section's
 * inertia and own weights, calcprova the theoretical deflection and the loads to apply,
 * verificaprova the verdict on two deflections. A test fills the job inside a StatoLavoro, copies
 * it, runs one calculation and compares the whole job with the copy, in which only the expected
 * results were replaced. Refused input must leave the job and its flags as they were, so there the
 * copy stays untouched. Flags live in StatoLavoro beside the job and are compared separately.
 */
#include "RowLocale.h"
#include "core/calcoli.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Doubles are compared bit for bit: QCOMPARE on doubles is fuzzy, and the calculations must
// give exactly the values the documents print.
QByteArray exact(double value)
{
    // 17 significant digits tell any two different doubles apart: 231.00000000000003 and 231 give
    // different texts, while a fuzzy comparison takes them as equal.
    return QByteArray::number(value, 'g', 17);
}

// The inputs of a section in the order of the braced lists that fill it. Six neighbours share one
// type, so two swapped values still compile.
struct Geometria
{
    qint16 luce, inter, larghf, altsol, spesscal, spessnerv;
    const char *vinc;
    qint16 carmat;
};

// Sets the inputs only. E, PU and PS get the same values for every section, and the results keep
// what they held before, so poniSentinelle or the expected values can follow.
void poniGeometria(Lavoro &l, const Geometria &g)
{
    l.luce = g.luce;
    l.inter = g.inter;
    l.larghf = g.larghf;
    l.altsol = g.altsol;
    l.spesscal = g.spesscal;
    l.spessnerv = g.spessnerv;
    l.vinc = QString::fromUtf8(g.vinc);
    l.carmat = g.carmat;
    l.modelas = 200000;
    l.carut = 150;
    l.carmagg = 50;
}

// Values no calculation gives, so that a field written by mistake shows.
void poniSentinelle(Lavoro &l)
{
    // These are result fields only, so this may run after poniGeometria without losing an input. A
    // test that needs one of them as input, such as ij or bb for calcprova, must set it after this
    // call.
    l.ij = 111;
    l.alfa = 1.25;
    l.aa = 2.5;
    l.bb = 3.75;
    l.ppc = 11;
    l.ppn = 12;
    l.ppm = 13;
    l.pp = 14;
    l.avanz = QStringLiteral("Z");
    l.frecciateor = 9.99;
    l.carprovamq = 21;
    l.carprovafascia = 22;
    l.nummatmq = 23;
    l.nummatot = 24;
    l.pesomatcar = 25;
}

// The strip of the first worked example, its section already computed.
void poniStriscia(Lavoro &l)
{
    // Gives calcprova and verificaprova a section without running calcsezione, so a failure there
    // does not spread to their tests. Only fields are set: the geometry flag stays unchecked until
    // a test marks it.
    poniGeometria(l, {500, 50, 100, 24, 4, 8, "S", 14});
    l.ij = 36800;
    l.alfa = 0.5625;
    l.aa = 235;
    l.bb = 218.96875;
    l.pp = 292;
    l.pperm1 = 120;
}

// One row of a table under one locale: every worked example runs under each of them.
QTestData &row(const QByteArray &locale, const char *name)
{
    // The locale is streamed in here, so it must be the first column of every table that uses this
    // helper. The row goes on with the second column, and its tag starts with the locale, which
    // keeps the tags of the repeated rows distinct.
    return QTest::addRow("%s %s", locale.constData(), name) << locale;
}

// All four flags in one value, so that a single comparison also catches a flag set by mistake.
// Geometry is the first of them.
std::array<bool, 4> fatti(const StatoLavoro &s)
{
    return {s.fatto(0), s.fatto(1), s.fatto(2), s.fatto(3)};
}

} // namespace

class TestCalcoli : public QObject
{
    Q_OBJECT
private slots:
    void sezione_data();
    void sezione();
    void sezioneWithoutSpacingChangesNothing_data();
    void sezioneWithoutSpacingChangesNothing();
    void sezioneNeverClearsGeometryFlag();
    void sezioneRefusal_data();
    void sezioneRefusal();

    void prova_data();
    void prova();
    void provaRefusal_data();
    void provaRefusal();

    void verdict_data();
    void verdict();
};

// The first row by hand: ribs of 8 every 50 make 8 x 100 / 50 = 16 per metre. The slab weighs 4 x
// 25 = 100, the ribs 16 x (24 - 4) / 4 = 80 and the bricks 14 x 4 x 100 / 50 = 112, in all pp =
// 292. With a flange of 100 x 4 over a web of 16 x 20, J is 36800.
void TestCalcoli::sezione_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("luce");
    QTest::addColumn<int>("inter");
    QTest::addColumn<int>("larghf");
    QTest::addColumn<int>("altsol");
    QTest::addColumn<int>("spesscal");
    QTest::addColumn<int>("spessnerv");
    QTest::addColumn<QString>("vinc");
    QTest::addColumn<int>("carmat");
    QTest::addColumn<int>("ij");
    QTest::addColumn<double>("aa");
    QTest::addColumn<double>("bb");
    QTest::addColumn<int>("ppc");
    QTest::addColumn<int>("ppn");
    QTest::addColumn<int>("ppm");
    QTest::addColumn<int>("pp");
    QTest::addColumn<bool>("geometria");

    for (const QByteArray &l : RowLocale::all()) {
        // J is 36799.99999999997 before rounding.
        row(l, "partly restrained 500") << 500 << 50 << 100 << 24 << 4 << 8 << "S" << 14 << 36800
                                        << 235.0 << 218.96875 << 100 << 80 << 112 << 292 << true;
        // aa is 0.5 x 462.00000000000006; bb the single-precision value of 216.94375.
        row(l, "simply supported 420")
            << 420 << 40 << 100 << 20 << 4 << 10 << "A" << 7 << 29067 << 231.00000000000003
            << 216.94375610351562 << 100 << 100 << 70 << 270 << true;
        // Same section as the row above, so J and the weights stay and only aa and bb move: aa is
        // 0.32 of the span here, 0.55 of it for A.
        row(l, "fixed 420") << 420 << 40 << 100 << 20 << 4 << 10 << "I" << 7 << 29067 << 134.4
                            << 168.0399932861328 << 100 << 100 << 70 << 270 << true;
        // The restraint is matched by case. An unknown letter is no error: aa becomes 0, bb falls
        // back to the strip width of 100, and the geometry still counts as done.
        row(l, "lower-case a") << 420 << 40 << 100 << 20 << 4 << 10 << "a" << 7 << 29067 << 0.0
                               << 100.0 << 100 << 100 << 70 << 270 << true;
        row(l, "blank restraint") << 420 << 40 << 100 << 20 << 4 << 10 << " " << 7 << 29067 << 0.0
                                  << 100.0 << 100 << 100 << 70 << 270 << true;
        // Span 0 is no error either: the section and its weights are computed in full, but the
        // geometry flag is not set.
        row(l, "span 0") << 0 << 40 << 100 << 20 << 4 << 10 << "A" << 7 << 29067 << 0.0 << 100.0
                         << 100 << 100 << 70 << 270 << false;
        // A 1 x 1 cm section: J = 0.083, ij rounds to 0.
        row(l, "degenerate ij 0") << 500 << 50 << 1 << 1 << 1 << 8 << "S" << 14 << 0 << 235.0
                                  << 119.96875 << 25 << 0 << 112 << 137 << false;
        // Negative sizes pass as long as the results fit: J = 2 x (-6)^3 / 12 = -36 and pp = -150
        // + 0 + 400 = 250. A negative J, like a zero one, leaves the flag unset.
        row(l, "degenerate ij negative")
            << 100 << 1 << 2 << -6 << -6 << -3 << "S" << 1 << -36 << 47.0 << 25.793750762939453
            << -150 << 0 << 400 << 250 << false;
    }
}

void TestCalcoli::sezione()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    QFETCH(int, luce);
    QFETCH(int, inter);
    QFETCH(int, larghf);
    QFETCH(int, altsol);
    QFETCH(int, spesscal);
    QFETCH(int, spessnerv);
    QFETCH(QString, vinc);
    QFETCH(int, carmat);
    QFETCH(int, ij);
    QFETCH(double, aa);
    QFETCH(double, bb);
    QFETCH(int, ppc);
    QFETCH(int, ppn);
    QFETCH(int, ppm);
    QFETCH(int, pp);
    QFETCH(bool, geometria);

    StatoLavoro stato;
    Lavoro &l = stato.lavoro();
    // The casts are needed: a braced list does not accept an int variable for a qint16 field.
    poniGeometria(l, {qint16(luce), qint16(inter), qint16(larghf), qint16(altsol), qint16(spesscal),
                      qint16(spessnerv), "", qint16(carmat)});
    l.vinc = vinc;
    poniSentinelle(l);
    // Copied after the sentinels, so every field not replaced below is expected to come back
    // exactly as set. The comparison of whole jobs at the end then covers the fields of calcprova
    // too, while the single comparisons before it name the field that differs.
    Lavoro atteso = l;
    atteso.ij = ij;
    atteso.alfa = 0.5625;
    atteso.aa = aa;
    atteso.bb = bb;
    atteso.ppc = qint16(ppc);
    atteso.ppn = qint16(ppn);
    atteso.ppm = qint16(ppm);
    atteso.pp = qint16(pp);

    const Esito esito = calcsezione(stato);
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    QCOMPARE(l.ij, qint32(ij));
    QCOMPARE(exact(l.alfa), exact(0.5625));
    QCOMPARE(exact(l.aa), exact(aa));
    QCOMPARE(exact(l.bb), exact(bb));
    QCOMPARE(l.ppc, qint16(ppc));
    QCOMPARE(l.ppn, qint16(ppn));
    QCOMPARE(l.ppm, qint16(ppm));
    QCOMPARE(l.pp, qint16(pp));
    QVERIFY(l == atteso);
    QCOMPARE(stato.fatto(StatoLavoro::Geometria), geometria);
    // calcsezione may touch the geometry flag alone; the other three must stay unchecked even when
    // it succeeds.
    QCOMPARE(fatti(stato), (std::array<bool, 4>{geometria, false, false, false}));
}

void TestCalcoli::sezioneWithoutSpacingChangesNothing_data()
{
    QTest::addColumn<bool>("giaFatto");
    QTest::newRow("flag unchecked") << false;
    QTest::newRow("flag checked") << true;
}

void TestCalcoli::sezioneWithoutSpacingChangesNothing()
{
    QFETCH(bool, giaFatto);
    StatoLavoro stato;
    poniGeometria(stato.lavoro(), {500, 0, 100, 24, 4, 8, "S", 14});
    poniSentinelle(stato.lavoro());
    if (giaFatto)
        stato.segnaFatto(StatoLavoro::Geometria);
    const Lavoro prima = stato.lavoro();
    QSignalSpy spy(&stato, &StatoLavoro::fattoCambiato);

    const Esito esito = calcsezione(stato);
    QVERIFY(esito.ok());
    QVERIFY(stato.lavoro() == prima);
    QCOMPARE(stato.fatto(StatoLavoro::Geometria), giaFatto);
    QCOMPARE(spy.count(), 0);

    // The job right after a reset has no spacing either.
    AzzeraLavoro(stato);
    // Taken after the reset, which itself changes the job; the earlier copy would not match.
    const Lavoro azzerato = stato.lavoro();
    QVERIFY(calcsezione(stato).ok());
    QVERIFY(stato.lavoro() == azzerato);
    QVERIFY(!stato.fatto(StatoLavoro::Geometria));
}

// Span 0 would not set the flag, as the row "span 0" shows, but it does not take away one already
// set. J is computed all the same, 29067, so the calculation did run and did not stop early.
void TestCalcoli::sezioneNeverClearsGeometryFlag()
{
    StatoLavoro stato;
    poniGeometria(stato.lavoro(), {0, 40, 100, 20, 4, 10, "A", 7});
    stato.segnaFatto(StatoLavoro::Geometria);
    QSignalSpy spy(&stato, &StatoLavoro::fattoCambiato);
    QVERIFY(calcsezione(stato).ok());
    QCOMPARE(stato.lavoro().ij, 29067);
    QVERIFY(stato.fatto(StatoLavoro::Geometria));
    QCOMPARE(spy.count(), 0);
}

// Each row breaks one limit and keeps the limits checked before it, since only the first message
// is returned. Here 328 x 100 = 32800 passes 32767; a rib of 327 would still fit.
void TestCalcoli::sezioneRefusal_data()
{
    QTest::addColumn<int>("luce");
    QTest::addColumn<int>("inter");
    QTest::addColumn<int>("larghf");
    QTest::addColumn<int>("altsol");
    QTest::addColumn<int>("spesscal");
    QTest::addColumn<int>("spessnerv");
    QTest::addColumn<int>("carmat");
    QTest::addColumn<QString>("messaggio");

    const QString fuori = QStringLiteral(" esce dai limiti di un intero (da -32768 a 32767)");
    QTest::newRow("b0 x 100") << 500 << 50 << 100 << 24 << 4 << 328 << 14
                              << "Spessore della nervatura b0 (casella 5): b0 × 100" + fuori;
    // 200 x 200 = 40000, beyond 32767 although both factors fit.
    QTest::newRow("H x B") << 500 << 50 << 200 << 200 << 4 << 8 << 14
                           << "Altezza del solaio H (casella 3) e larghezza della fascia B "
                              "(casella 2): H × B" +
                                  fuori;
    // -30000 - 10000 = -40000 falls below the lower limit, while H x B, -30000 x 1, still fits.
    QTest::newRow("H - s") << 500 << 50 << 1 << -30000 << 10000 << 8 << 14
                           << "Altezza del solaio H (casella 3) e spessore della caldana s "
                              "(casella 4): H - s" +
                                  fuori;
    // Without slab and ribs the area is 0, and the centroid would need a division by it.
    QTest::newRow("area zero") << 500 << 50 << 100 << 24 << 0 << 0 << 14
                               << QStringLiteral(
                                      "L'area della sezione risulta zero: controllare altezza H "
                                      "(casella 3), larghezza B (casella 2), caldana s (casella "
                                      "4) e nervatura b0 (casella 5)");
    // 1 x 30000^3 / 12 is 2.25e12, far over 2147483647. s x 25 would overflow as well, so this row
    // also fixes that the inertia is checked first.
    QTest::newRow("J beyond a long")
        << 500 << 50 << 1 << 30000 << 30000 << 0 << 14
        << QStringLiteral("Il momento d'inerzia della sezione esce dai limiti di un intero "
                          "lungo: controllare altezza H (casella 3) e larghezza B (casella 2)");
    // 1311 x 25 = 32775, just over the limit. A width of 10 keeps J at about 1.88e9, within a
    // long, so that the check on the weight is reached.
    QTest::newRow("s x 25") << 500 << 50 << 10 << 1311 << 1311 << 8 << 14
                            << "Spessore della caldana s (casella 4): s × 25" + fuori;
    // 327 x 100 = 32700 passes the first check, but with a spacing of 1 the ribs weigh 32700 x 26
    // / 4 = 212550.
    QTest::newRow("ppn") << 500 << 1 << 100 << 30 << 4 << 327 << 14
                         << "Il peso proprio delle nervature" + fuori +
                                ": controllare interasse I (casella 1), altezza H (casella 3), "
                                "caldana s (casella 4) e nervatura b0 (casella 5)";
    // 8192 x 4 = 32768 is one too many already before the factor 100. In the next row 82 x 4 fits
    // and 32800 does not; both products give the same message.
    QTest::newRow("PM x 4") << 500 << 50 << 100 << 24 << 4 << 8 << 8192
                            << "Peso di un mattone PM (casella 8): PM × 4 × 100" + fuori;
    QTest::newRow("PM x 4 x 100") << 500 << 50 << 100 << 24 << 4 << 8 << 82
                                  << "Peso di un mattone PM (casella 8): PM × 4 × 100" + fuori;
    // Each part fits, 500 for the slab, 0 for the ribs and 81 x 4 x 100 = 32400 for the bricks,
    // but their sum of 32900 does not.
    QTest::newRow("pp") << 500 << 1 << 100 << 24 << 20 << 0 << 81
                        << "Il peso proprio del solaio (caldana, nervature e mattoni)" + fuori;
}

// A refusal must come before anything is stored. The late rows are the strict ones: for "pp" the
// inertia and all three weights are already known when the sum fails, and still no sentinel may be
// overwritten.
void TestCalcoli::sezioneRefusal()
{
    QFETCH(int, luce);
    QFETCH(int, inter);
    QFETCH(int, larghf);
    QFETCH(int, altsol);
    QFETCH(int, spesscal);
    QFETCH(int, spessnerv);
    QFETCH(int, carmat);
    QFETCH(QString, messaggio);

    StatoLavoro stato;
    poniGeometria(stato.lavoro(), {qint16(luce), qint16(inter), qint16(larghf), qint16(altsol),
                                   qint16(spesscal), qint16(spessnerv), "S", qint16(carmat)});
    poniSentinelle(stato.lavoro());
    const Lavoro prima = stato.lavoro();
    QSignalSpy spy(&stato, &StatoLavoro::fattoCambiato);

    const Esito esito = calcsezione(stato);
    QVERIFY(!esito.ok());
    QCOMPARE(esito.errore, messaggio);
    QVERIFY(stato.lavoro() == prima);
    QCOMPARE(fatti(stato), (std::array<bool, 4>{}));
    QCOMPARE(spy.count(), 0);
}

void TestCalcoli::prova_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("luce");
    QTest::addColumn<int>("larghf");
    QTest::addColumn<QString>("vinc");
    QTest::addColumn<int>("modelas");
    QTest::addColumn<int>("ij");
    QTest::addColumn<double>("bb");
    QTest::addColumn<int>("pp");
    QTest::addColumn<int>("pperm1");
    QTest::addColumn<int>("carut");
    QTest::addColumn<int>("carmagg");
    QTest::addColumn<QString>("casella3");
    QTest::addColumn<QString>("casella4");
    QTest::addColumn<QString>("avanz");
    QTest::addColumn<double>("frecciateor");
    QTest::addColumn<int>("carprovamq");
    QTest::addColumn<int>("carprovafascia");
    QTest::addColumn<int>("nummatmq");
    QTest::addColumn<int>("nummatot");
    QTest::addColumn<QStringList>("caselle");

    const QStringList zeri{" 0", " 0", " 0", " 0"};
    for (const QByteArray &l : RowLocale::all()) {
        // Q = 612; q = 437.9375; 438 / 30 = 14.6 goes up, 2190 / 30 is whole.
        row(l, "completed, first strip")
            << 500 << 100 << "S" << 200000 << 36800 << 218.96875 << 292 << 120 << 150 << 50 << "C"
            << "30"
            << "C" << 4.06 << 438 << 2190 << 15 << 73 << QStringList{" 438", " 2190", " 15", " 73"};
        // Q = 690; q = 770.8312683105469.
        row(l, "rough, second strip") << 420 << 100 << "A" << 250000 << 29067 << 216.94375610351562
                                      << 270 << 120 << 200 << 100 << "R"
                                      << "25"
                                      << "R" << 3.84 << 771 << 3237 << 31 << 130
                                      << QStringList{" 771", " 3237", " 31", " 130"};
        // The state is matched by case too. A letter without a load is stored as it is and zeroes
        // the four results, which overwrites the sentinels, while the deflection is still
        // computed.
        row(l, "lower-case c") << 500 << 100 << "S" << 200000 << 36800 << 218.96875 << 292 << 120
                               << 150 << 50 << "c"
                               << "30"
                               << "c" << 4.06 << 0 << 0 << 0 << 0 << zeri;
        // Only the first character of box 3 is kept, here the blank, so the C after it does not
        // count. An empty box is stored as a blank as well.
        row(l, "blank before C") << 500 << 100 << "S" << 200000 << 36800 << 218.96875 << 292 << 120
                                 << 150 << 50 << " C"
                                 << "30"
                                 << " " << 4.06 << 0 << 0 << 0 << 0 << zeri;
        row(l, "box 3 empty") << 500 << 100 << "S" << 200000 << 36800 << 218.96875 << 292 << 120
                              << 150 << 50 << ""
                              << "30"
                              << " " << 4.06 << 0 << 0 << 0 << 0 << zeri;
        // A strip width of 0 matters only where a load is computed: with state X it passes, with C
        // or R it is refused in provaRefusal.
        row(l, "strip width 0, no state")
            << 500 << 0 << "S" << 200000 << 36800 << 218.96875 << 292 << 120 << 150 << 50 << "X"
            << "30"
            << "X" << 4.06 << 0 << 0 << 0 << 0 << zeri;
        // An unknown restraint zeroes the deflection alone; the loads do not depend on it and come
        // out as in the first row.
        row(l, "unknown restraint")
            << 500 << 100 << "s" << 200000 << 36800 << 218.96875 << 292 << 120 << 150 << 50 << "C"
            << "30"
            << "C" << 0.0 << 438 << 2190 << 15 << 73 << QStringList{" 438", " 2190", " 15", " 73"};
        // Blanks inside the number are skipped: " 3 0 " reads as 30.
        row(l, "element weight with blanks")
            << 500 << 100 << "S" << 200000 << 36800 << 218.96875 << 292 << 120 << 150 << 50 << "C"
            << " 3 0 "
            << "C" << 4.06 << 438 << 2190 << 15 << 73 << QStringList{" 438", " 2190", " 15", " 73"};
        // 21 / 0.7 is just above 30 as a real, exactly 30 in single precision.
        row(l, "21 over 0.7") << 100 << 100 << "S" << 200000 << 36800 << 100.0 << 0 << 0 << 21 << 0
                              << "C"
                              << "0.7"
                              << "C" << 0.0 << 21 << 21 << 31 << 30
                              << QStringList{" 21", " 21", " 31", " 30"};
        // 453.993... hundredths: cut down, never rounded up.
        row(l, "deflection cut down")
            << 100 << 100 << "I" << 1000 << 3000 << 100.0 << 523 << 0 << 0 << 0 << "C"
            << "1"
            << "C" << 4.53 << 0 << 0 << 0 << 0 << zeri;
        // Negative results round by the same rules: -7.3 and -36.5 elements go up to -7 and -36.
        // In the boxes the minus sign takes the place that a blank holds before a positive number.
        row(l, "negative load") << 500 << 100 << "S" << 200000 << 36800 << 218.96875 << 292 << 120
                                << -150 << 50 << "C"
                                << "30"
                                << "C" << 2.06 << -219 << -1095 << -7 << -36
                                << QStringList{"-219", "-1095", "-7", "-36"};
    }
}

void TestCalcoli::prova()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    QFETCH(int, luce);
    QFETCH(int, larghf);
    QFETCH(QString, vinc);
    QFETCH(int, modelas);
    QFETCH(int, ij);
    QFETCH(double, bb);
    QFETCH(int, pp);
    QFETCH(int, pperm1);
    QFETCH(int, carut);
    QFETCH(int, carmagg);
    QFETCH(QString, casella3);
    QFETCH(QString, casella4);
    QFETCH(QString, avanz);
    QFETCH(double, frecciateor);
    QFETCH(int, carprovamq);
    QFETCH(int, carprovafascia);
    QFETCH(int, nummatmq);
    QFETCH(int, nummatot);
    QFETCH(QStringList, caselle);

    StatoLavoro stato;
    Lavoro &l = stato.lavoro();
    // Before the inputs, since bb, ij and pp are inputs here and must replace their sentinels.
    poniSentinelle(l);
    l.luce = qint16(luce);
    l.larghf = qint16(larghf);
    l.vinc = vinc;
    l.modelas = modelas;
    l.ij = ij;
    l.bb = bb;
    l.pp = qint16(pp);
    l.pperm1 = qint16(pperm1);
    l.carut = qint16(carut);
    l.carmagg = qint16(carmagg);
    stato.segnaFatto(StatoLavoro::Geometria);
    Lavoro atteso = l;
    atteso.avanz = avanz;
    atteso.frecciateor = frecciateor;
    atteso.carprovamq = qint16(carprovamq);
    atteso.carprovafascia = qint16(carprovafascia);
    atteso.nummatmq = qint16(nummatmq);
    atteso.nummatot = qint16(nummatot);

    const RisultatoProva r = calcprova(stato, casella3, casella4);
    QVERIFY2(r.esito.ok(), qPrintable(r.esito.errore));
    QCOMPARE(l.avanz.value(), avanz);
    QCOMPARE(exact(l.frecciateor), exact(frecciateor));
    QCOMPARE(l.carprovamq, qint16(carprovamq));
    QCOMPARE(l.carprovafascia, qint16(carprovafascia));
    QCOMPARE(l.nummatmq, qint16(nummatmq));
    QCOMPARE(l.nummatot, qint16(nummatot));
    QCOMPARE(QStringList(r.caselle.begin(), r.caselle.end()), caselle);
    // The element weight is stored by the window, not here; nothing else moves either.
    QVERIFY(l == atteso);
    // Geometry was checked before the call and must stay so; calcprova sets no flag of its own.
    QCOMPARE(fatti(stato), (std::array<bool, 4>{true, false, false, false}));
}

void TestCalcoli::provaRefusal_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("luce");
    QTest::addColumn<int>("larghf");
    QTest::addColumn<int>("modelas");
    QTest::addColumn<int>("ij");
    QTest::addColumn<int>("carut");
    QTest::addColumn<int>("carmagg");
    QTest::addColumn<QString>("casella3");
    QTest::addColumn<QString>("casella4");
    QTest::addColumn<QString>("messaggio");

    const QString fuori = QStringLiteral(" esce dai limiti di un intero (da -32768 a 32767)");
    const QString pesoZero =
        QStringLiteral("Il peso di un elemento di carico (casella 4) non può essere zero");
    const QString controllaPeso =
        QStringLiteral(": controllare il peso di un elemento di carico (casella 4)");
    const QString fasciaZero = QStringLiteral("La larghezza della fascia B (dati geometrici, "
                                              "casella 2) vale zero: il carico di prova non si "
                                              "può calcolare");
    const QString denominatoreZero =
        QStringLiteral("Il modulo di elasticità E (dati geometrici, casella 7) o il momento "
                       "d'inerzia della sezione vale zero: la freccia teorica non si può "
                       "calcolare");

    for (const QByteArray &l : RowLocale::all()) {
        // 32000 + 1000 = 33000 does not fit, though each load does.
        row(l, "PU + PS") << 500 << 100 << 200000 << 36800 << 32000 << 1000 << "C"
                          << "30"
                          << "Carico utile PU e maggiorazione PS (dati geometrici, caselle 9 "
                             "e 10): PU + PS" +
                                 fuori;
        // 6000000 x 384 = 2304000000, over the 2147483647 of a long.
        row(l, "E x 384") << 500 << 100 << 6000000 << 36800 << 150 << 50 << "C"
                          << "30"
                          << QStringLiteral("Modulo di elasticità E (dati geometrici, casella "
                                            "7): E × 384 esce dai limiti di un intero lungo");
        row(l, "E zero") << 500 << 100 << 0 << 36800 << 150 << 50 << "C"
                         << "30" << denominatoreZero;
        row(l, "ij zero") << 500 << 100 << 200000 << 0 << 150 << 50 << "C"
                          << "30" << denominatoreZero;
        // The load per square metre divides by B, so both states that compute one refuse a width
        // of 0.
        row(l, "B zero, completed") << 500 << 0 << 200000 << 36800 << 150 << 50 << "C"
                                    << "30" << fasciaZero;
        row(l, "B zero, rough") << 500 << 0 << 200000 << 36800 << 150 << 50 << "R"
                                << "30" << fasciaZero;
        // q = 200 fits, but on 320 m of strip it makes 64000.
        row(l, "carprovafascia") << 32000 << 100 << 200000 << 36800 << 150 << 50 << "C"
                                 << "30"
                                 << "Il carico per tutta la fascia (casella 6)" + fuori;
        // With B = 1, q = 200 x 218.96875 = 43793.75 is too large, while the load on the half
        // metre of strip, about 219, would fit.
        row(l, "carprovamq") << 50 << 1 << 200000 << 36800 << 150 << 50 << "C"
                             << "30"
                             << "Il carico da applicare per mq (casella 5)" + fuori;
        // Text that does not read as a number counts as 0, so blanks and letters get the same
        // message as a typed zero.
        row(l, "weight 0") << 500 << 100 << 200000 << 36800 << 150 << 50 << "C"
                           << "0" << pesoZero;
        row(l, "weight blanks") << 500 << 100 << 200000 << 36800 << 150 << 50 << "C"
                                << "   " << pesoZero;
        row(l, "weight letters") << 500 << 100 << 200000 << 36800 << 150 << 50 << "C"
                                 << "abc" << pesoZero;
        // The comma ends the number in this box, under an Italian locale too; the boxes of the
        // verdict do take a decimal comma.
        row(l, "weight with comma reads 0") << 500 << 100 << 200000 << 36800 << 150 << 50 << "C"
                                            << "0,7" << pesoZero;
        row(l, "weight too large to read")
            << 500 << 100 << 200000 << 36800 << 150 << 50 << "C"
            << "1E999"
            << QStringLiteral("Il peso di un elemento di carico (casella 4) è troppo grande");
        // 200 / 1E-300 is still a finite double, only far too large; the next row divides by the
        // smallest positive double and gets infinity. Both must end in the same message and not in
        // a cast out of range.
        row(l, "nummatmq") << 500 << 100 << 200000 << 36800 << 150 << 50 << "C"
                           << "1E-300"
                           << "Il numero di elementi per mq (casella 7)" + fuori + controllaPeso;
        row(l, "nummatmq infinite quotient")
            << 500 << 100 << 200000 << 36800 << 150 << 50 << "C"
            << "4.9E-324"
            << "Il numero di elementi per mq (casella 7)" + fuori + controllaPeso;
        // 32000 kg on the strip, 100 per square metre, elements of 0.5 kg.
        row(l, "nummatot") << 32000 << 100 << 200000 << 36800 << 100 << 0 << "C"
                           << "0.5"
                           << "Il numero di elementi totale (casella 8)" + fuori + controllaPeso;
    }
}

void TestCalcoli::provaRefusal()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    QFETCH(int, luce);
    QFETCH(int, larghf);
    QFETCH(int, modelas);
    QFETCH(int, ij);
    QFETCH(int, carut);
    QFETCH(int, carmagg);
    QFETCH(QString, casella3);
    QFETCH(QString, casella4);
    QFETCH(QString, messaggio);

    StatoLavoro stato;
    Lavoro &l = stato.lavoro();
    poniStriscia(l);
    // Replaces the section results of poniStriscia as well; the lines below put back those
    // calcprova reads.
    poniSentinelle(l);
    // A bb of 100 on a strip of 100 makes q equal to PU + PS, which keeps the rows easy to follow.
    // The row with B = 1 needs the wider value to get past the limit.
    l.bb = larghf == 1 ? 218.96875 : 100.0;
    l.pp = 0;
    l.luce = qint16(luce);
    l.larghf = qint16(larghf);
    l.modelas = modelas;
    l.ij = ij;
    l.carut = qint16(carut);
    l.carmagg = qint16(carmagg);
    stato.segnaFatto(StatoLavoro::Geometria);
    const Lavoro prima = l;
    QSignalSpy spy(&stato, &StatoLavoro::fattoCambiato);

    const RisultatoProva r = calcprova(stato, casella3, casella4);
    QVERIFY(!r.esito.ok());
    QCOMPARE(r.esito.errore, messaggio);
    QVERIFY(l == prima);
    // After a refusal the boxes come back empty, unlike the " 0" of a calculation that gives no
    // load.
    for (const QString &casella : r.caselle)
        QVERIFY(casella.isEmpty());
    QCOMPARE(fatti(stato), (std::array<bool, 4>{true, false, false, false}));
    QCOMPARE(spy.count(), 0);
}

// Box 0 holds the theoretical deflection and box 2 the one read. The test is valid only if the
// second is strictly less than the first.
void TestCalcoli::verdict_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("casella0");
    QTest::addColumn<QString>("casella2");
    QTest::addColumn<QString>("verdetto");

    const QString valida = QStringLiteral("PROVA VALIDA");
    const QString nonValida = QStringLiteral("PROVA NON VALIDA");
    for (const QByteArray &l : RowLocale::all()) {
        row(l, "below") << "4.53"
                        << "3.9" << valida;
        row(l, "above") << "4.53"
                        << "5" << nonValida;
        row(l, "equal 1.5") << "1.5"
                            << "1.5" << nonValida;
        row(l, "equal 4.53") << "4.53"
                             << "4.53" << nonValida;
        // In single precision 2.3 would read as 2.2999999523 and pass: equal is never valid.
        row(l, "equal 2.3") << "2.3"
                            << "2.3" << nonValida;
        row(l, "equal, comma and point") << "4,53"
                                         << "4.53" << nonValida;
        // Read with the decimal comma whatever the locale: 4.05 below 4.06 is valid.
        row(l, "hundredths with commas") << "4,06"
                                         << "4,05" << valida;
        row(l, "commas below") << "4,53"
                               << "4,1" << valida;
        row(l, "commas above") << "4,53"
                               << "4,6" << nonValida;
        // An empty box reads as 0, and 0 is below 4.53. With both boxes empty 0 is not below 0,
        // hence the opposite verdict in the next row.
        row(l, "nothing read") << "4,53"
                               << "" << valida;
        row(l, "both empty") << ""
                             << "" << nonValida;
        // A number too large to read makes the verdict negative by itself: as infinities, both
        // this row and the next would pass the comparison.
        row(l, "theoretical too large to read") << "1E999"
                                                << "1" << nonValida;
        row(l, "read too large to read") << "4.53"
                                         << "-1E999" << nonValida;
    }
}

void TestCalcoli::verdict()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    QFETCH(QString, casella0);
    QFETCH(QString, casella2);
    QFETCH(QString, verdetto);

    StatoLavoro stato;
    poniStriscia(stato.lavoro());
    const Lavoro prima = stato.lavoro();
    QCOMPARE(verificaprova(stato, casella0, casella2), verdetto);
    QVERIFY(stato.lavoro() == prima);
    // The last flag is set with either verdict, since it records that the check was made and not
    // how it ended. The geometry flag, unchecked here, is neither required nor changed.
    QCOMPARE(fatti(stato), (std::array<bool, 4>{false, false, false, true}));
}

QTEST_GUILESS_MAIN(TestCalcoli)
#include "tst_calcoli.moc"
