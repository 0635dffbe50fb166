// The four documents as a collaudatore signs and files them, printed to PDF and read back with
// pdftotext, for every road a record takes to the archive (DocumentRoads).

#include "DocumentRoads.h"
#include "PdfTools.h"
#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "TestFiles.h"
#include "print/DocumentPrinter.h"
#include "print/DocumentText.h"
#include "print/ReportControl.h"
#include "print/SelectionFormula.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>

// Checks what a reader of the printed pages would see: filled values, lines left to fill in,
// signatures, page numbers and where pages break. Most cases hand a record to print, which inserts
// it in the case's archive, runs a ReportControl over that one counter and returns the text page
// by page, or one string telling what failed. The date test drives the control itself, and the
// last two tests skip the archive and give HTML straight to DocumentText and DocumentPrinter. The
// locale and the current folder are set once for the run, while the case folder, the archive and
// the dialogs are renewed by init, so print relies on init having run.
class TestDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void roads_data();
    void roads();
    void dateInWords_data();
    void dateInWords();
    void emptyFieldsAreLinesToFill_data();
    void emptyFieldsAreLinesToFill();
    void labelsSayWhatTheFieldsHold_data();
    void labelsSayWhatTheFieldsHold();
    void signatureStaysWithWhatItSigns();
    void longUnbrokenTextWrapsAnywhere();
    void groupStaysWholeWhereverAPageEnds();
    void headingStaysWithItsLongTable();

private:
    // Prints the report for the record into a PDF; the pages' text, or a failure.
    QStringList print(const QString &report, const ArchiveRecord &record, const QString &keepAs);

    QTemporaryDir m_dir;
    // Held by pointer so that init can replace it: dropping the old folder deletes the archive and
    // the PDF of the case before.
    std::unique_ptr<QTemporaryDir> m_case;
    QString m_startDir;
    // Collects the messages the control would show; print puts them in its failure text and
    // dateInWords requires that there are none.
    ScriptedDialogs m_dialogs;
    QString m_archive;
};

namespace {

// Ties a signature to the text it must share a page with; roads looks for both strings in the text
// of one page.
struct Signed
{
    QString what; // the first words of what the signature signs
    QString signer;
};

// A report name other than the three tested here falls through to the letter, the one document
// with two signatures. A new report needs its own branch, or it would be checked for the letter's
// signatures.
QList<Signed> signaturesOf(const QString &report)
{
    if (report == QLatin1String("docprel.rpt"))
        return {{"Note del sopralluogo", "Il Collaudatore"}};
    if (report == QLatin1String("daticol.rpt"))
        return {{"Carico di prova e freccia teorica", "Il Collaudatore"}};
    if (report == QLatin1String("RelCol.rpt"))
        return {{"Conclusione", "Il Collaudatore"}};
    return {{"NOMINA", "Il Committente"}, {"ACCETTA", "Il Collaudatore"}};
}

// Same fallback as signaturesOf: a name not listed gets the letter's title. The title is looked
// for on the pages of a document that runs to more than one.
QString titleOf(const QString &report)
{
    if (report == QLatin1String("docprel.rpt"))
        return QStringLiteral("MODULO PER INDAGINE PRELIMINARE");
    if (report == QLatin1String("daticol.rpt"))
        return QStringLiteral("DATI TECNICI DI COLLAUDO");
    if (report == QLatin1String("RelCol.rpt"))
        return QStringLiteral("RELAZIONE DI COLLAUDO");
    return QStringLiteral("LETTERA DI INCARICO E ACCETTAZIONE");
}

// Text read from a PDF has a line break wherever a line wrapped, so a long name or date may be
// split. Both sides of a comparison must go through here, or the blanks left in one of them would
// make it fail.
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Gives the index, from 0, of the first page holding the text, or -1 when no page has it; callers
// must test for -1 before indexing.
int pageWith(const QStringList &pages, const QString &text)
{
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (pages[i].contains(text))
            return int(i);
    return -1;
}

// Punctuation around an empty value: "in , ,", "()", "di al n.", ", lì" at a line end.
const QList<QRegularExpression> &emptyPunctuation()
{
    // Built at the first call and shared by the rows that follow. The patterns look for what a
    // template leaves around a missing value: "Provincia di al n." is caught by "di" followed by
    // "al", and "il giorno (12/03/2003)" by "giorno" directly before the bracket. A template
    // wording that legitimately puts a blank before a comma would fail here too.
    static const QList<QRegularExpression> patterns = {
        QRegularExpression(QStringLiteral(R"(\(\s*\))")),
        QRegularExpression(QStringLiteral(R"(,\s*[,.;)])")),
        QRegularExpression(QStringLiteral(R"(\s,)")),
        QRegularExpression(QStringLiteral(R"(\b(di|in|n\.)\s+(al|,|\.|del)\b)")),
        QRegularExpression(QStringLiteral(R"(lì\s*$)"), QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral(R"(giorno\s*\()")),
    };
    return patterns;
}

} // namespace

