#pragma once

#include "EntryStore.h"

#include <QDialog>

#include <array>

class StatoLavoro;
class Dialogs;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// The data-entry window: one group of the job at a time, chosen by the input mode. Built anew
// at every opening; the constructor runs the load step, which sizes the window from the main
// window and fills the boxes. "FINE" stores the boxes and closes, "elaborazione" (loads only)
// computes the test load into boxes 5 to 8. The close box stores nothing.
class ProvastaAnagr : public QDialog
{
    Q_OBJECT
public:
    static constexpr int rowCount = 14;

    ProvastaAnagr(StatoLavoro &stato, Dialogs &dialogs, QWidget *mainWindow);
    ~ProvastaAnagr() override;

    // Why an input mode cannot open yet (the loads before the geometry is stored, the reading
    // before the loads); empty when it can.
    static QString whatIsMissing(const StatoLavoro &stato, int mode);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void load();
    void placeWindow();
    void placeButtons();
    void loadGeometria();
    void loadCarichi();
    void loadAnagrafica();
    void loadLettura();

    void setCaptions();
    void layoutRows();
    void layoutDescription();
    void placeLines();
    void hideRow(int row, bool label = true);
    void emptyBoxes();
    void setBox(int box, const QString &text);
    void showCurrentValues(NumberForm form);
    void showDefaults();
    void styleVerdictLine();
    void runVerdict();
    void showVerdict();
    void watchBoxes();
    void showNotice(int box);
    void fitNotices();
    QString noticeSummary() const;
    bool fits(const QString &text, double pointSize) const;
    void placeNotices();

    void MostraGeometria();
    void MostraCarichi();
    void MostraAnagrafica();
    void MostraLettura();

    void onFine();
    void onElaborazione();
    bool storeBoxes();
    bool storeGeometria();
    bool storeCarichi();
    bool storeAnagrafica();
    bool storeLettura();
    bool refuse(const Esito &esito);
    EntryStore::Texts boxTexts() const;

    StatoLavoro &m_stato;
    Dialogs &m_dialogs;
    QWidget *m_mainWindow;
    int m_mode = 0;
    double m_W = 0; // own width and height in twips, after the window is placed
    double m_H = 0;

    std::array<QLabel *, rowCount + 1> m_labels{}; // 14 is the description caption
    std::array<QLineEdit *, rowCount> m_boxes{};
    QPlainTextEdit *m_txtdes = nullptr;
    QPushButton *m_fine = nullptr;
    QPushButton *m_elab = nullptr;
    std::array<QFrame *, 4> m_lines{};
    QTextEdit *m_rtb1 = nullptr;
    QLabel *m_notices = nullptr; // what the boxes hold that is not stored as it reads
    std::array<QString, rowCount> m_noticeOf{};
    int m_latestNotice = -1; // the box whose text was told last
};
