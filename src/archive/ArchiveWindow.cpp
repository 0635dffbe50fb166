/*
 * Shows one archive record at a time in a dialog and lets the user save it, delete it or read it
 * into the current job. The boxes hold the texts, while a RecordBinding child moves them to and
 * from the archive and calls back here for errors, conflicts and changes of position. The controls
 * are built and bound first, then placed, and the archive is opened last. Hiding the window leaves
 * the archive open; unload() closes it, and finishUnload() then sets m_unloaded, after which
 * addRecord() and unload() do nothing more. While m_holdErrors is set, error texts are collected
 * instead of shown.
 */
#include "ArchiveWindow.h"

#include "ArchiviaLavoro.h"
#include "core/StatoLavoro.h"
#include "storage/ArchiveColumns.h"
#include "storage/LeggiLavoro.h"
#include "storage/ReadingsArchive.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

const QColor kBackground(255, 192, 128);

// Sizes are in twips, like every measure passed to Twips::place. A box of 285 in a row of 320
// leaves a gap of 35 to the next one.
constexpr double kRowHeight = 320;
constexpr double kCaptionWidth = 1150;
constexpr double kCaptionHeight = 255;
constexpr double kBoxHeight = 285;
constexpr double kWideBox = 3375;
constexpr double kNarrowBox = 1935;
// Upper limit for both widths above: a wide box of 3375 is cut to 2500, a narrow one of 1935 stays
// as it is.
constexpr double kWidestBox = 2500;

bool isWideBox(int box)
{
    return (box >= 0 && box <= 13) || box == 20 || box == 24 || box == 25 || box == 39 ||
           box == 43 || box == 48 || box == 49;
}

// The caption beside box i is lblLabels(i), except for the counter (54) and the
// description (53).
int captionIndex(int box)
{
    // The row lists of fieldColumns() leave out 53 and 54, so these two captions do not collide
    // with those of the boxes in the rows.
    if (box == ArchiveColumns::counterBox)
        return 54;
    if (box == ArchiveColumns::descriptionKey)
        return 53;
    return box;
}

struct Column
{
    int column; // 0, 1, 2: the third of the window it stands in
    QList<int> boxes;
};

// The place of a box in its list is its row: box 55 follows box 13 and so stands in row 14 of the
// first third. The counter and the description are in no list, because placeFields() puts them at
// fixed places below the rows.
QList<Column> fieldColumns()
{
    QList<int> first, second, third;
    for (int b = 0; b <= 13; ++b)
        first << b;
    for (int b = 55; b <= 60; ++b)
        first << b;
    for (int b = 14; b <= 35; ++b)
        second << b;
    for (int b = 36; b <= 52; ++b)
        third << b;
    return {{0, first}, {1, second}, {2, third}};
}

} // namespace

ArchiveWindow::ArchiveWindow(StatoLavoro &stato, Dialogs &dialogs,
                             std::function<void(QWidget *)> showHelp, QWidget *parent,
                             ArchiveSession *session)
    : QDialog(parent), m_stato(stato), m_dialogs(dialogs), m_showHelp(std::move(showHelp))
{
    setObjectName(QStringLiteral("frmarchprovasta"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setSizeGripEnabled(false);

    // The binding must exist before buildFields(), which binds each box to it as soon as the box
    // is made.
    m_binding = new RecordBinding(&m_dialogs, this);
    m_binding->setSession(session);
    m_binding->setAttribute(Qt::WA_NoMousePropagation); // its bar is a control, not the surface
    buildFields();
    buildButtons();
    buildOthers();
    connectBinding();

    // Loading steps: the timer, the file, size and place, the controls, the caption.
    m_timer->setInterval(2000);
    m_timer->start();
    // The name is set before the title is composed, since the title reads it back from the
    // binding. placeWindow() comes before the other two place methods, because they work from the
    // window's width and height.
    m_binding->setDatabaseName(m_stato.archivioScelto());
    placeWindow();
    placeButtons();
    placeFields();
    setWindowTitle(QStringLiteral("Programma <Provasta> - Archivio") + m_binding->databaseName() +
                   QStringLiteral("  -   Vendil"));

    // By now the boxes are bound and the callbacks connected, so an error or a position reported
    // during the opening reaches this window.
    m_binding->open();
}

ArchiveWindow::~ArchiveWindow()
{
    // The binding, a child, outlives this window's part that answers its questions.
    m_binding->setQuestions(nullptr);
}

// The label is kept under labelIndex, the key by which placeFields() finds it again. Mouse
// propagation is off so that a click on a caption does not reach mousePressEvent() and toggle the
// grid.
QLabel *ArchiveWindow::addCaption(int labelIndex, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("lblLabels(%1)").arg(labelIndex));
    label->setToolTip(QStringLiteral("LblLabels(%1)").arg(labelIndex));
    label->setAttribute(Qt::WA_NoMousePropagation);
    m_captions.insert(labelIndex, label);
    return label;
}

// Only line edits enter m_boxes. The description is a QPlainTextEdit kept in m_description, so
// code that walks over m_boxes has to add it separately.
QLineEdit *ArchiveWindow::addBox(int box)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("txtFields(%1)").arg(box));
    edit->setToolTip(QStringLiteral("txtFields(%1)").arg(box));
    m_boxes.insert(box, edit);
    return edit;
}

