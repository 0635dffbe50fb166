/*
 * Binds the numbered boxes of four data-entry windows to the members of a job, and moves text
 * between the two in both directions. Each mode from 1 to 4 has a table of rows, and a row with a
 * field carries a pair of closures: one shows the member as text, the other reads text into it or
 * refuses with a reason. The closures hold only a pointer to member, so the same table works on
 * the real job and on scratch copies. While the user types, a box can be tried on an empty job to
 * see how its text would be read; on storing, the whole window is tried on a copy before the job
 * is replaced.
 */
#include "EntryStore.h"

#include "core/Blanks.h"
#include "core/numeri.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

QString tooLarge(const QString &text)
{
    return QStringLiteral("il numero «%1» è troppo grande").arg(text.trimmed());
}

// The limits come from the field's type, so for a qint16 the message reads "tra -32768 e 32767".
// It also serves texts whose value is too large for a real, since the reader and the conversion
// both answer with an empty result.
template <typename T> QString outOfRange(const QString &text)
{
    return QStringLiteral("«%1» non è un numero intero tra %2 e %3")
        .arg(text.trimmed(), QString::number(std::numeric_limits<T>::min()),
             QString::number(std::numeric_limits<T>::max()));
}

// Tolerant reading, then the whole-number conversion into a 16-bit integer.
EntryField intero(qint16 Lavoro::*member)
{
    return {[member](const Lavoro &l, NumberForm form) {
                return form == NumberForm::Plain ? plainForm(qint32(l.*member))
                                                 : signColumnForm(qint32(l.*member));
            },
            [member](Lavoro &l, const QString &text) {
                // Reading stops at the first character that does not fit, then the value is
                // rounded with ties to even: "12.5" stores 12, "13.5" stores 14, and "12,7" stores
                // 12 because the comma ends the number. A text with no digits, the empty one
                // included, stores 0 without a refusal. "40000" is refused.
                const std::optional<double> value = readNumber(text);
                const std::optional<qint16> whole = value ? toInteger(*value) : std::nullopt;
                if (!whole)
                    return Esito::rifiuto(outOfRange<qint16>(text));
                // Assigned only once the value is known to fit, so a refusal leaves the member as
                // it was.
                l.*member = *whole;
                return Esito::fatto();
            },
            EntryField::Number::Whole};
}

// Tolerant reading, then the whole-number conversion into a 32-bit long.
EntryField lungo(qint32 Lavoro::*member)
{
    return {[member](const Lavoro &l, NumberForm form) {
                return form == NumberForm::Plain ? plainForm(l.*member) : signColumnForm(l.*member);
            },
            [member](Lavoro &l, const QString &text) {
                // The wider range is needed by the elasticity modulus, whose default of 200000
                // does not fit 16 bits; 3000000000 is still refused.
                const std::optional<double> value = readNumber(text);
                const std::optional<qint32> whole = value ? toLong(*value) : std::nullopt;
                if (!whole)
                    return Esito::rifiuto(outOfRange<qint32>(text));
                l.*member = *whole;
                return Esito::fatto();
            },
            EntryField::Number::Whole};
}

QString realText(double value, NumberForm form)
{
    return form == NumberForm::Plain ? plainForm(value) : signColumnForm(value);
}

// A real that may carry a decimal comma: every comma becomes a point, then tolerant reading.
EntryField realeConVirgola(double Lavoro::*member)
{
    return {[member](const Lavoro &l, NumberForm form) { return realText(l.*member, form); },
            [member](Lavoro &l, const QString &text) {
                // Without the replacement "1,5" would stop at the comma and store 1. A text with
                // both separators is cut short instead: "1.234,5" becomes "1.234.5" and reads as
                // 1.234. An empty text stores 0.
                const std::optional<double> value = readNumber(VirgolaInPunto(text));
                if (!value)
                    return Esito::rifiuto(tooLarge(text));
                l.*member = *value;
                return Esito::fatto();
            },
            EntryField::Number::Real};
}

