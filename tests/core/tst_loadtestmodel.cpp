// The readings of a load test as the user types them: what each field accepts, what a change
// that breaks the rules says (and that it changes nothing), and the steps filled from the job.
#include "LoadTestFixture.h"
#include "core/numeri.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// An empty optional becomes "(vuoto)", so a field left blank can't be mistaken for a value of 0
// when texts are compared.
QString shown(const std::optional<double> &value)
{
    return value ? shortestDecimalComma(*value) : QStringLiteral("(vuoto)");
}

// What a field reader makes of a text: the value as text, or "!" and the message.
QString readField(const QString &field, const QString &text)
{
    // The parsers return results with different value types, so the lambda is generic. It calls
    // show only when ok() holds; a refusal becomes "!" plus the message, so one string column can
    // expect either outcome.
    const auto result = [](const auto &parsed, auto show) {
        return parsed.ok() ? show(parsed.value) : QLatin1Char('!') + parsed.errore;
    };
    if (field == QLatin1String("gradino"))
        return result(ReadingRow::parseStep(text), [](int v) { return QString::number(v); });
    if (field == QLatin1String("fase"))
        return result(ReadingRow::parsePhase(text), &ReadingRow::phaseText);
    // A load is a plain number and is never absent: empty text is refused here, whereas
    // temperature and reading turn it into "(vuoto)".
    if (field == QLatin1String("carico"))
        return result(ReadingRow::parseLoad(text), [](double v) { return shown(v); });
    if (field == QLatin1String("ora"))
        return result(ReadingRow::parseTime(text), [](const QString &v) { return v; });
    if (field == QLatin1String("temperatura"))
        return result(ReadingRow::parseTemperature(text), &shown);
    if (field == QLatin1String("lettura"))
        return result(ReadingRow::parseReading(text), &shown);
    if (field == QLatin1String("nome"))
        return result(Gauge::parseName(text), [](const QString &v) { return v; });
    if (field == QLatin1String("posizione"))
        return result(Gauge::parsePosition(text), &Gauge::positionText);
    if (field == QLatin1String("risoluzione"))
        return result(Gauge::parseResolution(text), [](double v) { return shown(v); });
    // A misspelled field name ends up here with a text that no table row expects, so the row fails
    // instead of passing unnoticed.
    return QStringLiteral("unknown field");
}

// A row of the field readers' table: the field, the text typed, what it reads as.
void reads(const char *name, const char *field, const char *text, const char *read)
{
    QTest::newRow(name) << QString::fromUtf8(field) << QString::fromUtf8(text)
                        << QString::fromUtf8(read);
}

// This overload takes expected texts built at run time, such as the results of badTime and
// notAllowed. A string literal still picks the other one, since it needs no conversion to QString.
void reads(const char *name, const char *field, const char *text, const QString &read)
{
    QTest::newRow(name) << QString::fromUtf8(field) << QString::fromUtf8(text) << read;
}

// value() gives a default row for an index out of range, where operator[] would be invalid.
ReadingRow rowOf(const LoadTest &test, qsizetype index)
{
    return test.rows().value(index);
}

