/*
 * Lets the user type and check the readings of a load test, on a working copy, m_test, that starts
 * as the job's readings. An edit from a table, the settings panel, a command or the history
 * arrives in apply() as a complete new LoadTest with a ReadingsChange saying what differs; apply()
 * passes it to the recovery file, the history, m_test and the job in that order. refresh() then
 * makes a new analysis and hands it to the tables, panels and diagram. Readings replaced in the
 * job by other code come in through onReadingsReplaced(), which also drops the history. The flags
 * m_applying, m_closing and m_fillingDiagramGauges mark signals the window causes itself, so that
 * they are not taken for the user's actions.
 */
#include "ReadingsWindow.h"

#include "ChecksPanel.h"
#include "CyclesTable.h"
#include "GaugesModel.h"
#include "ReadingsModel.h"
#include "ReadingsRecovery.h"
#include "Riporta.h"
#include "SettingsPanel.h"
#include "SheetView.h"
#include "StepsTable.h"
#include "chart/AnalysisDiagram.h"
#include "chart/LoadDeflectionView.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestCsv.h"
#include "core/LoadTestReport.h"
#include "core/StatoLavoro.h"
#include "core/numeri.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kBackground(255, 224, 192);
// Captions and patterns alternate between the bars; import and export share the string, and
// importCsv() also passes a filter number with it.
const QString kCsvFilter = QStringLiteral("File CSV (*.csv)|*.csv|Tutti i file (*.*)|*.*");

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The spacing unit of the whole window, given in twips so that it follows the screen's resolution:
// 90 twips are a sixteenth of an inch, 6 pixels at 96 dpi.
int gap()
{
    return Twips::toPixels(90);
}