void ArchiveWindow::buildFields()
{
    for (const ArchiveColumn &column : ArchiveColumns::all()) {
        addCaption(captionIndex(column.box), column.caption);
        if (column.box == ArchiveColumns::descriptionKey) {
            m_description = new QPlainTextEdit(this);
            m_description->setObjectName(QStringLiteral("txtdes"));
            m_binding->bindBox(m_description, column);
        } else {
            m_binding->bindBox(addBox(column.box), column);
        }
    }
}

void ArchiveWindow::buildButtons()
{
    struct Button
    {
        const char *name;
        const char *caption;
        QString tooltip;
        // Null for the two buttons that are connected by name further down, because their action
        // is not a method of this class.
        void (ArchiveWindow::*handler)();
    };
    const QList<Button> buttons = {
        {"cmdAdd", "Aiuto", QString(), nullptr},
        {"cmdDelete", "&Elimina", QStringLiteral("Cancella dall'archivio il record visualizzato"),
         &ArchiveWindow::onDelete},
        {"cmdRefresh", "&Refresh", QStringLiteral("Visualizza il primo record in ARCHIVIO"),
         nullptr},
        {"cmdUpdate", "&Aggiorna", QStringLiteral("Salva i dati visualizzati in caso di modifica"),
         &ArchiveWindow::onUpdate},
        {"cmdClose", "&Chiudi", QStringLiteral("Chiudi visualizzazione ARCHIVIO"),
         &ArchiveWindow::onClose},
        {"cmdleggi", "Leggi", QStringLiteral("Leggi il record selezionato per eseguire le STAMPE"),
         &ArchiveWindow::onLeggi},
    };
    for (const Button &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // In a QDialog push buttons are auto-default, so Enter pressed in a line edit could
        // otherwise click one of them, even the one that deletes.
        button->setAutoDefault(false);
        if (!b.tooltip.isEmpty())
            button->setToolTip(b.tooltip);
        if (b.handler)
            connect(button, &QPushButton::clicked, this, b.handler);
    }
    // The lookup relies on the object names given in the list above; placeButtons() uses the same
    // names, so a renamed button must change in all these places.
    connect(findChild<QPushButton *>(QStringLiteral("cmdAdd")), &QPushButton::clicked, this,
            [this] {
                if (m_showHelp)
                    m_showHelp(this);
            });
    connect(findChild<QPushButton *>(QStringLiteral("cmdRefresh")), &QPushButton::clicked,
            m_binding, [this] { m_binding->refresh(); });
}

void ArchiveWindow::buildOthers()
{
    m_grid = new QTableWidget(1, 2, this);
    m_grid->setObjectName(QStringLiteral("MSF1"));
    // Only the fixed header row and the fixed first column of an empty grid.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    for (int c = 0; c < 2; ++c) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::NoItemFlags);
        item->setBackground(palette().color(QPalette::Button));
        m_grid->setItem(0, c, item);
    }
    m_grid->hide();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer, &QTimer::timeout, this, &ArchiveWindow::toggleBlink);

    m_blink = new QLabel(this);
    m_blink->setObjectName(QStringLiteral("Label1"));
    m_blink->setAutoFillBackground(true);
    m_blink->setAttribute(Qt::WA_NoMousePropagation);
    // The label would otherwise inherit the window's own background colour, and its blinking could
    // not be seen.
    QPalette palette = m_blink->palette();
    palette.setColor(QPalette::Window, QPalette().color(QPalette::Button));
    m_blink->setPalette(palette);
}

