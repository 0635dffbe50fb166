#pragma once

#include <QLocale>

class QCoreApplication;

// Qt's own texts (the file dialog's "Cerca in:", "Annulla", the buttons of every message and
// input box) in the language of the user's settings, from the translations Debian installs
// with qt6-translations-l10n. False when there are none for that language (English needs none);
// the program then shows Qt's English texts.
bool installQtTranslations(QCoreApplication &app, const QLocale &locale = QLocale());