// The changes a user or a file may try; each one breaks one rule.
Esito tryChange(LoadTest &test, const QString &change)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Gauge gauge;
    // F2 is a name the fixture doesn't use, so branches that spoil something else don't run into
    // the duplicate check first.
    gauge.name = QStringLiteral("F2");
    ReadingRow row = rowOf(test, 2);
    LoadTestSettings settings;
    if (change == QLatin1String("same name in small letters")) {
        // Names are compared without regard to case. The refusal quotes the gauge already present,
        // F1, and not the f1 being inserted.
        gauge.name = QStringLiteral("f1");
        return test.insertGauge(1, gauge);
    }
    if (change == QLatin1String("name too long")) {
        gauge.name = QStringLiteral("Trasduttore");
        return test.insertGauge(3, gauge);
    }
    if (change == QLatin1String("name with blanks around")) {
        // The setter refuses surrounding blanks, while Gauge::parseName trims them: " F1 " typed
        // by the user reads as F1. Callers that skip the parser must pass a trimmed name.
        gauge.name = QStringLiteral(" F2");
        return test.insertGauge(3, gauge);
    }
    if (change == QLatin1String("renamed as another gauge")) {
        gauge.name = QStringLiteral("A2");
        return test.setGauge(0, gauge);
    }
    if (change == QLatin1String("resolution 0")) {
        gauge.resolution = 0;
        return test.setGauge(0, gauge);
    }
    if (change == QLatin1String("negative load")) {
        row.load = -1;
        return test.setRow(2, row);
    }
    if (change == QLatin1String("step too large")) {
        // 10000 is one above the largest step. Index 6 is just past the last row, which is a valid
        // place to insert, so it is the step that gets refused, as row 7.
        row.step = 10000;
        return test.insertRow(6, row);
    }
    if (change == QLatin1String("time out of the day")) {
        // The row is filled directly, without parseTime, which shows that the model checks the
        // time's form again by itself.
        row.time = QStringLiteral("24:00");
        return test.setRow(2, row);
    }
    if (change == QLatin1String("temperature not a number")) {
        row.temperature = nan;
        return test.setRow(2, row);
    }
    if (change == QLatin1String("row with a reading missing")) {
        // The copied row has three readings, one for each gauge; dropping one leaves two, and a
        // row must have as many readings as there are gauges.
        row.readings.removeLast();
        return test.insertRow(6, row);
    }
    if (change == QLatin1String("reading not a number"))
        return test.setReading(1, 1, nan);
    // Index 6 is good for inserting, as the branches above do, but not for removing: the six rows
    // run from 0 to 5.
    if (change == QLatin1String("row that is not there"))
        return test.removeRow(6);
    // The arguments are row, gauge, value. Row 0 exists, while gauge 3 is one past the last of the
    // three.
    if (change == QLatin1String("gauge that is not there"))
        return test.setReading(0, 3, 1.0);
    if (change == QLatin1String("residual limit 0")) {
        settings.residualLimit = 0;
        return test.setSettings(settings);
    }
    if (change == QLatin1String("linearity limit over 100 %")) {
        // Limits are stored as fractions, so 1.5 means 150 %, while the message speaks of 100 %.
        settings.linearityLimit = 1.5;
        return test.setSettings(settings);
    }
    if (change == QLatin1String("negative tolerance")) {
        settings.settlingTolerance = -0.01;
        return test.setSettings(settings);
    }
    if (change == QLatin1String("calculated deflection not a number")) {
        settings.calculatedDeflection = nan;
        return test.setSettings(settings);
    }
    if (change == QLatin1String("test load 0")) {
        settings.testLoad = 0.0;
        return test.setSettings(settings);
    }
    if (change == QLatin1String("later cycles' limit 0")) {
        settings.laterCycleLimit = 0;
        return test.setSettings(settings);
    }
    if (change == QLatin1String("negative hold")) {
        settings.minimumHold = -1;
        return test.setSettings(settings);
    }
    if (change == QLatin1String("temperature span not a number")) {
        settings.temperatureSpan = nan;
        return test.setSettings(settings);
    }
    if (change == QLatin1String("a gauge whose accent is decomposed")) {
        QList<Gauge> gauges = test.gauges();
        // The first name uses the single character è, the second an e followed by a combining
        // accent. They differ as code units but look alike, so the model has to treat them as the
        // same name.
        gauges[1].name = QStringLiteral("Fè");
        gauges[2].name = QStringLiteral("Fe\u0300"); // the same letters, the accent apart
        return test.setReadings(gauges, test.rows());
    }
    if (change == QLatin1String("readings with two gauges of one name")) {
        QList<Gauge> gauges = test.gauges();
        // Gauge 1 is A1, so this differs from it only in case. Replacing all the readings at once
        // goes through the same name check as a single gauge, but here the message quotes the
        // later name, a1.
        gauges[2].name = QStringLiteral("a1");
        return test.setReadings(gauges, test.rows());
    }
    // A change text that matches no branch yields a message no table row expects, so a typing
    // mistake in the table shows up as a failure.
    return Esito::rifiuto(QStringLiteral("unknown change"));
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs each test with the slot of the
// same name ending in _data, calling the test once per row. Each test builds its own data, so none
// depends on another having run.
class TestLoadTestModel : public QObject
{
    Q_OBJECT
private slots:
    void fieldReaders_data();
    void fieldReaders();
    void readingDecimalsFollowTheResolution_data();
    void readingDecimalsFollowTheResolution();
    void refusedChangeChangesNothing_data();
    void refusedChangeChangesNothing();
    void gaugeColumnsFollowTheGauges();
    void renamedReferenceStaysTheReference();
    void planSteps_data();
    void planSteps();
    void planRefusals_data();
    void planRefusals();
    void clearEmptiesEverything();
    void timeOrder_data();
    void timeOrder();
};

