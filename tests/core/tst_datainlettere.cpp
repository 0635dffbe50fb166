/*
 * Tests two ways of turning a dd/mm/yyyy date into Italian words. datainlettere writes the words
 * into a Lavoro record in fixed spellings and reports a fault through Esito, sometimes after part
 * of the record has already changed. dataInParole returns the words for print, with elisions and
 * accents, or nothing at all when the date is not read. The tables of rows pin down the first one
 * field by field, while the second is run through each day from 1 to 31 and each year from 1900 to
 * 2100 against the handwritten lists.
 */
#include "core/datainlettere.h"

#include <QTest>

namespace {

// Words put in the record before the call, so a row can tell a field left alone from one written
// over. The year and the day here are not the result of any row that succeeds.
const QString vecchioAnno = QStringLiteral("millenovecentonovantanove");
const QString vecchioMese = QStringLiteral("luglio");
const QString vecchioGiorno = QStringLiteral("sette");

// The days and the years as an Italian writes them in a date, written out by hand.
const QStringList giorniScritti = {
    "primo",       "due",         "tre",        "quattro",  "cinque",      "sei",
    "sette",       "otto",        "nove",       "dieci",    "undici",      "dodici",
    "tredici",     "quattordici", "quindici",   "sedici",   "diciassette", "diciotto",
    "diciannove",  "venti",       "ventuno",    "ventidue", "ventitré",    "ventiquattro",
    "venticinque", "ventisei",    "ventisette", "ventotto", "ventinove",   "trenta",
    "trentuno"};

// The position is the year less 1900, so 2003 is entry 103, "duemilatré"; an entry added or
// dropped shifts all that follow. The elisions are not uniform: "millenovecentottanta" loses a
// vowel, while "millenovecentootto" and "duemilaottanta" keep both.
const QStringList anniScritti = {
    // 1900
    "millenovecento", "millenovecentouno", "millenovecentodue", "millenovecentotré",
    "millenovecentoquattro", "millenovecentocinque", "millenovecentosei", "millenovecentosette",
    "millenovecentootto", "millenovecentonove",
    // 1910
    "millenovecentodieci", "millenovecentoundici", "millenovecentododici", "millenovecentotredici",
    "millenovecentoquattordici", "millenovecentoquindici", "millenovecentosedici",
    "millenovecentodiciassette", "millenovecentodiciotto", "millenovecentodiciannove",
    // 1920
    "millenovecentoventi", "millenovecentoventuno", "millenovecentoventidue",
    "millenovecentoventitré", "millenovecentoventiquattro", "millenovecentoventicinque",
    "millenovecentoventisei", "millenovecentoventisette", "millenovecentoventotto",
    "millenovecentoventinove",
    // 1930
    "millenovecentotrenta", "millenovecentotrentuno", "millenovecentotrentadue",
    "millenovecentotrentatré", "millenovecentotrentaquattro", "millenovecentotrentacinque",
    "millenovecentotrentasei", "millenovecentotrentasette", "millenovecentotrentotto",
    "millenovecentotrentanove",
    // 1940
    "millenovecentoquaranta", "millenovecentoquarantuno", "millenovecentoquarantadue",
    "millenovecentoquarantatré", "millenovecentoquarantaquattro", "millenovecentoquarantacinque",
    "millenovecentoquarantasei", "millenovecentoquarantasette", "millenovecentoquarantotto",
    "millenovecentoquarantanove",
    // 1950
    "millenovecentocinquanta", "millenovecentocinquantuno", "millenovecentocinquantadue",
    "millenovecentocinquantatré", "millenovecentocinquantaquattro", "millenovecentocinquantacinque",
    "millenovecentocinquantasei", "millenovecentocinquantasette", "millenovecentocinquantotto",
    "millenovecentocinquantanove",
    // 1960
    "millenovecentosessanta", "millenovecentosessantuno", "millenovecentosessantadue",
    "millenovecentosessantatré", "millenovecentosessantaquattro", "millenovecentosessantacinque",
    "millenovecentosessantasei", "millenovecentosessantasette", "millenovecentosessantotto",
    "millenovecentosessantanove",
    // 1970
    "millenovecentosettanta", "millenovecentosettantuno", "millenovecentosettantadue",
    "millenovecentosettantatré", "millenovecentosettantaquattro", "millenovecentosettantacinque",
    "millenovecentosettantasei", "millenovecentosettantasette", "millenovecentosettantotto",
    "millenovecentosettantanove",
    // 1980
    "millenovecentottanta", "millenovecentottantuno", "millenovecentottantadue",
    "millenovecentottantatré", "millenovecentottantaquattro", "millenovecentottantacinque",
    "millenovecentottantasei", "millenovecentottantasette", "millenovecentottantotto",
    "millenovecentottantanove",
    // 1990
    "millenovecentonovanta", "millenovecentonovantuno", "millenovecentonovantadue",
    "millenovecentonovantatré", "millenovecentonovantaquattro", "millenovecentonovantacinque",
    "millenovecentonovantasei", "millenovecentonovantasette", "millenovecentonovantotto",
    "millenovecentonovantanove",
    // 2000
    "duemila", "duemilauno", "duemiladue", "duemilatré", "duemilaquattro", "duemilacinque",
    "duemilasei", "duemilasette", "duemilaotto", "duemilanove",
    // 2010
    "duemiladieci", "duemilaundici", "duemiladodici", "duemilatredici", "duemilaquattordici",
    "duemilaquindici", "duemilasedici", "duemiladiciassette", "duemiladiciotto",
    "duemiladiciannove",
    // 2020
    "duemilaventi", "duemilaventuno", "duemilaventidue", "duemilaventitré", "duemilaventiquattro",
    "duemilaventicinque", "duemilaventisei", "duemilaventisette", "duemilaventotto",
    "duemilaventinove",
    // 2030
    "duemilatrenta", "duemilatrentuno", "duemilatrentadue", "duemilatrentatré",
    "duemilatrentaquattro", "duemilatrentacinque", "duemilatrentasei", "duemilatrentasette",
    "duemilatrentotto", "duemilatrentanove",
    // 2040
    "duemilaquaranta", "duemilaquarantuno", "duemilaquarantadue", "duemilaquarantatré",
    "duemilaquarantaquattro", "duemilaquarantacinque", "duemilaquarantasei", "duemilaquarantasette",
    "duemilaquarantotto", "duemilaquarantanove",
    // 2050
    "duemilacinquanta", "duemilacinquantuno", "duemilacinquantadue", "duemilacinquantatré",
    "duemilacinquantaquattro", "duemilacinquantacinque", "duemilacinquantasei",
    "duemilacinquantasette", "duemilacinquantotto", "duemilacinquantanove",
    // 2060
    "duemilasessanta", "duemilasessantuno", "duemilasessantadue", "duemilasessantatré",
    "duemilasessantaquattro", "duemilasessantacinque", "duemilasessantasei", "duemilasessantasette",
    "duemilasessantotto", "duemilasessantanove",
    // 2070
    "duemilasettanta", "duemilasettantuno", "duemilasettantadue", "duemilasettantatré",
    "duemilasettantaquattro", "duemilasettantacinque", "duemilasettantasei", "duemilasettantasette",
    "duemilasettantotto", "duemilasettantanove",
    // 2080
    "duemilaottanta", "duemilaottantuno", "duemilaottantadue", "duemilaottantatré",
    "duemilaottantaquattro", "duemilaottantacinque", "duemilaottantasei", "duemilaottantasette",
    "duemilaottantotto", "duemilaottantanove",
    // 2090
    "duemilanovanta", "duemilanovantuno", "duemilanovantadue", "duemilanovantatré",
    "duemilanovantaquattro", "duemilanovantacinque", "duemilanovantasei", "duemilanovantasette",
    "duemilanovantotto", "duemilanovantanove",
    // 2100
    "duemilacento"};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first, to
// fill the table of the slot with the same name.
class TestDataInLettere : public QObject
{
    Q_OBJECT
private slots:
    void dateInWords_data();
    void dateInWords();
    void dateNeverStored();
    void printedDays();
    void printedYears();
    void printedTwoDigitYears_data();
    void printedTwoDigitYears();
    void printedNothingForADateNotRead_data();
    void printedNothingForADateNotRead();
};

// The rows follow the order in which datainlettere works: layout and year first, then the month,
// then the day. Where a row fails decides which of the old words are still expected.
void TestDataInLettere::dateInWords_data()
{
    QTest::addColumn<QString>("datainizio");
    QTest::addColumn<QString>("anno");
    QTest::addColumn<QString>("mese");
    QTest::addColumn<QString>("giorno");
    QTest::addColumn<bool>("errore");

    // A row that expects va, vm or vg says that the field must still hold its old word.
    const QString va = vecchioAnno, vm = vecchioMese, vg = vecchioGiorno;
    // The stored year ends in a plain "tre", where the printed one has "tré".
    QTest::newRow("12/03/2003") << "12/03/2003"
                                << "duemilatre"
                                << "marzo"
                                << "dodici" << false;
    // Tens and units are joined whole, "novanta" and "otto", where the printed form is
    // "novantotto".
    QTest::newRow("no vowel dropped") << "29/10/1998"
                                      << "millenovecentonovantaotto"
                                      << "ottobre"
                                      << "vemtinove" << false;
    // From 10 to 19 the last two digits make one word: 2011 is "duemila" and "undici", not a ten
    // and a unit.
    QTest::newRow("teens year") << "22/01/2011"
                                << "duemilaundici"
                                << "gennaio"
                                << "ventudue" << false;
    // The stored day ends in è and the printed one in é. They are different characters, so the
    // comparison tells them apart.
    QTest::newRow("accented day") << "23/02/2019"
                                  << "duemiladiciannove"
                                  << "febbraio"
                                  << "ventitrè" << false;
    // Nothing follows "duemila" when the other digits are zero. The first of the month is stored
    // as "uno" but printed as "primo".
    QTest::newRow("round year") << "01/12/2000"
                                << "duemila"
                                << "dicembre"
                                << "uno" << false;
    // The hundreds digit adds its own word: "duemila", "cento", "cinque". This year lies past the
    // end of anniScritti.
    QTest::newRow("hundreds") << "30/08/2105"
                              << "duemilacentocinque"
                              << "agosto"
                              << "trenta" << false;
    // The years before 1900 are stored as well.
    QTest::newRow("1810") << "31/07/1810"
                          << "milleottocentodieci"
                          << "luglio"
                          << "trentuno" << false;
    // Two digits are completed with a century before being put in words: 21 becomes 2021.
    QTest::newRow("two digits 21") << "05/06/21"
                                   << "duemilaventiuno"
                                   << "giugno"
                                   << "cinque" << false;
    QTest::newRow("two digits 98") << "05/06/98"
                                   << "millenovecentonovantaotto"
                                   << "giugno"
                                   << "cinque" << false;
    // Together with the next row this brackets the change of century: 60 is read as 1960 and 55 as
    // 2055. The rows do not fix where between the two it falls.
    QTest::newRow("two digits 60") << "05/06/60"
                                   << "millenovecentosessanta"
                                   << "giugno"
                                   << "cinque" << false;
    QTest::newRow("two digits 55") << "05/06/55"
                                   << "duemilacinquantacinque"
                                   << "giugno"
                                   << "cinque" << false;
    // Blanks around the year are ignored, so " 55 " counts as two digits.
    QTest::newRow("year with blanks around") << "05/06/ 55 "
                                             << "duemilacinquantacinque"
                                             << "giugno"
                                             << "cinque" << false;
    // A year of three digits is no fault here: the old year is replaced by an empty one, and the
    // month and the day are still stored. dataInParole refuses the same date.
    QTest::newRow("three-digit year") << "12/03/203"
                                      << ""
                                      << "marzo"
                                      << "dodici" << false;
    // The second slash is there with nothing behind it, which also gives an empty year. Without
    // that slash the date is a fault, as in "one slash" below.
    QTest::newRow("no year") << "12/03/"
                             << ""
                             << "marzo"
                             << "dodici" << false;

    // Faults before anything is stored.
    QTest::newRow("blank date") << "          " << va << vm << vg << true;
    QTest::newRow("dashes") << "12-03-2003" << va << vm << vg << true;
    // The day and the month must take two characters each. One too long moves the slashes and is
    // refused before the year is stored, while one too short is found only later, when its own
    // turn comes.
    QTest::newRow("three-character day") << "123/03/2003" << va << vm << vg << true;
    QTest::newRow("three-character month") << "12/123/203" << va << vm << vg << true;
    QTest::newRow("one slash") << "12/03" << va << vm << vg << true;
    // Four digits that begin with 3 are a fault, unlike three digits, which leave the year empty.
    QTest::newRow("no thousands word") << "12/03/3003" << va << vm << vg << true;
    QTest::newRow("letter in year") << "12/03/2a03" << va << vm << vg << true;
    QTest::newRow("letter in teens") << "12/03/201x" << va << vm << vg << true;
    QTest::newRow("letter in two-digit year") << "12/03/a3" << va << vm << vg << true;
    // Behind the second slash stand four characters, as in a full year, but one of them is another
    // slash.
    QTest::newRow("slash in year") << "12/03/20/3" << va << vm << vg << true;

    // Faults after the year is stored.
    QTest::newRow("month 13") << "12/13/2003"
                              << "duemilatre" << vm << vg << true;
    // The month is looked at only once the year is in the record, so the new year stays there
    // beside the old month and day.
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
    // " 1" has the right length but a blank is not accepted as a digit, though blanks are allowed
    // around the year.
    QTest::newRow("blank in day") << " 1/03/2003"
                                  << "duemilatre"
                                  << "marzo" << vg << true;
}

// Runs one row: a record holding the old words goes through datainlettere and is compared with a
// copy made beforehand and given the expected words.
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
    // Copied before the call, so all the fields the row does not name must come out as they went
    // in.
    Lavoro atteso = lavoro;
    atteso.Anno = anno;
    atteso.Mese = mese;
    atteso.Giorno = giorno;

