/*
 * Keeps a print template within fixed bounds: its size in bytes, the nesting of its sections, the
 * size of the text it could expand to, and the depth of its HTML. nesting() and output() share one
 * tag scanner, forEachTag(), which follows the template library's syntax, delimiter changes
 * included, and stops quietly at a tag that the library itself will report. The HTML check scans
 * elements on its own and serves both a template and a rendered document. Each check returns its
 * first refusal, and italianError() words the library's own errors in the same style.
 */
#include "TemplateCheck.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Compared by value rather than through the locale, so bytes of accented UTF-8 letters, negative
// where char is signed, are simply not blank.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trimmed(const std::string &s)
{
    // Text made only of blanks leaves from equal to to, at the end, and gives an empty string.
    std::size_t from = 0;
    std::size_t to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.substr(from, to - from);
}

// "=<% %>=": the new delimiters, as the library reads them; false when it would refuse the tag.
bool setDelimiters(const std::string &contents, std::string &begin, std::string &end)
{
    // Five characters is the shortest form that can work, "=a b=": two signs, two one-character
    // delimiters and a space.
    if (contents.size() < 5 || contents.back() != '=')
        return false;
    // "=<% %>=" has 7 characters, so the 5 after the first sign are taken: "<% %>". Only a space
    // separates the two halves; with a tab alone between them the tag is refused.
    const std::string inner = trimmed(contents.substr(1, contents.size() - 2));
    const std::size_t space = inner.find(' ');
    if (space == std::string::npos)
        return false;
    const std::size_t next = inner.find_first_not_of(' ', space + 1);
    if (next == std::string::npos)
        return false;
    const std::string newBegin = inner.substr(0, space);
    // Everything after the gap counts as the closing delimiter, so a third word leaves a blank
    // inside it and valid() refuses it.
    const std::string newEnd = inner.substr(next);
    auto valid = [](const std::string &d) {
        return !d.empty() &&
               std::none_of(d.cbegin(), d.cend(), [](char c) { return c == '=' || isBlank(c); });
    };
    if (!valid(newBegin) || !valid(newEnd))
        return false;
    // Written only once both are valid: on false the caller's delimiters are unchanged.
    begin = newBegin;
    end = newEnd;
    return true;
}

// A name as a message quotes it: a tag, and its name, may be as long as the template.
QString shortened(const QString &tag)
{
    const qsizetype longest = 60;
    return tag.size() <= longest ? tag : tag.left(longest) + QStringLiteral("…");
}

} // namespace

Esito TemplateCheck::size(qint64 bytes, const QString &origin)
{
    if (bytes <= maxBytes)
        return Esito::fatto();
    return Esito::rifiuto(
        QStringLiteral("Il modello di stampa %1 è troppo grande: %2 byte, al massimo %3 "
                       "(1 MB). Un modello di stampa è una pagina HTML di pochi kB.")
            .arg(origin, QString::number(bytes), QString::number(maxBytes)));
}

// Walks the template once from left to right and calls visit for each tag with its kind, name and
// position. Empty tags and delimiter changes are handled here and never reach visit, which ends
// the walk by returning false.
void TemplateCheck::forEachTag(const std::string &text,
                               const std::function<bool(const Tag &)> &visit)
{
    std::string begin = "{{";
    std::string end = "}}";
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find(begin, position);
        if (start == std::string::npos)
            break;
        std::size_t contents = start + begin.size();
        if (contents >= text.size())
            break;
        // The triple-brace form exists only under the default delimiters; after a change, a "{"
        // behind the opening one is an ordinary character of the tag.
        const bool braces = begin == "{{" && end == "}}";
        const bool triple = braces && text[contents] == '{';
        // Both arms give a temporary string, which the reference keeps alive, so this is a copy of
        // end and not an alias of it.
        const std::string &close = triple ? std::string("}}}") : end;
        if (triple)
            ++contents;
        const std::size_t stop = text.find(close, contents);
        if (stop == std::string::npos)
            break; // the library reports the unclosed tag
        const std::string tag = trimmed(text.substr(contents, stop - contents));
        Tag found;
        found.start = start;
        // The literal text between the previous tag and this one. In "ab{{x}}cd{{y}}" the first
        // tag starts at 2 with 2 before it and moves position to 7; the second starts at 9, again
        // with 2 before it.
        found.textBefore = start - position;
        // Moved on before any continue below, so that a skipped tag cannot be found again and the
        // loop always advances.
        position = stop + close.size();
        if (tag.empty())
            continue;
        if (triple) {
            // Triple braces and "&" both insert a value unescaped, so visitors see one kind for
            // the two.
            found.kind = '&';
            found.name = tag;
        } else if (tag[0] == '=') {
            if (!setDelimiters(tag, begin, end))
                break; // the library reports the bad tag
            continue;
        } else if (std::string("#^/&!>").find(tag[0]) != std::string::npos) {
            found.kind = tag[0];
            // Blanks may follow the sign too: "{{# righe }}" has the name "righe".
            found.name = trimmed(tag.substr(1));
        } else {
            found.name = tag;
        }
        if (!visit(found))
            return;
    }
}