// A real written in the user's regional number format, the reverse of the plain form.
EntryField realeRegionale(double Lavoro::*member)
{
    return {[member](const Lavoro &l, NumberForm form) { return realText(l.*member, form); },
            [member](Lavoro &l, const QString &text) {
                // Stricter than the other number fields: the whole text must be a number in the
                // current locale, and group separators are refused, so under Italian settings
                // "4,53" is accepted and "4.530" is not.
                const std::optional<double> value = readRegional(text);
                if (!value) {
                    // The reader gives the same empty result for a blank box and for a malformed
                    // number; they are told apart here so that the user gets the right message.
                    if (text.trimmed().isEmpty())
                        return Esito::rifiuto(QStringLiteral("la casella è vuota"));
                    return Esito::rifiuto(
                        QStringLiteral("«%1» non è un numero (separatore decimale «%2»)")
                            .arg(text.trimmed(), QLocale().decimalPoint()));
                }
                l.*member = *value;
                return Esito::fatto();
            },
            EntryField::Number::Regional};
}

// The text as typed, padded or cut to the field's width.
template <int N> EntryField testo(FixedText<N> Lavoro::*member)
{
    // The number form is ignored because the member is already text. Storing cannot refuse, so a
    // date or a licence number is kept without any check of its form.
    return {[member](const Lavoro &l, NumberForm) { return (l.*member).value(); },
            [member](Lavoro &l, const QString &text) {
                (l.*member).set(text);
                return Esito::fatto();
            }};
}

// A one-letter code: the first character of the text, blanks trimmed at both ends or as typed.
EntryField codice(FixedText<1> Lavoro::*member, bool trimmed)
{
    // Only one character is kept, so trimming decides which: " S" stores "S" when trimmed, but a
    // blank when taken as typed.
    return {[member](const Lavoro &l, NumberForm) { return (l.*member).value(); },
            [member, trimmed](Lavoro &l, const QString &text) {
                (l.*member).set(trimmed ? Blanks::trimmed(text).toString() : text);
                return Esito::fatto();
            }};
}

EntryRow withDefault(int box, const QString &caption, const QString &text, EntryField field)
{
    return {box, caption, EntryRow::Default::Text, text, std::move(field)};
}

EntryRow noDefault(int box, const QString &caption, EntryField field)
{
    return {box, caption, EntryRow::Default::Empty, QString(), std::move(field)};
}

std::vector<EntryRow> geometria()
{
    using L = Lavoro;
    // Default texts go through the same readers as typed ones, so each must suit its field. "0.5"
    // for box 11 works under every regional setting because that field reads the point as decimal
    // separator whatever the locale.
    return {
        noDefault(0, QStringLiteral("Luce del solaio_______________<cm.>_L="), intero(&L::luce)),
        withDefault(1, QStringLiteral("Interasse delle nervature________<cm.>_I="),
                    QStringLiteral("50"), intero(&L::inter)),
        withDefault(2, QStringLiteral("Larghezza della fascia_________<cm.>_B="),
                    QStringLiteral("100"), intero(&L::larghf)),
        withDefault(3, QStringLiteral("Altezza del solaio_____________<cm.>_H="),
                    QStringLiteral("24"), intero(&L::altsol)),
        withDefault(4, QStringLiteral("Spessore della caldana________ <cm.>_s="),
                    QStringLiteral("4"), intero(&L::spesscal)),
        withDefault(5, QStringLiteral("Spessore della nervatura______ <cm.>b0="),
                    QStringLiteral("8"), intero(&L::spessnerv)),
        withDefault(6, QStringLiteral("Vincolo della nervatura___ A/S/I______K="),
                    QStringLiteral("S"), codice(&L::vinc, true)),
        withDefault(7, QStringLiteral("Modulo di elasticità________<Kg/cm.>_E="),
                    QStringLiteral("200000"), lungo(&L::modelas)),
        withDefault(8, QStringLiteral("Peso di un mattone___________<Kg.>PM="),
                    QStringLiteral("14"), intero(&L::carmat)),
        withDefault(9, QStringLiteral("Carico Utile o di Esercizio______<Kg.>PU="),
                    QStringLiteral("150"), intero(&L::carut)),
        withDefault(10, QStringLiteral("Maggiorazione per la prova_____<Kg.>PS="),
                    QStringLiteral("50"), intero(&L::carmagg)),
        withDefault(11, QStringLiteral("Tipo di solaio  Jy/Jx  (monolitico)________="),
                    QStringLiteral("0.5"), realeConVirgola(&L::tipsol)),
        noDefault(12, QStringLiteral("Distanza da parete laterale _____<cm.>__="),
                  realeConVirgola(&L::distpar)),
        withDefault(13, QStringLiteral("Solaio  Terminale/Intermedio T/I________="),
                    QStringLiteral("T"), codice(&L::solIT, true)),
    };
}