void TestDocuments::initTestCase()
{
    // The expected texts are in Italian form, with a decimal comma as in "2,35 mm".
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    // The tests name the reports by bare file name, such as "RelCol.rpt", so the current folder
    // has to be the one that holds the templates.
    QVERIFY(QDir::setCurrent(QStringLiteral(PROVASTA_SOURCE_DIR "/share")));
}

void TestDocuments::cleanupTestCase()
{
    QDir::setCurrent(m_startDir);
}

void TestDocuments::init()
{
    // Qt Test calls init before each data row as well as before each test function, so every row
    // starts from an empty archive. That is why the record a test inserts gets number 1, which the
    // date test and the page headings count on.
    m_case = std::make_unique<QTemporaryDir>();
    m_archive = m_case->filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(m_archive));
    // Messages left from an earlier row would otherwise be taken for messages of this one.
    m_dialogs = ScriptedDialogs();
}

// Failures come back as text because QVERIFY needs a function that returns nothing; the caller's
// own checks then show the reason in their output.
QStringList TestDocuments::print(const QString &report, const ArchiveRecord &record,
                                 const QString &keepAs)
{
    const qint64 counter = TestArchive::insert(m_archive, record);
    // A negative counter stands for a record that was not inserted, and there is nothing to select
    // for printing.
    if (counter < 0)
        return {QStringLiteral("record non inserito")};
    const QString pdf = m_case->filePath(QStringLiteral("documento.pdf"));
    ReportControl control(m_dialogs);
    control.setDestination(ReportControl::Destination::File);
    control.setPrintFileName(pdf);
    control.setReportFileName(report);
    // Selects by the counter just given by the insert, so the document covers this record alone.
    control.setSelectionFormula(SelectionFormula::forCounter(counter));
    control.setDataFile(m_archive);
    if (!control.start().ok())
        return {QStringLiteral("non stampato: ") + m_dialogs.messages.join('\n')};
    // PROVASTA_PDF_DIR keeps the documents for looking at them.
    const QByteArray keep = qgetenv("PROVASTA_PDF_DIR");
    // Tests that pass an empty keepAs leave no copy, even when the variable is set.
    if (!keep.isEmpty() && !keepAs.isEmpty()) {
        const QString copy = QDir(QString::fromLocal8Bit(keep)).filePath(keepAs + ".pdf");
        // QFile::copy refuses to overwrite, so without this a second run would leave the older
        // document in place.
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
    QString error;
    const QStringList pages = PdfTools::pages(pdf, &error);
    // An empty page list becomes a list of one string, the error, so callers can use first() on
    // the result without checking.
    return pages.isEmpty() ? QStringList{error} : pages;
}

void TestDocuments::roads_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<ArchiveRecord>("record");
    QTest::addColumn<QString>("dateInWords");
    // The last element is the start date in words that the record must print as; roads compares it
    // in the RelCol report only.
    const QList<std::tuple<const char *, ArchiveRecord, QString>> roads = {
        {"esempio", DocumentRoads::example(), QStringLiteral("dodici marzo duemilatré")},
        {"da inserimento", DocumentRoads::fromEntry(), QStringLiteral("dodici marzo duemilatré")},
        {"dopo AZZERA", DocumentRoads::afterReset(), QStringLiteral("dodici marzo duemilatré")},
        {"studio compilato", DocumentRoads::officeFilled(),
         QStringLiteral("dodici marzo duemilatré")},
        {"testi piu lunghi", DocumentRoads::longest(),
         QStringLiteral("ventinove ottobre millenovecentonovantasette")},
    };
    // Four reports by five roads make twenty rows. The tag is the report, a blank and the road, a
    // form that roads takes apart again to name the kept copy.
    for (const char *report : {"docprel.rpt", "daticol.rpt", "RelCol.rpt", "Nomina.rpt"})
        for (const auto &[road, record, date] : roads)
            QTest::addRow("%s %s", report, road) << QString::fromLatin1(report) << record << date;
}

