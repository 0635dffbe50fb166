#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Acts on the next modal window as soon as it is open, then closes it if the action left it
// open, so a test that presses a button opening a modal window neither hangs nor leaks it.
class ModalDriver
{
public:
    using Action = std::function<void(QWidget *)>;

    // Press `trigger` (which opens the modal window); `act` runs on the window once it is open.
    // Returns the objectName and caption of the window that opened ("" when none did).
    static QString run(const std::function<void()> &trigger, const Action &act = {});
};
