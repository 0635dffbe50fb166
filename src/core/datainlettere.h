#pragma once

#include "Esito.h"
#include "Lavoro.h"

#include <QString>

#include <optional>

// The start date datainizio written out in Italian words into Anno, Mese and Giorno. On a
// fault the refusal carries "errore data inizio prova di carico"; fields stored before the
// fault keep their new values.
Esito datainlettere(Lavoro &lavoro);

// The start date in words as a document prints it, in correct Italian: "primo" for the first
// day, the vowel of the tens dropped before "uno" and "otto" ("ventuno", "novantotto"), that of
// "cento" before "ottanta", and the accent of a compound ending in "tre" ("ventitré",
// "duemilatré"). The archive keeps the words of datainlettere as they always were; only what
// is printed reads this way. Empty exactly when datainlettere refuses the date or leaves a
// part without words (a year of three digits).
struct DataInParole
{
    QString giorno, mese, anno;
};
std::optional<DataInParole> dataInParole(const QString &datainizio);

// A whole number from 1 to 2999 in Italian words, as dataInParole writes them; empty outside.
QString numeroInParole(int numero);
