/*
 * Builds one constant table that ties each archive column to its box, caption, limit, text form
 * and job field, and searches it by box number or by column name. The table is made on the first
 * call to all() and shared by every later one; both searches walk it from the start and hand out
 * pointers into it. The text form and the kind of field go together: text columns hold a getter
 * and setter pair, number columns hold a plain pointer to the job's member, and the columns with
 * no job field hold an empty alternative that code using the field has to allow for.
 */
#include "ArchiveColumns.h"

namespace {

using F = ArchiveColumn::Form;

// Makes the getter and setter for one text member of the job. Number members can be stored as bare
// member pointers, but the text ones are read and written through value() and set(), so they need
// functions. Member is a template argument rather than a function argument: it is known at compile
// time and the lambdas need not capture it, which is what lets them convert to the plain function
// pointers of TextField. With a captured member the conversion would not compile.
template <auto Member> ArchiveColumn::TextField text()
{
    // The order follows TextField, get before set. The getter's return type is deduced without any
    // reference, so the caller receives a QString of its own and not a view into the job.
    return {[](const Lavoro &l) { return (l.*Member).value(); },
            [](Lavoro &l, const QString &t) { (l.*Member).set(t); }};
}

// Entries stand in box order, but position and box number agree only up to 53. There is no box 54,
// so position 54 holds box 55, position 59 holds box 60, and the description, with key -1, comes
// last at position 60. Look a column up by its box, therefore, and don't index the list with it.
QList<ArchiveColumn> makeColumns()
{
    // Each entry follows the member order of ArchiveColumn: box, name, caption, limit, form,
    // readBack, field. The variant picks its alternative from the type of the member pointer, so
    // changing a number in Lavoro to a type that Field doesn't list stops the build here. Captions
    // are spelled out because they can't be derived from names: "Res_Studio" is shown as
    // "ResidenzaStudio". Having a field doesn't imply readBack: Anno, Mese and Giorno carry one
    // and are still marked false, as are the columns with no field. A limit of 0 also occurs on
    // text columns, such as Mese and Descrizione.
    return {
        {0, QStringLiteral("Proprietario"), QStringLiteral("Proprietario:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::Proprietario>())},
        {1, QStringLiteral("Domicilio"), QStringLiteral("Domicilio:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::Domicilio>())},
        {2, QStringLiteral("residenza"), QStringLiteral("residenza:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::residenza>())},
        {3, QStringLiteral("TipoEdificio"), QStringLiteral("TipoEdificio:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::TipoEdificio>())},
        {4, QStringLiteral("Ubicazione"), QStringLiteral("Ubicazione:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::Ubicazione>())},
        {5, QStringLiteral("Comune"), QStringLiteral("Comune:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::Comune>())},
        {6, QStringLiteral("Progettista"), QStringLiteral("Progettista:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::Progettista>())},
        {7, QStringLiteral("DirLav"), QStringLiteral("DirLav:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::DirLav>())},
        {8, QStringLiteral("Calcolatore"), QStringLiteral("Calcolatore:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::Calcolatore>())},
        {9, QStringLiteral("Impresa"), QStringLiteral("Impresa:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::Impresa>())},
        {10, QStringLiteral("datacomm"), QStringLiteral("datacomm:"), 10, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::datacomm>())},
        {11, QStringLiteral("dataconcess"), QStringLiteral("dataconcess:"), 10, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::dataconcess>())},
        {12, QStringLiteral("numconc"), QStringLiteral("numconc:"), 10, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::numconc>())},
        {13, QStringLiteral("collaudatore"), QStringLiteral("collaudatore:"), 25, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::collaudatore>())},
        {14, QStringLiteral("luce"), QStringLiteral("luce:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::luce)},
        {15, QStringLiteral("inter"), QStringLiteral("inter:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::inter)},
        {16, QStringLiteral("larghf"), QStringLiteral("larghf:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::larghf)},
        {17, QStringLiteral("altsol"), QStringLiteral("altsol:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::altsol)},
        {18, QStringLiteral("spesscal"), QStringLiteral("spesscal:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::spesscal)},
        {19, QStringLiteral("spessnerv"), QStringLiteral("spessnerv:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::spessnerv)},
        {20, QStringLiteral("vinc"), QStringLiteral("vinc:"), 1, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::vinc>())},
        {21, QStringLiteral("modelas"), QStringLiteral("modelas:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::modelas)},
        {22, QStringLiteral("tipsol"), QStringLiteral("tipsol:"), 0, F::SignColumnComma, true,
         ArchiveColumn::Field(&Lavoro::tipsol)},
        {23, QStringLiteral("distpar"), QStringLiteral("distpar:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::distpar)},
        {24, QStringLiteral("solIT"), QStringLiteral("solIT:"), 1, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::solIT>())},
        {25, QStringLiteral("avanz"), QStringLiteral("avanz:"), 1, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::avanz>())},
        {26, QStringLiteral("carmat"), QStringLiteral("carmat:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::carmat)},
        {27, QStringLiteral("carut"), QStringLiteral("carut:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::carut)},
        {28, QStringLiteral("carmagg"), QStringLiteral("carmagg:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::carmagg)},
        {29, QStringLiteral("ppc"), QStringLiteral("ppc:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::ppc)},
        {30, QStringLiteral("ppn"), QStringLiteral("ppn:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::ppn)},
        {31, QStringLiteral("ppm"), QStringLiteral("ppm:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::ppm)},
        {32, QStringLiteral("pperm1"), QStringLiteral("pperm1:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::pperm1)},
        {33, QStringLiteral("pperm2"), QStringLiteral("pperm2:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::pperm2)},
        {34, QStringLiteral("carprovamq"), QStringLiteral("carprovamq:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::carprovamq)},
        {35, QStringLiteral("carprovafascia"), QStringLiteral("carprovafascia:"), 0, F::SignColumn,
         true, ArchiveColumn::Field(&Lavoro::carprovafascia)},
        {36, QStringLiteral("pesomatcar"), QStringLiteral("pesomatcar:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::pesomatcar)},
        {37, QStringLiteral("nummatmq"), QStringLiteral("nummatmq:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::nummatmq)},
        {38, QStringLiteral("nummatot"), QStringLiteral("nummatot:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::nummatot)},
        {39, QStringLiteral("datainizio"), QStringLiteral("datainizio:"), 10, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::datainizio>())},
        {40, QStringLiteral("frecciateor"), QStringLiteral("frecciateor:"), 0, F::SignColumnComma,
         true, ArchiveColumn::Field(&Lavoro::frecciateor)},
        {41, QStringLiteral("frecciamax"), QStringLiteral("frecciamax:"), 0, F::SignColumnComma,
         true, ArchiveColumn::Field(&Lavoro::frecciamax)},
        {42, QStringLiteral("frecciafine"), QStringLiteral("frecciafine:"), 0, F::SignColumnComma,
         true, ArchiveColumn::Field(&Lavoro::frecciafine)},
        {43, QStringLiteral("datacertif"), QStringLiteral("datacertif:"), 10, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::datacertif>())},
        {44, QStringLiteral("ij"), QStringLiteral("ij:"), 0, F::SignColumn, true,
         ArchiveColumn::Field(&Lavoro::ij)},
        {45, QStringLiteral("alfa"), QStringLiteral("alfa:"), 0, F::SignColumnComma, true,
         ArchiveColumn::Field(&Lavoro::alfa)},
        {46, QStringLiteral("aa"), QStringLiteral("aa:"), 0, F::SignColumnComma, true,
         ArchiveColumn::Field(&Lavoro::aa)},
        {47, QStringLiteral("bb"), QStringLiteral("bb:"), 0, F::SignColumnComma, true,
         ArchiveColumn::Field(&Lavoro::bb)},
        {48, QStringLiteral("nomefile"), QStringLiteral("nomefile:"), 10, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::nomefile>())},
        {49, QStringLiteral("DATA"), QStringLiteral("DATA:"), 10, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::DATA>())},
        {50, QStringLiteral("Anno"), QStringLiteral("Anno:"), 25, F::Text, false,
         ArchiveColumn::Field(text<&Lavoro::Anno>())},
        {51, QStringLiteral("Mese"), QStringLiteral("Mese:"), 0, F::Text, false,
         ArchiveColumn::Field(text<&Lavoro::Mese>())},
        {52, QStringLiteral("Giorno"), QStringLiteral("Giorno:"), 0, F::Text, false,
         ArchiveColumn::Field(text<&Lavoro::Giorno>())},
        {53, QStringLiteral("contatore"), QStringLiteral("Contatore :"), 0, F::Counter, false,
         ArchiveColumn::Field(std::monostate{})},
        {55, QStringLiteral("DataNomina"), QStringLiteral("Data Nomina"), 0, F::ArchiveOnly, false,
         ArchiveColumn::Field(std::monostate{})},
        {56, QStringLiteral("DataAccettazione"), QStringLiteral("Data Accettazione"), 0,
         F::ArchiveOnly, false, ArchiveColumn::Field(std::monostate{})},
        {57, QStringLiteral("Res_Studio"), QStringLiteral("ResidenzaStudio"), 0, F::ArchiveOnly,
         false, ArchiveColumn::Field(std::monostate{})},
        {58, QStringLiteral("Ind_Studio"), QStringLiteral("Indirizzo Studio:"), 0, F::ArchiveOnly,
         false, ArchiveColumn::Field(std::monostate{})},
        {59, QStringLiteral("Iscrizione"), QStringLiteral("N. Iscr. Albo"), 0, F::ArchiveOnly,
         false, ArchiveColumn::Field(std::monostate{})},
        {60, QStringLiteral("Provincia"), QStringLiteral("Provincia:"), 0, F::ArchiveOnly, false,
         ArchiveColumn::Field(std::monostate{})},
        {-1, QStringLiteral("Descrizione"), QStringLiteral("Descrizione :"), 0, F::Text, true,
         ArchiveColumn::Field(text<&Lavoro::Descrizione>())},
    };
}

} // namespace

// Returns a reference to the one shared list, which the searches below depend on: were it returned
// by value, the pointers they give out would dangle as soon as the search ended.
const QList<ArchiveColumn> &ArchiveColumns::all()
{
    // Built on first use and not at program start, so code that runs during static initialisation
    // elsewhere can already call it. The language guarantees a single construction even when
    // several threads arrive together, and the list is const from then on, so element addresses
    // stay the same.
    static const QList<ArchiveColumn> columns = makeColumns();
    return columns;
}

// Compares the stored box number, so the gap and the description need no special case: 53 finds
// "contatore", 54 finds nothing, and descriptionKey finds "Descrizione" at the end of the list.
// The pointer belongs to the shared table; callers must not delete it.
const ArchiveColumn *ArchiveColumns::byBox(int box)
{
    for (const ArchiveColumn &c : all())
        if (c.box == box)
            return &c;
    // Reached for 54, for numbers above 60 and for negatives other than descriptionKey, so a
    // caller with an unchecked number has to test the result.
    return nullptr;
}

// Matches the column name and not the caption, and case counts: "contatore" finds box 53, while
// "Contatore" gives nullptr. The names mix cases ("Comune", "residenza", "DATA"), so pass them
// exactly as the table spells them.
const ArchiveColumn *ArchiveColumns::byName(const QString &name)
{
    for (const ArchiveColumn &c : all())
        if (c.name == name)
            return &c;
    return nullptr;
}