// An expected text starting with "!" is a refusal; the rest are values written back in the
// program's own form, so the table checks both what is accepted and how it is normalised.
void TestLoadTestModel::fieldReaders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");

    reads("step", "gradino", " 12 ", "12");
    reads("step with leading zeros", "gradino", "0007", "7");
    reads("largest step", "gradino", "9999", "9999");
    reads("step too large", "gradino", "10000",
          "!Il gradino «10000» non è un numero intero da 0 a 9999.");
    reads("negative step", "gradino", "-1", "!Il gradino «-1» non è un numero intero da 0 a 9999.");
    reads("step with decimals", "gradino", "1,5",
          "!Il gradino «1,5» non è un numero intero da 0 a 9999.");
    // An empty step is an error, unlike an empty time, temperature or reading, which simply means
    // nothing was noted.
    reads("empty step", "gradino", "", "!Il gradino «» non è un numero intero da 0 a 9999.");
    reads("phase in capitals", "fase", " SCARICO ", "scarico");
    reads("unknown phase", "fase", "riposo",
          "!La fase «riposo» non è ammessa: scrivere carico o scarico.");
    reads("load with comma", "carico", "150,5", "150,5");
    reads("load with point", "carico", "150.5", "150,5");
    // Minus zero passes the "0 or more" rule, because it compares equal to 0, and it must be shown
    // without its sign.
    reads("load 0", "carico", "-0", "0");
    reads("negative load", "carico", "-1",
          "!Il carico «-1» non è un numero da 0 in su (in kg/m²).");
    reads("empty load", "carico", "", "!Il carico «» non è un numero da 0 in su (in kg/m²).");
    reads("time without leading zero", "ora", "8:30", "08:30");
    reads("time", "ora", "23:59", "23:59");
    reads("no time", "ora", " ", "");
    // Builds the refusal for a time, quoting the text as typed, so the rows below differ only in
    // their input.
    const auto badTime = [](const char *text) {
        return QStringLiteral("!L'ora «%1» non è valida: scrivere hh:mm, gg/mm/aaaa hh:mm o "
                              "aaaa-mm-gg hh:mm (anche con i secondi).")
            .arg(QString::fromUtf8(text));
    };
    reads("midnight as 24", "ora", "24:00", badTime("24:00"));
    reads("minutes 60", "ora", "12:60", badTime("12:60"));
    reads("one digit of minutes", "ora", "12:5", badTime("12:5"));
    reads("no colon", "ora", "1230", badTime("1230"));
    // As spreadsheets and loggers write them.
    reads("seconds", "ora", "12:30:05", "12:30:05");
    // Seconds equal to 00 are dropped, while 12:30:05 keeps them, so one time has one stored form
    // whichever way it was written.
    reads("whole minutes with seconds", "ora", "12:30:00", "12:30");
    reads("seconds 60", "ora", "12:30:60", badTime("12:30:60"));
    reads("with an Italian date", "ora", "12/03/2003 8:00", "12/03/2003 08:00");
    reads("with a short Italian date", "ora", "1/3/2003 08:00:05", "01/03/2003 08:00:05");
    reads("with a date, whole minutes", "ora", "12/03/2003 08:00:00", "12/03/2003 08:00");
    // ISO dates are accepted but stored in the Italian day/month/year form, like the others.
    reads("with an ISO date", "ora", "2003-03-12 23:59:59", "12/03/2003 23:59:59");
    reads("29 February of a leap year", "ora", "29/02/2004 10:00", "29/02/2004 10:00");
    reads("29 February of another year", "ora", "29/02/2003 10:00", badTime("29/02/2003 10:00"));
    // With slashes the day comes first: this is day 12 of month 13, and it is refused rather than
    // read as 13 December.
    reads("month 13", "ora", "12/13/2003 10:00", badTime("12/13/2003 10:00"));
    reads("two-digit year", "ora", "12/03/03 10:00", badTime("12/03/03 10:00"));
    reads("date alone", "ora", "12/03/2003", badTime("12/03/2003"));
    reads("date and text", "ora", "12/03/2003 mattina", badTime("12/03/2003 mattina"));
    reads("temperature", "temperatura", "-3.5", "-3,5");
    reads("no temperature", "temperatura", "", "(vuoto)");
    reads("temperature with unit", "temperatura", "14°",
          "!La temperatura «14°» non è un numero (in °C).");
    reads("reading", "lettura", "-0,02", "-0,02");
    reads("not read", "lettura", "", "(vuoto)");
    // A point alone counts as a decimal mark, as in 150.5, so a thousands separator is refused
    // rather than guessed at.
    reads("reading with thousands", "lettura", "1.000,5",
          "!La lettura «1.000,5» non è un numero (in mm).");
    reads("name", "nome", " F1 ", "F1");
    // The limit counts characters, not bytes: these ten letters take twenty bytes in UTF-8 and
    // must still pass.
    reads("ten accented letters", "nome", "àèìòùÀÈÌÒÙ", "àèìòùÀÈÌÒÙ");
    reads("eleven letters", "nome", "Trasduttore",
          "!Il nome del comparatore «Trasduttore» supera i 10 caratteri.");
    reads("empty name", "nome", "  ", "!Il nome del comparatore è vuoto.");
    const auto notAllowed = [](const QString &name) {
        return QStringLiteral("!Il nome del comparatore «%1» contiene un carattere non ammesso "
                              "(punto e virgola, carattere di controllo o invisibile).")
            .arg(name);
    };
    reads("semicolon in the name", "nome", "F;1", notAllowed(QStringLiteral("F;1")));
    reads("tab in the name", "nome", "F\t1", notAllowed(QStringLiteral("F\t1")));
    // Names that would look like another gauge's on screen and on paper.
    reads("zero-width space", "nome", "F1\u200B", notAllowed(QStringLiteral("F1\u200B")));
    reads("right-to-left override", "nome", "\u202E1F", notAllowed(QStringLiteral("\u202E1F")));
    reads("left-to-right mark", "nome", "F\u200E1", notAllowed(QStringLiteral("F\u200E1")));
    reads("zero-width no-break space", "nome", "F\uFEFF1", notAllowed(QStringLiteral("F\uFEFF1")));
    reads("line separator", "nome", "F\u20281", notAllowed(QStringLiteral("F\u20281")));
    reads("position", "posizione", "Appoggio", "appoggio");
    reads("unknown position", "posizione", "centro",
          "!La posizione «centro» non è ammessa: scrivere mezzeria, appoggio, testimone o altro.");
    reads("witness", "posizione", "Testimone", "testimone");
    // An empty resolution falls back to 0,01 mm, because a gauge must have one; 0 is refused.
    reads("default resolution", "risoluzione", "", "0,01");
    reads("resolution", "risoluzione", "0.001", "0,001");
    reads("resolution 0", "risoluzione", "0",
          "!La risoluzione «0» non è un numero maggiore di 0 (in mm).");
}

