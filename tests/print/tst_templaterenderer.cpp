// The template renderer every document goes through: what it puts in from the archive and from
// the program, and how it writes the archive's values for an Italian reader.

#include "TestArchive.h"
#include "core/StatoLavoro.h"
#include "core/calcoli.h"
#include "print/TemplateRenderer.h"

#include <QLocale>
#include <QTest>

using TestArchive::withOwner;
using TestArchive::workedExample;

// The cases share one process-wide setting, the default QLocale: init() sets it to Italian and
// cleanup() puts back the C locale, so a case may change it midway. A method ending in _data fills
// the table that the method of the same name without the suffix is run over, row by row.
class TestTemplateRenderer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void programInsertsGoInAsMarkup();
    void valueEndingWithFullStopTakesNoSecond_data();
    void valueEndingWithFullStopTakesNoSecond();
    void valuesAsAnItalianReaderWritesThem_data();
    void valuesAsAnItalianReaderWritesThem();
    void outcomeNeedsBothDeflections();
};

// Qt Test calls this before a test function and, where there is a data table, before every row of
// it, so a locale set by one row does not reach the next.
void TestTemplateRenderer::init()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

void TestTemplateRenderer::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestTemplateRenderer::programInsertsGoInAsMarkup()
{
    // What the program makes itself (a diagram) has a name of its own and goes in as markup;
    // an insert can never take the place of an archive value.
    TemplateRenderer renderer;
    // The same loading takes double and triple braces. The triple ones ask for unescaped text in
    // the usual template syntax, yet the result expected below has the owner escaped.
    QVERIFY(renderer.loadText("<p>{{grafico}}|{{{Proprietario}}}</p>", QStringLiteral("prova.rpt"))
                .ok());
    QString html;
    const ArchiveRecord record = withOwner(workedExample(), QStringLiteral("<i>Rossi</i>"));
    // The second insert bears the name of an archive column. The owner from the record must win,
    // so "finto" has no place in the expected page, while "grafico", which is no column, goes in
    // unescaped.
    QVERIFY(renderer
                .render(record, html,
                        {{QStringLiteral("grafico"), QStringLiteral("<b>diagramma</b>")},
                         {QStringLiteral("Proprietario"), QStringLiteral("<b>finto</b>")}})
                .ok());
    QCOMPARE(html, QStringLiteral("<p><b>diagramma</b>|&lt;i&gt;Rossi&lt;/i&gt;</p>"));
}

// The rule tested: a full stop in the template right after a value is dropped when the value
// itself ends with one, even with a closing tag between them, as in "Rossi S.p.A.</b>.". Other
// punctuation stays as the template has it.
void TestTemplateRenderer::valueEndingWithFullStopTakesNoSecond_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("printed");
    QTest::newRow("company") << QByteArray("<p>Impresa: {{Proprietario}}.</p>") << "Rossi S.r.l."
                             << "<p>Impresa: Rossi S.r.l.</p>";
    QTest::newRow("bold") << QByteArray("<p><b>{{Proprietario}}</b>. Altro</p>") << "Rossi S.p.A."
                          << "<p><b>Rossi S.p.A.</b> Altro</p>";
    QTest::newRow("no full stop of its own") << QByteArray("<p>{{Proprietario}}.</p>") << "Rossi"
                                             << "<p>Rossi.</p>";
    QTest::newRow("comma after it")
        << QByteArray("<p>{{Proprietario}}, via Po.</p>") << "Rossi S.r.l."
        << "<p>Rossi S.r.l., via Po.</p>";
    // Three dots are an ellipsis and not a closing full stop, so none is dropped: the value's own
    // dot and the three of the template leave four in a row.
    QTest::newRow("ellipsis of the template")
        << QByteArray("<p>{{Proprietario}}...</p>") << "Rossi S.r.l."
        << "<p>Rossi S.r.l....</p>";
    // The rule holds for both uses of the value on one page, and it looks at the value's end
    // although the ampersand inside it has been escaped.
    QTest::newRow("value used twice")
        << QByteArray("<p>{{Proprietario}}. {{{Proprietario}}}.</p>") << "Bianchi & C."
        << "<p>Bianchi &amp; C. Bianchi &amp; C.</p>";
    QTest::newRow("text before another tag")
        << QByteArray("<p>{{Proprietario}}<br>.</p>") << "Rossi S.r.l."
        << "<p>Rossi S.r.l.<br>.</p>";
    // U+E000 is 57344 in decimal. It comes out as a numeric entity, and as the value does not end
    // with a full stop, the template's own one stays.
    QTest::newRow("private character of the archive kept")
        << QByteArray("<p>{{Proprietario}}.</p>") << QStringLiteral("Rossi\uE000")
        << "<p>Rossi&#57344;.</p>";
}