void ArchiveWindow::connectBinding()
{
    m_binding->setQuestions(this);
    connect(m_binding, &RecordBinding::repositioned, this, &ArchiveWindow::onReposition);
}

void ArchiveWindow::placeWindow()
{
    const QSizeF screen = Twips::screen();
    const double W = 0.85 * screen.width();
    const double H = 0.8 * screen.height();
    // Of the space left over, 45% goes to the left and top. On a screen 15360 twips wide the
    // window is 13056 wide, and 0.45 of the remaining 2304 puts its left edge at about 1037.
    setGeometry(Twips::rect((screen.width() - W) * 0.45, (screen.height() - H) * 0.45, W, H));
}

void ArchiveWindow::placeButtons()
{
    const double H = Twips::fromPixels(height());
    const QStringList names = {QStringLiteral("cmdAdd"),     QStringLiteral("cmdDelete"),
                               QStringLiteral("cmdRefresh"), QStringLiteral("cmdUpdate"),
                               QStringLiteral("cmdClose"),   QStringLiteral("cmdleggi")};
    // Steps of 1080 with a width of 975 leave gaps of 105; the sixth button runs from 5520 to
    // 6495.
    for (int i = 0; i < names.size(); ++i)
        Twips::place(findChild<QWidget *>(names[i]), 120 + 1080 * i, 0.85 * H, 975, 300);
}

void ArchiveWindow::placeFields()
{
    const double W = Twips::fromPixels(width());
    const double H = Twips::fromPixels(height());
    for (const Column &column : fieldColumns()) {
        const double x = column.column * W / 3;
        for (int row = 0; row < column.boxes.size(); ++row) {
            const int box = column.boxes[row];
            Twips::place(m_captions.value(captionIndex(box)), x + 50, kRowHeight * row + 60,
                         kCaptionWidth, kCaptionHeight);
            // The limit keeps a wide box inside its third. With a window 13056 wide a third is
            // 4352: a box starting at 1200 would end at 4575 with its full 3375, over the next
            // column, but ends at 3700 with 2500.
            const double width = std::min(isWideBox(box) ? kWideBox : kNarrowBox, kWidestBox);
            Twips::place(m_boxes.value(box), x + 1200, kRowHeight * row + 40, width, kBoxHeight);
        }
    }
    // The description goes under the 17 rows of the last third, whose last box ends at 320 * 16 +
    // 40 + 285 = 5445. The counter likewise goes under the 20 rows of the first third, which end
    // at 6405.
    const double third = 2 * W / 3;
    Twips::place(m_captions.value(53), third + 50, 5820, kCaptionWidth, kCaptionHeight);
    Twips::place(m_description, third + 1200, 5820, 2500, 2000);
    Twips::place(m_captions.value(54), 50, 6780, kCaptionWidth, kCaptionHeight);
    Twips::place(m_boxes.value(ArchiveColumns::counterBox), 1200, 6760, 500, kBoxHeight);

    Twips::place(m_grid, 0, 0.1 * H, W, 0.8 * H);
    // Raised above the captions, boxes and buttons, so that it covers those in its area while it
    // is shown.
    m_grid->raise();
    Twips::place(m_blink, 120, 7200, 4815, 375);
    dockBinding();
}

void ArchiveWindow::dockBinding()
{
    // Docked along the bottom edge, full width, 345 twips high.
    const int barHeight = Twips::toPixels(345);
    m_binding->setGeometry(0, height() - barHeight, width(), barHeight);
}

void ArchiveWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the bar follows a new size; the other controls keep the places computed in the
    // constructor.
    dockBinding();
}

QString ArchiveWindow::recordCaption() const
{
    return m_binding->caption();
}

QString ArchiveWindow::fieldText(int box) const
{
    // A number without a line edit, the description's included, finds a null pointer and gives an
    // empty text; setFieldText() ignores such a number.
    const QLineEdit *edit = m_boxes.value(box);
    return edit ? edit->text() : QString();
}

void ArchiveWindow::setFieldText(int box, const QString &text)
{
    if (QLineEdit *edit = m_boxes.value(box)) {
        edit->setText(text);
        edit->setCursorPosition(0); // a long text shows its beginning
    }
}

QString ArchiveWindow::descriptionText() const
{
    return m_description->toPlainText();
}

void ArchiveWindow::setDescriptionText(const QString &text)
{
    m_description->setPlainText(text);
}

QString ArchiveWindow::databaseName() const
{
    return m_binding->databaseName();
}

