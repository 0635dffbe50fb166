#pragma once

// The readings window as a user drives it: a job with scripted dialogs and a recovery folder
// of its own, the window open and active, and keys typed where the focus is, as a keyboard
// sends them.

#include "ScriptedDialogs.h"
#include "core/StatoLavoro.h"
#include "readings/GaugesModel.h"
#include "readings/ReadingsModel.h"
#include "readings/ReadingsRecovery.h"
#include "readings/ReadingsWindow.h"
#include "readings/SheetView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace readingstest {

struct Program
{
    QTemporaryDir dir;
    StatoLavoro stato;
    ScriptedDialogs dialogs;
    ReadingsRecovery recovery{stato, dir.path()};
    std::unique_ptr<ReadingsWindow> window;

    // Opens the window on the job's readings, active as the user sees it. Each of its table
    // models is watched by Qt's model tester, which checks every change of rows, columns or data
    // against the contract the views rely on: a break fails the test.
    bool open()
    {
        window = std::make_unique<ReadingsWindow>(stato, dialogs, &recovery, nullptr);
        watch(gauges()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        watch(readings()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // The tester goes with its model.
    static void watch(QAbstractItemModel *model,
                      QAbstractItemModelTester::FailureReportingMode mode)
    {
        new QAbstractItemModelTester(model, mode, model);
    }

    SheetView *readings() const { return window->readingsView(); }
    SheetView *gauges() const { return window->gaugesView(); }
    SheetModel *readingsModel() const { return readings()->sheet(); }

    // Puts the cell cursor on a cell, with the focus in its table.
    static void select(SheetView *view, int row, int column)
    {
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, column));
    }

    static QWidget *focus() { return QApplication::focusWidget(); }

    // Each key goes where the focus is, as it would from the keyboard: the first one typed on
    // a cell opens its editor, which takes the rest.
    static void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(focus(), QString(c));
    }
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focus(), key, modifiers);
    }
    // Types a value into a cell and confirms it with Enter.
    static void enter(SheetView *view, int row, int column, const QString &text)
    {
        select(view, row, column);
        type(text);
        key(Qt::Key_Return);
    }

    QString cell(int row, int column) const
    {
        return readingsModel()->index(row, column).data().toString();
    }
    QModelIndex current() const { return readings()->currentIndex(); }
    static int gauge(int g) { return ReadingsModel::FirstGaugeColumn + g; }
};

} // namespace readingstest