std::vector<EntryRow> carichi()
{
    using L = Lavoro;
    // Box 0 is built by hand because its default is neither a fixed text nor empty, the two cases
    // the helpers cover. Boxes 5 to 8 can receive texts in sign-column form, such as " 12"; the
    // tolerant reader skips the leading blank.
    return {
        {0, QStringLiteral("Peso Proprio _________________ <Kg.>__="),
         EntryRow::Default::CurrentSignColumn, QString(), intero(&L::pp)},
        withDefault(1, QStringLiteral("Carico Permanente (int,mass,pav)Kg.>____ ="),
                    QStringLiteral("120"), intero(&L::pperm1)),
        withDefault(2, QStringLiteral("Carico Permanente (tramezzi)____Kg.>____="),
                    QStringLiteral("0"), intero(&L::pperm2)),
        withDefault(3, QStringLiteral("Stato avanz. lavori Compl./Rust.________="),
                    QStringLiteral("C"), codice(&L::avanz, false)),
        withDefault(4, QStringLiteral("Peso di 1 elemento di carico______<Kg.>__="),
                    QStringLiteral("30"), intero(&L::pesomatcar)),
        noDefault(5, QStringLiteral("Carico da applicare per mq.______ <Kg.>__="),
                  intero(&L::carprovamq)),
        noDefault(6, QStringLiteral("Carico per tutta le fascia________  <Kg.>__="),
                  intero(&L::carprovafascia)),
        noDefault(7, QStringLiteral("Numero di elementi per mq.______  < N.>__="),
                  intero(&L::nummatmq)),
        noDefault(8, QStringLiteral("Numero di elementi Totale_______  < N.>__="),
                  intero(&L::nummatot)),
    };
}

std::vector<EntryRow> anagrafica()
{
    using L = Lavoro;
    return {
        noDefault(0, QStringLiteral("PROPRIETARIO"), testo(&L::Proprietario)),
        noDefault(1, QStringLiteral("Domicilio  :"), testo(&L::Domicilio)),
        noDefault(2, QStringLiteral("Comune di  :"), testo(&L::residenza)),
        noDefault(3, QStringLiteral("TIPO DI EDIFICIO"), testo(&L::TipoEdificio)),
        noDefault(4, QStringLiteral("Ubicazione :"), testo(&L::Ubicazione)),
        noDefault(5, QStringLiteral("Comune di  :"), testo(&L::Comune)),
        noDefault(6, QStringLiteral("Commiss. Ed. del:"), testo(&L::datacomm)),
        noDefault(7, QStringLiteral("Concess. Ed. del:"), testo(&L::dataconcess)),
        noDefault(8, QStringLiteral("Concess. Ed.  N.:"), testo(&L::numconc)),
        noDefault(9, QStringLiteral("PROGETTISTA:"), testo(&L::Progettista)),
        noDefault(10, QStringLiteral("DIRETTORE L."), testo(&L::DirLav)),
        noDefault(11, QStringLiteral("CALCOLATORE:"), testo(&L::Calcolatore)),
        noDefault(12, QStringLiteral("IMPRESA    :"), testo(&L::Impresa)),
        noDefault(13, QStringLiteral("COLLAUDATORE"), testo(&L::collaudatore)),
        noDefault(EntryStore::descriptionBox, QStringLiteral("DESCR.DELL'OPERA"),
                  testo(&L::Descrizione)),
    };
}

