#pragma once

#include "core/Esito.h"

#include <QString>

#include <functional>
#include <string>

// What is checked of a template before the Mustache library is given it: the library parses and
// renders sections by recursion and copies every section's text, so a template nested thousands
// of levels deep takes gigabytes or crashes the program. A template is at most maxBytes long and
// nests its sections at most maxDepth levels. A template whose repeated sections (the rows of a
// test report) would, nested in each other, repeat their text more than maxRepetitions times
// or make more than maxOutputBytes of text is refused before rendering. Also turns the library's
// own error messages into an Italian sentence with the line, the library's words following in
// brackets.
class TemplateCheck
{
public:
    static constexpr qint64 maxBytes = 1024 * 1024;
    static constexpr int maxDepth = 100;
    static constexpr qint64 maxRepetitions = 1000000;
    static constexpr qint64 maxOutputBytes = 16 * 1024 * 1024;
    // The text layout lays nested elements out by recursion, and nested tables again for every
    // level: thousands of them crash it, hundreds take minutes.
    static constexpr int maxMarkupDepth = 100;
    static constexpr int maxTableDepth = 16;

    // What a section or a tag of a name gives when rendered: how many times a section repeats
    // (the largest list of that name; 1 for a text or a flag) and how long a value is (the
    // longest of that name, escaped; 0 for none).
    struct OutputSizes
    {
        std::function<qint64(const std::string &)> repetitions;
        std::function<qint64(const std::string &)> length;
    };

    // Refuses (naming origin) a template longer than maxBytes.
    static Esito size(qint64 bytes, const QString &origin);
    // Refuses (naming origin and the line) sections nested deeper than maxDepth, and a partial
    // tag ({{>name}}), which would render a value as a template. Tags are found as the library
    // finds them, set-delimiter tags included, so nothing nests past the count.
    static Esito nesting(const std::string &text, const QString &origin);
    // Refuses (naming origin and the line) HTML elements nested deeper than maxMarkupDepth, or
    // tables deeper than maxTableDepth: in the template itself, or (rendered) in the document it
    // gives, where a repeated section may open elements it does not close. Elements whose end
    // tag may be left out (p, li, td, ...) and empty ones (br, img, ...) do not count.
    static Esito markup(const std::string &html, const QString &origin, bool rendered);
    // Refuses (naming origin and the line) a template that would repeat its text more than
    // maxRepetitions times, or render more than maxOutputBytes, with these sizes.
    static Esito output(const std::string &text, const OutputSizes &sizes, const QString &origin);
    // "Unclosed section "Comune" at 3" as "la sezione «Comune» aperta alla riga 1 non è chiusa
    // (Unclosed section "Comune" at 3)".
    static QString italianError(const std::string &text, const std::string &libraryMessage);
    // The 1-based line of a byte offset of text.
    static int lineOf(const std::string &text, std::size_t offset);

private:
    // A tag as the library reads it: where it starts, the text since the previous tag, its kind
    // ('#', '^', '/', '&' also for a triple tag, '!', '>', or 0 for a value) and its name.
    struct Tag
    {
        std::size_t start = 0;
        std::size_t textBefore = 0;
        char kind = 0;
        std::string name;
    };
    // Visits the tags in order, set-delimiter tags applied; stops when visit gives false.
    static void forEachTag(const std::string &text, const std::function<bool(const Tag &)> &visit);
};
