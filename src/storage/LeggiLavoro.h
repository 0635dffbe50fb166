#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class StatoLavoro;
struct Lavoro;

// Reading an archive record back into the job. The record comes as the texts of its boxes:
// box number -> text, the description under ArchiveColumns::descriptionKey.
using RecordTexts = QHash<int, QString>;

// Marks done the groups the record (or the job as it is before the copy) holds: geometry when
// box 14 is not empty or luce > 0, loads by box 35 or carprovafascia, personal data by box 0
// or Proprietario, reading by box 40 or frecciateor. Never clears a flag.
void segnagruppi(StatoLavoro &stato, const RecordTexts &texts);

// Copies the boxes into the job field by field, then writes the start date in words. A number
// that does not fit its field leaves that field as it was and is reported; the other fields
// are still copied. Returns the messages for the user (none when all went well).
QStringList leggilavoro(Lavoro &lavoro, const RecordTexts &texts);

// "Leggi": the owner of box 0 as the current-job marker, segnagruppi, then leggilavoro.
QStringList readRecord(StatoLavoro &stato, const RecordTexts &texts);
