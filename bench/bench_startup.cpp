// Start-up of the program to its main window shown and painted, as a whole process.
// With --floor it shows a bare QWidget instead: the floor the program is compared with.
#include "core/StatoLavoro.h"
#include "ui/MainWindow.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace {

class QuitOnPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool floor = argc > 1 && QByteArray(argv[1]) == "--floor";
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    QuitOnPaint quit;
    StatoLavoro stato;
    QtDialogs dialogs;
    std::unique_ptr<QWidget> window;
    if (floor) {
        window = std::make_unique<QWidget>();
        window->resize(640, 480);
    } else {
        window = std::make_unique<MainWindow>(stato, dialogs);
    }
    window->installEventFilter(&quit);
    window->show();
    return app.exec();
}