void TestDocuments::roads()
{
    QFETCH(QString, report);
    QFETCH(ArchiveRecord, record);
    QFETCH(QString, dateInWords);
    // section(' ', 1) keeps everything after the first blank of the tag: "docprel.rpt da
    // inserimento" gives "docprel-da inserimento", and the blanks turned to dashes below make it
    // "docprel-da-inserimento".
    const QString keepAs = QFileInfo(report).completeBaseName() + QLatin1Char('-') +
                           QString::fromLatin1(QTest::currentDataTag()).section(' ', 1);
    const QStringList pages = print(report, record, QString(keepAs).replace(' ', '-'));
    // Catches the "non stampato" text of print before the content checks, so that a refused print
    // shows its messages rather than a missing word.
    QVERIFY2(pages.size() >= 1 && !pages.first().startsWith(QStringLiteral("non ")),
             qPrintable(pages.join('\n')));
    const QString text = pages.join('\n');

    QVERIFY2(!text.contains(QStringLiteral("{{")), "a tag was left in the document");
    // Five or more digits after a decimal comma mean a computed value was printed without
    // rounding: "2,35" passes, "2,34999" does not.
    const QRegularExpressionMatch longNumber =
        QRegularExpression(QStringLiteral(R"(\d,\d{5,})")).match(text);
    QVERIFY2(!longNumber.hasMatch(), qPrintable("unrounded number: " + longNumber.captured()));
    for (const QRegularExpression &pattern : emptyPunctuation()) {
        const QRegularExpressionMatch m = pattern.match(text);
        QVERIFY2(!m.hasMatch(), qPrintable("empty punctuation: \"" + m.captured() + "\""));
    }
    // The blanks are removed on both sides because the sentence may wrap anywhere between
    // "iniziata" and the year.
    if (report == QLatin1String("RelCol.rpt"))
        QVERIFY2(withoutBlanks(text).contains(withoutBlanks("iniziata il giorno " + dateInWords)),
                 qPrintable(text));

    // Nothing cut: the names print whole, however wide.
    for (const char *column : {"Proprietario", "collaudatore", "Comune"})
        QVERIFY2(
            withoutBlanks(text).contains(withoutBlanks(record.value(QString::fromLatin1(column)))),
            column);

    // Each signature on the page of what it signs, and never alone.
    for (const Signed &s : signaturesOf(report)) {
        // Takes the first page that names the signer, so the signer's label must not appear on an
        // earlier page than the signature.
        const int page = pageWith(pages, s.signer);
        QVERIFY2(page >= 0, qPrintable("no signature " + s.signer));
        QVERIFY2(pages[page].contains(s.what), qPrintable(s.signer + " apart from " + s.what));
        // The run of underscores is the line to sign on; the label without it would not be a
        // signature.
        QVERIFY(pages[page].contains(QStringLiteral("__________")));
    }

    // More than one page: numbered, the heading repeated; one page: neither.
    const QString title = titleOf(report);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The word is searched with its trailing blank, as the page footer writes it before the
        // number.
        if (pages.size() == 1) {
            QVERIFY(!pages[i].contains(QStringLiteral("pagina ")));
        } else {
            // The index starts at 0 and the printed number at 1: the first of two pages must read
            // "pagina 1 di 2".
            QVERIFY2(
                pages[i].contains(QStringLiteral("pagina %1 di %2").arg(i + 1).arg(pages.size())),
                qPrintable(pages[i]));
            QVERIFY(pages[i].contains(title));
        }
    }
}

