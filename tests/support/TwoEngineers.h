#pragma once

// Two programs show record 1 of one archive, a file or a database on the office's server; the
// other one writes the record first (Proprietario "Bianchi", Provincia "MO"), then this one,
// with "Verdi" typed as the owner, presses "&Aggiorna", leaves the record or presses
// "&Elimina", and answers the question it is asked: "Ricarica", or the other button.

#include "ArchiveTestFiles.h"
#include "PositionFollows.h"
#include "ScriptedDialogs.h"
#include "archive/ArchiveWindow.h"
#include "archive/RecordBinding.h"
#include "core/StatoLavoro.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace archivetest {

// The table: the kind of archive (column "backend", "file" or "server", which ends the row's
// name), what this program does ("update", "move", "delete") and whether it answers Ricarica.
inline void twoEngineersRows()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("reload");
    struct Row
    {
        const char *name;
        const char *how;
        bool reload;
    };
    const Row rows[] = {
        {"&Aggiorna, Ricarica", "update", true},
        {"&Aggiorna, Sovrascrivi", "update", false},
        {"leaving the record, Ricarica", "move", true},
        {"leaving the record, Sovrascrivi", "move", false},
        {"&Elimina, Ricarica", "delete", true},
        {"&Elimina, Elimina", "delete", false},
    };
    for (const QString &backend : {QStringLiteral("file"), QStringLiteral("server")})
        for (const Row &row : rows)
            QTest::addRow("%s, %s", row.name, qPrintable(backend))
                << backend << QString::fromLatin1(row.how) << row.reload;
}

// One row, on the archive at place (a new file or an empty database), which it fills with the
// records Primo, Secondo and Terzo.
inline void twoEngineersOnOneRecord(const QString &place, const QString &how, bool reload)
{
    const QString file = makeThreeRecords(place);
    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs mineDialogs;
    ScriptedDialogs theirDialogs;
    ArchiveWindow mine(stato, mineDialogs, {});
    ArchiveWindow theirs(stato, theirDialogs, {});
    theirs.setFieldText(0, QStringLiteral("Bianchi"));
    theirs.setFieldText(60, QStringLiteral("MO"));
    theirs.findChild<QPushButton *>(QStringLiteral("cmdUpdate"))->click();
    QVERIFY(theirs.unload().ok());

    mine.setFieldText(0, QStringLiteral("Verdi"));
    mineDialogs.questionAnswers.enqueue(reload);
    const bool removing = how == QLatin1String("delete");
    if (how == QLatin1String("update"))
        mine.findChild<QPushButton *>(QStringLiteral("cmdUpdate"))->click();
    else if (removing)
        mine.findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();
    else
        mine.binding()->findChild<QToolButton *>(QStringLiteral("next"))->click();
    QCOMPARE(mineDialogs.questions.size(), 1);
    QVERIFY2(mineDialogs.questions[0].text.contains(
                 QStringLiteral("Il record numero 1 è stato modificato da un altro programma")),
             qPrintable(mineDialogs.questions[0].text));
    QCOMPARE(mineDialogs.questions[0].first, QStringLiteral("Ricarica"));
    QCOMPARE(mineDialogs.questions[0].second,
             removing ? QStringLiteral("Elimina") : QStringLiteral("Sovrascrivi"));
    QVERIFY2(mineDialogs.messages.isEmpty(), qPrintable(mineDialogs.messages.join('\n')));

    Peek peek(file);
    if (removing) {
        QCOMPARE(peek.counters(), reload ? (QList<qint64>{1, 2, 3}) : (QList<qint64>{2, 3}));
        QCOMPARE(mine.fieldText(0), reload ? QStringLiteral("Bianchi") : QStringLiteral("Secondo"));
        return;
    }
    QCOMPARE(peek.value(1, QStringLiteral("Proprietario")).toString(),
             reload ? QStringLiteral("Bianchi") : QStringLiteral("Verdi"));
    // What the other program wrote in a column left alone here is kept either way.
    QCOMPARE(peek.value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("MO"));
    // After the other program's write the position is counted again, in the background.
    QVERIFY(archivetest::positionFollows(*mine.binding()));
    if (reload || how == QLatin1String("update")) {
        QCOMPARE(mine.recordCaption(), QStringLiteral("Record: 1"));
        QCOMPARE(mine.fieldText(0), reload ? QStringLiteral("Bianchi") : QStringLiteral("Verdi"));
        QCOMPARE(mine.fieldText(60), QStringLiteral("MO"));
        QVERIFY(!mine.binding()->isEdited());
    } else {
        QCOMPARE(mine.recordCaption(), QStringLiteral("Record: 2"));
    }
}

} // namespace archivetest