void TestTemplateRenderer::valueEndingWithFullStopTakesNoSecond()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, owner);
    TemplateRenderer renderer;
    QVERIFY(renderer.loadText(page, QStringLiteral("prova.rpt")).ok());
    QString html;
    TemplateData data;
    data.texts.insert(QStringLiteral("nota"), QStringLiteral("Vedi all."));
    QVERIFY(renderer.render(withOwner(workedExample(), owner), html, {}, data).ok());
    QTEST(html, "printed");

    // The program's own texts alike; its markup goes in as it is.
    QVERIFY(renderer.loadText("<p>{{nota}}.|{{grafico}}.</p>", QStringLiteral("prova.rpt")).ok());
    QVERIFY(renderer
                .render(workedExample(), html,
                        {{QStringLiteral("grafico"), QStringLiteral("<i>a.</i>")}}, data)
                .ok());
    QCOMPARE(html, QStringLiteral("<p>Vedi all.|<i>a.</i>.</p>"));
}

// A printed value must not depend on the default locale, so the whole list runs under it_IT and
// again under en_US with the same expected text. In the last row 150 blocks of 10 characters make
// 1500, or 1499 without the trailing blank; the page keeps 1000 and tells the full length.
void TestTemplateRenderer::valuesAsAnItalianReaderWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    for (const QString locale : {QStringLiteral("it_IT"), QStringLiteral("en_US")}) {
        auto row = [&](const char *name, const char *column, const QString &stored,
                       const QString &printed) {
            // The locale goes into the row's name, as in "en_US ratio to 2 decimals", so that a
            // failure tells which of the two passes it comes from.
            QTest::addRow("%s %s", qPrintable(locale), name)
                << locale << column << stored << printed;
        };
        row("integer", "luce", " 450", "450");
        row("negative", "luce", "-3", "-3");
        row("ratio to 2 decimals", "tipsol", " ,5", "0,50");
        row("deflection to 2 decimals", "frecciamax", " 2,35", "2,35");
        // 2,345 lies halfway between 2,34 and 2,35 as written, and has to go up.
        row("decimal rounding, not binary", "frecciateor", " 2,345", "2,35");
        row("rounding carries", "frecciamax", " 9,999", "10,00");
        // -0,004 rounds to nothing, and the minus sign has to go with it: "-0,00" would be wrong.
        row("negative rounded to zero", "frecciafine", "-,004", "0,00");
        row("distance to 1 decimal", "distpar", " 12.5", "12,5");
        row("distance below one", "distpar", " .5", "0,5");
        row("long", "modelas", " 200000", "200000");
        row("single precision to 2 decimals", "bb", " 216,94375610351562", "216,94");
        row("section coefficient", "alfa", " ,5625", "0,5625");
        row("hand typed", "luce", "12abc", "12");
        row("empty number: a line to fill", "luce", "", "________");
        row("blank number", "frecciafine", "   ", "________");
        row("padded text", "Proprietario", TestArchive::padded("Mario Rossi", 25), "Mario Rossi");
        row("blank text of 25", "Proprietario", TestArchive::padded("", 25), QString(25, '_'));
        row("blank date of 10", "datacomm", "          ", QString(10, '_'));
        row("blank description: one line", "Descrizione", QString(500, ' '), QString(50, '_'));
        row("archive-only", "Provincia", "  Perugia ", "Perugia");
        row("counter", "contatore", "12", "12");
        // The null string stands for a column the record lacks, unlike the empty one in the next
        // row; both print as a line to fill in.
        row("missing office column", "Iscrizione", QString(), QString(10, '_'));
        row("empty office town", "Res_Studio", "", QString(25, '_'));
        // A value no field can hold, from a file made elsewhere: cut, and the page says so.
        row("owner longer than any field", "Proprietario",
            QStringLiteral("MMMMMMMMM ").repeated(150),
            QStringLiteral("MMMMMMMMM ").repeated(100) +
                QStringLiteral("[\u2026 testo interrotto: nell'archivio è lungo 1499 caratteri]"));
    }
}

void TestTemplateRenderer::valuesAsAnItalianReaderWritesThem()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QLocale::setDefault(QLocale(locale));
    ArchiveRecord record;
    // isNull() and not isEmpty(): an empty stored value is put into the record, a null one leaves
    // the column out.
    if (!stored.isNull())
        record.insert(column, stored);
    QTEST(TemplateRenderer::values(record).value(column), "printed");
}

// The outcome is worked out from two columns of the record. With both present it must equal what
// verificaprova() gives for 4,06 and 2,35; with either one blank or absent the text has to say
// that it cannot be determined.
void TestTemplateRenderer::outcomeNeedsBothDeflections()
{
    ArchiveRecord record = workedExample();
    const QString withBoth = TemplateRenderer::values(record).value(QStringLiteral("esito"));
    StatoLavoro scratch;
    QCOMPARE(withBoth, verificaprova(scratch, QStringLiteral(" 4,06"), QStringLiteral(" 2,35")));
    record.insert(QStringLiteral("frecciamax"), QStringLiteral("  "));
    QVERIFY(TemplateRenderer::values(record)
                .value(QStringLiteral("esito"))
                .startsWith(QStringLiteral("ESITO NON DETERMINABILE")));
    record = workedExample();
    // Here the column is taken out altogether, where the step before filled it with blanks; the
    // record is made anew first, so that one deflection alone is missing.
    record.remove(QStringLiteral("frecciateor"));
    QVERIFY(TemplateRenderer::values(record)
                .value(QStringLiteral("esito"))
                .startsWith(QStringLiteral("ESITO NON DETERMINABILE")));
}

QTEST_MAIN(TestTemplateRenderer)
#include "tst_templaterenderer.moc"
