#pragma once

#include "core/Esito.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// A record-selection formula of the report control: one archive column compared with one
// value, "{contatore}= 12" or "{Comune} = 'Roma'". The value is kept apart from the column
// so that it can be bound to the query, never pasted into it.
class SelectionFormula
{
public:
    // Reads text; refuses (with an Italian message) anything but {column}= number or
    // {column} = 'text', and a column that the archive does not have.
    static Esito parse(const QString &text, SelectionFormula &formula);

    // "{contatore}=" followed by the counter in the sign-column form: "{contatore}= 12".
    // Counters are 64-bit: 2^40 gives "{contatore}= 1099511627776".
    static QString forCounter(qint64 counter);
    // The formula that picks the record of a counter, as parsing forCounter(counter) gives it,
    // without the text between: what the program picks itself it never writes to read back.
    static SelectionFormula ofCounter(qint64 counter);
    // A counter's text ("12", " 1099511627776"): plain digits exactly, anything else by the
    // tolerant reading and the whole-number conversion; empty when it does not fit 64 bits.
    static std::optional<qint64> counterOf(QStringView text);

    const QString &column() const { return m_column; }
    bool comparesNumber() const { return m_comparesNumber; }
    double number() const { return m_number; }
    // The number exactly when it is written as a whole number that fits 64 bits.
    std::optional<qint64> wholeNumber() const { return m_whole; }
    const QString &text() const { return m_text; }

private:
    QString m_column;
    bool m_comparesNumber = true;
    double m_number = 0;
    std::optional<qint64> m_whole;
    QString m_text;
};
