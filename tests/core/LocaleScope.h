#pragma once

// The regional settings of the C library and of Qt set for a while, and put back as they were.

#include <QLocale>

#include <clocale>
#include <string>

class LocaleScope
{
public:
    // name: "it_IT.UTF-8" and the like; ok() is false when the machine lacks it.
    explicit LocaleScope(const char *name)
        : m_previous(std::setlocale(LC_ALL, nullptr)), m_previousQt(QLocale())
    {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
        if (m_ok)
            QLocale::setDefault(QLocale(QString::fromLatin1(name).left(5)));
    }
    ~LocaleScope()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        QLocale::setDefault(m_previousQt);
    }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    QLocale m_previousQt;
    bool m_ok = false;
};
