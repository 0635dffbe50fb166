/*
 * Shows the current job and turns the commands of the main window into work on it. The job lives
 * in StatoLavoro, shared with the windows opened from here, whose changes come back as signals to
 * the marker and the boxes. JobBaseline decides whether dropping the job would lose something, and
 * AZZERA and CHIUDI ask it first. The archive window is built on demand, may stay loaded while
 * hidden, and is reached through loadedArchiveWindow(). Controls are found again by object name,
 * so buildControls() has to run before the code that styles, places or reads them.
 */
#include "MainWindow.h"

#include "ArchiveStatus.h"
#include "JobBaseline.h"
#include "archive/ArchiviaLavoro.h"
#include "archive/RecordBinding.h"
#include "core/StatoLavoro.h"
#include "entry/ProvastaAnagr.h"
#include "help/HelpLauncher.h"
#include "print/PrintCommand.h"
#include "print/VerbaleReport.h"
#include "readings/ReadingsRecovery.h"
#include "readings/ReadingsWindow.h"
#include "storage/ReadingsArchive.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnd.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

const QColor kBackground(255, 192, 128);

QFrame *addLine(QWidget *parent, const QString &name, bool horizontal)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    return line;
}

void setPointSize(QWidget *widget, double points, bool white = false)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    widget->setFont(font);
    if (white) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        widget->setPalette(palette);
    }
}

} // namespace