std::vector<EntryRow> lettura()
{
    using L = Lavoro;
    // Box 0 takes the regional format and refuses an empty text, while boxes 2 and 3 take comma or
    // point and read an empty text as 0. Box 4 has an empty field, so code that walks the rows
    // must test the field before calling it.
    return {
        noDefault(0, QStringLiteral("Freccia teorica _______________<mm.>="),
                  realeRegionale(&L::frecciateor)),
        noDefault(1, QStringLiteral("DATA di inizio carico________________="),
                  testo(&L::datainizio)),
        noDefault(2, QStringLiteral("Freccia massima di lettura____  <mm.>__="),
                  realeConVirgola(&L::frecciamax)),
        noDefault(3, QStringLiteral("Freccia di fine carico________  <mm.>__="),
                  realeConVirgola(&L::frecciafine)),
        noDefault(4, QString(), EntryField{}), // the verdict line, no box
        noDefault(5, QStringLiteral("DATA del CERTIFICATO DI COLLAUDO="), testo(&L::datacertif)),
    };
}

} // namespace

const std::vector<EntryRow> &EntryStore::rows(int mode)
{
    // Built once, on the first call, and kept until the program ends, so the references and row
    // pointers handed out stay valid. Slot 0 is an empty table that answers for every mode outside
    // 1 to 4.
    static const std::array<std::vector<EntryRow>, 5> tables = {
        std::vector<EntryRow>{}, geometria(), carichi(), anagrafica(), lettura()};
    return tables[(mode >= 1 && mode <= 4) ? mode : 0];
}

const EntryRow *EntryStore::row(int mode, int box)
{
    // Searched by box number and not by position, because the description row takes its number
    // from a constant. An unknown mode has no rows and so gives a null pointer.
    for (const EntryRow &r : rows(mode)) {
        if (r.box == box)
            return &r;
    }
    return nullptr;
}

std::vector<int> EntryStore::storingOrder(int mode)
{
    // Must list every box of the mode's table that has a field: one left out would still be
    // checked when the window is stored, but its value would be dropped silently. Box 4 of mode 4
    // is absent because it has no field.
    switch (mode) {
    case 1:
        // The loads of the geometric group come last.
        return {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 8, 9, 10};
    case 2:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8};
    case 3:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, descriptionBox};
    case 4:
        return {0, 1, 2, 3, 5};
    default:
        return {};
    }
}