Esito TemplateCheck::nesting(const std::string &text, const QString &origin)
{
    // Counts open sections without comparing names. Exactly maxDepth levels pass; the next opening
    // tag is refused and its line named.
    int depth = 0;
    Esito esito;
    forEachTag(text, [&](const Tag &tag) {
        if (tag.kind == '#' || tag.kind == '^') {
            if (++depth > maxDepth) {
                esito = Esito::rifiuto(
                    QStringLiteral("Il modello di stampa %1 non è valido:\nalla riga %2 le "
                                   "sezioni sono annidate oltre %3 livelli.")
                        .arg(origin, QString::number(lineOf(text, tag.start)),
                             QString::number(maxDepth)));
                return false;
            }
        } else if (tag.kind == '/' && depth > 0) {
            // A closing tag with nothing open is ignored here, as a mismatch is an error the
            // library reports; the count must not go below zero, or later sections would seem
            // shallower.
            --depth;
        } else if (tag.kind == '>') {
            // The library would render the value of that name as a template of its own: an
            // archive text would become template code, nested or recursive beyond any bound.
            esito = Esito::rifiuto(
                QStringLiteral("Il modello di stampa %1 non è valido:\nalla riga %2 il tag "
                               "«>%3» include un altro modello, e un modello di stampa non ne "
                               "può includere.")
                    .arg(origin, QString::number(lineOf(text, tag.start)),
                         shortened(QString::fromStdString(tag.name))));
            return false;
        }
        return true;
    });
    return esito;
}

Esito TemplateCheck::output(const std::string &text, const OutputSizes &sizes,
                            const QString &origin)
{
    // Counted in doubles: a hostile template's products overflow any whole number.
    QList<double> repeats{1.0};
    QList<std::size_t> sections; // where the open sections start
    // An estimate made without rendering. The last entry of repeats is the product of all open
    // sections: 20 rows inside 30 groups give 1, 30, 600, so 10 bytes of text in there count as
    // 6000.
    double bytes = 0;
    Esito esito;
    // Named at the innermost section open there: the text that repeats.
    auto tooLarge = [&](std::size_t at) {
        if (!sections.isEmpty())
            at = sections.last();
        esito = Esito::rifiuto(
            QStringLiteral("Il modello di stampa %1 non è valido:\nalla riga %2 le sezioni "
                           "ripetute annidate darebbero un documento di oltre %3 MB (oltre %4 "
                           "ripetizioni o %3 MB di testo).")
                .arg(origin, QString::number(lineOf(text, at)),
                     QString::number(maxOutputBytes / (1024 * 1024)),
                     QString::number(maxRepetitions)));
        // False for the visitors to pass on, which ends the walk at the first excess.
        return false;
    };
    std::size_t end = 0;
    forEachTag(text, [&](const Tag &tag) {
        // The text before a tag belongs to the level open so far, so it must be counted before the
        // tag opens or closes a section.
        bytes += repeats.last() * double(tag.textBefore);
        end = tag.start;
        if (tag.kind == '#' || tag.kind == '^') {
            // A section counts at least once even when it has no repetitions, so its content is
            // never multiplied by zero; an inverted section is shown at most once.
            const double times =
                tag.kind == '#' ? double(std::max<qint64>(1, sizes.repetitions(tag.name))) : 1.0;
            repeats << repeats.last() * times;
            sections << tag.start;
            if (repeats.last() > double(maxRepetitions))
                return tooLarge(tag.start);
        } else if (tag.kind == '/') {
            // repeats always holds one entry more than sections. The base factor 1 is never
            // removed, so last() stays valid even after a surplus closing tag.
            if (repeats.size() > 1) {
                repeats.removeLast();
                sections.removeLast();
            }
        } else if (tag.kind == 0 || tag.kind == '&') {
            bytes += repeats.last() * double(sizes.length(tag.name));
        }
        return bytes <= double(maxOutputBytes) || tooLarge(tag.start);
    });
    // What is left from the start of the last visited tag is added once, the tag's own characters
    // included; without tags that is the whole text.
    if (esito.ok() &&
        bytes + double(text.size() - std::min(end, text.size())) > double(maxOutputBytes))
        tooLarge(end);
    return esito;
}

int TemplateCheck::lineOf(const std::string &text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + int(std::count(text.cbegin(), text.cbegin() + qsizetype(offset), '\n'));
}

