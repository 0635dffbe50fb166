// The history behind "Annulla" and "Ripeti": every shape of change taken back and forth again
// through a long walk, each step costing only what it changed, and its bounds.
#include "../core/LoadTestFixture.h"
#include "readings/ReadingsHistory.h"

#include <QTest>

namespace {

LoadTest otherReadings()
{
    return loadtest::make(QStringLiteral("G1:mezzeria"),
                          {QStringLiteral("0;carico;0;0,00"), QStringLiteral("1;carico;100;0,50")});
}

} // namespace

class TestReadingsHistory : public QObject
{
    Q_OBJECT
private slots:
    void historyWalksBackToTheStartAndForthToTheEnd();
    void historyIsBounded();
};

void TestReadingsHistory::historyWalksBackToTheStartAndForthToTheEnd()
{
    // A walk of changes of every shape over one test, as the window's funnel hands them.
    QList<LoadTest> states{loadtest::workedExample()};
    const auto next = [&states](auto edit) {
        LoadTest t = states.last();
        edit(t);
        states << t;
    };
    next([](LoadTest &t) { t.setReading(2, 0, 2.2); });
    next([](LoadTest &t) { t.insertRow(0, t.blankRow()); });
    next([](LoadTest &t) { t.removeRow(6); });
    next([](LoadTest &t) { t.insertRow(t.rows().size(), t.rows().last()); }); // a row twice
    next([](LoadTest &t) { t.insertGauge(1, Gauge{QStringLiteral("F2")}); });
    next([](LoadTest &t) {
        LoadTestSettings s = t.settings();
        s.linearityLimit = 0.1;
        t.setSettings(s);
    });
    next([](LoadTest &t) { t.setGauge(0, Gauge{QStringLiteral("M1")}); });
    next([](LoadTest &t) { t = otherReadings(); });
    next([](LoadTest &t) { t.clear(); });

    ReadingsHistory history;
    for (qsizetype i = 1; i < states.size(); ++i)
        history.record(states[i - 1], states[i]);
    LoadTest shown = states.last();
    const ApplyReadings show = [&](const LoadTest &after, const ReadingsChange &) {
        shown = after;
        history.record(LoadTest(), after); // the funnel's own call: not a step
    };
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        QVERIFY(history.undo(shown, show));
        QCOMPARE(shown, states[i]);
    }
    QVERIFY(!history.undo(shown, show));
    for (qsizetype i = 1; i < states.size(); ++i) {
        QVERIFY(history.redo(shown, show));
        QCOMPARE(shown, states[i]);
    }
    QVERIFY(!history.redo(shown, show));
}

void TestReadingsHistory::historyIsBounded()
{
    // A long test: a typed value costs one row, not the whole test.
    LoadTest test = loadtest::workedExample();
    for (int r = 0; r < 5000; ++r)
        test.insertRow(test.rows().size(), test.rows().last());
    ReadingsHistory history(3, 256 * 1024);
    LoadTest before = test;
    for (int i = 0; i < 5; ++i) {
        LoadTest after = before;
        after.setReading(100 + i, 0, 1.0 + i);
        history.record(before, after);
        before = after;
    }
    QCOMPARE(history.undoCount(), 3);
    QVERIFY2(history.bytes() < 3 * 1024, qPrintable(QString::number(history.bytes())));
    // Past the memory bound the oldest go; the latest always stays, however large.
    LoadTest emptied;
    history.record(before, emptied);
    QCOMPARE(history.undoCount(), 1);
    LoadTest shown = emptied;
    QVERIFY(
        history.undo(shown, [&](const LoadTest &after, const ReadingsChange &) { shown = after; }));
    QCOMPARE(shown, before);
}

QTEST_MAIN(TestReadingsHistory)
#include "tst_readingshistory.moc"
