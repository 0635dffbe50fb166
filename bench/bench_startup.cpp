// Start-up of the program to its main window shown and painted, as a whole process.
// With --floor it shows a bare window of the same size with one caption instead: the floor the
// program is compared with.
#include "app/MainWindow.h"
#include "core/StatoLavoro.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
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
        // A bare window of the same size and background as the main window.
        window = std::make_unique<QWidget>();
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        window->setGeometry(screen.width() / 10, screen.height() / 10, screen.width() * 8 / 10,
                            screen.height() * 8 / 10);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor(255, 192, 128));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        // One caption, so the floor pays the font set-up that any window with text pays.
        new QLabel(QStringLiteral("COLLAUDO STATICO"), window.get());
    } else {
        window = std::make_unique<MainWindow>(stato, dialogs);
    }
    window->installEventFilter(&quit);
    window->show();
    return app.exec();
}
