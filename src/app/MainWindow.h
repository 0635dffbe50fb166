#pragma once

#include "archive/ArchiveWindow.h"
#include "storage/ArchiveSession.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class StatoLavoro;
class Dialogs;
class JobBaseline;
class QCheckBox;
class QLabel;
class QPushButton;
class HelpLauncher;
class ProgramEnd;
class ReadingsRecovery;

// The program's main window: the four input rows with their done boxes, the current-job
// marker, the archive, save, print, reset, help and close commands.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // recoveryFolder: where the recovery files of the readings are kept; empty: the user's
    // data folder.
    MainWindow(StatoLavoro &stato, Dialogs &dialogs, QWidget *parent = nullptr,
               const QString &recoveryFolder = QString());
    ~MainWindow() override;

    StatoLavoro &stato() { return m_stato; }
    Dialogs &dialogs() { return m_dialogs; }

    // The archive window, loaded (which opens the chosen archive file) when it is not.
    ArchiveWindow *archiveWindow();
    // The archive window if it is loaded, else nullptr.
    ArchiveWindow *loadedArchiveWindow() const;
    // Unloads the archive window: a pending record and edits are written first.
    // False when that write failed (the user has been told).
    bool unloadArchiveWindow();

    void showHelp(QWidget *parent);

    // The recovery file of the readings; the archive window tells it when readings are stored
    // (ReadingsRecovery::readingsStored).
    ReadingsRecovery &recovery() { return *m_recovery; }
    // At start-up: offers the readings that a program left without storing them.
    void offerRecovery();

signals:
    void programEnding();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void placeControls();
    void setFonts();
    QLabel *addLabel(int index, const QString &text);
    QPushButton *addButton(const QString &name, const QString &caption, const QString &tooltip);

    void openDataEntry(int mode);
    void onGeometria();
    void onCarichi();
    void onAnagrafica();
    void onFreccia();
    void onArchivio();
    // Whether a file chosen is the archive a window has open.
    static bool sameArchive(const QString &open, const QString &chosen);
    // The open archive's name and records, under the readings command.
    void showArchive();
    void onSalva();
    void onStampa();
    void onAzzera();
    void onLetture();
    void onChiudi();
    // SALVA; true when the job went into a record, waiting in the archive window or written.
    bool saveJob();
    // Before AZZERA and CHIUDI drop the job: a job changed since it was last reset, read or
    // saved is saved first, or dropped, as the user chooses. False: the user cancelled, or the
    // job could not be saved.
    enum class Dropping
    {
        Reset,
        Exit
    };
    bool mayDropJob(Dropping dropping);
    // The captions of the groups whose done box is not checked.
    QStringList missingGroups() const;
    void resetJob();
    void endProgram();

    StatoLavoro &m_stato;
    Dialogs &m_dialogs;
    QPointer<ArchiveWindow> m_archive;
    ArchiveSession m_archiveSession;
    HelpLauncher *m_help = nullptr;
    ProgramEnd *m_programEnd = nullptr;
    ReadingsRecovery *m_recovery = nullptr;
    JobBaseline *m_baseline = nullptr;
    bool m_ending = false;
};
