#pragma once

#include <QString>

// The outcome of an operation that may refuse: empty message means done.
struct Esito
{
    QString errore;

    bool ok() const { return errore.isEmpty(); }
    static Esito fatto() { return {}; }
    static Esito rifiuto(const QString &messaggio) { return {messaggio}; }
};