void TestLoadTestModel::fieldReaders()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, read);
    QCOMPARE(readField(field, text), read);
}

// The decimals are the fewest that write the resolution exactly: 0.005 needs 3 and 0.0025 needs 4,
// so counting only its order of magnitude would lose digits.
void TestLoadTestModel::readingDecimalsFollowTheResolution_data()
{
    QTest::addColumn<double>("resolution");
    QTest::addColumn<int>("decimals");
    QTest::newRow("hundredth") << 0.01 << 2;
    QTest::newRow("thousandth") << 0.001 << 3;
    QTest::newRow("half a hundredth") << 0.005 << 3;
    QTest::newRow("tenth") << 0.1 << 1;
    QTest::newRow("whole millimetre") << 1.0 << 0;
    QTest::newRow("quarter of a hundredth") << 0.0025 << 4;
}

void TestLoadTestModel::readingDecimalsFollowTheResolution()
{
    QFETCH(double, resolution);
    QFETCH(int, decimals);
    Gauge gauge;
    gauge.resolution = resolution;
    QCOMPARE(gauge.decimals(), decimals);
}

// Rows are numbered from 1 in the messages and from 0 in the code: the change to row index 2 is
// reported as "Riga 3", and an insertion at index 6 as "Riga 7".
void TestLoadTestModel::refusedChangeChangesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");

    QTest::newRow("duplicate name") << "same name in small letters"
                                    << "Il comparatore F1 è già presente.";
    QTest::newRow("long name") << "name too long"
                               << "Il nome del comparatore «Trasduttore» supera i 10 caratteri.";
    QTest::newRow("blanks") << "name with blanks around"
                            << "Il nome del comparatore « F2» inizia o finisce con spazi.";
    QTest::newRow("rename") << "renamed as another gauge"
                            << "Il comparatore A2 è già presente.";
    QTest::newRow("resolution") << "resolution 0"
                                << "La risoluzione del comparatore F2 deve essere maggiore di 0.";
    QTest::newRow("load") << "negative load"
                          << "Riga 3: il carico deve essere un numero da 0 in su.";
    QTest::newRow("step") << "step too large"
                          << "Riga 7: il gradino deve essere un numero intero da 0 a 9999.";
    QTest::newRow("time") << "time out of the day"
                          << "Riga 3: l'ora «24:00» non è nella forma [gg/mm/aaaa ]hh:mm[:ss].";
    QTest::newRow("temperature") << "temperature not a number"
                                 << "Riga 3: la temperatura non è un numero.";
    QTest::newRow("readings") << "row with a reading missing"
                              << "Riga 7: le letture sono 2 per 3 comparatori.";
    QTest::newRow("reading") << "reading not a number"
                             << "Riga 2: la lettura del comparatore A1 non è un numero.";
    QTest::newRow("row index") << "row that is not there"
                               << "La posizione indicata non esiste nella tabella delle letture.";
    QTest::newRow("gauge index") << "gauge that is not there"
                                 << "La posizione indicata non esiste nella tabella delle letture.";
    QTest::newRow("residual limit")
        << "residual limit 0"
        << "Il limite del rapporto residuo deve essere maggiore di 0 e non oltre il 100 %.";
    QTest::newRow("linearity limit")
        << "linearity limit over 100 %"
        << "Il limite dell'indice di linearità deve essere maggiore di 0 e non oltre il 100 %.";
    QTest::newRow("tolerance")
        << "negative tolerance"
        << "La tolleranza di stabilizzazione deve essere un numero da 0 in su (in mm).";
    QTest::newRow("calculated") << "calculated deflection not a number"
                                << "La freccia calcolata non è un numero.";
    QTest::newRow("test load") << "test load 0"
                               << "Il carico di prova deve essere un numero maggiore di 0 (in "
                                  "kg/m²).";
    QTest::newRow("later cycles' limit")
        << "later cycles' limit 0"
        << "Il limite del rapporto residuo dei cicli successivi deve essere maggiore di 0 e non "
           "oltre il 100 %.";
    QTest::newRow("hold") << "negative hold"
                          << "La durata minima al carico massimo deve essere un numero da 0 in su "
                             "(in ore).";
    QTest::newRow("temperature span")
        << "temperature span not a number"
        << "L'escursione di temperatura ammessa deve essere un numero da 0 in su (in °C).";
    // The message repeats the second gauge's name as it was given, with the accent still apart, so
    // the expected text must be written that way too.
    QTest::newRow("decomposed accent") << "a gauge whose accent is decomposed"
                                       << "Il comparatore Fe\u0300 è già presente.";
    QTest::newRow("whole readings") << "readings with two gauges of one name"
                                    << "Il comparatore a1 è già presente.";
}