bool ArchiveWindow::addRecord()
{
    return !m_unloaded && m_binding->addNew();
}

// Closes the archive through the binding and may be called again: once unloaded it reports success
// at once. When the binding refuses to close, the window stays loaded with its record, so the
// caller can retry or discard.
Esito ArchiveWindow::unload()
{
    if (m_unloaded)
        return Esito::fatto();
    // Read before close() runs, so that the refusal names the record that was on show at the time.
    const QString counter = fieldText(ArchiveColumns::counterBox).trimmed();
    if (!m_binding->close())
        return Esito::rifiuto(
            QStringLiteral("Il record numero %1 non è stato scritto nel file archivio \"%2\".")
                .arg(counter, m_binding->databaseName()));
    finishUnload();
    return Esito::fatto();
}

void ArchiveWindow::finishUnload()
{
    // Set before the signal goes out, so a slot that calls unload() again returns straight away.
    m_unloaded = true;
    m_timer->stop();
    hide();
    emit unloaded();
}

int ArchiveWindow::recordCount()
{
    // Errors met while counting are held and then dropped, so asking for the count opens no
    // message. The flag is a plain switch, not a depth count, so such holding sections must not be
    // nested.
    m_holdErrors = true;
    const int records = m_binding->recordCount();
    m_holdErrors = false;
    m_heldErrors.clear();
    return records;
}

// Repeats unload() until it succeeds or the user gives up the edits. The errors of each attempt
// are held and joined to the question, so the user sees one dialog with the causes instead of
// several messages.
void ArchiveWindow::unloadAsking(QWidget *parent, Leaving leaving)
{
    const bool exit = leaving == Leaving::Exit;
    while (!m_unloaded) {
        m_holdErrors = true;
        // Emptied for each attempt, or a retry would list the causes of the earlier ones again.
        m_heldErrors.clear();
        const Esito esito = unload();
        m_holdErrors = false;
        if (esito.ok())
            return;
        QString text = esito.errore;
        for (const QString &cause : std::as_const(m_heldErrors))
            text += QLatin1Char('\n') + cause;
        text += exit ? QStringLiteral("\n\nUscendo senza salvare, le modifiche di questo record "
                                      "vanno perse.")
                     : QStringLiteral("\n\nAprendo l'altro archivio senza salvare, le modifiche di "
                                      "questo record vanno perse.");
        // question() answers true for its first button, here the retry. The other button falls
        // through to discard(), and finishUnload() then ends the loop by setting m_unloaded.
        if (m_dialogs.question(parent, text, QStringLiteral("Riprova"),
                               exit ? QStringLiteral("Esci senza salvare")
                                    : QStringLiteral("Apri senza salvare")))
            continue;
        m_binding->discard();
        finishUnload();
    }
}

// QDialog comes here on Esc and on the title bar's close button, so both really unload the
// archive, unlike onClose(), which may only hide the window. The base method is not called,
// because finishUnload() does the hiding.
void ArchiveWindow::reject()
{
    unloadAsking(this);
}

void ArchiveWindow::mousePressEvent(QMouseEvent *event)
{
    // A click on the window's own surface shows or hides the grid.
    m_grid->setVisible(m_grid->isHidden());
    event->accept();
}

// The error number is ignored and the result is true whether the text was shown or held.
bool ArchiveWindow::showError(int, const QString &text)
{
    if (m_holdErrors)
        m_heldErrors << text;
    else
        m_dialogs.message(this, QStringLiteral("Intercettato errore dei dati:") + text);
    return true;
}

// The hourglass set here stays until onReposition(), onUpdate() or onClose() puts the arrow back.
bool ArchiveWindow::keepEdits(Action)
{
    // The edits are saved as the binding does by itself.
    m_dialogs.setPointer(Dialogs::Pointer::Hourglass);
    return true;
}

RecordQuestions::Resolution ArchiveWindow::changedElsewhere(qint64 counter)
{
    const QString text =
        QStringLiteral("Il record numero %1 è stato modificato da un altro programma dopo che è "
                       "stato visualizzato.\n\n\"Ricarica\" lo mostra come è ora nel file (le "
                       "modifiche fatte qui vanno perse); \"Sovrascrivi\" vi scrive i dati "
                       "visualizzati.")
            .arg(counter);
    // After onClose() the window may be hidden with its archive still open, and a save can still
    // meet a conflict; the question then belongs to the parent, not to an invisible window.
    return m_dialogs.question(isVisible() ? this : parentWidget(), text, QStringLiteral("Ricarica"),
                              QStringLiteral("Sovrascrivi"))
               ? Resolution::Reload
               : Resolution::Overwrite;
}