    const Esito esito = datainlettere(lavoro);
    // All the faults give the same text, and success gives an empty one.
    QCOMPARE(esito.errore,
             errore ? QStringLiteral("errore data inizio prova di carico") : QString());
    // The fields pad with blanks to their width, so the expected words go through the same width
    // before being compared: 50 for the year, 15 for the month and the day.
    QCOMPARE(lavoro.Anno.value(), FixedText<50>(anno).value());
    QCOMPARE(lavoro.Mese.value(), FixedText<15>(mese).value());
    QCOMPARE(lavoro.Giorno.value(), FixedText<15>(giorno).value());
    // The three checks above name the field that differs; this one covers the rest of the record.
    QVERIFY(lavoro == atteso);
}

// Here datainizio was never assigned, unlike the "blank date" row, where it holds ten blanks. The
// result is the same fault, and the record stays equal to a new one.
void TestDataInLettere::dateNeverStored()
{
    Lavoro lavoro;
    const Esito esito = datainlettere(lavoro);
    QCOMPARE(esito.errore, QStringLiteral("errore data inizio prova di carico"));
    QVERIFY(lavoro == Lavoro());
}

void TestDataInLettere::printedDays()
{
    // A failed QCOMPARE leaves the function, so a short list never reaches the indexing below.
    QCOMPARE(giorniScritti.size(), 31);
    for (int giorno = 1; giorno <= 31; ++giorno) {
        // Pads the day with a zero, 1 giving "01", because a day of one character is not read.
        const QString data = QStringLiteral("%1/03/2003").arg(giorno, 2, 10, QLatin1Char('0'));
        const std::optional<DataInParole> parole = dataInParole(data);
        // Must come before parole is dereferenced; on failure it leaves the test and shows the
        // date.
        QVERIFY2(parole, qPrintable(data));
        QCOMPARE(parole->giorno, giorniScritti[giorno - 1]);
        QCOMPARE(parole->mese, QStringLiteral("marzo"));
    }
}

