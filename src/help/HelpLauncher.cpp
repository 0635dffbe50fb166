#include "HelpLauncher.h"

#include "HelpWindow.h"
#include "ui/RuntimeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <QWindow>

HelpLauncher::HelpLauncher(QObject *parent) : HelpLauncher(QString(), parent) {}

HelpLauncher::HelpLauncher(const QString &shareDir, QObject *parent)
    : QObject(parent), m_shareDir(shareDir)
{
}

HelpLauncher::~HelpLauncher()
{
    delete m_window;
}

HelpWindow *HelpLauncher::window() const
{
    return m_window;
}

QString HelpLauncher::fileName()
{
    return QStringLiteral("Provasta.rtf");
}

QString HelpLauncher::helpPathIn(const QString &directory)
{
    QString path = QDir::toNativeSeparators(directory);
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path + fileName();
}

HelpWindow *HelpLauncher::prepare()
{
    if (!m_window)
        m_window = new HelpWindow;
    m_window->setHelpCaption();

    // Rebuilt at every opening: choosing an archive in another folder changes the current
    // directory, and the help is then read from there.
    m_helpPath = helpPathIn(QDir::currentPath());
    QStringList lookedFor{m_helpPath};
    QString file = m_helpPath;
    // Without a help file of its own the current directory gives way to the installed one.
    const QStringList installedFolders =
        m_shareDir.isEmpty() ? RuntimeFiles::searchFolders().mid(1) : QStringList{m_shareDir};
    for (const QString &folder : installedFolders) {
        if (QFileInfo::exists(file))
            break;
        const QString installed = helpPathIn(folder);
        lookedFor << installed;
        if (QFileInfo::exists(installed))
            file = installed;
    }
    m_window->loadHelp(file, lookedFor);
    return m_window;
}

void HelpLauncher::showHelp(QWidget *parent)
{
    if (m_window && m_window->isVisible())
        return; // already open: it is modal, so this comes from inside it
    HelpWindow *window = prepare();
    if (parent && parent->window()->windowHandle()) {
        window->winId();
        window->windowHandle()->setTransientParent(parent->window()->windowHandle());
    }
    window->exec();
    if (m_window && m_window->discardRequested())
        delete m_window; // the next opening creates it again, at its first place
}