// The copy taken before the change is compared with the whole model afterwards, so a setter that
// stored part of its data before refusing would fail here.
void TestLoadTestModel::refusedChangeChangesNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    LoadTest test = loadtest::workedExample();
    const LoadTest before = test;
    QCOMPARE(tryChange(test, change).errore, message);
    QVERIFY(test == before);
}

// Readings are matched to gauges by position, so inserting or removing a gauge must do the same to
// one column in every row. Adding T1 and taking it away again has to give back the initial model
// exactly.
void TestLoadTestModel::gaugeColumnsFollowTheGauges()
{
    LoadTest test = loadtest::workedExample();
    const LoadTest before = test;
    Gauge extra;
    extra.name = QStringLiteral("T1");
    extra.position = GaugePosition::Other;
    QVERIFY(test.insertGauge(1, extra).ok());
    QCOMPARE(test.gauges()[1].name, QStringLiteral("T1"));
    QCOMPARE(test.gauges()[2].name, QStringLiteral("A1"));
    for (const ReadingRow &row : test.rows()) {
        QCOMPARE(row.readings.size(), 4);
        QCOMPARE(row.readings[1], std::nullopt);
    }
    // This reading of A1 was in column 1 and has moved to column 2 along with its gauge.
    QCOMPARE(test.rows()[1].readings[2], std::optional<double>(0.02));
    // A value is put in the new column first, so that removing the gauge has to discard real data
    // and not just an empty cell.
    QVERIFY(test.setReading(5, 1, 3.5).ok());
    QVERIFY(test.removeGauge(1).ok());
    QVERIFY(test == before);
    QCOMPARE(test.blankRow().readings.size(), 3);
}