void TestDocuments::dateInWords_data()
{
    QTest::addColumn<QString>("datainizio");
    QTest::addColumn<QString>("stored"); // Giorno|Mese|Anno as the archive holds them
    QTest::addColumn<QString>("printed");
    // Fifty underscores stand for the date in words, against ten for the date in digits, as the
    // blank row below shows.
    const QString fill(50, '_');
    // The stored words are empty in all three columns, yet the words are printed, so they have to
    // come from datainizio.
    QTest::newRow("saved from entry: none stored")
        << "12/03/2003"
        << "||"
        << "il giorno dodici marzo duemilatré (12/03/2003)";
    QTest::newRow("after AZZERA: Giorno 0") << "12/03/2003"
                                            << "0||"
                                            << "il giorno dodici marzo duemilatré (12/03/2003)";
    // The stored year has 25 letters and lacks its final "e"; the printed one has all 26, so the
    // stored text cannot be its source.
    QTest::newRow("1997 kept cut to 25")
        << "05/06/1997"
        << "cinque|giugno|millenovecentonovantasett"
        << "il giorno cinque giugno millenovecentonovantasette (05/06/1997)";
    // Words and date disagree on purpose: the date in datainizio must win over the three stored
    // columns.
    QTest::newRow("stored words of another date")
        << "22/01/2011"
        << "uno|dicembre|duemila"
        << "il giorno ventidue gennaio duemilaundici (22/01/2011)";
    // The year 98 is read as 1998 in the words, while the brackets keep the date as it was typed.
    QTest::newRow("two-digit year")
        << "05/06/98"
        << "||"
        << "il giorno cinque giugno millenovecentonovantotto (05/06/98)";
    // Dashes are not accepted as separators: even with usable words stored, the words become a
    // line to fill and the date stays as typed.
    QTest::newRow("no slash: a line to fill") << "12-03-2003"
                                              << "dodici|marzo|duemilatre"
                                              << "il giorno " + fill + " (12-03-2003)";
    QTest::newRow("month 13") << "12/13/2003"
                              << "||"
                              << "il giorno " + fill + " (12/13/2003)";
    QTest::newRow("year of three digits") << "12/03/203"
                                          << "||"
                                          << "il giorno " + fill + " (12/03/203)";
    // Ten blanks count as an empty date, so both the words and the digits become lines.
    QTest::newRow("blank") << "          "
                           << "||"
                           << "il giorno " + fill + " (" + QString(10, '_') + ")";
}

void TestDocuments::dateInWords()
{
    QFETCH(QString, datainizio);
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    ArchiveRecord record = DocumentRoads::example();
    record.insert(QStringLiteral("datainizio"), datainizio);
    // split keeps empty parts, so "||" gives three empty strings and the three indexes below are
    // valid; a row with fewer bars would read past the end of the list.
    const QStringList words = stored.split('|');
    record.insert(QStringLiteral("Giorno"), words[0]);
    record.insert(QStringLiteral("Mese"), words[1]);
    record.insert(QStringLiteral("Anno"), words[2]);
    TestArchive::insert(m_archive, record);
    // Taken after the insert, so that a difference at the end can come only from the printing.
    const QByteArray before = TestFiles::sha256Of(m_archive);
    ReportControl control(m_dialogs);
    control.setDestination(ReportControl::Destination::File);
    control.setPrintFileName(m_case->filePath(QStringLiteral("relazione.pdf")));
    control.setReportFileName(QStringLiteral("RelCol.rpt"));
    // The number is fixed because the archive is new for each row and holds just the record
    // inserted above.
    control.setSelectionFormula(SelectionFormula::forCounter(1));
    control.setDataFile(m_archive);
    QVERIFY(control.start().ok());
    // A date that cannot be read is no message: it is a line to fill in.
    QCOMPARE(m_dialogs.messages, QStringList());
    // Reads the control's document rather than the PDF, and folds runs of blanks and line breaks
    // into one blank so that the expected sentence can be written on one line.
    const QString text = control.document()->toPlainText().simplified();
    QVERIFY2(text.contains(printed), qPrintable(text));
    QCOMPARE(TestFiles::sha256Of(m_archive), before);
}

void TestDocuments::emptyFieldsAreLinesToFill_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("shows");
    // Two lengths of line are expected: 25 underscores where a town belongs, 10 for dates and
    // numbers. A part that ends in underscores also matches a longer line; one closed by a comma
    // or bracket fixes the end of the line.
    const QString town(25, '_'), date(10, '_');
    QTest::newRow("letter: office columns empty")
        << "Nomina.rpt"
        << QStringList{"con studio in " + town + ", " + town + ", iscritto",
                       "Provincia di " + town + " al n. " + date + ",", "(" + town + ")",
                       "Bologna, lì " + date, town + ", lì " + date};
    QTest::newRow("survey: permit date and number empty")
        << "docprel.rpt"
        << QStringList{"Concessione edilizia n. " + date, "Concessione rilasciata in data " + date};
    QTest::newRow("report: certificate date empty")
        << "RelCol.rpt" << QStringList{"Bologna, lì " + date, "concessione edilizia n. " + date};
}