void TestDataInLettere::printedYears()
{
    // Both ends count: 2100 less 1900, plus one.
    QCOMPARE(anniScritti.size(), 201);
    for (int anno = 1900; anno <= 2100; ++anno) {
        const QString data = QStringLiteral("12/03/%1").arg(anno);
        const std::optional<DataInParole> parole = dataInParole(data);
        QVERIFY2(parole, qPrintable(data));
        // The year 1900 is entry 0 and 2100 is entry 200.
        QCOMPARE(parole->anno, anniScritti[anno - 1900]);
        QCOMPARE(parole->giorno, QStringLiteral("dodici"));
    }
}

// The centuries are those of datainlettere, 98 in the 1900s and 55 in the 2000s, but the words
// take the printed spelling.
void TestDataInLettere::printedTwoDigitYears_data()
{
    QTest::addColumn<QString>("datainizio");
    QTest::addColumn<QString>("anno");
    QTest::newRow("98") << "05/06/98"
                        << "millenovecentonovantotto";
    QTest::newRow("60") << "05/06/60"
                        << "millenovecentosessanta";
    QTest::newRow("55") << "05/06/55"
                        << "duemilacinquantacinque";
    QTest::newRow("03") << "05/06/03"
                        << "duemilatré";
    QTest::newRow("blanks after") << "05/06/21  "
                                  << "duemilaventuno";
}

