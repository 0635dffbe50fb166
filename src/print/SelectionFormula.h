#pragma once

#include "core/Esito.h"

#include <QString>
#include <QtGlobal>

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
    static QString forCounter(qint32 counter);

    const QString &column() const { return m_column; }
    bool comparesNumber() const { return m_comparesNumber; }
    double number() const { return m_number; }
    const QString &text() const { return m_text; }

private:
    QString m_column;
    bool m_comparesNumber = true;
    double m_number = 0;
    QString m_text;
};
