#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QLocale>

// Puts the C library (setlocale) and Qt (QLocale::setDefault) under one locale for the length
// of a test row, and puts back what was there before. A locale the machine lacks is a failure
// that names it: a row meant for it_IT.UTF-8 must never pass quietly under C.
//
//     QFETCH(QByteArray, locale);
//     ROW_LOCALE(locale);
class RowLocale
{
public:
    explicit RowLocale(const QByteArray &name);
    ~RowLocale();
    RowLocale(const RowLocale &) = delete;
    RowLocale &operator=(const RowLocale &) = delete;

    bool ok() const { return m_problem.isEmpty(); }
    // Why the locale could not be used, naming it and the command that makes it.
    const QByteArray &problem() const { return m_problem; }

    // The locales the users' numbers are tried under: the suite's own it_IT.UTF-8 first.
    static QByteArrayList all();
    // Empty when the process runs under the locale its environment names (LANG, LC_ALL);
    // otherwise why not, as when the machine has not generated it.
    static QByteArray environmentProblem();

private:
    QByteArray m_savedC;
    QLocale m_savedQt;
    QByteArray m_problem;
};

#define ROW_LOCALE(name)                                                                           \
    const RowLocale rowLocale(name);                                                               \
    if (!rowLocale.ok())                                                                           \
    QFAIL(rowLocale.problem().constData())
