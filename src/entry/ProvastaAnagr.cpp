/*
 * Runs a modal entry window that takes one of four shapes, picked by the input mode held in the
 * job state. The constructor builds the controls, and load() then sizes the window, reads the
 * mode, lays out and fills that mode's rows from the job or from defaults, and last connects the
 * live checks. While the user types, notices and the verdict line are redrawn from the box texts.
 * FINE passes the texts to EntryStore, and the window closes only when the mode's store step
 * succeeds. Layout depends on m_W and m_H, so placeWindow() must run before anything is placed.
 */
#include "ProvastaAnagr.h"

#include "core/Blanks.h"
#include "core/StatoLavoro.h"
#include "core/calcoli.h"
#include "core/numeri.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

namespace {

const QColor kBackground(255, 224, 192);
const QColor kVerdict(0, 255, 0);
const QColor kNotValid(255, 0, 0);
const QColor kNotRead(128, 128, 128);
const QColor kNotice(200, 0, 0);
constexpr double kLabelHeight = 255; // one line of the 8-point captions
constexpr double kButtonWidth = 1215;
constexpr double kButtonHeight = 375;
// Serves twice: showNotice() shortens the text when it does not fit even at this size, and
// fitNotices() shrinks the font no further.
constexpr double kSmallestNotice = 7; // points

// Where the rows of one input mode stand, in twips.
struct RowLayout
{
    double labelLeft = 0;
    double labelWidth = 0;
    // A function of the row index rather than a fixed step, because modes 2 and 4 widen some gaps.
    // It is empty for an unknown mode, and calling it then throws.
    std::function<double(int)> labelTop;
    double boxLeft = 0;
    double boxWidth = 0;
    double boxHeight = 0;
    double boxRaise = 0; // the box stands this much above its label
};

RowLayout rowLayout(int mode, double W, double H)
{
    switch (mode) {
    case 1:
        // The lambdas capture H or W by value, since the layout is used after this function has
        // returned.
        return {100, 4000, [H](int i) { return 0.05 * H + i * 0.055 * H; }, 0.78 * W, 0.2 * W,
                300, 30};
    case 2:
        // Room for "elaborazione" between the element weight and the results: the extra
        // spaces add up, 500 from row 4 on and 1300 more from row 5 on.
        return {100,
                4000,
                [H](int i) {
                    // With H = 10000, row 3 stands at 2100, row 4 at 3100 and row 5 at 4900.
                    // loadCarichi() puts the button at 0.42 H = 4200, inside the last gap, so the
                    // two must be changed together.
                    const double extra = i >= 5 ? 500 + 1300 : i == 4 ? 500 : 0;
                    return 0.05 * H + 100 + i * 0.05 * H + extra;
                },
                0.8 * W,
                0.15 * W,
                300,
                20};
    case 3:
        return {200, 2000, [H](int i) { return 0.01 * H + i * 0.05 * H; }, 0.4 * W, 0.45 * W,
                280, 20};
    case 4:
        // Spaced by the width, with room around the verdict line: 0.1 W from row 4 on and
        // 0.2 W more from row 5 on.
        return {100,
                0.8 * W,
                [W](int i) {
                    // With W = 8000 the usual step is 800: row 3 stands at 3300, row 4 at 4900 and
                    // row 5 at 7300, so the verdict line has 1600 above it and 2400 below.
                    const double extra = i >= 5 ? (0.1 + 0.2) * W : i == 4 ? 0.1 * W : 0;
                    return 0.1 * W + 100 + i * 0.1 * W + extra;
                },
                0.75 * W,
                0.21 * W,
                300,
                20};
    default:
        return {};
    }
}

void setTextColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// The verdict line as the boxes stand: a test whose read or theoretical deflection reads 0
// (an empty box included) has not been read, and is never shown as passed.
struct VerdictLine
{
    QString text;
    QColor colour;
};

VerdictLine verdictLine(const QString &theoretical, const QString &read)
{
    // A text that yields no number gives an empty optional, not 0, so it is not reported as a
    // missing reading here and goes on to the rule below.
    const std::optional<double> t = readNumber(VirgolaInPunto(theoretical));
    const std::optional<double> m = readNumber(VirgolaInPunto(read));
    if ((t && *t == 0) || (m && *m == 0))
        return {QStringLiteral("LETTURA MANCANTE"), kNotRead};
    // Whatever verificaprova() writes into its state lands in this throwaway object, so the line
    // can be redrawn at each keystroke without touching the job.
    StatoLavoro scratch; // the rule alone: the done box is checked by the verdict itself
    const QString verdict = verificaprova(scratch, theoretical, read);
    // The colour hangs on the exact wording returned by verificaprova(): if that text changes, a
    // passed test turns red.
    return {verdict, verdict == QLatin1String("PROVA VALIDA") ? kVerdict : kNotValid};
}

void setBackground(QWidget *widget, const QColor &colour)
{
    // A child widget does not paint its Window colour by itself; without this flag the palette
    // change below would not show on the labels.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace

// The input mode must be set in stato before construction, because load() reads it here. Both
// references are kept, so stato and dialogs must outlive the window; mainWindow may be null.
ProvastaAnagr::ProvastaAnagr(StatoLavoro &stato, Dialogs &dialogs, QWidget *mainWindow)
    : QDialog(mainWindow), m_stato(stato), m_dialogs(dialogs), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("ProvastaAnagr"));
    setModal(true);
    setWindowTitle(QStringLiteral("DATI    ANAGRAFICI"));
    setBackground(this, kBackground);
    buildControls();
    load();
}

