#pragma once

#include "Esito.h"

#include <QString>

#include <utility>

// A value read from a text, or the Italian message that says why the text was refused.
template <typename T> struct Parsed
{
    T value{};
    QString errore;

    bool ok() const { return errore.isEmpty(); }
    static Parsed fatto(T v) { return {std::move(v), {}}; }
    static Parsed rifiuto(const QString &messaggio) { return {T{}, messaggio}; }
};

// Stores a value read into field when the text was taken; the refusal otherwise, with field as
// it was.
template <typename T, typename Field> Esito takeParsed(const Parsed<T> &parsed, Field &field)
{
    if (parsed.ok())
        field = parsed.value;
    return parsed.ok() ? Esito::fatto() : Esito::rifiuto(parsed.errore);
}
