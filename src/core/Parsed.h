#pragma once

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
