#include "core/datainlettere.h"

#include <QTest>

namespace {

const QString vecchioAnno = QStringLiteral("millenovecentonovantanove");
const QString vecchioMese = QStringLiteral("luglio");
const QString vecchioGiorno = QStringLiteral("sette");

} // namespace

class TestDataInLettere : public QObject
{
    Q_OBJECT
private slots:
    void dateInWords_data();
    void dateInWords();
    void dateNeverStored();
};

void TestDataInLettere::dateInWords_data()
{
    QTest::addColumn<QString>("datainizio");
    QTest::addColumn<QString>("anno");
    QTest::addColumn<QString>("mese");
    QTest::addColumn<QString>("giorno");
    QTest::addColumn<bool>("errore");

    const QString va = vecchioAnno, vm = vecchioMese, vg = vecchioGiorno;
    QTest::newRow("12/03/2003") << "12/03/2003"
                                << "duemilatre"
                                << "marzo"
                                << "dodici" << false;
    QTest::newRow("no vowel dropped") << "29/10/1998"
                                      << "millenovecentonovantaotto"
                                      << "ottobre"
                                      << "vemtinove" << false;
    QTest::newRow("teens year") << "22/01/2011"
                                << "duemilaundici"
                                << "gennaio"
                                << "ventudue" << false;
    QTest::newRow("accented day") << "23/02/2019"
                                  << "duemiladiciannove"
                                  << "febbraio"
                                  << "ventitrè" << false;
    QTest::newRow("round year") << "01/12/2000"
                                << "duemila"
                                << "dicembre"
                                << "uno" << false;
    QTest::newRow("hundreds") << "30/08/2105"
                              << "duemilacentocinque"
                              << "agosto"
                              << "trenta" << false;
    QTest::newRow("1810") << "31/07/1810"
                          << "milleottocentodieci"
                          << "luglio"
                          << "trentuno" << false;
    QTest::newRow("two digits 21") << "05/06/21"
                                   << "duemilaventiuno"
                                   << "giugno"
                                   << "cinque" << false;
    QTest::newRow("two digits 98") << "05/06/98"
                                   << "millenovecentonovantaotto"
                                   << "giugno"
                                   << "cinque" << false;
    QTest::newRow("two digits 60") << "05/06/60"
                                   << "millenovecentosessanta"
                                   << "giugno"
                                   << "cinque" << false;
    QTest::newRow("two digits 55") << "05/06/55"
                                   << "duemilacinquantacinque"
                                   << "giugno"
                                   << "cinque" << false;
    QTest::newRow("year with blanks around") << "05/06/ 55 "
                                             << "duemilacinquantacinque"
                                             << "giugno"
                                             << "cinque" << false;
    QTest::newRow("three-digit year") << "12/03/203"
                                      << ""
                                      << "marzo"
                                      << "dodici" << false;
    QTest::newRow("no year") << "12/03/"
                             << ""
                             << "marzo"
                             << "dodici" << false;

    // Faults before anything is stored.
    QTest::newRow("blank date") << "          " << va << vm << vg << true;
    QTest::newRow("dashes") << "12-03-2003" << va << vm << vg << true;
    QTest::newRow("three-character day") << "123/03/2003" << va << vm << vg << true;
    QTest::newRow("three-character month") << "12/123/203" << va << vm << vg << true;
    QTest::newRow("one slash") << "12/03" << va << vm << vg << true;
    QTest::newRow("no thousands word") << "12/03/3003" << va << vm << vg << true;
    QTest::newRow("letter in year") << "12/03/2a03" << va << vm << vg << true;
    QTest::newRow("letter in teens") << "12/03/201x" << va << vm << vg << true;
    QTest::newRow("letter in two-digit year") << "12/03/a3" << va << vm << vg << true;
    QTest::newRow("slash in year") << "12/03/20/3" << va << vm << vg << true;

    // Faults after the year is stored.
    QTest::newRow("month 13") << "12/13/2003"
                              << "duemilatre" << vm << vg << true;
    QTest::newRow("letter in month") << "12/o3/2003"
                                     << "duemilatre" << vm << vg << true;
    QTest::newRow("one-character month") << "12/3/2003"
                                         << "duemilatre" << vm << vg << true;
    QTest::newRow("empty month") << "12//2003"
                                 << "duemilatre" << vm << vg << true;

    // Faults after the year and the month are stored.
    QTest::newRow("one-character day") << "1/03/2003"
                                       << "duemilatre"
                                       << "marzo" << vg << true;
    QTest::newRow("empty day") << "/03/2003"
                               << "duemilatre"
                               << "marzo" << vg << true;
    QTest::newRow("day 32") << "32/03/2003"
                            << "duemilatre"
                            << "marzo" << vg << true;
    QTest::newRow("blank in day") << " 1/03/2003"
                                  << "duemilatre"
                                  << "marzo" << vg << true;
}

void TestDataInLettere::dateInWords()
{
    QFETCH(QString, datainizio);
    QFETCH(QString, anno);
    QFETCH(QString, mese);
    QFETCH(QString, giorno);
    QFETCH(bool, errore);

    Lavoro lavoro;
    lavoro.datainizio = datainizio;
    lavoro.Anno = vecchioAnno;
    lavoro.Mese = vecchioMese;
    lavoro.Giorno = vecchioGiorno;
    Lavoro atteso = lavoro;
    atteso.Anno = anno;
    atteso.Mese = mese;
    atteso.Giorno = giorno;

    const Esito esito = datainlettere(lavoro);
    QCOMPARE(esito.errore,
             errore ? QStringLiteral("errore data inizio prova di carico") : QString());
    QCOMPARE(lavoro.Anno.value(), FixedText<50>(anno).value());
    QCOMPARE(lavoro.Mese.value(), FixedText<15>(mese).value());
    QCOMPARE(lavoro.Giorno.value(), FixedText<15>(giorno).value());
    QVERIFY(lavoro == atteso);
}

void TestDataInLettere::dateNeverStored()
{
    Lavoro lavoro;
    const Esito esito = datainlettere(lavoro);
    QCOMPARE(esito.errore, QStringLiteral("errore data inizio prova di carico"));
    QVERIFY(lavoro == Lavoro());
}

QTEST_GUILESS_MAIN(TestDataInLettere)
#include "tst_datainlettere.moc"