ProvastaAnagr::~ProvastaAnagr() = default;

void ProvastaAnagr::buildControls()
{
    // Labels first, so that a box stands above a caption that runs under it.
    for (int i = 0; i <= rowCount; ++i) {
        // There is one label more than there are line edits: the one at index rowCount is the
        // caption of the description box. The parent given to each control owns and deletes it.
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    for (int i = 0; i < rowCount; ++i) {
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    }
    m_txtdes = new QPlainTextEdit(this);
    m_txtdes->setObjectName(QStringLiteral("txtdes"));
    // Tab moves on to the next control instead of entering a tab character in the description.
    m_txtdes->setTabChangesFocus(true);
    for (int k = 0; k < 4; ++k) {
        m_lines[k] = new QFrame(this);
        m_lines[k]->setObjectName(QStringLiteral("Line%1").arg(k + 1));
        m_lines[k]->setFrameShape(QFrame::VLine);
        m_lines[k]->setFrameShadow(QFrame::Plain);
        m_lines[k]->hide();
    }
    m_rtb1 = new QTextEdit(this);
    m_rtb1->setObjectName(QStringLiteral("rtb1"));
    m_rtb1->hide();
    m_elab = new QPushButton(QStringLiteral("elaborazione"), this);
    m_elab->setObjectName(QStringLiteral("cmdelab"));
    m_fine = new QPushButton(QStringLiteral("FINE"), this);
    m_fine->setObjectName(QStringLiteral("CmdFine"));
    m_notices = new QLabel(this);
    m_notices->setObjectName(QStringLiteral("notices"));
    m_notices->setWordWrap(true);
    m_notices->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(m_notices, QPalette::WindowText, kNotice);
    // Enter in a box other than the last must not store the window by surprise.
    for (QPushButton *button : {m_elab, m_fine}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_fine, &QPushButton::clicked, this, &ProvastaAnagr::onFine);
    connect(m_elab, &QPushButton::clicked, this, &ProvastaAnagr::onElaborazione);
}

// The order matters. The mode loaders use the sizes set by placeWindow(), loadCarichi() moves and
// shows the button that placeButtons() hides, and watchBoxes() comes last so that filling the
// boxes does not set off the live checks one by one.
void ProvastaAnagr::load()
{
    placeWindow();
    placeButtons();
    m_labels[rowCount]->hide();
    m_rtb1->hide();
    m_txtdes->hide();
    m_mode = m_stato.modoInput();
    switch (m_mode) {
    case 1:
        loadGeometria();
        break;
    case 2:
        loadCarichi();
        break;
    case 3:
        loadAnagrafica();
        break;
    case 4:
        loadLettura();
        break;
    default:
        break; // no group: the window stays as built
    }
    watchBoxes();
}

// An empty result means that the mode can be entered. Mode 4 depends on the loads alone; the
// geometry flag only selects whether its message names one earlier step or both. Modes 1 and 3
// have no precondition.
QString ProvastaAnagr::whatIsMissing(const StatoLavoro &stato, int mode)
{
    const bool geometry = stato.fatto(StatoLavoro::Geometria);
    if (mode == 2 && !geometry)
        return QStringLiteral("Il carico di collaudo si inserisce dopo i dati geometrici:\n"
                              "prima eseguire INPUT DATI GEOMETRICI e premere FINE.");
    if (mode == 4 && !stato.fatto(StatoLavoro::Carichi))
        return geometry ? QStringLiteral("La freccia di lettura si inserisce dopo il carico di "
                                         "collaudo, da cui viene la freccia teorica:\n"
                                         "prima eseguire CARICO DI COLLAUDO, premere "
                                         "elaborazione e poi FINE.")
                        : QStringLiteral("La freccia di lettura si inserisce dopo i dati "
                                         "geometrici e il carico di collaudo, da cui viene la "
                                         "freccia teorica:\nprima eseguire INPUT DATI "
                                         "GEOMETRICI, poi CARICO DI COLLAUDO.");
    return QString();
}

void ProvastaAnagr::watchBoxes()
{
    const std::vector<EntryRow> &rows = EntryStore::rows(m_mode);
    for (const EntryRow &r : rows) {
        // The description has no line edit, so its box number would run past m_boxes. The verdict
        // row has no field, and texts have no number to check.
        if (r.box >= rowCount || !r.field || r.field.number == EntryField::Number::None)
            continue;
        // textChanged reports later edits only, so the text already loaded needs this first check.
        showNotice(r.box);
        connect(m_boxes[r.box], &QLineEdit::textChanged, this,
                [this, box = r.box] { showNotice(box); });
    }
    if (m_mode == 4) {
        // These are the two boxes that verdictLine() compares: 0 holds the theoretical deflection,
        // 2 the read one.
        for (int box : {0, 2})
            connect(m_boxes[box], &QLineEdit::textChanged, this, &ProvastaAnagr::showVerdict);
    }
    // Enter in the last box presses FINE; the description takes Enter as a new line, so there
    // it is Ctrl+Enter.
    if (m_mode == 3) {
        m_txtdes->installEventFilter(this);
    } else if (!rows.empty()) {
        // The rows come in box order, so the last one is the last box of the mode. An unknown mode
        // has no rows, and back() must not be called on it.
        connect(m_boxes[rows.back().box], &QLineEdit::returnPressed, this, &ProvastaAnagr::onFine);
    }
}

void ProvastaAnagr::showNotice(int box)
{
    QLineEdit *edit = m_boxes[box];
    const QString notice = EntryStore::notice(m_mode, box, edit->text());
    // One slot per box, empty when the box is in order. The joined text therefore follows box
    // order, not the order of typing.
    m_noticeOf[box] = notice;
    // Correcting a box does not reset m_latestNotice, so noticeSummary() checks that the slot it
    // points to is still filled.
    if (!notice.isEmpty())
        m_latestNotice = box;
    edit->setToolTip(notice);
    // The normal colour is taken from the window's palette, because the edit's own palette may
    // still hold the red of an earlier notice.
    setTextColour(edit, QPalette::Text,
                  notice.isEmpty() ? palette().color(QPalette::Text) : kNotice);
    QStringList lines;
    for (const QString &line : m_noticeOf)
        if (!line.isEmpty())
            lines << line;
    const QString all = lines.join(QLatin1Char('\n'));
    m_notices->setToolTip(all);
    // The full list is kept if it fits at the smallest size; otherwise the summary replaces it,
    // while the tooltip keeps the full list. The text must be set before fitNotices(), which reads
    // it back from the label.
    m_notices->setText(fits(all, kSmallestNotice) ? all : noticeSummary());
    fitNotices();
}

QString ProvastaAnagr::noticeSummary() const
{
    // Too many to tell in full beside FINE: the box typed last in full, the others by name;
    // each box in red says its own in its tooltip.
    int shown = m_latestNotice >= 0 && !m_noticeOf[m_latestNotice].isEmpty() ? m_latestNotice : -1;
    QStringList others;
    for (const EntryRow &r : EntryStore::rows(m_mode)) {
        if (r.box >= rowCount || m_noticeOf[r.box].isEmpty())
            continue;
        // When the latest box has been corrected, the first red one takes its place. With boxes 1
        // and 5 red and the latest at 3 now in order, box 1 is told in full and box 5 by name; had
        // 3 still been red, 1 and 5 would both be named.
        if (shown < 0)
            shown = r.box;
        else if (r.box != shown)
            others << EntryStore::shortCaption(r.caption);
    }
    if (shown < 0)
        return QString();
    if (others.isEmpty())
        return m_noticeOf[shown];
    return m_noticeOf[shown] + QStringLiteral("\nIn rosso anche: ") +
           others.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// The text is wrapped to the label's width, and its bounding rectangle may grow taller than the
// room passed in, which is what the comparison detects. The label must already be placed. A size
// of 0 or less measures with the window's font as it is.
bool ProvastaAnagr::fits(const QString &text, double pointSize) const
{
    QFont font = this->font();
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    const QRect room = m_notices->contentsRect();
    return QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, text).height() <= room.height();
}

void ProvastaAnagr::fitNotices()
{
    // On a small screen the notices fill the room beside FINE: the font gets smaller, down to a
    // size still read.
    const QString text = m_notices->text();
    QFont font = this->font();
    // From a 9-point window font the sizes tried are 9, 8.5, 8, 7.5 and 7; if none fits, 7
    // remains. A font set in pixels reports -1, so the loop is skipped and the font stays
    // unchanged.
    for (double size = font.pointSizeF(); size >= kSmallestNotice; size -= 0.5) {
        font.setPointSizeF(size);
        if (fits(text, size))
            break;
    }
    m_notices->setFont(font);
}

bool ProvastaAnagr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtdes && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            // Returning true afterwards swallows the key, so the description does not also receive
            // it. Plain Enter falls through and starts a new line.
            onFine();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProvastaAnagr::placeWindow()
{
    const QRectF main =
        m_mainWindow ? Twips::geometry(m_mainWindow) : QRectF(QPointF(0, 0), Twips::screen());
    // Position and size follow the main window, or the screen if there is none. A main window at
    // left 1000 and 10000 wide gives a left edge of 6250 and a width of 4500.
    Twips::place(this, main.left() + 0.525 * main.width(), 2.45 * main.top(), 0.45 * main.width(),
                 0.8 * main.height());
    // Read back instead of reusing the figures above, so that the rows follow the size the window
    // actually has.
    const QRectF own = Twips::geometry(this);
    m_W = own.width();
    m_H = own.height();
}

void ProvastaAnagr::placeButtons()
{
    Twips::place(m_fine, 100, 0.85 * m_H, kButtonWidth, kButtonHeight);
    Twips::place(m_elab, 2000, 0.5 * m_H, kButtonWidth, kButtonHeight);
    m_elab->hide();
    placeNotices();
}

void ProvastaAnagr::placeNotices()
{
    // Beside FINE, down to the bottom of the window: the one place that every mode leaves
    // free.
    const double left = 100 + kButtonWidth + 150;
    // With m_W = 5000 and m_H = 8000 the label starts at 1465 and 6780, and is 3435 wide and 1200
    // high.
    const double top = 0.85 * m_H - 20;
    Twips::place(m_notices, left, top, m_W - left - 100, m_H - top - 20);
}

void ProvastaAnagr::loadGeometria()
{
    setWindowTitle(QStringLiteral(" INTRODUZIONE  DEI   DATI   GEOMETRICI"));
    setCaptions();
    layoutRows();
    const Lavoro &l = m_stato.lavoro();
    // A job that already has both values is shown in the plain form even if the geometry is not
    // marked as done; otherwise MostraGeometria() decides by that mark between current values and
    // defaults.
    if (l.distpar != 0 && l.luce != 0)
        showCurrentValues(NumberForm::Plain);
    else
        MostraGeometria();
}

void ProvastaAnagr::MostraGeometria()
{
    if (m_stato.fatto(StatoLavoro::Geometria))
        showCurrentValues(NumberForm::SignColumn);
    else
        showDefaults();
}

void ProvastaAnagr::loadCarichi()
{
    setWindowTitle(QStringLiteral(" CARICHI  PER LA   PROVA"));
    Twips::place(m_elab, 100, 0.42 * m_H, kButtonWidth, kButtonHeight);
    m_elab->show();
    setCaptions();
    for (int row = 9; row < rowCount; ++row)
        hideRow(row);
    // This places hidden rows too but does not show them again, so rows 9 and up stay out of
    // sight.
    layoutRows();
    emptyBoxes();
    const Lavoro &l = m_stato.lavoro();
    if (l.pesomatcar != 0 && l.carprovafascia != 0 && l.nummatmq != 0 && l.nummatot != 0)
        showCurrentValues(NumberForm::SignColumn);
    else
        MostraCarichi();
}

void ProvastaAnagr::MostraCarichi()
{
    if (m_stato.fatto(StatoLavoro::Carichi)) {
        showCurrentValues(NumberForm::SignColumn);
        return;
    }
    // Comes before the two assignments, so a default that shows the job's current value shows the
    // one from before them.
    showDefaults();
    // The defaults of these two take effect at once, whatever the user does next.
    m_stato.lavoro().pperm1 = 120;
    // As this is no longer 0, the test in loadCarichi() depends on the other three values the next
    // time the window opens.
    m_stato.lavoro().pesomatcar = 30;
}

void ProvastaAnagr::loadAnagrafica()
{
    placeLines();
    m_labels[rowCount]->show();
    m_txtdes->show();
    setCaptions();
    layoutRows();
    layoutDescription();
    MostraAnagrafica();
}

void ProvastaAnagr::MostraAnagrafica()
{
    showCurrentValues(NumberForm::Plain);
    // Filled separately because showCurrentValues() passes over box numbers that have no line
    // edit.
    m_txtdes->setPlainText(Blanks::trimmed(m_stato.lavoro().Descrizione.value()).toString());
}

void ProvastaAnagr::loadLettura()
{
    setWindowTitle(QStringLiteral(" LETTURA  E  VERIFICA"));
    for (int row = 6; row < rowCount; ++row)
        hideRow(row);
    // Only the box goes: the label of row 4 is the verdict line.
    hideRow(4, false);
    setCaptions();
    layoutRows();
    emptyBoxes();
    // Must follow layoutRows(), which gives this label its position and would otherwise reset its
    // larger size.
    styleVerdictLine();
    MostraLettura();
    // With either box empty the job gets no verdict on opening, and the line keeps its caption
    // until one of the two boxes is edited.
    if (!m_boxes[0]->text().isEmpty() && !m_boxes[2]->text().isEmpty())
        runVerdict();
}

void ProvastaAnagr::MostraLettura()
{
    showCurrentValues(NumberForm::Plain);
}

void ProvastaAnagr::setCaptions()
{
    for (const EntryRow &r : EntryStore::rows(m_mode))
        m_labels[r.box]->setText(r.caption);
}

void ProvastaAnagr::layoutRows()
{
    const RowLayout layout = rowLayout(m_mode, m_W, m_H);
    for (int i = 0; i < rowCount; ++i) {
        const double top = layout.labelTop(i);
        Twips::place(m_labels[i], layout.labelLeft, top, layout.labelWidth, kLabelHeight);
        setBackground(m_labels[i], kBackground);
        Twips::place(m_boxes[i], layout.boxLeft, top - layout.boxRaise, layout.boxWidth,
                     layout.boxHeight);
    }
}

void ProvastaAnagr::layoutDescription()
{
    // Continues the rows of mode 3 as row 14, at 0.71 of the height: 5680 when m_H is 8000. The
    // offsets and widths repeat those of case 3 in rowLayout() and must change with them.
    const double top = 0.01 * m_H + 14 * 0.05 * m_H;
    Twips::place(m_labels[rowCount], 200, top, 2000, kLabelHeight);
    setBackground(m_labels[rowCount], kBackground);
    Twips::place(m_txtdes, 0.4 * m_W, top - 20, 0.45 * m_W, 1120);
}

void ProvastaAnagr::placeLines()
{
    // Brackets at the left edge: the owner, the building, the permits, the people.
    const double spans[4][2] = {{50, 1000}, {1120, 2150}, {2280, 3250}, {3420, 5000}};
    for (int k = 0; k < 4; ++k) {
        // Each pair is a top and a bottom, so the first line is 950 long. Moving the 15-wide frame
        // left by 7.5 centres it on 80.
        Twips::place(m_lines[k], 80 - 7.5, spans[k][0], 15, spans[k][1] - spans[k][0]);
        m_lines[k]->show();
    }
}

void ProvastaAnagr::hideRow(int row, bool label)
{
    if (label)
        m_labels[row]->hide();
    m_boxes[row]->hide();
}

void ProvastaAnagr::emptyBoxes()
{
    for (QLineEdit *box : m_boxes)
        box->clear();
}

void ProvastaAnagr::setBox(int box, const QString &text)
{
    m_boxes[box]->setText(text);
    // Typing starts at the front, so a field shown with its trailing blanks keeps what is typed.
    m_boxes[box]->setCursorPosition(0);
}

void ProvastaAnagr::showCurrentValues(NumberForm form)
{
    for (const EntryRow &r : EntryStore::rows(m_mode)) {
        // The test on the field looks at its store function only, so a row that can store must
        // also have a show function; calling an empty one throws.
        if (r.field && r.box < rowCount)
            setBox(r.box, r.field.show(m_stato.lavoro(), form));
    }
}

void ProvastaAnagr::showDefaults()
{
    for (const EntryRow &r : EntryStore::rows(m_mode)) {
        if (r.box >= rowCount)
            continue;
        switch (r.kind) {
        case EntryRow::Default::Empty:
            setBox(r.box, QString());
            break;
        case EntryRow::Default::Text:
            setBox(r.box, r.defaultText);
            break;
        case EntryRow::Default::CurrentSignColumn:
            // The field is not tested here, so a row with this kind of default must have one.
            setBox(r.box, r.field.show(m_stato.lavoro(), NumberForm::SignColumn));
            break;
        }
    }
}

void ProvastaAnagr::styleVerdictLine()
{
    QLabel *verdict = m_labels[4];
    const QRectF at = Twips::geometry(verdict);
    Twips::place(verdict, at.left(), at.top(), 6000, 400);
    QFont font = verdict->font();
    font.setBold(true);
    // The size grows with the window: 4500 twips of width give 18 points.
    font.setPointSizeF(0.004 * m_W);
    verdict->setFont(font);
    QPalette palette = verdict->palette();
    palette.setColor(QPalette::WindowText, kVerdict);
    verdict->setPalette(palette);
}

void ProvastaAnagr::runVerdict()
{
    // Here the rule gets the real state, unlike in showVerdict(). The returned text is dropped
    // because showVerdict() works out the line again, with its own answer for a missing reading.
    verificaprova(m_stato, m_boxes[0]->text(), m_boxes[2]->text());
    showVerdict();
}

void ProvastaAnagr::showVerdict()
{
    const VerdictLine line = verdictLine(m_boxes[0]->text(), m_boxes[2]->text());
    m_labels[4]->setText(line.text);
    setTextColour(m_labels[4], QPalette::WindowText, line.colour);
}

EntryStore::Texts ProvastaAnagr::boxTexts() const
{
    EntryStore::Texts texts;
    // Hidden boxes are included, so an index is the box number in every mode; EntryStore takes
    // those of the mode it is given.
    for (int i = 0; i < rowCount; ++i)
        texts[i] = m_boxes[i]->text();
    texts[EntryStore::descriptionBox] = m_txtdes->toPlainText();
    return texts;
}

void ProvastaAnagr::onFine()
{
    // A refused window stays open with the typed texts intact.
    if (storeBoxes())
        accept();
}

bool ProvastaAnagr::storeBoxes()
{
    switch (m_mode) {
    case 1:
        return storeGeometria();
    case 2:
        return storeCarichi();
    case 3:
        return storeAnagrafica();
    case 4:
        return storeLettura();
    default:
        // With no mode there is nothing to store, and FINE just closes the window.
        return true;
    }
}

// Returns false so that a store step can report and fail in one statement.
bool ProvastaAnagr::refuse(const Esito &esito)
{
    m_dialogs.message(this, esito.errore);
    return false;
}

bool ProvastaAnagr::storeGeometria()
{
    // Taken before storing, because the section is computed from the stored geometry and can fail
    // after the boxes have been accepted.
    const Lavoro before = m_stato.lavoro();
    const Esito stored = EntryStore::store(1, boxTexts(), m_stato.lavoro());
    if (!stored.ok())
        return refuse(stored);
    const Esito section = calcsezione(m_stato);
    if (!section.ok()) {
        // The geometry and its section belong together: a section that cannot be computed
        // takes back the whole window.
        m_stato.lavoro() = before;
        return refuse(Esito::rifiuto(
            section.errore + QStringLiteral("\nNessun dato della finestra è stato memorizzato.")));
    }
    return true;
}

bool ProvastaAnagr::storeCarichi()
{
    const Esito stored = EntryStore::store(2, boxTexts(), m_stato.lavoro());
    if (!stored.ok())
        return refuse(stored);
    // The mark is what whatIsMissing() asks for before mode 4. With a total of 0 the values are
    // stored and the window closes, but the mark is not set here.
    if (m_stato.lavoro().nummatot > 0)
        m_stato.segnaFatto(StatoLavoro::Carichi);
    return true;
}

bool ProvastaAnagr::storeAnagrafica()
{
    const Esito stored = EntryStore::store(3, boxTexts(), m_stato.lavoro());
    if (!stored.ok())
        return refuse(stored);
    m_stato.segnaFatto(StatoLavoro::Anagrafica);
    const QString &owner = m_stato.lavoro().Proprietario.value();
    // A blank owner leaves the earlier marker in place.
    if (!Blanks::only(owner))
        m_stato.setMarcatore(owner);
    return true;
}

bool ProvastaAnagr::storeLettura()
{
    // A box that cannot be stored is found before the verdict, so a refused window leaves the
    // verdict line and the job as they were.
    const EntryStore::Texts texts = boxTexts();
    // The trial store works on a copy, and the texts are read once so that the second store below
    // gets exactly those that passed.
    Lavoro check = m_stato.lavoro();
    const Esito readable = EntryStore::store(4, texts, check);
    if (!readable.ok())
        return refuse(readable);
    runVerdict();
    EntryStore::store(4, texts, m_stato.lavoro());
    return true;
}

void ProvastaAnagr::onElaborazione()
{
    const QString weight = m_boxes[4]->text();
    if (weight.isEmpty())
        return;
    // Works on the texts as typed, so the loads need not be stored first. An empty weight does
    // nothing, and a refusal leaves the result boxes as they were.
    const RisultatoProva result = calcprova(m_stato, m_boxes[3]->text(), weight);
    if (!result.esito.ok()) {
        m_dialogs.message(this, result.esito.errore);
        return;
    }
    // The four results go to boxes 5 to 8, the last rows shown in mode 2, and reach their job
    // fields when FINE stores the window.
    for (int k = 0; k < 4; ++k)
        setBox(5 + k, result.caselle[k]);
}

void ProvastaAnagr::keyPressEvent(QKeyEvent *event)
{
    // The window closes by FINE or by its close box only: Escape would throw away a page of
    // typing.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the window on Escape, so the key must end here.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
