#pragma once

#include "ReadingsChange.h"
#include "ReadingsHistory.h"

#include <QDialog>

#include <functional>
#include <memory>

class ChecksPanel;
class CyclesTable;
class Dialogs;
class GaugesModel;
class LoadDeflectionView;
class LoadTestAnalysis;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class ReadingsModel;
class ReadingsRecovery;
class SettingsPanel;
class SheetView;
class StepsTable;
class StatoLavoro;

// "LETTURE DELLA PROVA DI CARICO": the gauges and the readings of the job's load test typed as
// in a spreadsheet, the checks (every midspan gauge judged), the steps and the cycles and the
// load–deflection diagram of a chosen midspan gauge following every confirmed value, the
// limits, "Riempi dal lavoro", CSV import and export, and "RIPORTA" into the job's deflections,
// with a line while the job's deflections are not those of its readings. Modal, like the program's
// other windows, so that nothing else changes the job while it is open; built anew at every
// opening. Every confirmed change is in the job at once (and first in the recovery file): the
// window has nothing to store on closing.
class ReadingsWindow : public QDialog
{
    Q_OBJECT
public:
    // recovery may be null: then nothing is written to a recovery file.
    ReadingsWindow(StatoLavoro &stato, Dialogs &dialogs, ReadingsRecovery *recovery,
                   QWidget *mainWindow);
    ~ReadingsWindow() override;

    SheetView *gaugesView() const { return m_gaugesView; }
    SheetView *readingsView() const { return m_readingsView; }
    LoadDeflectionView *diagram() const { return m_diagram; }
    QComboBox *diagramGauge() const { return m_diagramGauge; }
    StepsTable *stepsTable() const { return m_steps; }
    CyclesTable *cyclesTable() const { return m_cycles; }
    const LoadTestAnalysis &analysis() const { return *m_analysis; }

    // "STAMPA VERBALE": the test report of the job in memory, which the program prints; the
    // command shows once it is given. parent: this window.
    void setReportCommand(std::function<void(QWidget *parent)> printReport);

    // The window's commands, as its buttons run them.
    void riporta();
    void fillFromJob();
    void importCsv();
    void exportCsv();
    void insertRow();
    void removeRow();
    void removeGauge();
    // "Annulla", "Ripeti": a step back or forth through the changes (Ctrl+Z, Ctrl+Y).
    void undo();
    void redo();

    // Closing confirms what a cell's editor still holds.
    void done(int result) override;

private:
    void buildControls();
    QWidget *buildTables();
    QWidget *buildResults();
    QPushButton *addButton(const QString &name, const QString &caption, const QString &tooltip);
    void placeWindow();
    void fitReadingColumns();
    // The readings table's width for the columns of three gauges, none hidden.
    int widthForThreeGauges() const;
    void startAtTheNextCell();

    void apply(const LoadTest &after, const ReadingsChange &change);
    Esito record(const LoadTest &after, const ReadingsChange &change);
    void onReadingsReplaced();
    void refresh(const ReadingsChange &change);
    void showDiagram();
    void fillDiagramGauges();
    void showMismatch();
    void showTables();
    void showRecoveryState(const Esito &written);
    void setStatus(const QString &text, bool problem = false);
    bool confirm(const QString &question, const QString &yes);
    using HistoryStep = bool (ReadingsHistory::*)(const LoadTest &, const ApplyReadings &);
    void stepThroughHistory(HistoryStep step, const QString &told);
    void showHistoryState();

    StatoLavoro &m_stato;
    Dialogs &m_dialogs;
    ReadingsRecovery *m_recovery;
    LoadTest m_test;
    std::unique_ptr<LoadTestAnalysis> m_analysis;
    ReadingsHistory m_history;
    bool m_applying = false;
    bool m_closing = false;
    bool m_recoveryFailed = false;

    GaugesModel *m_gauges = nullptr;
    ReadingsModel *m_readings = nullptr;
    SheetView *m_gaugesView = nullptr;
    SheetView *m_readingsView = nullptr;
    SettingsPanel *m_settings = nullptr;
    ChecksPanel *m_checks = nullptr;
    LoadDeflectionView *m_diagram = nullptr;
    QComboBox *m_diagramGauge = nullptr;
    QString m_diagramChoice; // the gauge chosen for the diagram; empty: the reference gauge
    bool m_fillingDiagramGauges = false;
    QTabWidget *m_tabs = nullptr;
    QSplitter *m_divider = nullptr;
    StepsTable *m_steps = nullptr;
    CyclesTable *m_cycles = nullptr;
    QLabel *m_mismatch = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_report = nullptr;
    std::function<void(QWidget *)> m_printReport;
};
