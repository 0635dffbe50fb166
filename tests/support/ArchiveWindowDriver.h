#pragma once

// Drives the archive window that a main-window button shows modally.

#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"

#include <QPushButton>
#include <QTimer>

#include <functional>

namespace archivetest {

// Presses a button of the main window that shows the archive window modally; while it is
// shown, onShown runs on it and the window is then closed with "&Chiudi" unless onShown did.
// True when the window was shown.
inline bool pressWithArchive(MainWindow &main, const char *button,
                             const std::function<void(ArchiveWindow &)> &onShown)
{
    bool shown = false;
    QTimer timer; // goes with this call, so it never fires in a later test
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ArchiveWindow *w = main.loadedArchiveWindow();
        if (!w || !w->isVisible())
            return;
        shown = true;
        onShown(*w);
        if (main.loadedArchiveWindow() == w && w->isVisible())
            w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    timer.start(0);
    main.findChild<QPushButton *>(QString::fromLatin1(button))->click();
    return shown;
}

inline void click(QWidget &w, const char *name)
{
    w.findChild<QPushButton *>(QString::fromLatin1(name))->click();
}

} // namespace archivetest
