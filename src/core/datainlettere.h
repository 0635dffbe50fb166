#pragma once

#include "Esito.h"
#include "Lavoro.h"

// The start date datainizio written out in Italian words into Anno, Mese and Giorno. On a
// fault the refusal carries "errore data inizio prova di carico"; fields stored before the
// fault keep their new values.
Esito datainlettere(Lavoro &lavoro);