void TestDocuments::emptyFieldsAreLinesToFill()
{
    QFETCH(QString, report);
    QFETCH(QStringList, shows);
    ArchiveRecord record = DocumentRoads::example();
    // Blanks, not empty strings: a column filled with ten spaces must print as a line to fill,
    // just as a missing value does.
    for (const char *column : {"numconc", "dataconcess", "datacertif"})
        record.insert(QString::fromLatin1(column), QString(10, ' '));
    // Folded to single blanks, because the expected parts may run over a line end in the PDF.
    const QString text = print(report, record, QString()).join('\n').simplified();
    for (const QString &part : shows)
        QVERIFY2(text.contains(part), qPrintable("missing \"" + part + "\" in " + text));
}

void TestDocuments::labelsSayWhatTheFieldsHold_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("shows");
    // Wordings that must not appear anywhere in the document, among them "li" without its accent
    // before the date.
    QTest::addColumn<QStringList>("never");
    QTest::newRow("survey") << "docprel.rpt"
                            << QStringList{"Parere della commissione edilizia del 10/01/2003",
                                           "Indirizzo del proprietario Via Roma 12",
                                           "Comune di residenza del proprietario Bologna",
                                           "Bologna, lì"}
                            << QStringList{"Data di comunicazione", ", li "};
    QTest::newRow("technical data")
        << "daticol.rpt"
        << QStringList{"Carico permanente di intonaco, massetto e pavimento 120",
                       "Carico permanente dei tramezzi 80", "Bologna, lì"}
        << QStringList{"Carichi permanenti (1)", "Carichi permanenti (2)", ", li "};
    QTest::newRow("report") << "RelCol.rpt"
                            << QStringList{"Freccia letta al termine del carico 2,35 mm",
                                           "Bologna, lì 20/03/2003"}
                            << QStringList{"Freccia residua", "dopo lo scarico", ", li "};
    QTest::newRow("letter") << "Nomina.rpt" << QStringList{"Bologna, lì"} << QStringList{", li "};
}

void TestDocuments::labelsSayWhatTheFieldsHold()
{
    QFETCH(QString, report);
    QFETCH(QStringList, shows);
    QFETCH(QStringList, never);
    const QString text = print(report, DocumentRoads::example(), QString()).join('\n').simplified();
    for (const QString &part : shows)
        QVERIFY2(text.contains(part), qPrintable("missing \"" + part + "\" in " + text));
    // The counterpart of the loop above: a template that shows the right label and also keeps the
    // wrong one still fails.
    for (const QString &part : never)
        QVERIFY2(!text.contains(part), qPrintable("still \"" + part + "\""));
}

void TestDocuments::signatureStaysWithWhatItSigns()
{
    // A description of 500 characters pushed the signature line alone onto page 2.
    ArchiveRecord record = DocumentRoads::example();
    record.insert(QStringLiteral("Descrizione"), DocumentRoads::longDescription());
    const QStringList pages = print(QStringLiteral("docprel.rpt"), record, QString());
    // The exact count matters: the checks below say what belongs on page 1 and what on page 2.
    QCOMPARE(pages.size(), 2);
    // The page text is not folded here, so these 60 characters must come out on one line of the
    // PDF.
    QVERIFY(pages[0].contains(DocumentRoads::longDescription().left(60)));
    QVERIFY(!pages[0].contains(QStringLiteral("Il Collaudatore")));
    for (const char *part : {"Note del sopralluogo", "Data del sopralluogo", "Il Collaudatore",
                             "Ing. Luca Neri", "pagina 2 di 2"})
        QVERIFY2(pages[1].contains(QString::fromUtf8(part)), part);
    QVERIFY(pages[0].contains(QStringLiteral("pagina 1 di 2")));
    // The heading of the later page names the document, the record and the owner.
    QVERIFY(pages[1].contains(
        QStringLiteral("MODULO PER INDAGINE PRELIMINARE — scheda d'archivio n. 1 — Rossi Mario")));
}

void TestDocuments::longUnbrokenTextWrapsAnywhere()
{
    // One word of 300,000 characters from a file made elsewhere: wrapped anywhere, all of it
    // printed, the pages numbered.
    ArchiveRecord record = DocumentRoads::example();
    // A Cyrillic letter that the Italian text of the form does not use, so counting it on the
    // pages counts the characters of this word and nothing else.
    const QString word(300000, QChar(0x0416));
    record.insert(QStringLiteral("Descrizione"), word);
    const QStringList pages = print(QStringLiteral("docprel.rpt"), record, QString());
    // A failed print returns a single string, which this check then shows as its message.
    QVERIFY2(pages.size() > 10, qPrintable(pages.value(0)));
    qsizetype printed = 0;
    for (const QString &page : pages)
        printed += page.count(QChar(0x0416));
    // Equality catches both a character cut off at a line or page end and one printed twice.
    QCOMPARE(printed, word.size());
    // One argument fills both places, since arg replaces each occurrence of %1: with 40 pages the
    // text is "pagina 40 di 40".
    QVERIFY(pages.last().contains(QStringLiteral("pagina %1 di %1").arg(pages.size())));
    QVERIFY(pages.last().contains(QStringLiteral("Il Collaudatore")));
}

