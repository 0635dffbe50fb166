/*
 * Checks how the text "{column}= value" that selects archive records is written for a counter,
 * parsed, and refused. The tests are data driven: a _data function fills the rows, and Qt Test
 * then runs the function of the same name once for each row. Writing and parsing are held against
 * each other, so the text made for a counter must parse back to that same counter. Refused rows
 * are told apart by a fragment of the Italian message, one for bad form and one for an unknown
 * column.
 */
#include "print/SelectionFormula.h"

#include <QTest>

#include <limits>

class TestFormula : public QObject
{
    Q_OBJECT
private slots:
    void formulaForCounter_data();
    void formulaForCounter();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestFormula::formulaForCounter_data()
{
    // The column types must be the ones named in QFETCH; the string literals streamed into the
    // rows are stored as QString.
    QTest::addColumn<qint64>("counter");
    QTest::addColumn<QString>("formula");
    QTest::newRow("12") << qint64(12) << "{contatore}= 12";
    QTest::newRow("7") << qint64(7) << "{contatore}= 7";
    QTest::newRow("0") << qint64(0) << "{contatore}= 0";
    // The minus takes the place of the blank before a number that is not negative: 12 gives "=
    // 12", -3 gives "=-3".
    QTest::newRow("negative") << qint64(-3) << "{contatore}=-3";
    // A signed 16-bit counter ends at 32767; 40000 would wrap to 40000 - 65536 = -25536.
    QTest::newRow("above 16 bits") << qint64(40000) << "{contatore}= 40000";
    // The low 32 bits of 2^40 are zero, so a cut to 32 bits would show as counter 0.
    QTest::newRow("2^40") << (qint64(1) << 40) << "{contatore}= 1099511627776";
    // Beyond 2^53 a real is no longer exact: the counter is kept as a whole number.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                             << "{contatore}= 9223372036854775807";
    // This value has no positive counterpart in 64 bits, so dropping the sign first and writing it
    // apart would overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                              << "{contatore}=-9223372036854775808";
}

void TestFormula::formulaForCounter()
{
    QFETCH(qint64, counter);
    QFETCH(QString, formula);
    QCOMPARE(SelectionFormula::forCounter(counter), formula);
    SelectionFormula parsed;
    QVERIFY(SelectionFormula::parse(formula, parsed).ok());
    QCOMPARE(parsed.column(), QStringLiteral("contatore"));
    QVERIFY(parsed.comparesNumber());
    // For the largest counter both sides round to 2^63, so this cannot tell it from its
    // neighbours; the next comparison, on whole numbers, can.
    QCOMPARE(parsed.number(), double(counter));
    QCOMPARE(parsed.wholeNumber(), std::optional<qint64>(counter));
    // What the program picks by counter itself selects the same, without the text between.
    const SelectionFormula picked = SelectionFormula::ofCounter(counter);
    QCOMPARE(picked.column(), parsed.column());
    QCOMPARE(picked.comparesNumber(), parsed.comparesNumber());
    QCOMPARE(picked.number(), parsed.number());
    QCOMPARE(picked.wholeNumber(), parsed.wholeNumber());
    QCOMPARE(picked.text(), parsed.text());
}

void TestFormula::accepted_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("blanks around") << " {contatore} =  12 "
                                   << "contatore" << true << 12.0 << "";
    QTest::newRow("no blank") << "{contatore}=12"
                              << "contatore" << true << 12.0 << "";
    QTest::newRow("decimal") << "{distpar}= 12.5"
                             << "distpar" << true << 12.5 << "";
    QTest::newRow("text") << "{Comune} = 'Città di Castello'"
                          << "Comune" << false << 0.0 << "Città di Castello";
    // Inside the quotes two single quotes stand for one, so 'Dell''Acqua' is read as Dell'Acqua.
    QTest::newRow("doubled quote") << "{Impresa} = 'Dell''Acqua'"
                                   << "Impresa" << false << 0.0 << "Dell'Acqua";
    // Each doubled quote is one character of the text, which therefore runs to the last quote: the
    // OR is part of the value and not a second condition.
    QTest::newRow("quote trick stays text") << "{Proprietario} = 'x'' OR ''1''=''1'"
                                            << "Proprietario" << false << 0.0 << "x' OR '1'='1";
    QTest::newRow("empty text") << "{Provincia} = ''"
                                << "Provincia" << false << 0.0 << "";
}

void TestFormula::accepted()
{
    QFETCH(QString, formula);
    SelectionFormula parsed;
    const Esito esito = SelectionFormula::parse(formula, parsed);
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    QTEST(parsed.column(), "column");
    QTEST(parsed.comparesNumber(), "number");
    // The row's other value, 0.0 or "", is a filler and is not compared.
    if (parsed.comparesNumber())
        QTEST(parsed.number(), "value");
    else
        QTEST(parsed.text(), "text");
}

void TestFormula::refused_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");
    const QString form = QStringLiteral("Formula di selezione non valida");
    const QString unknown = QStringLiteral("colonna che l'archivio non ha");
    QTest::newRow("empty") << "" << form;
    QTest::newRow("no value") << "{contatore}=" << form;
    QTest::newRow("sql after number") << "{contatore}= 1 OR 1=1" << form;
    QTest::newRow("statement after number") << "{contatore}= 1; DROP TABLE Provasta" << form;
    QTest::newRow("no braces") << "contatore = 1" << form;
    QTest::newRow("other operator") << "{contatore} > 1" << form;
    QTest::newRow("unclosed text") << "{Comune} = 'Roma" << form;
    QTest::newRow("bare word") << "{Comune} = Roma" << form;
    QTest::newRow("two comparisons") << "{contatore}= 1 AND {luce}= 2" << form;
    QTest::newRow("quote in column") << "{Comune\"}= 1" << form;
    QTest::newRow("unknown column") << "{nonesiste}= 1" << unknown;
    // Column names are matched with their case: "contatore" is known, "Contatore" is not.
    QTest::newRow("column case") << "{Contatore}= 1" << unknown;
}

void TestFormula::refused()
{
    QFETCH(QString, formula);
    QFETCH(QString, message);
    SelectionFormula parsed;
    const Esito esito = SelectionFormula::parse(formula, parsed);
    QVERIFY(!esito.ok());
    QVERIFY2(esito.errore.contains(message), qPrintable(esito.errore));
}

QTEST_MAIN(TestFormula)
#include "tst_formula.moc"