// setWidget() makes the area the owner of `content`, whatever parent it had before. Without
// setWidgetResizable() the content would keep its own size instead of filling the tab.
QScrollArea *scrolled(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

// The order of the calls matters: placeWindow() measures widgets that buildControls() creates,
// refresh() fills them, and startAtTheNextCell() needs the filled tables to find the last row.
// `recovery` may be null, in which case the window works without a file on disk.
ReadingsWindow::ReadingsWindow(StatoLavoro &stato, Dialogs &dialogs, ReadingsRecovery *recovery,
                               QWidget *mainWindow)
    : QDialog(mainWindow), m_stato(stato), m_dialogs(dialogs), m_recovery(recovery),
      m_test(stato.letture())
{
    setObjectName(QStringLiteral("ProvaCarico"));
    setModal(true);
    setWindowTitle(QStringLiteral("LETTURE DELLA PROVA DI CARICO"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    buildControls();
    placeWindow();
    connect(&m_stato, &StatoLavoro::lettureCambiate, this, &ReadingsWindow::onReadingsReplaced);
    refresh(ReadingsChange::whole());
    startAtTheNextCell();
    // When a file is already being written as the window opens, a failure left from an earlier
    // write is told again; with no failure, the file's path becomes the tooltip of the status
    // line.
    if (m_recovery && !m_recovery->filePath().isEmpty())
        showRecoveryState(Esito{m_recovery->problem()});
}

ReadingsWindow::~ReadingsWindow()
{
    // The tables go first, while the window is whole: an editor closed on their way out
    // confirms nothing (closing the window has already confirmed what its focus held).
    m_closing = true;
    // Left to the QWidget base, the views would be deleted after m_test and m_history are gone,
    // while the callback held by their models still points at this window.
    delete m_gaugesView;
    delete m_readingsView;
}

// QDialog's accept() and reject() both end here, so a value still being typed is confirmed
// whichever way the window is closed. It must happen before QDialog::done(), while apply() still
// takes changes.
void ReadingsWindow::done(int result)
{
    m_gaugesView->finishEditing();
    m_readingsView->finishEditing();
    QDialog::done(result);
}

void ReadingsWindow::startAtTheNextCell()
{
    // Without gauges, typing begins with them; otherwise at the row for the next reading.
    SheetView *view = m_test.gauges().isEmpty() ? m_gaugesView : m_readingsView;
    // The last row of either sheet is the one to type in: with 8 rows in the model the cursor goes
    // to index 7.
    const QModelIndex next = view->model()->index(view->model()->rowCount() - 1, 0);
    view->setCurrentIndex(next);
    view->scrollTo(next);
    view->setFocus();
}

// The object name is not only a label: showHistoryState() finds its buttons by it. The window is
// the first parent, and the layout that takes the button moves it to its own pane.
QPushButton *ReadingsWindow::addButton(const QString &name, const QString &caption,
                                       const QString &tooltip)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    // Enter confirms a value in a table or a box; it must never press a button by surprise.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The two models and the settings panel are made first because buildTables() and buildResults()
// put them into their widgets. The analysis does not exist yet here, so nothing in this method may
// read it.
void ReadingsWindow::buildControls()
{
    // The one callback given to all three editors, so none of them changes m_test itself. `this->`
    // is needed inside because the local variable hides the method of the same name.
    const ApplyReadings apply = [this](const LoadTest &after, const ReadingsChange &change) {
        this->apply(after, change);
    };
    m_gauges = new GaugesModel(apply, this);
    m_readings = new ReadingsModel(apply, this);
    m_settings = new SettingsPanel(apply, this);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_divider = splitter;
    splitter->setObjectName(QStringLiteral("Divisore"));
    splitter->addWidget(buildTables());
    splitter->addWidget(buildResults());
    // These factors only share out the width gained or lost when the window is resized; the
    // starting widths are set by placeWindow().
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    auto *riporta = addButton(QStringLiteral("CmdRiporta"), QStringLiteral("RIPORTA"),
                              QStringLiteral("Riporta nel lavoro la freccia massima e quella di "
                                             "fine carico del primo ciclo, lette sul "
                                             "comparatore determinante"));
    connect(riporta, &QPushButton::clicked, this, &ReadingsWindow::riporta);
    auto *close = addButton(QStringLiteral("CmdChiudi"), QStringLiteral("Chiudi"),
                            QStringLiteral("Le letture restano nel lavoro"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LblStato"));
    m_status->setWordWrap(true);
    m_mismatch = new QLabel(this);
    m_mismatch->setObjectName(QStringLiteral("LblFrecceLavoro"));
    m_mismatch->setWordWrap(true);
    QPalette warning = m_mismatch->palette();
    warning.setColor(QPalette::WindowText, ChecksPanel::warningColour());
    m_mismatch->setPalette(warning);
    // Hidden until showMismatch() has a line to show, so that it takes no height in the layout.
    m_mismatch->hide();

    m_report = addButton(QStringLiteral("CmdStampaVerbale"), QStringLiteral("STAMPA VERBALE"),
                         QStringLiteral("Anteprima e stampa del verbale di prova di carico del "
                                        "lavoro corrente"));
    // Stays out of sight until setReportCommand() supplies a command to run.
    m_report->hide();
    connect(m_report, &QPushButton::clicked, this, [this] {
        if (m_printReport)
            m_printReport(this);
    });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(riporta);
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_report);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(gap(), gap(), gap(), gap());
    layout->setSpacing(gap());
    layout->addWidget(splitter, 1);
    layout->addWidget(m_mismatch);
    layout->addLayout(bottom);

    auto *undo = new QAction(this);
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    connect(undo, &QAction::triggered, this, &ReadingsWindow::undo);
    auto *redo = new QAction(this);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(redo, &QAction::triggered, this, &ReadingsWindow::redo);
    // A QAction's shortcut works only once the action belongs to a widget. Added to the window,
    // these respond wherever the focus is in it, unless an open editor takes the key for its own
    // text.
    addActions({undo, redo});
}

// Builds the left side: gauges above, readings below, then the command buttons. It expects
// m_gauges and m_readings to exist already.
QWidget *ReadingsWindow::buildTables()
{
    auto *pane = new QWidget(this);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap() / 2);

    m_gaugesView = new SheetView(pane);
    m_gaugesView->setObjectName(QStringLiteral("GrdComparatori"));
    m_gaugesView->setSheet(m_gauges);
    m_gaugesView->horizontalHeader()->setStretchLastSection(true);
    m_gaugesView->setColumnWidth(GaugesModel::NameColumn, Twips::toPixels(1500));
    m_gaugesView->setColumnWidth(GaugesModel::PositionColumn, Twips::toPixels(1500));
    // Room for the heading and five gauges, plus 4 pixels; further rows scroll. With a heading of
    // 24 pixels and rows of 30 the limit is 24 + 150 + 4 = 178, and the height left over goes to
    // the readings.
    m_gaugesView->setMaximumHeight(m_gaugesView->horizontalHeader()->sizeHint().height() +
                                   5 * m_gaugesView->verticalHeader()->defaultSectionSize() + 4);
    auto *dropGauge =
        addButton(QStringLiteral("CmdTogliComparatore"), QStringLiteral("Togli comparatore"),
                  QStringLiteral("Toglie il comparatore scelto e le sue letture"));
    connect(dropGauge, &QPushButton::clicked, this, &ReadingsWindow::removeGauge);
    auto *gaugeRow = new QHBoxLayout;
    gaugeRow->addWidget(heading(QStringLiteral("COMPARATORI"), pane));
    gaugeRow->addStretch(1);
    gaugeRow->addWidget(dropGauge);
    layout->addLayout(gaugeRow);
    layout->addWidget(m_gaugesView);

    m_readingsView = new SheetView(pane);
    m_readingsView->setObjectName(QStringLiteral("GrdLetture"));
    m_readingsView->setSheet(m_readings);
    // This width also stands in for gauges not entered yet when widthForThreeGauges() works out
    // the space to reserve.
    m_readingsView->horizontalHeader()->setDefaultSectionSize(Twips::toPixels(900));
    fitReadingColumns();
    // A model reset can bring a different number of gauge columns, and the new ones would
    // otherwise keep the default width.
    connect(m_readings, &QAbstractItemModel::modelReset, this, &ReadingsWindow::fitReadingColumns);
    layout->addWidget(heading(QStringLiteral("LETTURE"), pane));
    layout->addWidget(m_readingsView, 1);

    // Two rows of commands, editing then files, so that the tables' side stays narrow on a
    // small screen.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(gap() / 2);
    // One entry per button, placed in this order. CmdAnnulla and CmdRipeti are looked up by name
    // in showHistoryState(), so a name changed here has to change there too.
    const struct
    {
        const char *name, *caption, *tooltip;
        void (ReadingsWindow::*action)();
    } commands[] = {
        {"CmdInserisciRiga", "Inserisci riga",
         "Inserisce sopra la riga scelta una lettura dello stesso gradino",
         &ReadingsWindow::insertRow},
        {"CmdEliminaRiga", "Elimina riga", "Elimina la riga scelta", &ReadingsWindow::removeRow},
        {"CmdAnnulla", "Annulla", "Annulla l'ultima modifica (Ctrl+Z)", &ReadingsWindow::undo},
        {"CmdRipeti", "Ripeti", "Ripete la modifica annullata (Ctrl+Y)", &ReadingsWindow::redo},
        {"CmdRiempi", "Riempi dal lavoro…",
         "Gradini di carico e scarico fino al carico di prova del lavoro",
         &ReadingsWindow::fillFromJob},
        {"CmdImporta", "Importa…", "Legge comparatori e letture da un file CSV",
         &ReadingsWindow::importCsv},
        {"CmdEsporta", "Esporta…", "Scrive comparatori e letture in un file CSV",
         &ReadingsWindow::exportCsv},
    };
    constexpr int perRow = 4;
    int placed = 0;
    // The position follows from the running count: entries 0 to 3 fill the first row, and entry 4
    // gives 4 / 4 = 1 and 4 % 4 = 0, the start of the second. Captions are read as UTF-8 because
    // they contain the ellipsis character.
    for (const auto &c : commands) {
        QPushButton *button = addButton(QString::fromLatin1(c.name), QString::fromUtf8(c.caption),
                                        QString::fromUtf8(c.tooltip));
        connect(button, &QPushButton::clicked, this, c.action);
        buttons->addWidget(button, placed / perRow, placed % perRow);
        ++placed;
    }
    // An empty fifth column takes the spare width, so the buttons keep their natural size at the
    // left.
    buttons->setColumnStretch(perRow, 1);
    layout->addLayout(buttons);

    // Messages from both sheets go to the one status line. While the window is being destroyed
    // they are dropped.
    for (SheetView *view : {m_gaugesView, m_readingsView}) {
        connect(view, &SheetView::refused, this, [this](const QString &m) {
            if (!m_closing)
                setStatus(m, true);
        });
        // An accepted value clears the last refusal, but not the warning that the readings could
        // not be written to disk, which must stay visible.
        connect(view, &SheetView::accepted, this, [this] {
            if (!m_closing && !m_recoveryFailed)
                setStatus(QString());
        });
    }
    return pane;
}

// Builds the right side: the diagram with its gauge chooser above, the result tabs below.
// m_settings was made in buildControls() and changes parent here when its scroll area takes it.
QWidget *ReadingsWindow::buildResults()
{
    auto *pane = new QWidget(this);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap() / 2);
    auto *diagramPane = new QWidget(pane);
    auto *diagramLayout = new QVBoxLayout(diagramPane);
    diagramLayout->setContentsMargins(0, 0, 0, 0);
    diagramLayout->setSpacing(gap() / 2);
    m_diagramGauge = new QComboBox(diagramPane);
    m_diagramGauge->setObjectName(QStringLiteral("CmbDiagramma"));
    m_diagramGauge->setToolTip(QStringLiteral("Il comparatore in mezzeria di cui il diagramma "
                                              "mostra le frecce"));
    // Filling the box also moves its current item, so without the flag fillDiagramGauges() would
    // overwrite the user's choice. An index of -1 means that no item is current.
    connect(m_diagramGauge, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (m_fillingDiagramGauges || item < 0)
            return;
        // Empty data is a choice too: it stands for whichever gauge is the reference at the time,
        // not for a fixed name.
        m_diagramChoice = m_diagramGauge->itemData(item).toString();
        showDiagram();
    });
    auto *chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("Comparatore del diagramma"), diagramPane));
    chooser->addWidget(m_diagramGauge);
    chooser->addStretch(1);
    diagramLayout->addLayout(chooser);
    m_diagram = new LoadDeflectionView(diagramPane);
    m_diagram->setObjectName(QStringLiteral("Diagramma"));
    // On a small screen the diagram gives way to the tables and the checks.
    m_diagram->setMinimumSize(Twips::toPixels(2400), Twips::toPixels(1500));
    diagramLayout->addWidget(m_diagram, 1);

    // The user shares the height between the diagram and the results.
    auto *divider = new QSplitter(Qt::Vertical, pane);
    divider->setObjectName(QStringLiteral("DivisoreDiagramma"));
    divider->setChildrenCollapsible(false);
    layout->addWidget(divider);
    divider->addWidget(diagramPane);

    auto *tabs = new QTabWidget(pane);
    m_tabs = tabs;
    tabs->setObjectName(QStringLiteral("SchedeRisultati"));
    m_checks = new ChecksPanel(pane);
    tabs->addTab(scrolled(m_checks, tabs), QStringLiteral("VERIFICHE"));
    m_steps = new StepsTable(tabs);
    tabs->addTab(m_steps, QStringLiteral("GRADINI"));
    m_cycles = new CyclesTable(tabs);
    tabs->addTab(m_cycles, QStringLiteral("CICLI"));
    tabs->addTab(scrolled(m_settings, tabs), QStringLiteral("LIMITI DELLE VERIFICHE"));
    divider->addWidget(tabs);
    divider->setStretchFactor(0, 2);
    divider->setStretchFactor(1, 3);
    // A hidden table still holds the results of the last time it was in sight, so it is filled
    // again when its tab is chosen. There is no analysis before the constructor's first refresh().
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_analysis)
            showTables();
    });
    return pane;
}

