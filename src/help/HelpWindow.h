#pragma once

#include <QDialog>
#include <QSizeF>
#include <QStringList>

class QPushButton;
class QTextDocument;
class QTextEdit;

// The help window AIUTO: the program's help document in a rich-text box, and "Chiudi".
// It is placed once, when it is created, from the screen size.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // The load step's placement, from the screen size in twips; the window runs it when it is
    // created.
    void placeOnScreen(const QSizeF &screen);
    // Sets the caption the window shows at every opening.
    void setHelpCaption();
    // Replaces the text box with the help document read from file. When it cannot be read,
    // the box says so and names the files that were looked for.
    void loadHelp(const QString &file, const QStringList &lookedFor);

    // True once the user has double-clicked the window's surface: the window is to be
    // destroyed when it has closed.
    bool discardRequested() const { return m_discard; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildControls();
    static void noteIncomplete(QTextDocument &document, const QString &file);
    void showUnreadable(const QStringList &lookedFor, const QString &reason);

    QTextEdit *m_text = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    bool m_discard = false;
};