QString TemplateCheck::italianError(const std::string &text, const std::string &libraryMessage)
{
    const QString message = QString::fromStdString(libraryMessage);
    // A message such as: Unclosed section "righe" at 57, gives the kind, the name and the offset,
    // which lineOf() turns into a line. Wording that does not fit is quoted whole instead of being
    // lost.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^(Unclosed tag|Unclosed section|Unopened section|Invalid set )re"
                       R"re(delimiter tag)(?: "(.*)")? at (\d+)$)re"));
    const QRegularExpressionMatch match = pattern.match(message);
    if (!match.hasMatch())
        return QStringLiteral("il modello contiene un errore (%1)").arg(message);
    const int line = lineOf(text, match.captured(3).toULongLong());
    const QString kind = match.captured(1);
    const QString name = match.captured(2);
    QString sentence;
    if (kind == QLatin1String("Unclosed tag"))
        sentence = QStringLiteral("un segno di apertura alla riga %1 non è chiuso").arg(line);
    else if (kind == QLatin1String("Unclosed section"))
        sentence = QStringLiteral("la sezione «%1» aperta alla riga %2 non è chiusa")
                       .arg(name, QString::number(line));
    else if (kind == QLatin1String("Unopened section"))
        sentence = QStringLiteral("la sezione «%1» chiusa alla riga %2 non è mai stata aperta")
                       .arg(name, QString::number(line));
    else
        sentence = QStringLiteral("il cambio dei delimitatori alla riga %1 non è valido").arg(line);
    return sentence + QStringLiteral(" (") + message + QLatin1Char(')');
}

namespace {

bool isNameCharacter(char c)
{
    // The cast is needed because isalnum is undefined for a negative char other than EOF, which a
    // UTF-8 byte can be.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Elements that take no end tag, or whose end tag may be left out: they nest nothing for sure.
bool nestsNothingForSure(const std::string &name)
{
    // Names are in lower case, as markup() passes them. If "li" or "td" counted as a level, a long
    // flat list written without end tags would look deeply nested.
    static const std::set<std::string> names = {
        "area",    "base",  "br",     "col",    "embed",    "hr",    "img",   "input", "link",
        "meta",    "param", "source", "track",  "wbr",      "p",     "li",    "dt",    "dd",
        "tr",      "td",    "th",     "option", "optgroup", "thead", "tbody", "tfoot", "colgroup",
        "caption", "rt",    "rp",     "html",   "head",     "body"};
    return names.count(name) > 0;
}

} // namespace

// Keeps two running counts, of open elements and of open tables, without matching names. A table
// raises both: "<table><tr><td><table>" gives depth 2 and tables 2, as rows and cells are not
// counted.
Esito TemplateCheck::markup(const std::string &html, const QString &origin, bool rendered)
{
    int depth = 0;
    int tables = 0;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        // Elements inside a comment do not count. The scan resumes at its end, and a comment that
        // never ends leaves nothing more to check.
        if (html.compare(at, 4, "<!--") == 0) {
            at = html.find("-->", at + 4);
            if (at == std::string::npos)
                break;
            continue;
        }
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        std::size_t nameEnd = at + (closing ? 2 : 1);
        while (nameEnd < html.size() && isNameCharacter(html[nameEnd]))
            ++nameEnd;
        std::string name = html.substr(at + (closing ? 2 : 1), nameEnd - at - (closing ? 2 : 1));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (name.empty())
            continue; // "<!DOCTYPE", "<?", or a "<" of the text
        const std::size_t end = html.find('>', nameEnd);
        const bool selfClosed = end != std::string::npos && end > 0 && html[end - 1] == '/';
        if (name == "table")
            tables += closing ? -1 : (selfClosed ? 0 : 1);
        if (!nestsNothingForSure(name) && !selfClosed)
            depth += closing ? -1 : 1;
        // Surplus end tags are dropped; a negative count would otherwise hide as many real levels
        // opened later.
        depth = std::max(depth, 0);
        tables = std::max(tables, 0);
        if (depth <= maxMarkupDepth && tables <= maxTableDepth)
            continue;
        const QString limits =
            QStringLiteral("gli elementi HTML sono annidati oltre %1 livelli o "
                           "le tabelle oltre %2")
                .arg(QString::number(maxMarkupDepth), QString::number(maxTableDepth));
        // A line of the rendered document means nothing in the template, so this message names the
        // likely cause in place of a line.
        if (rendered)
            return Esito::rifiuto(
                QStringLiteral("Il modello di stampa %1 non è valido:\nnel documento che ne "
                               "risulta %2: una sezione ripetuta apre elementi che non chiude.")
                    .arg(origin, limits));
        return Esito::rifiuto(
            QStringLiteral("Il modello di stampa %1 non è valido:\nalla riga %2 %3.")
                .arg(origin, QString::number(lineOf(html, at)), limits));
    }
    return Esito::fatto();
}