void ReadingsWindow::fitReadingColumns()
{
    // Each column as narrow as its heading allows, so that the readings of three gauges are in
    // sight beside the results; the time wide enough for its date too. Again after every new
    // set of columns.
    QHeaderView *header = m_readingsView->horizontalHeader();
    const QFontMetrics metrics = m_readingsView->fontMetrics();
    const int margins = Twips::toPixels(180);
    for (int column = 0; column < m_readings->columnCount(); ++column) {
        // Sample texts stand for the widest cell expected: the longer phase name, or a negative
        // reading with two decimals. A wider value does not widen its column.
        const QString widest = column == ReadingsModel::PhaseColumn ? QStringLiteral("scarico")
                                                                    : QStringLiteral("-99,99");
        m_readingsView->setColumnWidth(
            column,
            std::max(header->sectionSizeHint(column), metrics.horizontalAdvance(widest) + margins));
    }
    // Comes after the loop because it replaces the width the loop has just given to this column.
    m_readingsView->setColumnWidth(ReadingsModel::TimeColumn, Twips::toPixels(1800));
}

// Adds up the row headings, the frame, the scroll bar and the columns up to the third gauge. With
// one gauge entered, any of these columns that is still absent counts at the default width, so the
// space is reserved before the gauges are typed.
int ReadingsWindow::widthForThreeGauges() const
{
    const int shown = ReadingsModel::FirstGaugeColumn + 3;
    int width = m_readingsView->verticalHeader()->sizeHint().width() +
                2 * m_readingsView->frameWidth() +
                m_readingsView->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < shown; ++column)
        width += column < m_readings->columnCount()
                     ? m_readingsView->columnWidth(column)
                     : m_readingsView->horizontalHeader()->defaultSectionSize();
    return width;
}

