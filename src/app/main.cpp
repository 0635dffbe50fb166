#include "app/MainWindow.h"
#include "core/StatoLavoro.h"
#include "ui/QtDialogs.h"
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Provasta"));
    installQtTranslations(app);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    StatoLavoro stato;
    QtDialogs dialogs;
    MainWindow window(stato, dialogs);
    window.show();
    // Once the main window is on screen: readings a program left without storing them.
    QTimer::singleShot(0, &window, &MainWindow::offerRecovery);
    return app.exec();
}
