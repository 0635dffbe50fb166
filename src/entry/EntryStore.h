#pragma once

#include "core/Esito.h"
#include "core/Lavoro.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

// How a number field is written into its box.
enum class NumberForm
{
    Plain,
    SignColumn
};

// How one box of the data-entry window passes to and from its job field.
struct EntryField
{
    // What kind of number the box holds, for what the window tells while the user types.
    enum class Number
    {
        None, // a text or a code letter
        Whole,
        Real,    // commas read as points
        Regional // the user's regional format
    };

    // The field's current value as box text.
    std::function<QString(const Lavoro &, NumberForm)> show;
    // Reads the box text into the field. A refusal says why and leaves the field as it was.
    std::function<Esito(Lavoro &, const QString &)> store;
    Number number = Number::None;

    explicit operator bool() const { return bool(store); }
};

// One row of an input mode: its box, caption, default text and field.
struct EntryRow
{
    enum class Default
    {
        Empty,
        Text,
        CurrentSignColumn
    };

    int box = 0; // n of Text1(n); EntryStore::descriptionBox for txtdes
    QString caption;
    Default kind = Default::Empty;
    QString defaultText;
    EntryField field; // empty for the verdict line of mode 4, which has no box
};

// The rows of the four input modes and the storing of what the user typed.
class EntryStore
{
public:
    static constexpr int descriptionBox = 14;
    using Texts = std::array<QString, 15>; // by box; index 14 is the description

    // Rows of an input mode in box order (empty for a mode other than 1 to 4).
    static const std::vector<EntryRow> &rows(int mode);
    static const EntryRow *row(int mode, int box);
    // The order in which the boxes of a mode reach the job.
    static std::vector<int> storingOrder(int mode);

    // Stores the boxes of a mode into lavoro in the storing order. Every box is read first:
    // one that its field cannot hold refuses the whole window with a message naming the box
    // and its caption, and lavoro stays exactly as it was.
    static Esito store(int mode, const Texts &texts, Lavoro &lavoro);

    // A caption as a message names it: underscore runs become one blank, no trailing "=".
    static QString readableCaption(const QString &caption);
    // A caption without its unit and symbol ("Spessore della caldana").
    static QString shortCaption(const QString &caption);

    // What the window tells while a number box holds a text that is not stored as it reads:
    // a decimal in a whole-number box, a text without a number, a value the field cannot hold
    // ("Spessore della caldana: «4,5» non è un numero intero, viene letto 4"). Empty when the
    // text is stored as it reads, when the box is empty, and for a box that is not a number.
    static QString notice(int mode, int box, const QString &text);
};
