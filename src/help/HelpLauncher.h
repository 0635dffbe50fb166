#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class HelpWindow;
class QWidget;

// The one "show help" operation of the program. It owns the help window, which it creates on
// first use and keeps, hidden, between openings.
class HelpLauncher : public QObject
{
    Q_OBJECT
public:
    // The help is looked for in the current directory, then in the installed share folder.
    explicit HelpLauncher(QObject *parent = nullptr);
    // shareDir: the folder to fall back on; empty means the installed share folders.
    HelpLauncher(const QString &shareDir, QObject *parent);
    ~HelpLauncher() override;

    // The name of the help file: "Provasta.rtf".
    static QString fileName();

    // Opens the help window modally and returns when it has been closed.
    void showHelp(QWidget *parent);
    // What showHelp does before the window is shown: gets (or creates) the window, sets its
    // caption, rebuilds the help path and loads the file. Returns the window, ready to show.
    HelpWindow *prepare();

    // The help file looked for at the last opening: the current directory and the file name.
    QString helpPath() const { return m_helpPath; }
    // The help window, if it exists.
    HelpWindow *window() const;

private:
    static QString helpPathIn(const QString &directory);

    QString m_shareDir;
    QString m_helpPath;
    QPointer<HelpWindow> m_window;
};
