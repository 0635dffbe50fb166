/*
 * A zero-interval timer looks for a modal window at each turn of the event loop, including the
 * loop a dialog runs inside the trigger.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

void closeModal(QWidget *w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
}

} // namespace

QString ModalDriver::run(const std::function<void()> &trigger, const Action &act)
{
    QString seen;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        // Stopped before the action, whose own event loops would otherwise run this handler again.
        poll.stop();
        seen = w->objectName() + QLatin1Char('|') + w->windowTitle();
        if (act)
            act(w);
        if (w->isVisible())
            closeModal(w);
    });
    poll.start();
    trigger();
    poll.stop();
    return seen;
}
