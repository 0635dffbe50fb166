#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// "desc|pattern|desc|pattern" as Qt name filters; a description that already shows its
// pattern in brackets is kept as it is.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &desc = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (desc.contains(QLatin1Char('(') + pattern + QLatin1Char(')')))
            out << desc;
        else
            out << desc + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out;
}

const QString kStarDotStar = QStringLiteral("*.*");

// On Linux the pattern *.* leaves out every file without an extension. "Tutti i file (*.*)"
// keeps its caption but shows every file, as on the system the filter was written for.
void showEveryFileForStarDotStar(QFileDialog &dialog)
{
    auto *model = dialog.findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
    if (!model)
        return;
    const auto widen = [model] {
        QStringList patterns = model->nameFilters();
        if (!patterns.contains(kStarDotStar))
            return;
        for (QString &pattern : patterns)
            if (pattern == kStarDotStar)
                pattern = QStringLiteral("*");
        model->setNameFilters(patterns);
    };
    widen();
    // The dialog gives the model the chosen filter's patterns before it tells of the choice.
    QObject::connect(&dialog, &QFileDialog::filterSelected, model, widen);
}

// Widens the dialog by `missing` pixels, as far as the screen allows, keeping it on the screen.
void widen(QFileDialog &dialog, int missing)
{
    const QScreen *screen = dialog.screen();
    if (!screen || missing <= 0)
        return;
    const QRect room = screen->availableGeometry();
    const int frame = dialog.frameGeometry().width() - dialog.width();
    const int width = std::min(dialog.width() + missing, room.width() - frame);
    if (width <= dialog.width())
        return;
    const int left = std::clamp(dialog.x() - (width - dialog.width()) / 2, room.left(),
                                std::max(room.left(), room.right() + 1 - width - frame));
    dialog.setGeometry(left + (dialog.geometry().x() - dialog.x()), dialog.geometry().y(), width,
                       dialog.height());
}

// Qt's details view keeps the column widths of its first, narrow layout: at 800 x 600 a file's
// size and type were cut ("Dimensior", "Da...ET"). Once the folder is read, the size, type and
// date columns take the width of their contents and headers, the name the rest, and the
// dialog widens so that the names fit too (as far as the screen allows).
void fitColumnsToContents(QFileDialog &dialog)
{
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *area = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    auto *model = dialog.findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
    if (!tree || !area || !model)
        return;
    const auto fit = [&dialog, tree, area] {
        QHeaderView *header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        int others = 0;
        for (int c = 1; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            tree->resizeColumnToContents(c);
            others += header->sectionSize(c);
        }
        // QTreeView hides the hint that QAbstractItemView makes public.
        const QAbstractItemView *view = tree;
        const int name = std::max(view->sizeHintForColumn(0), header->sectionSizeHint(0));
        const int room =
            area->width() - 2 * tree->frameWidth() - tree->verticalScrollBar()->sizeHint().width();
        widen(dialog, name + others - room);
    };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, fit, Qt::QueuedConnection);
    QTimer::singleShot(0, &dialog, fit);
}

// Qt's own dialog, whatever the desktop: it is the one translated with Qt's Italian texts and
// the one whose "*.*" can be widened.
void prepare(QFileDialog &dialog, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept,
             const QStringList &filters)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    dialog.setNameFilters(filters);
    fitColumnsToContents(dialog);
}

} // namespace

void QtDialogs::message(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

bool QtDialogs::question(QWidget *parent, const QString &text, const QString &first,
                         const QString &second)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    QMessageBox::NoButton, parent);
    QPushButton *chosenFirst = box.addButton(first, QMessageBox::AcceptRole);
    box.addButton(second, QMessageBox::DestructiveRole);
    box.setDefaultButton(chosenFirst);
    box.setEscapeButton(chosenFirst);
    box.exec();
    return box.clickedButton() == chosenFirst;
}

int QtDialogs::choose(QWidget *parent, const QString &text, const QStringList &buttons,
                      int defaultButton, int escapeButton)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    QMessageBox::NoButton, parent);
    QList<QAbstractButton *> added;
    for (const QString &caption : buttons)
        added << box.addButton(caption, QMessageBox::ActionRole);
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(added[defaultButton]));
    if (escapeButton >= 0 && escapeButton < added.size())
        box.setEscapeButton(added[escapeButton]);
    box.exec();
    const qsizetype chosen = added.indexOf(box.clickedButton());
    return chosen >= 0 ? int(chosen) : escapeButton;
}

QString QtDialogs::inputBox(QWidget *parent, const QString &prompt, const QString &title,
                            const QString &defaultAnswer)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultAnswer, &ok);
    return ok ? answer : QString();
}

std::optional<QString> QtDialogs::password(QWidget *parent, const QString &prompt,
                                           const QString &title)
{
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextEchoMode(QLineEdit::Password);
    // The hourglass of a slow opening would hide that the box waits for the user.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool accepted = box.exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    if (!accepted)
        return std::nullopt;
    return box.textValue();
}

std::optional<QString> QtDialogs::openFile(QWidget *parent, const QString &filter, int filterIndex)
{
    QFileDialog dialog(parent);
    const QStringList filters = nameFilters(filter);
    prepare(dialog, QFileDialog::ExistingFile, QFileDialog::AcceptOpen, filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    showEveryFileForStarDotStar(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogs::saveFile(QWidget *parent, const QString &filter,
                                           const QString &suggestedName)
{
    QFileDialog dialog(parent);
    prepare(dialog, QFileDialog::AnyFile, QFileDialog::AcceptSave, nameFilters(filter));
    showEveryFileForStarDotStar(dialog);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void QtDialogs::setPointer(Pointer pointer)
{
    const bool hourglass = pointer == Pointer::Hourglass;
    if (hourglass == m_hourglass)
        return;
    m_hourglass = hourglass;
    if (hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