void ReadingsWindow::placeWindow()
{
    // Wide and tall: the tables, the diagram and the checks side by side for hours on site.
    const QSizeF screen = Twips::screen();
    // The size must be set before width() is read below. A margin of 2% of the screen's width is
    // left at either side: 0.02 + 0.96 + 0.02.
    Twips::place(this, 0.02 * screen.width(), 0.03 * screen.height(), 0.96 * screen.width(),
                 0.9 * screen.height());
    // The tables take what three gauges need when the results keep a third of the width;
    // otherwise three fifths, and the tables scroll sideways.
    const int total = width() - 2 * gap() - m_divider->handleWidth();
    const int wanted = widthForThreeGauges();
    // With a total of 1500 pixels the limit is 1000 and three fifths are 900: a need of 950 gives
    // 950, a need of 700 is raised to 900, and a need of 1100 is over the limit and falls back to
    // 900.
    const int tables = wanted <= total * 2 / 3 ? std::max(wanted, total * 3 / 5) : total * 3 / 5;
    m_divider->setSizes({tables, total - tables});
}

// `after` is the complete new state and `change` must describe how it differs from m_test, since
// the recovery file and the readings table are updated from that description. Once the destructor
// has set m_closing, nothing is taken any more.
void ReadingsWindow::apply(const LoadTest &after, const ReadingsChange &change)
{
    if (m_closing)
        return;
    // On disk first, then in the job: a crash in between loses nothing confirmed.
    const Esito written = record(after, change);
    // Needs both states, so it has to come before m_test is overwritten.
    m_history.record(m_test, after);
    m_test = after;
    // setLetture() makes the job announce new readings, and that signal returns to
    // onReadingsReplaced(). Without the flag each edit would clear the undo history it has just
    // been added to.
    m_applying = true;
    m_stato.setLetture(after);
    m_applying = false;
    refresh(change);
    // Comes last because it may open a message box: by then m_test, the job and the tables agree.
    // A failed write does not undo the change.
    showRecoveryState(written);
}

