#include "datainlettere.h"

// Placeholder until the date in words lands.
Esito datainlettere(Lavoro &)
{
    return Esito::rifiuto(QStringLiteral("errore data inizio prova di carico"));
}