QString EntryStore::readableCaption(const QString &caption)
{
    // "Luce del solaio_______________<cm.>_L=" becomes "Luce del solaio <cm.> L". The last trim
    // matters for captions such as "Domicilio  :", where removing the colon leaves a blank at the
    // end.
    QString out = caption;
    out.replace(QRegularExpression(QStringLiteral("_+")), QStringLiteral(" "));
    out = out.simplified();
    while (out.endsWith(QLatin1Char('=')) || out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out.trimmed();
}

QString EntryStore::shortCaption(const QString &caption)
{
    // Cuts at whichever of "_" and "<" comes first, which drops the filler, the unit and the
    // symbol: "Luce del solaio_______________<cm.>_L=" gives "Luce del solaio".
    qsizetype end = caption.size();
    for (const QChar stop : {QLatin1Char('_'), QLatin1Char('<')}) {
        const qsizetype at = caption.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    QString out = caption.left(end).simplified();
    // Some captions have a unit with no opening "<", so the cut falls after it: "Carico Permanente
    // (int,mass,pav)Kg.>____ =" still ends in "Kg.>" at this point.
    if (out.endsWith(QLatin1String("Kg.>")))
        out.chop(4);
    while (out.endsWith(QLatin1Char('=')) || out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out.trimmed();
}

namespace {

// A text that reads exactly as it is written: digits with a sign, and for a real one decimal
// separator, comma or point.
bool readsAsWritten(EntryField::Number number, const QString &typed)
{
    // Both patterns are anchored, so trailing text makes them fail. A separator fails the
    // whole-number one, and an exponent fails both: "1E3" in a real box is therefore reported as
    // read as 1000.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    return (number == EntryField::Number::Whole ? whole : real).match(typed).hasMatch();
}

bool hasDigit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

QString EntryStore::notice(int mode, int box, const QString &text)
{
    const EntryRow *r = row(mode, box);
    if (!r || !r->field || r->field.number == EntryField::Number::None)
        return QString();
    const QString typed = text.trimmed();
    const QString name = shortCaption(r->caption);
    Lavoro scratch;
    // The real store closure runs on a throwaway job, so the notice follows the same rules as the
    // final storing and cannot drift from them.
    const Esito stored = r->field.store(scratch, text);
    if (!stored.ok())
        return QStringLiteral("%1: %2 \u2013 FINE non memorizza la finestra finché resta così")
            .arg(name, stored.errore);
    // An empty box draws no notice even where it will be stored as 0. A regional text that got
    // this far was read in full, so there is nothing to point out.
    if (typed.isEmpty() || r->field.number == EntryField::Number::Regional ||
        readsAsWritten(r->field.number, typed))
        return QString();
    const QString value = r->field.show(scratch, NumberForm::Plain);
    QString what;
    // Both tests are needed: "abc" has no digit and reads as 0, so it is not a number, whereas
    // "&HA" has no decimal digit either but reads as 10.
    if (!hasDigit(typed) && value == QLatin1String("0"))
        what = QStringLiteral("non è un numero");
    else if (r->field.number == EntryField::Number::Whole &&
             (typed.contains(QLatin1Char(',')) || typed.contains(QLatin1Char('.'))))
        what = QStringLiteral("non è un numero intero");
    // The texts are passed in a single call so that a "%1" typed by the user is printed as it is
    // and not taken for a placeholder. In a whole-number box "12.7" is reported as not whole and
    // read as 13.
    return QStringLiteral("%1: «%2» %3viene letto %4")
        .arg(name, typed, what.isEmpty() ? QString() : what + QStringLiteral(", "), value);
}

Esito EntryStore::store(int mode, const Texts &texts, Lavoro &lavoro)
{
    // Every box is read on a scratch copy first, in box order, so the message names the first
    // wrong box the user sees and a refusal leaves the job untouched.
    Lavoro scratch = lavoro;
    for (const EntryRow &r : rows(mode)) {
        if (!r.field)
            continue;
        // The texts are indexed by box number, not by row position, so they must have an entry for
        // each box with a field, the description box included.
        const Esito esito = r.field.store(scratch, texts[r.box]);
        if (!esito.ok()) {
            const QString name = r.box == descriptionBox ? QStringLiteral("della descrizione")
                                                         : QStringLiteral("%1").arg(r.box);
            return Esito::rifiuto(QStringLiteral("Valore non accettato nella casella %1 (%2): %3."
                                                 "\nCorreggerlo e premere di nuovo FINE: "
                                                 "nessun dato della finestra è stato "
                                                 "memorizzato.")
                                      .arg(name, readableCaption(r.caption), esito.errore));
        }
    }
    // Starts again from the job, so members that do not belong to this window keep their values.
    Lavoro stored = lavoro;
    // The results are not tested here: the same texts have just passed the same closures, whose
    // answer depends on the text and not on the job's contents.
    for (int box : storingOrder(mode)) {
        const EntryRow *r = row(mode, box);
        if (r && r->field)
            r->field.store(stored, texts[box]);
    }
    // The job changes in this one assignment, after every box has been read. For an unknown mode
    // both loops are empty and the job is assigned an equal copy of itself.
    lavoro = stored;
    return Esito::fatto();
}