// Picks the narrowest recovery call for the change. For a removed row the index is the one it had
// before removal, so it may no longer exist in `after`. Without a recovery object the result is a
// success, so the caller needs no special case.
Esito ReadingsWindow::record(const LoadTest &after, const ReadingsChange &change)
{
    if (!m_recovery)
        return Esito::fatto();
    switch (change.kind) {
    case ReadingsChange::Kind::Row:
        return m_recovery->rowChanged(change.index, after);
    case ReadingsChange::Kind::InsertedRow:
        return m_recovery->rowInserted(change.index, after);
    case ReadingsChange::Kind::RemovedRow:
        return m_recovery->rowRemoved(change.index, after);
    case ReadingsChange::Kind::Settings:
        return m_recovery->settingsChanged(after);
    // Leaves the switch for testChanged(), the call that suits a change not tied to a row or to
    // the settings.
    case ReadingsChange::Kind::Whole:
        break;
    }
    return m_recovery->testChanged(after);
}

// Reached when the job's readings change by a route other than apply(). The history is cleared
// because its steps belong to the readings that are gone: undoing one would bring those back over
// the new ones.
void ReadingsWindow::onReadingsReplaced()
{
    if (m_applying)
        return;
    m_history.clear();
    m_test = m_stato.letture();
    refresh(ReadingsChange::whole());
}

// Brings every view in line with m_test. The job is read again each time, and the analysis is made
// before anything is shown, since the rest draws on it. `change` goes on to the readings table;
// the other views are shown afresh.
void ReadingsWindow::refresh(const ReadingsChange &change)
{
    const LoadTestJob job = LoadTestJob::of(m_stato.lavoro());
    m_analysis = std::make_unique<LoadTestAnalysis>(m_test, job);
    m_gauges->show(m_test);
    m_readings->show(m_test, change, m_analysis->rowDeflections());
    SettingsPanel::Defaults defaults;
    defaults.testLoad = job.testLoad;
    // Without a maximum load there is nothing to compute a deflection for, so the calculated
    // default is left unset.
    if (const std::optional<double> maxLoad = m_analysis->maxLoad())
        defaults.calculated = job.deflectionAt(*maxLoad);
    m_settings->display(m_test, defaults);
    m_checks->display(*m_analysis);
    showTables();
    // Must run before showDiagram(), because it drops a chosen gauge that no longer exists.
    fillDiagramGauges();
    showDiagram();
    showMismatch();
    showHistoryState();
    // A table built anew (other gauges, an import) keeps a cell to type in.
    for (SheetView *view : {m_gaugesView, m_readingsView}) {
        // A model reset leaves the view without a current cell. NoUpdate sets one without
        // selecting it, and the focus stays where it is.
        if (!view->currentIndex().isValid())
            view->selectionModel()->setCurrentIndex(
                view->model()->index(view->model()->rowCount() - 1, 0),
                QItemSelectionModel::NoUpdate);
    }
}

// m_analysis must exist. With the checks or the limits in front there is nothing to do: refresh()
// updates those panels itself.
void ReadingsWindow::showTables()
{
    // Only the table in sight is filled: a long test's steps cost more than its checks, and a
    // hidden table is filled when its tab is chosen.
    if (m_tabs->currentWidget() == m_steps)
        m_steps->display(*m_analysis);
    else if (m_tabs->currentWidget() == m_cycles)
        m_cycles->display(*m_analysis);
}