MainWindow::MainWindow(StatoLavoro &stato, Dialogs &dialogs, QWidget *parent,
                       const QString &recoveryFolder)
    : QWidget(parent), m_stato(stato), m_dialogs(dialogs), m_programEnd(new ProgramEnd(this)),
      m_recovery(new ReadingsRecovery(
          stato, recoveryFolder.isEmpty() ? ReadingsRecovery::defaultFolder() : recoveryFolder,
          this)),
      m_baseline(new JobBaseline(stato, this))
{
    setObjectName(QStringLiteral("Provasta"));
    connect(this, &MainWindow::programEnding, m_programEnd, &ProgramEnd::ending);
    setWindowTitle(QStringLiteral("COLLAUDO   STATICO   -   Vendil"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    // The order counts: fonts and places are set on controls found by name, and showArchive()
    // shortens the archive's name to the font and width that LblArchivio has by then.
    buildControls();
    setFonts();
    placeControls();
    showArchive();
}

// Members are destroyed before the QWidget base deletes its children, so a window left to the base
// would outlive m_archiveSession, to which it was given a pointer. The search takes in an unloaded
// window still waiting for its deleteLater().
MainWindow::~MainWindow()
{
    // Before its session goes. Nothing is written here: the end of the program has unloaded
    // the archive window, writing what was pending or with the user's leave to drop it.
    qDeleteAll(findChildren<ArchiveWindow *>(Qt::FindDirectChildrenOnly));
}

// The index becomes part of the object name, as in "Label1(5)", and that name is the key by which
// setFonts(), placeControls() and missingGroups() find the label again. Two labels with one index
// would leave the second without a place.
QLabel *MainWindow::addLabel(int index, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setObjectName(QStringLiteral("Label1(%1)").arg(index));
    label->setToolTip(QStringLiteral("Label1(%1)").arg(index));
    return label;
}

QPushButton *MainWindow::addButton(const QString &name, const QString &caption,
                                   const QString &tooltip)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    return button;
}

// Label indexes run in blocks: 0 to 3 are headings and the job marker, 4 to 7 the input rows, 8 to
// 11 the documents. Row k of the input, its box Check1(k) and group k of the state belong
// together, so the row texts cannot change order alone.
void MainWindow::buildControls()
{
    addLabel(0, QStringLiteral("LAVORO CORRENTE"));
    QLabel *marker = addLabel(1, m_stato.marcatore());
    connect(&m_stato, &StatoLavoro::marcatoreCambiato, marker, &QLabel::setText);
    addLabel(2, QStringLiteral("INTRODUZIONE DATI"));
    addLabel(3, QStringLiteral("STAMPE"));
    const QStringList rows = {
        QStringLiteral("INPUT DATI GEOMETRICI"), QStringLiteral("CARICO  DI  COLLAUDO"),
        QStringLiteral("INPUT DATI ANAGRAFICI"), QStringLiteral("FRECCIA  DI   LETTURA")};
    for (int i = 0; i < rows.size(); ++i)
        addLabel(4 + i, rows[i]);
    const QStringList documents = {QStringLiteral("  >      MODULO PER INDAGINE PRELIMINARE"),
                                   QStringLiteral("  >      DATI TECNICI DI COLLAUDO"),
                                   QStringLiteral("  >      RELAZIONE DI COLLAUDO"),
                                   QStringLiteral("  >      LETTERA DI INCARICO E ACCETTAZIONE")};
    for (int i = 0; i < documents.size(); ++i)
        addLabel(8 + i, documents[i]);

    auto *advice = new QLabel(QStringLiteral("Per eseguire la stampa del Lavoro Corrente eseguire "
                                             "prima il salvataggio in archivio"),
                              this);
    advice->setObjectName(QStringLiteral("LblAvverte"));
    advice->setWordWrap(true);
    QPalette palette = advice->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    advice->setPalette(palette);

    auto *archive = new QLabel(this);
    archive->setObjectName(QStringLiteral("LblArchivio"));
    archive->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    archive->setWordWrap(true);

    for (int k = 0; k < 4; ++k) {
        auto *check = new QCheckBox(this);
        check->setObjectName(QStringLiteral("Check1(%1)").arg(k));
        // The boxes only mirror the job state: a click must not change them.
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        check->setFocusPolicy(Qt::NoFocus);
        check->setChecked(m_stato.fatto(k));
        // Puts back a box toggled to a value that the state does not have. The correction raises
        // toggled once more, but then both values agree and it ends there.
        connect(check, &QCheckBox::toggled, this, [this, check, k](bool on) {
            if (on != m_stato.fatto(k))
                check->setChecked(m_stato.fatto(k));
        });
        // The signal goes to the four boxes and each one picks out its own group. The state must
        // already hold the new value when it is sent, or the handler above would turn the box
        // back.
        connect(&m_stato, &StatoLavoro::fattoCambiato, check, [check, k](int gruppo, bool on) {
            if (gruppo == k)
                check->setChecked(on);
        });
    }

    connect(addButton(QStringLiteral("CmdGeom"), QStringLiteral("esegui"),
                      QStringLiteral("Input dei dati Geometrici")),
            &QPushButton::clicked, this, &MainWindow::onGeometria);
    connect(addButton(QStringLiteral("CmdCar"), QStringLiteral("esegui"),
                      QStringLiteral("Input dei Carichi")),
            &QPushButton::clicked, this, &MainWindow::onCarichi);
    connect(addButton(QStringLiteral("CmdAnagr"), QStringLiteral("esegui"),
                      QStringLiteral("Input dei dati Anagrafici")),
            &QPushButton::clicked, this, &MainWindow::onAnagrafica);
    connect(addButton(QStringLiteral("CmdFrec"), QStringLiteral("esegui"),
                      QStringLiteral("Input Freccia Misurata")),
            &QPushButton::clicked, this, &MainWindow::onFreccia);
    connect(addButton(QStringLiteral("CmdSalva"), QStringLiteral("SALVA"), QString()),
            &QPushButton::clicked, this, &MainWindow::onSalva);
    connect(addButton(QStringLiteral("CmdAzzera"), QStringLiteral("AZZERA"),
                      QStringLiteral("AZZERA TUTTI I VALORI IN MEMORIA")),
            &QPushButton::clicked, this, &MainWindow::onAzzera);
    connect(addButton(QStringLiteral("cmdarchivio"), QStringLiteral("APRI ARCHIVIO"),
                      QStringLiteral("Richiama lavoro da Archivio")),
            &QPushButton::clicked, this, &MainWindow::onArchivio);
    connect(addButton(QStringLiteral("CmdStampa"), QStringLiteral("SCEGLI"),
                      QStringLiteral("Stampa Elaborati")),
            &QPushButton::clicked, this, &MainWindow::onStampa);
    connect(addButton(QStringLiteral("cmdAiuto"), QStringLiteral("AIUTO"),
                      QStringLiteral("Hai bisogno di aiuto?")),
            &QPushButton::clicked, this, [this] { showHelp(this); });
    connect(addButton(QStringLiteral("CmdLetture"),
                      QStringLiteral("LETTURE DELLA\nPROVA DI CARICO"),
                      QStringLiteral("Letture dei comparatori, verifiche e diagramma della prova "
                                     "di carico")),
            &QPushButton::clicked, this, &MainWindow::onLetture);
    connect(addButton(QStringLiteral("cmdchiudi"), QStringLiteral("CHIUDI"),
                      QStringLiteral("Fine lavoro con eventuale archiviazione dati")),
            &QPushButton::clicked, this, &MainWindow::onChiudi);

    addLine(this, QStringLiteral("Line1"), true);
    addLine(this, QStringLiteral("Line2"), false);
    addLine(this, QStringLiteral("Line3"), true);
    addLine(this, QStringLiteral("Line4"), true);
}

void MainWindow::setFonts()
{
    // The small size goes to all the children first; the larger ones below then replace it, so
    // this loop has to come before them.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        setPointSize(w, 8.25);
    setPointSize(findChild<QWidget *>(QStringLiteral("Label1(1)")), 20, true);
    setPointSize(findChild<QWidget *>(QStringLiteral("Label1(2)")), 16, true);
    setPointSize(findChild<QWidget *>(QStringLiteral("Label1(3)")), 16, true);
    setPointSize(findChild<QWidget *>(QStringLiteral("cmdchiudi")), 24);
    setPointSize(findChild<QWidget *>(QStringLiteral("cmdAiuto")), 24);
    setPointSize(findChild<QWidget *>(QStringLiteral("CmdSalva")), 13.5);
    setPointSize(findChild<QWidget *>(QStringLiteral("CmdAzzera")), 13.5);
    setPointSize(findChild<QWidget *>(QStringLiteral("CmdLetture")), 13.5);
    setPointSize(findChild<QWidget *>(QStringLiteral("LblArchivio")), 12);
}

void MainWindow::placeControls()
{
    const QSizeF screen = Twips::screen();
    const double W = 0.8 * screen.width();
    const double H = 0.8 * screen.height();
    setGeometry(Twips::rect((screen.width() - W) * 0.5, (screen.height() - H) * 0.5, W, H));

    auto place = [this](const QString &name, double l, double t, double w, double h) {
        Twips::place(findChild<QWidget *>(name), l, t, w, h);
    };
    const double labelHeight = 255; // designed height of the row captions
    place(QStringLiteral("cmdarchivio"), 0.05 * W, 0.04 * H, 2500, 300);
    place(QStringLiteral("Label1(0)"), 0.35 * W, 0.05 * H, 2000, 500);
    place(QStringLiteral("Label1(1)"), 0.55 * W, 0.03 * H, 0.5 * W, 0.1 * H);
    place(QStringLiteral("Line1"), 0, 0.1 * H, W, 15);
    place(QStringLiteral("Line2"), 0.5 * W, 0.1 * H, 15, 0.9 * H);
    place(QStringLiteral("Line3"), 0, 0.34 * H, 0.5 * W, 15);
    place(QStringLiteral("Line4"), 0, 0.65 * H, 0.5 * W, 15);
    place(QStringLiteral("Label1(2)"), 0.035 * W, 0.1 * H, 5000, 0.1 * H);
    // The label index is also the row's position: 0.041 * 4 puts the first row at 0.164 H and
    // 0.041 * 7 the last at 0.287 H. The boxes below use k + 4 and so land on the same heights.
    for (int i = 4; i <= 7; ++i)
        place(QStringLiteral("Label1(%1)").arg(i), 0.025 * W, 0.041 * i * H, 2500, labelHeight);
    const QStringList inputs = {QStringLiteral("CmdGeom"), QStringLiteral("CmdCar"),
                                QStringLiteral("CmdAnagr"), QStringLiteral("CmdFrec")};
    for (int k = 0; k < 4; ++k) {
        place(inputs[k], 0.25 * W, (0.16 + 0.04 * k) * H, 1000, 300);
        place(QStringLiteral("Check1(%1)").arg(k), 0.35 * W, 0.041 * (k + 4) * H, 135, 195);
    }
    place(QStringLiteral("CmdSalva"), 0.38 * W, 0.16 * H, 0.1 * W, 0.15 * H);
    place(QStringLiteral("Label1(3)"), 0.035 * W, 0.35 * H, 5000, 0.1 * H);
    // The offset carries the same step on below the second band: index 8 gives 0.09 + 0.328 =
    // 0.418 H, index 11 gives 0.541 H, both within the height of CmdStampa, which runs from 0.415
    // H to 0.57 H.
    for (int i = 8; i <= 11; ++i)
        place(QStringLiteral("Label1(%1)").arg(i), 0.025 * W, (0.09 + 0.041 * i) * H, 5000,
              labelHeight);
    place(QStringLiteral("CmdStampa"), 0.33 * W, 0.415 * H, 1860, 0.155 * H);
    place(QStringLiteral("LblAvverte"), 0.08 * W, 0.58 * H, 3255, 495);
    place(QStringLiteral("cmdchiudi"), 0.05 * W, 0.7 * H, 3000, 0.1 * H);
    place(QStringLiteral("cmdAiuto"), 0.05 * W, 0.83 * H, 3000, 0.1 * H);
    place(QStringLiteral("CmdAzzera"), 0.33 * W, 0.7 * H, 1815, 0.23 * H);
    // The readings of the load test: in the right half, which the design leaves empty. The
    // marker label fills the right part of the top band, and the input heading (5000 twips
    // wide) reaches past the middle down to 0.2 H on a small screen: so below it.
    place(QStringLiteral("CmdLetture"), 0.55 * W, 0.21 * H, 0.35 * W, 0.12 * H);
    // The open archive, under the readings command: the name of a long file may take a second
    // line on a small screen.
    place(QStringLiteral("LblArchivio"), 0.55 * W, 0.35 * H, 0.4 * W, 0.12 * H);
}

// The modes count the input rows from 1, while the state's groups and the boxes count from 0: the
// third row is mode 3 and Check1(2).
void MainWindow::onGeometria()
{
    openDataEntry(1);
}

void MainWindow::onCarichi()
{
    openDataEntry(2);
}

void MainWindow::onAnagrafica()
{
    openDataEntry(3);
}

void MainWindow::onFreccia()
{
    openDataEntry(4);
}

void MainWindow::openDataEntry(int mode)
{
    const QString missing = ProvastaAnagr::whatIsMissing(m_stato, mode);
    if (!missing.isEmpty()) {
        m_dialogs.message(this, missing);
        return;
    }
    // The window is not given the mode as an argument, only the state, so this comes before it is
    // built.
    m_stato.setModoInput(mode);
    // Built anew at every opening, so each one starts from the design state; gone on return.
    ProvastaAnagr window(m_stato, m_dialogs, this);
    window.exec();
}

void MainWindow::onArchivio()
{
    const std::optional<QString> file =
        m_dialogs.openFile(this,
                           QStringLiteral("Tutti i file (*.*)|*.*|File di testo") +
                               QStringLiteral("(*.txt)|*.txt|File archivio (*.mdb)|*.mdb"),
                           3);
    if (!file)
        return;
    // A window still loaded (hidden) on another archive writes what is pending there and goes,
    // so that the archive just chosen is the one shown; on the same archive it is shown as it
    // was left.
    if (ArchiveWindow *loaded = loadedArchiveWindow();
        loaded && !sameArchive(loaded->databaseName(), *file))
        loaded->unloadAsking(this, ArchiveWindow::Leaving::OtherArchive);
    // Set before archiveWindow() is called, since a window built there opens the archive chosen
    // last.
    m_stato.setArchivioScelto(*file);
    // The dialog does not keep the current directory: templates and help are then looked for
    // in the archive's folder.
    QDir::setCurrent(QFileInfo(*file).absolutePath());
    archiveWindow()->exec();
    m_dialogs.setPointer(Dialogs::Pointer::Arrow);
    showArchive();
}

// Canonical paths resolve links and relative parts, so one file reached by two paths counts as the
// same archive. They are empty for a file that does not exist, and two missing files would then
// look equal; in that case the cleaned absolute paths are compared, where /a/b/../x.mdb equals
// /a/x.mdb.
bool MainWindow::sameArchive(const QString &open, const QString &chosen)
{
    const QFileInfo a(open);
    const QFileInfo b(chosen);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

// Reads the window afresh each time and keeps nothing, so it has to be called after whatever may
// load, unload or change the archive. Without a window, or with one whose archive is not open, the
// label says so and loses its tooltip.
void MainWindow::showArchive()
{
    auto *label = findChild<QLabel *>(QStringLiteral("LblArchivio"));
    ArchiveWindow *window = loadedArchiveWindow();
    if (!window || !window->binding()->isOpen()) {
        label->setText(ArchiveStatus::none());
        label->setToolTip(QString());
        return;
    }
    const RecordBinding &binding = *window->binding();
    // A new record stands after the others: its position is how many the window counted.
    const bool pending = binding.isNewRecord();
    // Positions count from 0: with 12 records at 0 to 11 the new one stands at 12, which is the
    // number of records already there.
    const int records = pending ? binding.absolutePosition() : window->recordCount();
    // A name too long for its line is shortened in its middle (the tooltip has it whole); the
    // count may go to the next line.
    const QString name = ArchiveStatus::fitted(ArchiveStatus::name(window->databaseName()),
                                               QFontMetrics(label->font()), label->width());
    label->setText(ArchiveStatus::text(name, records, pending, binding.isReadOnly()));
    label->setToolTip(ArchiveStatus::where(window->databaseName()));
}

void MainWindow::onSalva()
{
    saveJob();
}

// archivialavoro() gets a function for the window, so the window is loaded only if it asks for it.
// The second function runs when the job has gone into a new record, and only then is filled set.
// As filled is captured by reference, that call must come before archivialavoro() returns.
bool MainWindow::saveJob()
{
    bool filled = false;
    archivialavoro(
        m_stato, m_dialogs, [this] { return archiveWindow(); }, this,
        [this, &filled](ArchiveWindow &window, qint64 counter) {
            m_baseline->takeSaved(window, counter);
            filled = true;
        });
    showArchive();
    // The user may have deleted the new record, or read another job, in the window.
    return filled && !m_baseline->isChanged();
}

void MainWindow::onStampa()
{
    PrintHost host;
    host.window = this;
    host.dialogs = &m_dialogs;
    // Evaluated when the print command asks, not when the host is set up, so it describes the
    // record shown at that moment; it loads the archive window if none is loaded.
    host.recordOnShow = [this]() -> std::optional<RecordOnShow> {
        ArchiveWindow *archive = archiveWindow();
        if (!archive)
            return std::nullopt;
        return RecordOnShow{archive->recordCaption(), archive->binding()->currentCounter(),
                            archive->databaseName(), archive};
    };
    host.unloadArchiveWindow = [this] { return unloadArchiveWindow(); };
    host.programEnd = m_programEnd;
    PrintCommand::run(host);
    showArchive();
}

void MainWindow::showHelp(QWidget *parent)
{
    if (!m_help)
        m_help = new HelpLauncher(this);
    m_help->showHelp(parent ? parent : this);
}

// Hands out the loaded window, or builds one and wires it up. An unloaded window still awaiting
// deletion does not count, so for a moment two may exist; m_archive points to the newer.
ArchiveWindow *MainWindow::archiveWindow()
{
    if (ArchiveWindow *loaded = loadedArchiveWindow())
        return loaded;
    // A separate top-level dialog owned by this window; it opens the archive chosen last.
    auto *window = new ArchiveWindow(
        m_stato, m_dialogs, [this](QWidget *p) { showHelp(p); }, this, &m_archiveSession);
    connect(window, &ArchiveWindow::recordRead, m_baseline, &JobBaseline::take);
    // The window sends this signal itself, so it is deleted later, once its own code has returned.
    // The comparison keeps a late signal from an older window from clearing m_archive when it
    // already points to a newer one.
    connect(window, &ArchiveWindow::unloaded, this, [this, window] {
        if (m_archive == window)
            m_archive = nullptr;
        window->deleteLater();
        showArchive();
    });
    // A new record has reached the file with the readings of its load test: their recovery file
    // goes if it holds just those (read back as the file stores them); readings typed after
    // SALVA keep it.
    connect(window->binding(), &RecordBinding::readingsStored, this,
            [this, window](qint64 counter) {
                ReadingsArchive::RecordReadings stored;
                // If the read fails, the recovery is not told and so does not act on readings that
                // could not be confirmed in the file.
                if (ReadingsArchive::read(window->binding()->databaseName(), counter, stored).ok())
                    m_recovery->readingsStored(stored.readings);
            });
    m_archive = window;
    return window;
}

// Two states count as not loaded: a deleted window, for which the QPointer is null, and one
// unloaded but not yet deleted. Callers should come here rather than use m_archive.
ArchiveWindow *MainWindow::loadedArchiveWindow() const
{
    return m_archive && !m_archive->isUnloaded() ? m_archive.data() : nullptr;
}

// With nothing loaded there is nothing to write, which counts as success. Unlike unloadAsking(),
// used when the program ends or the archive changes, a failure here is reported and handed to the
// caller.
bool MainWindow::unloadArchiveWindow()
{
    ArchiveWindow *window = loadedArchiveWindow();
    if (!window)
        return true;
    const Esito esito = window->unload();
    if (!esito.ok())
        m_dialogs.message(this, esito.errore);
    return esito.ok();
}

void MainWindow::onLetture()
{
    // Built anew at every opening, on the job's readings as they are; gone on return.
    ReadingsWindow window(m_stato, m_dialogs, m_recovery, this);
    window.setReportCommand([this](QWidget *parent) {
        VerbaleReport::preview(VerbaleHost{parent, &m_dialogs, m_programEnd}, m_stato);
    });
    window.exec();
}

void MainWindow::offerRecovery()
{
    m_recovery->offerLeftovers(m_dialogs, this);
}

void MainWindow::onAzzera()
{
    if (mayDropJob(Dropping::Reset))
        resetJob();
}

// The reset comes after consent and before the end, so the dropped job no longer counts as
// changed. A record already waiting in the archive window is not part of it: endProgram() sees to
// that one.
void MainWindow::onChiudi()
{
    if (!mayDropJob(Dropping::Exit))
        return;
    resetJob();
    endProgram();
}

// The baseline is taken after the clearing; the other way round the emptied job would differ from
// it, and the next AZZERA would ask about data that are no longer there.
void MainWindow::resetJob()
{
    AzzeraLavoro(m_stato);
    m_baseline->take();
}

// Asks only when the baseline reports a change. The answer true means that the caller may clear
// the job: it was unchanged, has been saved, or the user gave it up.
bool MainWindow::mayDropJob(Dropping dropping)
{
    if (!m_baseline->isChanged())
        return true;
    const bool reset = dropping == Dropping::Reset;
    const QString goOn =
        reset ? QStringLiteral("Azzera senza salvare") : QStringLiteral("Esci senza salvare");
    const QString lost =
        reset ? QStringLiteral("Azzerando senza salvare") : QStringLiteral("Uscendo senza salvare");
    QString text = QStringLiteral("Il lavoro corrente non è stato salvato in archivio.");
    // SALVA takes only a complete job: an incomplete one is not offered to be saved.
    const QStringList missing = missingGroups();
    if (!missing.isEmpty()) {
        text += QStringLiteral(" Non può esserlo finché non è completo: ") +
                (missing.size() == 1 ? QStringLiteral("manca ") : QStringLiteral("mancano ")) +
                missing.join(QStringLiteral(", ")) + QLatin1Char('.');
        text += QStringLiteral("\n\n") + lost +
                QStringLiteral(", i dati introdotti o modificati vanno persi.");
        // The last two numbers are positions in the button list: 0, going on, is the default and
        // 1, Annulla, the answer for a cancelled dialog. With no Salva button, going on is answer
        // 0 here and 1 in the dialog below.
        return m_dialogs.choose(this, text, {goOn, QStringLiteral("Annulla")}, 0, 1) == 0;
    }
    text += QStringLiteral("\n\n") + lost +
            QStringLiteral(", i dati introdotti o modificati vanno persi; \"Salva\" lo salva "
                           "prima nell'archivio.");
    // The default is what the command has always done.
    const int chosen = m_dialogs.choose(
        this, text, {QStringLiteral("Salva"), goOn, QStringLiteral("Annulla")}, 1, 2);
    // A save that fails or is undone in the archive window returns false, and the job stays.
    if (chosen == 0)
        return saveJob();
    return chosen == 1;
}

// Captions are taken from the labels of the input rows, group k from Label1(4 + k). simplified()
// drops the doubled spaces of the layout: "CARICO  DI  COLLAUDO" is returned as "CARICO DI
// COLLAUDO".
QStringList MainWindow::missingGroups() const
{
    QStringList missing;
    for (int k = 0; k < 4; ++k)
        if (!m_stato.fatto(k))
            missing << findChild<QLabel *>(QStringLiteral("Label1(%1)").arg(4 + k))
                           ->text()
                           .simplified();
    return missing;
}

// Reached from CHIUDI and from closeEvent(). close() below raises closeEvent(), which calls this
// again; m_ending, set before the other steps, makes that second call return at once.
void MainWindow::endProgram()
{
    if (m_ending)
        return;
    m_ending = true;
    // A record saved and left pending in the hidden archive window reaches the file now; the
    // program does not end while it cannot, unless the user chooses to leave it unsaved.
    if (ArchiveWindow *window = loadedArchiveWindow())
        window->unloadAsking(this);
    // Emitted after the archive window has had its chance to write and while this window still
    // exists.
    emit programEnding();
    close();
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    endProgram();
    event->accept();
}
