#pragma once

// A record binding with the boxes of three columns (Proprietario, Provincia, contatore), as the
// archive window binds them, on a parent of its own; its errors are collected instead of shown,
// and a test may answer whether the edits are kept.

#include "archive/RecordBinding.h"
#include "storage/ArchiveColumns.h"

#include <QHash>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <functional>

class ArchiveSession;
class Dialogs;

namespace archivetest {

class BindingFixture
{
    // The binding's own answers, but its errors into errors and keepEdits from the fixture.
    struct Answers : RecordQuestions
    {
        explicit Answers(BindingFixture &f) : fixture(f) {}
        bool showError(int, const QString &text) override
        {
            fixture.errors << text;
            return true;
        }
        bool keepEdits(Action action) override
        {
            return fixture.keepEdits ? fixture.keepEdits(action) : true;
        }
        BindingFixture &fixture;
    };

public:
    explicit BindingFixture(const QString &file, int busyTimeoutMs, Dialogs *dialogs = nullptr,
                            ArchiveSession *session = nullptr)
        : binding(dialogs, &parent)
    {
        for (const QString &name : {QStringLiteral("Proprietario"), QStringLiteral("Provincia"),
                                    QStringLiteral("contatore")}) {
            auto *box = new QLineEdit(&parent);
            boxes.insert(name, box);
            binding.bindBox(box, *ArchiveColumns::byName(name));
        }
        binding.setDatabaseName(file);
        binding.setBusyTimeout(busyTimeoutMs);
        binding.setSession(session);
        binding.setQuestions(&answers);
    }
    QString text(const QString &name) const { return boxes.value(name)->text(); }
    void setText(const QString &name, const QString &t) { boxes.value(name)->setText(t); }

    QWidget parent;
    RecordBinding binding;
    QHash<QString, QLineEdit *> boxes;
    QStringList errors;
    std::function<bool(RecordBinding::Action)> keepEdits; // none: the edits are kept
    Answers answers{*this};
};

} // namespace archivetest
