/*
 * Switches the C library and then Qt to one locale, and restores both on destruction, even after a
 * failed switch. Both settings are process-wide, so nested objects must end in reverse order. A
 * separate check compares the numeric locale in force with the one the environment names.
 */
#include "RowLocale.h"

#include <clocale>
#include <cstdlib>

namespace {

QByteArray missing(const QByteArray &name)
{
    return "the locale " + name +
           " is not generated on this machine: run scripts/setup (it runs locale-gen)";
}

QByteArray environmentLocale()
{
    // This is setlocale's own precedence, and an empty variable counts as unset: LC_ALL="" with
    // LANG=it_IT.UTF-8 gives it_IT.UTF-8.
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

} // namespace

RowLocale::RowLocale(const QByteArray &name)
    : m_savedC(std::setlocale(LC_ALL, nullptr)), m_savedQt(QLocale())
{
    if (!std::setlocale(LC_ALL, name.constData())) {
        m_problem = missing(name);
        return;
    }
    const QLocale qt(QString::fromLatin1(name));
    // QLocale falls back to C for a name it cannot resolve, which is right only for names like
    // C.UTF-8.
    if (qt.language() == QLocale::C && !name.startsWith("C")) {
        m_problem = "Qt does not know the locale " + name;
        return;
    }
    QLocale::setDefault(qt);
}

RowLocale::~RowLocale()
{
    std::setlocale(LC_ALL, m_savedC.constData());
    QLocale::setDefault(m_savedQt);
}

QByteArrayList RowLocale::all()
{
    return {"it_IT.UTF-8", "C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"};
}

QByteArray RowLocale::environmentProblem()
{
    const QByteArray wanted = environmentLocale();
    // What setlocale(LC_ALL, "") gave the process at start-up: a locale that is not there
    // leaves it silently under "C".
    const QByteArray actual = std::setlocale(LC_NUMERIC, nullptr);
    // Spelling differences must not count as a mismatch: it_IT.UTF-8 and it_IT.utf8 both become
    // it_it.utf8.
    const auto bare = [](QByteArray n) {
        n = n.toLower();
        n.replace("utf-8", "utf8");
        return n;
    };
    if (bare(actual) == bare(wanted))
        return {};
    return "the suite runs under " + wanted + " but the C library is under " + actual + ": " +
           missing(wanted);
}