// Asked for a deletion, so Overwrite here means that the record is removed in its present state,
// not that the boxes are written over it.
RecordQuestions::Resolution ArchiveWindow::changedBeforeRemoval(qint64 counter)
{
    const QString text =
        QStringLiteral("Il record numero %1 è stato modificato da un altro programma dopo che è "
                       "stato visualizzato.\n\n\"Ricarica\" lo mostra come è ora nel file, senza "
                       "eliminarlo; \"Elimina\" lo elimina così come è ora.")
            .arg(counter);
    return m_dialogs.question(this, text, QStringLiteral("Ricarica"), QStringLiteral("Elimina"))
               ? Resolution::Reload
               : Resolution::Overwrite;
}

void ArchiveWindow::onReposition()
{
    m_dialogs.setPointer(Dialogs::Pointer::Arrow);
    // The position counts from 0 and the caption from 1: position 0 shows as "Record: 1".
    m_binding->setCaption(QStringLiteral("Record: ") +
                          QString::number(m_binding->absolutePosition() + 1));
}

void ArchiveWindow::onDelete()
{
    if (!m_binding->hasCurrent()) {
        m_dialogs.message(this, QStringLiteral("Nessun record da eliminare."));
        return;
    }
    // Nothing more is to be done when the removal did not take place, or when a following record
    // could be shown. Of five records, deleting the third ends here on the old fourth; deleting
    // the fifth goes on below, where four are left and the last of them is shown.
    if (!m_binding->remove() || m_binding->moveNext())
        return;
    // The deleted record was the last one: stay on the new last record, or on none.
    if (m_binding->recordCount() > 0) {
        m_binding->moveLast();
        m_dialogs.message(this, QStringLiteral("Il record eliminato era l'ultimo: ora è "
                                               "visualizzato l'ultimo record dell'archivio."));
    } else {
        // With no record left there is no move to bring the caption and the pointer up to date, so
        // it is done by hand.
        onReposition();
        m_dialogs.message(this, QStringLiteral("L'archivio non contiene più record."));
    }
}

void ArchiveWindow::onUpdate()
{
    bool ok = m_binding->update();
    // After a save the window goes to the record by its counter rather than by its position. A
    // failed save and a counter that is not found give the same message.
    if (ok)
        ok = m_binding->moveToCounter(m_binding->currentCounter());
    if (!ok)
        m_dialogs.message(this, QStringLiteral("Manca il record numero ") +
                                    fieldText(ArchiveColumns::counterBox));
    m_dialogs.setPointer(Dialogs::Pointer::Arrow);
}

void ArchiveWindow::onClose()
{
    // With a counter on show the window is only hidden: the archive stays open, edits stay in the
    // boxes and the timer keeps running. Without one there is no record to keep, and the archive
    // is unloaded.
    if (fieldText(ArchiveColumns::counterBox).trimmed().isEmpty()) {
        const Esito esito = unload();
        if (!esito.ok())
            m_dialogs.message(this, esito.errore);
    } else {
        hide();
    }
    m_dialogs.setPointer(Dialogs::Pointer::Arrow);
}

void ArchiveWindow::onLeggi()
{
    if (fieldText(ArchiveColumns::counterBox).trimmed().isEmpty()) {
        // An empty record read over the job would wipe it.
        m_dialogs.message(this, QStringLiteral("Nessun record visualizzato: non c'è niente da "
                                               "leggere."));
        return;
    }
    // Texts keyed by box number, taken from the screen, so edits not yet saved are read into the
    // job too.
    QHash<int, QString> texts;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        texts.insert(it.key(), it.value()->text());
    texts.insert(ArchiveColumns::descriptionKey, descriptionText());
    // Both calls finish before the loop starts, so the job is already filled when the first
    // message appears. recordRead() is emitted even if there were messages.
    for (const QString &message :
         readRecord(m_stato, texts) + takeRecordReadings(m_stato, *m_binding))
        m_dialogs.message(this, message);
    emit recordRead();
}

void ArchiveWindow::toggleBlink()
{
    // isHidden() tells whether the label itself was hidden, whatever the state of the window.
    // isVisible() would be false all the while the window is hidden, and the label would stop
    // alternating. With an interval of 2000 ms a full cycle takes 4 seconds.
    m_blink->setVisible(m_blink->isHidden());
}