// The settings hold the reference gauge by name, while LoadTest::referenceGauge() returns its
// index, or -1 when there is none. Renaming a gauge must therefore update the settings too, or the
// link would be lost.
void TestLoadTestModel::renamedReferenceStaysTheReference()
{
    LoadTest test = loadtest::make(QStringLiteral("F1:mezzeria F2:mezzeria"), {});
    LoadTestSettings settings;
    settings.referenceGauge = QStringLiteral("F2");
    QVERIFY(test.setSettings(settings).ok());
    Gauge renamed = test.gauges()[1];
    renamed.name = QStringLiteral("M2");
    QVERIFY(test.setGauge(1, renamed).ok());
    QCOMPARE(test.referenceGauge(), 1);
    QCOMPARE(test.settings().referenceGauge, QStringLiteral("M2"));
    // Moved to a support, it is no longer the reference: the first midspan gauge is.
    renamed.position = GaugePosition::Support;
    QVERIFY(test.setGauge(1, renamed).ok());
    QCOMPARE(test.referenceGauge(), 0);
    // Only M2 is left, and it stands on a support, so no midspan gauge remains to fall back on.
    QVERIFY(test.removeGauge(0).ok());
    QCOMPARE(test.referenceGauge(), -1);
}

// With n steps the plan goes from 0 up to the maximum and back to 0, in 2n + 1 rows. For 250 in 3
// steps the thirds are 83.333 and 166.667, rounded to 83.33 and 166.67, while the peak stays
// exactly 250.
void TestLoadTestModel::planSteps_data()
{
    QTest::addColumn<double>("maxLoad");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QList<double>>("loads");

    QTest::newRow("four steps") << 300.0 << 4
                                << QList<double>{0, 75, 150, 225, 300, 225, 150, 75, 0};
    QTest::newRow("thirds to 0,01")
        << 250.0 << 3 << QList<double>{0, 83.33, 166.67, 250, 166.67, 83.33, 0};
    QTest::newRow("one step") << 51.0 << 1 << QList<double>{0, 51, 0};
}

void TestLoadTestModel::planSteps()
{
    QFETCH(double, maxLoad);
    QFETCH(int, steps);
    QFETCH(QList<double>, loads);
    // Starting from a filled table shows that planning replaces the old rows but keeps the gauges.
    LoadTest test = loadtest::workedExample();
    const QList<Gauge> gauges = test.gauges();
    QVERIFY(test.planSteps(maxLoad, steps).ok());
    QCOMPARE(test.gauges(), gauges);
    QCOMPARE(test.rows().size(), loads.size());
    for (qsizetype i = 0; i < loads.size(); ++i) {
        const ReadingRow &row = test.rows()[i];
        QCOMPARE(row.step, int(i));
        QCOMPARE(row.load, loads[i]);
        // The row at full load, where i equals steps, still belongs to the loading phase;
        // unloading starts with the next one.
        QCOMPARE(row.phase, i <= steps ? Phase::Loading : Phase::Unloading);
        QVERIFY(row.time.isEmpty());
        QVERIFY(!row.temperature);
        // The expected list is three empty readings, one for each gauge of the fixture.
        QCOMPARE(row.readings, QList<std::optional<double>>(3));
    }
}

