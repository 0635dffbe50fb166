#include "ArchiviaLavoro.h"

#include "ArchiveColumns.h"
#include "ArchiveWindow.h"
#include "core/Blanks.h"
#include "core/StatoLavoro.h"
#include "core/numeri.h"
#include "ui/Dialogs.h"

#include <type_traits>

namespace {

// The first n characters, counted as the job's text fields count them (a character outside
// the basic plane is one character and never split).
QString primiCaratteri(const QString &text, int n)
{
    qsizetype end = 0;
    for (int count = 0; end < text.size() && count < n; ++count)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                text.at(end + 1).isLowSurrogate())
                   ? 2
                   : 1;
    return text.left(end);
}

QString testoColonna(const Lavoro &lavoro, const ArchiveColumn &column)
{
    return std::visit(
        [&](auto &&field) -> QString {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, ArchiveColumn::TextField>) {
                const QString text = field.get(lavoro);
                return column.limit > 0 ? primiCaratteri(text, column.limit) : text;
            } else if constexpr (std::is_same_v<T, qint16 Lavoro::*> ||
                                 std::is_same_v<T, qint32 Lavoro::*>) {
                return signColumnForm(qint32(lavoro.*field));
            } else if constexpr (std::is_same_v<T, double Lavoro::*>) {
                const QString form = signColumnForm(lavoro.*field);
                return column.form == ArchiveColumn::Form::SignColumnComma ? PuntoInVirgola(form)
                                                                           : form;
            } else {
                return QString();
            }
        },
        column.field);
}

bool haCampo(const ArchiveColumn &column)
{
    return !std::holds_alternative<std::monostate>(column.field);
}

} // namespace

ArchiveFile::Record testiArchivio(const Lavoro &lavoro)
{
    ArchiveFile::Record record;
    QList<const ArchiveColumn *> inWords; // Anno, Mese, Giorno come after the description
    for (const ArchiveColumn &column : ArchiveColumns::all()) {
        if (!haCampo(column))
            continue;
        if (column.box == ArchiveColumns::descriptionBox) {
            const QString description = lavoro.Descrizione.value();
            if (!Blanks::only(description))
                record.append({column.box, description});
            continue;
        }
        if (!column.readBack) {
            inWords << &column;
            continue;
        }
        record.append({column.box, testoColonna(lavoro, column)});
    }
    for (const ArchiveColumn *column : inWords)
        record.append({column->box, testoColonna(lavoro, *column)});
    return record;
}

void archivialavoro(StatoLavoro &stato, Dialogs &dialogs,
                    const std::function<ArchiveWindow *()> &archiveWindow, QWidget *parent)
{
    for (int gruppo = 0; gruppo < 4; ++gruppo)
        if (!stato.fatto(gruppo))
            return;
    const QString prima = QStringLiteral("PRIMA BISOGNA CHIAMARE L'ARCHIVIO");
    ArchiveWindow *window = archiveWindow();
    if (!window || !window->binding()->isOpen()) {
        // A window without an archive holds nothing: it goes, so that the next "APRI ARCHIVIO"
        // opens the file chosen then instead of showing this empty one.
        if (window)
            window->unload();
        dialogs.message(parent, prima);
        return;
    }
    if (!window->addRecord()) {
        dialogs.message(parent, prima);
        return;
    }
    // The readings reach the file with the record, in its transaction.
    window->binding()->setNewRecordReadings(stato.letture());
    for (const auto &[box, text] : testiArchivio(stato.lavoro())) {
        if (box == ArchiveColumns::descriptionBox)
            window->setDescriptionText(text);
        else
            window->setFieldText(box, text);
    }
    window->exec();
}
