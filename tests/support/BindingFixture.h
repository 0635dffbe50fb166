#pragma once

// A record binding with the boxes of three columns (Proprietario, Provincia, contatore), as the
// archive window binds them, on a parent of its own; its errors are collected instead of shown.

#include "archive/RecordBinding.h"
#include "storage/ArchiveColumns.h"

#include <QHash>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

class ArchiveSession;
class Dialogs;

namespace archivetest {

class BindingFixture
{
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
        QObject::connect(&binding, &RecordBinding::errorOccurred,
                         [this](int, const QString &text, bool *handled) {
                             errors << text;
                             *handled = true;
                         });
    }
    QString text(const QString &name) const { return boxes.value(name)->text(); }
    void setText(const QString &name, const QString &t) { boxes.value(name)->setText(t); }

    QWidget parent;
    RecordBinding binding;
    QHash<QString, QLineEdit *> boxes;
    QStringList errors;
};

} // namespace archivetest
