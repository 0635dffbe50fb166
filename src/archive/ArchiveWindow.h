#pragma once

#include "RecordBinding.h"
#include "core/Esito.h"

#include <QDialog>
#include <QHash>

#include <functional>

class ArchiveSession;
class Dialogs;
class StatoLavoro;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTimer;

// The archive window frmarchprovasta: the archive table one record at a time, each column in
// a box of its own, with the buttons to delete, re-read, confirm, close, read the record into
// the job and open the help. Creating it opens the archive file chosen last. It stays loaded,
// hidden, after "&Chiudi" with a record on show; unloading it writes what is pending. It
// answers its record binding's questions with the user's answers.
class ArchiveWindow : public QDialog, private RecordQuestions
{
    Q_OBJECT
public:
    // session: what the program has learnt about archive files while it runs; may be null.
    ArchiveWindow(StatoLavoro &stato, Dialogs &dialogs, std::function<void(QWidget *)> showHelp,
                  QWidget *parent = nullptr, ArchiveSession *session = nullptr);
    ~ArchiveWindow() override;

    // Shown modally (QDialog::exec); returns when the window is hidden or unloaded.
    using QDialog::exec;

    // The caption of the navigation bar: "" before the first positioning, else "Record: n".
    QString recordCaption() const;
    // Text of txtFields(box); "" for a box the window does not have.
    QString fieldText(int box) const;
    void setFieldText(int box, const QString &text);
    QString descriptionText() const;
    void setDescriptionText(const QString &text);
    // The archive file this window has open (chosen when it was loaded).
    QString databaseName() const;
    // A new record with its counter reserved and shown; false when no archive is open.
    bool addRecord();
    RecordBinding *binding() { return m_binding; }
    QTimer *timer() const { return m_timer; }

    // Writes a pending record and the edits on show, closes the file and hides the window.
    // Refused, with the window still loaded, when the record could not be written; the text
    // says which record.
    Esito unload();
    // Why the window is unloaded, as its question says.
    enum class Leaving
    {
        Exit,         // the program ends, or the window is closed by its frame
        OtherArchive, // another archive was chosen with "APRI ARCHIVIO"
    };
    // Unloads the window whatever happens: while the record on show cannot be written it asks
    // "Riprova" (the default: try again) or to unload without writing it ("Esci senza salvare",
    // "Apri senza salvare").
    void unloadAsking(QWidget *parent, Leaving leaving = Leaving::Exit);
    bool isUnloaded() const { return m_unloaded; }
    // The records of the open archive, counted only when the binding does not know them; -1
    // when the count fails, which is not told: the count is only shown beside the archive's
    // name, and the next move tells what is wrong with the file.
    int recordCount();

signals:
    // The window has closed its file; its owner lets it go.
    void unloaded();
    // "Leggi" has made the record on show the job.
    void recordRead();

public slots:
    // Closing by the frame (or Esc) unloads the window.
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFields();
    void buildButtons();
    void buildOthers();
    void placeWindow();
    void placeFields();
    void placeButtons();
    QLabel *addCaption(int labelIndex, const QString &text);
    QLineEdit *addBox(int box);
    void connectBinding();
    void dockBinding();

    bool showError(int number, const QString &text) override;
    bool keepEdits(Action action) override;
    Resolution changedElsewhere(qint64 counter) override;
    Resolution changedBeforeRemoval(qint64 counter) override;
    void finishUnload();
    void onReposition();
    void onDelete();
    void onUpdate();
    void onClose();
    void onLeggi();
    void toggleBlink();

    StatoLavoro &m_stato;
    Dialogs &m_dialogs;
    std::function<void(QWidget *)> m_showHelp;
    RecordBinding *m_binding = nullptr;
    QHash<int, QLineEdit *> m_boxes;
    QHash<int, QLabel *> m_captions;
    QPlainTextEdit *m_description = nullptr;
    QTableWidget *m_grid = nullptr;
    QTimer *m_timer = nullptr;
    QLabel *m_blink = nullptr;
    bool m_unloaded = false;
    // While unloadAsking tries a write: the errors go into its question, not into boxes.
    bool m_holdErrors = false;
    QStringList m_heldErrors;
};