void ReadingsWindow::fillDiagramGauges()
{
    // Items: the midspan gauges, the reference first marked as such; data: the name, empty for
    // the reference (which the diagram follows when another gauge becomes the reference).
    QStringList names;
    for (const LoadTestAnalysis::GaugeResult &g : m_analysis->gauges())
        names << g.name;
    // The texts in the box are compared with the wanted ones so that the list is rebuilt only when
    // a gauge or the reference mark has changed, not at every reading typed.
    QStringList shown;
    for (qsizetype i = 0; i < m_diagramGauge->count(); ++i)
        shown << m_diagramGauge->itemText(int(i));
    QStringList wanted;
    for (const LoadTestAnalysis::GaugeResult &g : m_analysis->gauges())
        wanted << (g.reference ? QStringLiteral("%1 (riferimento)").arg(g.name) : g.name);
    // The chosen gauge was removed or renamed, so the diagram goes back to following the
    // reference.
    if (!names.contains(m_diagramChoice, Qt::CaseInsensitive))
        m_diagramChoice.clear();
    // clear(), addItem() and setCurrentIndex() below can all emit currentIndexChanged; the first
    // item added to an empty box, for one, becomes current by itself.
    m_fillingDiagramGauges = true;
    if (shown != wanted) {
        m_diagramGauge->clear();
        // The number of items already in the box is the index of the next text: 0 before the first
        // is added, 1 before the second.
        for (const LoadTestAnalysis::GaugeResult &g : m_analysis->gauges())
            m_diagramGauge->addItem(wanted[m_diagramGauge->count()],
                                    g.reference ? QString() : g.name);
    }
    // Stays at -1 when there are no gauges, which leaves the box with no current item.
    int current = -1;
    for (int i = 0; i < m_diagramGauge->count(); ++i) {
        const QString name = m_diagramGauge->itemData(i).toString();
        if (m_diagramChoice.isEmpty() ? name.isEmpty()
                                      : name.compare(m_diagramChoice, Qt::CaseInsensitive) == 0)
            current = i;
    }
    m_diagramGauge->setCurrentIndex(current);
    m_diagramGauge->setEnabled(m_diagramGauge->count() > 1);
    m_fillingDiagramGauges = false;
}