void TestDataInLettere::printedTwoDigitYears()
{
    QFETCH(QString, datainizio);
    const std::optional<DataInParole> parole = dataInParole(datainizio);
    QVERIFY(parole);
    // QTEST fetches the expected "anno" from the row by itself, so the column needs no QFETCH.
    QTEST(parole->anno, "anno");
    QCOMPARE(parole->mese, QStringLiteral("giugno"));
    QCOMPARE(parole->giorno, QStringLiteral("cinque"));
}

// With "month 13" and "day 32" datainlettere keeps the parts stored before the fault; dataInParole
// gives no partial answer.
void TestDataInLettere::printedNothingForADateNotRead_data()
{
    QTest::addColumn<QString>("datainizio");
    QTest::newRow("blank") << "          ";
    QTest::newRow("no slash") << "12-03-2003";
    QTest::newRow("month 13") << "12/13/2003";
    QTest::newRow("day of one character") << "1/03/2003";
    QTest::newRow("day 32") << "32/03/2003";
    QTest::newRow("year 3003") << "12/03/3003";
    // The one row here that datainlettere accepts, storing an empty year.
    QTest::newRow("year of three digits") << "12/03/203";
}

void TestDataInLettere::printedNothingForADateNotRead()
{
    QFETCH(QString, datainizio);
    QVERIFY(!dataInParole(datainizio));
}

// The tests need no window, so the program runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestDataInLettere)
#include "tst_datainlettere.moc"
