#pragma once

#include "core/Esito.h"

#include <QString>

#include <string>

// What is checked of a template before the Mustache library is given it: the library parses and
// renders sections by recursion and copies every section's text, so a template nested thousands
// of levels deep takes gigabytes or crashes the program. A template is at most maxBytes long and
// nests its sections at most maxDepth levels. Also turns the library's own error messages into
// an Italian sentence with the line, the library's words following in brackets.
class TemplateCheck
{
public:
    static constexpr qint64 maxBytes = 1024 * 1024;
    static constexpr int maxDepth = 100;

    // Refuses (naming origin) a template longer than maxBytes.
    static Esito size(qint64 bytes, const QString &origin);
    // Refuses (naming origin and the line) sections nested deeper than maxDepth, and a partial
    // tag ({{>name}}), which would render a value as a template. Tags are found as the library
    // finds them, set-delimiter tags included, so nothing nests past the count.
    static Esito nesting(const std::string &text, const QString &origin);
    // "Unclosed section "Comune" at 3" as "la sezione «Comune» aperta alla riga 1 non è chiusa
    // (Unclosed section "Comune" at 3)".
    static QString italianError(const std::string &text, const std::string &libraryMessage);
    // The 1-based line of a byte offset of text.
    static int lineOf(const std::string &text, std::size_t offset);
};