// Starts from the reference gauge and replaces it only when the user's choice names another,
// ignoring case. A negative index means no gauge at all, and the data then goes to the view
// without a title of its own.
void ReadingsWindow::showDiagram()
{
    qsizetype chosen = m_analysis->referenceIndex();
    for (qsizetype i = 0; i < m_analysis->gauges().size(); ++i) {
        if (!m_diagramChoice.isEmpty() &&
            m_analysis->gauges()[i].name.compare(m_diagramChoice, Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    LoadDeflectionData data = diagramData(*m_analysis, chosen);
    if (chosen >= 0) {
        const LoadTestAnalysis::GaugeResult &g = m_analysis->gauges()[chosen];
        data.title = g.reference ? QStringLiteral("Comparatore di riferimento %1").arg(g.name)
                                 : QStringLiteral("Comparatore %1").arg(g.name);
    }
    m_diagram->setData(data);
}

// Without rows there is nothing to compare with the job, so the line is emptied and hidden.
void ReadingsWindow::showMismatch()
{
    const QString line = m_test.rows().isEmpty()
                             ? QString()
                             : riportaMismatch(m_stato.lavoro(), m_test, *m_analysis);
    if (m_mismatch->text() != line)
        m_mismatch->setText(line);
    m_mismatch->setVisible(!line.isEmpty());
}

// Takes the result of the latest write and compares it with m_recoveryFailed, the state left by
// the one before. Two failures and then a success give a box and a red line, then only the line,
// then a cleared line.
void ReadingsWindow::showRecoveryState(const Esito &written)
{
    if (!m_recovery)
        return;
    if (!written.ok()) {
        // Told once in a box, then kept in sight until a write succeeds again.
        if (!m_recoveryFailed)
            m_dialogs.message(this, written.errore);
        m_recoveryFailed = true;
        setStatus(written.errore, true);
        return;
    }
    if (m_recoveryFailed)
        setStatus(QString());
    m_recoveryFailed = false;
    // The path is given only while the line has no text, so it does not attach itself to an
    // unrelated message.
    if (m_status->text().isEmpty() && !m_recovery->filePath().isEmpty())
        m_status->setToolTip(QStringLiteral("File di recupero delle letture: %1")
                                 .arg(QDir::toNativeSeparators(m_recovery->filePath())));
}

// The colour is set on every call; otherwise an ordinary message after a failure would still
// appear in the failure colour.
void ReadingsWindow::setStatus(const QString &text, bool problem)
{
    m_status->setText(text);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, problem ? ChecksPanel::failedColour() : Qt::black);
    m_status->setPalette(palette);
}

// True only when the user picks `yes`. question() is true for its first button, here the refusal,
// hence the negation.
bool ReadingsWindow::confirm(const QString &question, const QString &yes)
{
    // "Annulla" first: it is the default, so Enter or Esc never drops readings.
    return !m_dialogs.question(this, question, QStringLiteral("Annulla"), yes);
}

// An empty function hides the button again. The click handler tests the stored function once more
// before calling it.
void ReadingsWindow::setReportCommand(std::function<void(QWidget *)> printReport)
{
    m_printReport = std::move(printReport);
    m_report->setVisible(bool(m_printReport));
}

// Writes to the job's deflections and not to the readings, so it bypasses apply(): there is no
// undo step and nothing for recordings of the readings. The same number of decimals is used for
// storing and for the message.
void ReadingsWindow::riporta()
{
    const int decimals = riportaDecimals(m_test, *m_analysis);
    const Esito esito = riportaFrecce(m_stato, *m_analysis, decimals);
    if (!esito.ok()) {
        m_dialogs.message(this, esito.errore);
        return;
    }
    const Lavoro &l = m_stato.lavoro();
    // The readings have not changed but the job's deflections have, so the comparison between the
    // two is made again here.
    showMismatch();
    setStatus(QStringLiteral("Riportate nel lavoro dal comparatore %1: freccia massima di "
                             "lettura %2 mm, freccia di fine carico %3 mm.")
                  .arg(m_analysis->governingName(), fixedDecimalComma(l.frecciamax, decimals),
                       fixedDecimalComma(l.frecciafine, decimals)));
}

void ReadingsWindow::fillFromJob()
{
    const double maxLoad = m_stato.lavoro().carprovamq;
    // Written as a negation so that a load that is not a number is refused along with zero and
    // negative ones.
    if (!(maxLoad > 0)) {
        m_dialogs.message(this, QStringLiteral("Il carico di prova del lavoro non è maggiore di "
                                               "0: calcolare prima la prova (carichi)."));
        return;
    }
    const QString answer = m_dialogs.inputBox(
        this,
        QStringLiteral("Numero dei gradini di carico fino al carico di prova del lavoro "
                       "(%1 kg/m²), da 1 a %2:")
            .arg(shortestDecimalComma(maxLoad))
            .arg(LoadTest::maxLoadingSteps),
        QStringLiteral("RIEMPI DAL LAVORO"), QStringLiteral("4"));
    // Cancelling the box and confirming it empty are treated alike: nothing happens and nothing is
    // reported.
    if (answer.trimmed().isEmpty())
        return;
    const std::optional<double> steps = readDecimal(answer.trimmed());
    // Accepts whole numbers only: 4 equals its floor and passes, while 2.5 has the floor 2 and is
    // refused, as are 0 and text that is no number. The check also makes the conversion to int
    // below exact.
    if (!steps || *steps != std::floor(*steps) || *steps < 1 ||
        *steps > LoadTest::maxLoadingSteps) {
        m_dialogs.message(this, QStringLiteral("Il numero dei gradini di carico deve essere un "
                                               "intero da 1 a %1.")
                                    .arg(LoadTest::maxLoadingSteps));
        return;
    }
    if (!m_test.rows().isEmpty() &&
        !confirm(QStringLiteral("Le %1 righe delle letture saranno sostituite dai gradini del "
                                "lavoro. Continuare?")
                     .arg(m_test.rows().size()),
                 QStringLiteral("Sostituisci")))
        return;
    // The steps are planned on a copy, so a failure leaves the readings on screen as they were.
    LoadTest after = m_test;
    const Esito esito = after.planSteps(maxLoad, int(*steps));
    if (!esito.ok()) {
        m_dialogs.message(this, esito.errore);
        return;
    }
    apply(after, ReadingsChange::whole());
}

// The file is read into a copy before the question is asked, so a file that cannot be read is
// reported without asking the user to give up the present readings. With no gauges and no rows
// there is nothing to lose and no question.
void ReadingsWindow::importCsv()
{
    const std::optional<QString> path = m_dialogs.openFile(this, kCsvFilter, 1);
    if (!path)
        return;
    LoadTest after = m_test;
    const Esito esito = LoadTestCsv::importFile(*path, after);
    if (!esito.ok()) {
        m_dialogs.message(this, esito.errore);
        return;
    }
    if (!m_test.gauges().isEmpty() || !m_test.rows().isEmpty()) {
        if (!confirm(QStringLiteral("I comparatori e le letture attuali saranno sostituiti da "
                                    "quelli del file. Continuare?"),
                     QStringLiteral("Sostituisci")))
            return;
    }
    apply(after, ReadingsChange::whole());
    setStatus(QStringLiteral("Importate %1 righe da «%2».")
                  .arg(after.rows().size())
                  .arg(QDir::toNativeSeparators(*path)));
}

// Writes m_test, the readings as last confirmed, and changes neither them nor the job.
void ReadingsWindow::exportCsv()
{
    if (m_test.isEmpty()) {
        m_dialogs.message(this, QStringLiteral("Non ci sono letture da esportare."));
        return;
    }
    const std::optional<QString> path =
        m_dialogs.saveFile(this, kCsvFilter, QStringLiteral("letture.csv"));
    if (!path)
        return;
    const Esito esito = LoadTestCsv::exportFile(*path, m_test);
    if (!esito.ok()) {
        m_dialogs.message(this, esito.errore);
        return;
    }
    setStatus(QStringLiteral("Letture esportate in «%1».").arg(QDir::toNativeSeparators(*path)));
}

void ReadingsWindow::insertRow()
{
    const int row = m_readingsView->currentIndex().row();
    // The table has a row for the next reading beyond the stored ones: with 5 readings its index
    // is 5, which is not below the size, so the command does nothing there.
    if (row < 0 || row >= m_test.rows().size())
        return;
    const ReadingRow &current = m_test.rows()[row];
    // Only step, phase and load are copied from the chosen row; the rest stays as blankRow() gives
    // it, since the readings themselves have still to be taken. Inserting at index 2 moves the old
    // row 2 to 3.
    ReadingRow inserted = m_test.blankRow();
    inserted.step = current.step;
    inserted.phase = current.phase;
    inserted.load = current.load;
    LoadTest after = m_test;
    const Esito esito = after.insertRow(row, inserted);
    if (!esito.ok()) {
        m_dialogs.message(this, esito.errore);
        return;
    }
    apply(after, ReadingsChange::insertedRow(row));
}

// The question counts rows from 1 while the code counts from 0. `r` refers into m_test, so it must
// not be used once apply() has replaced the readings.
void ReadingsWindow::removeRow()
{
    const int row = m_readingsView->currentIndex().row();
    if (row < 0 || row >= m_test.rows().size())
        return;
    const ReadingRow &r = m_test.rows()[row];
    if (!confirm(QStringLiteral("Eliminare la riga %1 (gradino %2, carico %3 kg/m²) con le sue "
                                "letture?")
                     .arg(row + 1)
                     .arg(r.step)
                     .arg(shortestDecimalComma(r.load)),
                 QStringLiteral("Elimina")))
        return;
    LoadTest after = m_test;
    after.removeRow(row);
    apply(after, ReadingsChange::removedRow(row));
}

void ReadingsWindow::removeGauge()
{
    const int gauge = m_gaugesView->currentIndex().row();
    if (gauge < 0 || gauge >= m_test.gauges().size())
        return;
    if (!confirm(QStringLiteral("Togliere il comparatore %1 con tutte le sue letture?")
                     .arg(m_test.gauges()[gauge].name),
                 QStringLiteral("Togli")))
        return;
    LoadTest after = m_test;
    after.removeGauge(gauge);
    // Sent as a whole change because the gauge's column disappears from the readings table, which
    // no single-row change can describe.
    apply(after, ReadingsChange::whole());
}

void ReadingsWindow::undo()
{
    stepThroughHistory(&ReadingsHistory::undo, QStringLiteral("Modifica annullata."));
}

void ReadingsWindow::redo()
{
    stepThroughHistory(&ReadingsHistory::redo, QStringLiteral("Modifica ripetuta."));
}

// `step` is the history's undo or redo. It hands the state to go to, and the change that leads
// there, to the callback, and returns false when there is no step to take. The change is kept in
// `shown` because the cursor can move only after the tables have been refreshed.
void ReadingsWindow::stepThroughHistory(HistoryStep step, const QString &told)
{
    // The step goes through apply() like any change, so the recovery file holds what is shown.
    ReadingsChange shown;
    const bool stepped = (m_history.*step)(
        m_test, [this, &shown](const LoadTest &after, const ReadingsChange &change) {
            shown = change;
            apply(after, change);
        });
    if (!stepped)
        return;
    // The cell cursor goes to the row given back, so the user sees what changed.
    const int column = std::max(m_readingsView->currentIndex().column(), 0);
    // The column is kept and only the row moves. A change that names no row, or one past the end
    // of the table, leaves the cursor where it was.
    if (shown.index >= 0 && shown.index < m_readingsView->model()->rowCount())
        m_readingsView->setCurrentIndex(m_readingsView->model()->index(int(shown.index), column));
    // If writing the step to disk failed, apply() has already put that message on the line, and it
    // must not be covered by this one.
    if (!m_recoveryFailed)
        setStatus(told);
}

// The buttons are found by their object names. If a name did not match, the lookup would give null
// and that button would simply stay enabled.
void ReadingsWindow::showHistoryState()
{
    if (auto *undo = findChild<QPushButton *>(QStringLiteral("CmdAnnulla")))
        undo->setEnabled(m_history.canUndo());
    if (auto *redo = findChild<QPushButton *>(QStringLiteral("CmdRipeti")))
        redo->setEnabled(m_history.canRedo());
}