void TestLoadTestModel::planRefusals_data()
{
    QTest::addColumn<double>("maxLoad");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("message");

    const QString noLoad = QStringLiteral(
        "Il carico di prova del lavoro non è maggiore di 0: calcolare prima la prova.");
    const QString badCount =
        QStringLiteral("Il numero dei gradini di carico deve essere un intero da 1 a 50.");
    // The step count is valid here and the load is valid in the rows below, so each row breaks a
    // single rule. 51 is the first count over the limit.
    QTest::newRow("no test load") << 0.0 << 4 << noLoad;
    QTest::newRow("no steps") << 300.0 << 0 << badCount;
    QTest::newRow("too many steps") << 300.0 << 51 << badCount;
}

void TestLoadTestModel::planRefusals()
{
    QFETCH(double, maxLoad);
    QFETCH(int, steps);
    QFETCH(QString, message);
    LoadTest test = loadtest::workedExample();
    const LoadTest before = test;
    QCOMPARE(test.planSteps(maxLoad, steps).errore, message);
    QVERIFY(test == before);
}

void TestLoadTestModel::clearEmptiesEverything()
{
    LoadTest test = loadtest::workedExample();
    // The settings are filled first so that clear() has something to reset besides gauges and
    // rows; they must go back to a default LoadTestSettings.
    LoadTestSettings settings;
    settings.residualLimit = 0.2;
    settings.calculatedDeflection = 3.0;
    QVERIFY(test.setSettings(settings).ok());
    test.clear();
    QVERIFY(test.isEmpty());
    QCOMPARE(test.settings(), LoadTestSettings());
}

// A time typed or imported may not go back on its date: a test past midnight writes the date.
void TestLoadTestModel::timeOrder_data()
{
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QString>("message");

    // Equal times are in order, and a row without a time is passed over.
    QTest::newRow("in order") << QStringList{"08:00", "08:00", "", "09:30:15"} << "";
    // 08:59 is compared with the time before it, 09:00, and the message names both rows.
    QTest::newRow("back on the same day")
        << QStringList{"08:00", "09:00", "08:59", "10:00"}
        << "Riga 3: l'ora 08:59 è precedente a quella della riga 2 (09:00): se la prova è passata "
           "al giorno dopo, scrivere la data (gg/mm/aaaa hh:mm).";
    // A time without a date takes the last date written above it: 23:40 belongs to the 12th and
    // 01:00 to the 13th.
    QTest::newRow("past midnight with the date")
        << QStringList{"12/03/2003 23:00", "23:40", "13/03/2003 00:20", "01:00"} << "";
    // Without its date 00:20 still counts as the 12th, so it comes before 23:40 and is refused.
    QTest::newRow("past midnight without the date")
        << QStringList{"12/03/2003 23:00", "23:40", "00:20", "01:00"}
        << "Riga 3: l'ora 00:20 è precedente a quella della riga 2 (23:40): se la prova è passata "
           "al giorno dopo, scrivere la data (gg/mm/aaaa hh:mm).";
    QTest::newRow("a date going back")
        << QStringList{"13/03/2003 08:00", "12/03/2003 09:00", "", ""}
        << "Riga 2: l'ora 12/03/2003 09:00 è precedente a quella della riga 1 (13/03/2003 08:00): "
           "se la prova è passata al giorno dopo, scrivere la data (gg/mm/aaaa hh:mm).";
}

// checkTimeOrder needs only the list of rows, not a LoadTest.
void TestLoadTestModel::timeOrder()
{
    QFETCH(QStringList, times);
    QFETCH(QString, message);
    QList<ReadingRow> rows;
    for (const QString &time : times) {
        ReadingRow row;
        // The texts pass through parseTime first, so the check gets times in their stored form.
        // The result's ok() isn't tested, so the table must hold only times the parser accepts, or
        // empty ones.
        row.time = ReadingRow::parseTime(time).value;
        rows << row;
    }
    QCOMPARE(LoadTest::checkTimeOrder(rows).errore, message);
}

// The model needs no window, so the test runs with a core application and works without a display.
QTEST_GUILESS_MAIN(TestLoadTestModel)
#include "tst_loadtestmodel.moc"
