#include "calcoli.h"

// Placeholder until the calculations land.
Esito calcsezione(StatoLavoro &)
{
    return Esito::rifiuto(QStringLiteral("calcolo non disponibile"));
}

RisultatoProva calcprova(StatoLavoro &, const QString &, const QString &)
{
    return {Esito::rifiuto(QStringLiteral("calcolo non disponibile")), {}};
}

QString verificaprova(StatoLavoro &stato, const QString &, const QString &)
{
    stato.segnaFatto(StatoLavoro::Lettura);
    return QStringLiteral("PROVA NON VALIDA");
}