void TestDocuments::groupStaysWholeWhereverAPageEnds()
{
    // A group pushed down line by line past every place a page can end: at one of them its last
    // paragraph began in the page's bottom margin, its text moved to the next page while the
    // paragraph still counted as on the first, and the group was split.
    const QString pdf = m_case->filePath(QStringLiteral("gruppo.pdf"));
    // Makes 36 documents, each one line longer than the last, so the group starts a line lower
    // each time and crosses the page end at a different point of its text.
    for (int lines = 40; lines <= 75; ++lines) {
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < lines; ++i)
            html += QStringLiteral("<p>riga %1</p>").arg(i);
        // The anchor named "insieme" opens the group. The marker words sit in its heading and at
        // the very end of its paragraph, so finding both on one page shows that the whole group is
        // there.
        html += QStringLiteral("<a name=\"insieme\"></a><h2>INIZIOGRUPPO</h2>"
                               "<p>Testo del gruppo che occupa due righe della pagina: il "
                               "collaudatore firma quello che ha appena letto, nella stessa "
                               "pagina, e nessuna riga resta sola FINEGRUPPO</p></body></html>");
        PrintedDocument document;
        document.text = DocumentText::fromHtml(html);
        document.parts << DocumentPart{0, QStringLiteral("GRUPPO")};
        QVERIFY(DocumentPrinter::toPdf(document, pdf).ok());
        const QStringList pages = PdfTools::pages(pdf);
        // The value -1 means the marker was not found. Both could be missing, for instance when
        // the PDF gave no pages, and would then be equal, so the check also asks for first >= 0.
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            if (pages[p].contains(QStringLiteral("INIZIOGRUPPO")))
                first = p;
            if (pages[p].contains(QStringLiteral("FINEGRUPPO")))
                last = p;
        }
        QVERIFY2(first >= 0 && first == last,
                 qPrintable(QStringLiteral("%1 lines: the group on pages %2 and %3")
                                .arg(lines)
                                .arg(first + 1)
                                .arg(last + 1)));
    }
}

void TestDocuments::headingStaysWithItsLongTable()
{
    // A group taller than a page (the readings of a long load test) cannot be kept whole, but
    // its heading never stands alone at the end of a page, away from the table it heads.
    const QString pdf = m_case->filePath(QStringLiteral("tabella.pdf"));
    // Sixteen start heights for the heading, so that at some of them it falls near the foot of the
    // page.
    for (int lines = 25; lines <= 40; ++lines) {
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < lines; ++i)
            html += QStringLiteral("<p>riga %1</p>").arg(i);
        html += QStringLiteral("<a name=\"insieme\"></a><h2>TITOLOTABELLA</h2>"
                               "<table border=\"1\"><thead><tr><td>intestazione</td></tr></thead>");
        // Eighty rows make the table too tall for one page, so the group has to be split
        // somewhere; the test is about where.
        for (int row = 1; row <= 80; ++row)
            html += QStringLiteral("<tr><td>RIGA%1</td></tr>").arg(row);
        html += QStringLiteral("</table></body></html>");
        PrintedDocument document;
        document.text = DocumentText::fromHtml(html);
        QVERIFY(DocumentPrinter::toPdf(document, pdf).ok());
        const QStringList pages = PdfTools::pages(pdf);
        const auto heading = std::find_if(pages.cbegin(), pages.cend(), [](const QString &page) {
            return page.contains(QStringLiteral("TITOLOTABELLA"));
        });
        QVERIFY(heading != pages.cend());
        // The line break after the number keeps RIGA10 to RIGA19 from passing for the first row.
        // It works because the page text is not folded here.
        QVERIFY2(heading->contains(QStringLiteral("RIGA1\n")),
                 qPrintable(QStringLiteral("%1 lines: %2").arg(lines).arg(*heading)));
        // The last row must be printed, and once: rows lost or repeated at the end of the split
        // table would show in this count.
        QCOMPARE(pages.join(QString()).count(QStringLiteral("RIGA80")), 1);
    }
}

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
