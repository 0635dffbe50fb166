#include "datainlettere.h"

#include "Blanks.h"
#include "numeri.h"

#include <QStringList>

#include <optional>

namespace {

const QString erroreData = QStringLiteral("errore data inizio prova di carico");

// A word table indexed by a key text; keys are compared exactly, character by character.
struct Voce
{
    const char16_t *chiave;
    const char16_t *parola;
};

template <std::size_t N> std::optional<QString> cerca(const Voce (&tabella)[N], QStringView chiave)
{
    for (const Voce &v : tabella) {
        if (chiave == QStringView(v.chiave))
            return QString::fromUtf16(v.parola);
    }
    return std::nullopt;
}

const Voce migliaia[] = {{u"1", u"mille"}, {u"2", u"duemila"}};

const Voce centinaia[] = {{u"9", u"novecento"}, {u"8", u"ottocento"},   {u"7", u"settecento"},
                          {u"6", u"seicento"},  {u"5", u"cinquecento"}, {u"4", u"quattrocento"},
                          {u"3", u"trecento"},  {u"2", u"duecento"},    {u"1", u"cento"},
                          {u"0", u""}};

const Voce decine[] = {{u"9", u"novanta"},  {u"8", u"ottanta"},   {u"7", u"settanta"},
                       {u"6", u"sessanta"}, {u"5", u"cinquanta"}, {u"4", u"quaranta"},
                       {u"3", u"trenta"},   {u"2", u"venti"},     {u"0", u""}};

const Voce decinePrime[] = {{u"10", u"dieci"},     {u"11", u"undici"},      {u"12", u"dodici"},
                            {u"13", u"tredici"},   {u"14", u"quattordici"}, {u"15", u"quindici"},
                            {u"16", u"sedici"},    {u"17", u"diciassette"}, {u"18", u"diciotto"},
                            {u"19", u"diciannove"}};

const Voce unita[] = {{u"9", u"nove"},   {u"8", u"otto"},    {u"7", u"sette"}, {u"6", u"sei"},
                      {u"5", u"cinque"}, {u"4", u"quattro"}, {u"3", u"tre"},   {u"2", u"due"},
                      {u"1", u"uno"},    {u"0", u""}};

const Voce mesi[] = {{u"01", u"gennaio"}, {u"02", u"febbraio"}, {u"03", u"marzo"},
                     {u"04", u"aprile"},  {u"05", u"maggio"},   {u"06", u"giugno"},
                     {u"07", u"luglio"},  {u"08", u"agosto"},   {u"09", u"settembre"},
                     {u"10", u"ottobre"}, {u"11", u"novembre"}, {u"12", u"dicembre"}};

// The day words as the documents have always printed them, spellings included.
const Voce giorni[] = {{u"01", u"uno"},         {u"02", u"due"},         {u"03", u"tre"},
                       {u"04", u"quattro"},     {u"05", u"cinque"},      {u"06", u"sei"},
                       {u"07", u"sette"},       {u"08", u"otto"},        {u"09", u"nove"},
                       {u"10", u"dieci"},       {u"11", u"undici"},      {u"12", u"dodici"},
                       {u"13", u"tredici"},     {u"14", u"quattordici"}, {u"15", u"quindici"},
                       {u"16", u"sedici"},      {u"17", u"diciassette"}, {u"18", u"diciotto"},
                       {u"19", u"diciannove"},  {u"20", u"venti"},       {u"21", u"ventuno"},
                       {u"22", u"ventudue"},    {u"23", u"ventitrè"},    {u"24", u"ventiquattro"},
                       {u"25", u"venticinque"}, {u"26", u"ventisei"},    {u"27", u"ventisette"},
                       {u"28", u"ventotto"},    {u"29", u"vemtinove"},   {u"30", u"trenta"},
                       {u"31", u"trentuno"}};

// A four-character year in words; empty when a character is not in its table.
std::optional<QString> annoQuattroCifre(QStringView anno)
{
    const auto mille = cerca(migliaia, anno.mid(0, 1));
    const auto cento = cerca(centinaia, anno.mid(1, 1));
    if (!mille || !cento)
        return std::nullopt;
    if (anno.at(2) == QLatin1Char('1')) {
        const auto dieci = cerca(decinePrime, anno.mid(2, 2));
        if (!dieci)
            return std::nullopt;
        return *mille + *cento + *dieci;
    }
    const auto dieci = cerca(decine, anno.mid(2, 1));
    const auto uno = cerca(unita, anno.mid(3, 1));
    if (!dieci || !uno)
        return std::nullopt;
    return *mille + *cento + *dieci + *uno;
}

// The year part in words: four characters as written, two widened to the 1900s when the first
// reads above 5 and to the 2000s otherwise, any other length no words.
std::optional<QString> annoInLettere(QStringView anno)
{
    if (anno.size() == 4)
        return annoQuattroCifre(anno);
    if (anno.size() == 2) {
        const double primo = readNumber(anno.mid(0, 1)).value_or(0);
        const QString secolo = primo > 5 ? QStringLiteral("19") : QStringLiteral("20");
        return annoQuattroCifre(secolo + anno.toString());
    }
    return QString();
}

} // namespace

Esito datainlettere(Lavoro &lavoro)
{
    const QString data = lavoro.datainizio.value();
    const qsizetype barra1 = data.indexOf(QLatin1Char('/'));
    if (barra1 < 0)
        return Esito::rifiuto(erroreData);
    const QStringView giorno = QStringView(data).left(barra1);
    if (giorno.size() > 2)
        return Esito::rifiuto(erroreData);
    const QStringView resto = QStringView(data).mid(barra1 + 1);
    const qsizetype barra2 = resto.indexOf(QLatin1Char('/'));
    if (barra2 < 0)
        return Esito::rifiuto(erroreData);
    const QStringView mese = resto.left(barra2);
    if (mese.size() > 2)
        return Esito::rifiuto(erroreData);

    const auto anno = annoInLettere(Blanks::trimmed(resto.mid(barra2 + 1)));
    if (!anno)
        return Esito::rifiuto(erroreData);
    lavoro.Anno = *anno;

    // A month part shorter than two characters is reported too, so that the month of an earlier
    // job never stands next to the new year and day.
    const auto nomeMese = mese.size() == 2 ? cerca(mesi, mese) : std::nullopt;
    if (!nomeMese)
        return Esito::rifiuto(erroreData);
    lavoro.Mese = *nomeMese;

    const auto parolaGiorno = giorno.size() == 2 ? cerca(giorni, giorno) : std::nullopt;
    if (!parolaGiorno)
        return Esito::rifiuto(erroreData);
    lavoro.Giorno = *parolaGiorno;
    return Esito::fatto();
}

namespace {

const char16_t *const unitaParole[] = {u"",       u"uno", u"due",   u"tre",  u"quattro",
                                       u"cinque", u"sei", u"sette", u"otto", u"nove"};
const char16_t *const decinePrimeParole[] = {
    u"dieci",    u"undici", u"dodici",      u"tredici",  u"quattordici",
    u"quindici", u"sedici", u"diciassette", u"diciotto", u"diciannove"};
const char16_t *const decineParole[] = {u"",         u"",          u"venti",    u"trenta",
                                        u"quaranta", u"cinquanta", u"sessanta", u"settanta",
                                        u"ottanta",  u"novanta"};

// Below one hundred; the tens lose their last vowel before "uno" and "otto".
QString sottoCento(int n)
{
    if (n < 10)
        return QString::fromUtf16(unitaParole[n]);
    if (n < 20)
        return QString::fromUtf16(decinePrimeParole[n - 10]);
    QString decina = QString::fromUtf16(decineParole[n / 10]);
    const int unita = n % 10;
    if (unita == 1 || unita == 8)
        decina.chop(1);
    return decina + QString::fromUtf16(unitaParole[unita]);
}

// Below one thousand; "cento" loses its vowel before "ottanta" ("centottanta"), not before
// "otto" ("centootto").
QString sottoMille(int n)
{
    const int centinaia = n / 100;
    QString cento;
    if (centinaia == 1)
        cento = QStringLiteral("cento");
    else if (centinaia > 1)
        cento = QString::fromUtf16(unitaParole[centinaia]) + QStringLiteral("cento");
    const QString resto = sottoCento(n % 100);
    if (!cento.isEmpty() && resto.startsWith(QLatin1String("ottant")))
        cento.chop(1);
    return cento + resto;
}

// A day in the two characters of the date, as datainlettere takes it: "01" to "31".
int giornoDi(QStringView data)
{
    return data.left(2).toInt();
}

} // namespace

QString numeroInParole(int numero)
{
    if (numero < 1 || numero > 2999)
        return QString();
    QString parole = (numero >= 2000   ? QStringLiteral("duemila")
                      : numero >= 1000 ? QStringLiteral("mille")
                                       : QString()) +
                     sottoMille(numero % 1000);
    // "tre" alone has no accent; at the end of a compound it takes one.
    if (parole.size() > 3 && parole.endsWith(QLatin1String("tre"))) {
        parole.chop(1);
        parole += QChar(0x00E9);
    }
    return parole;
}

std::optional<DataInParole> dataInParole(const QString &datainizio)
{
    Lavoro parole;
    parole.datainizio = datainizio;
    if (!datainlettere(parole).ok() || Blanks::only(parole.Anno.value()))
        return std::nullopt;
    // The date is well formed: day and month have two characters each, the year two or four
    // digits of a year from 1000 to 2999.
    const QString data = parole.datainizio.value();
    const qsizetype barra1 = data.indexOf(QLatin1Char('/'));
    const qsizetype barra2 = data.indexOf(QLatin1Char('/'), barra1 + 1);
    const QString cifre = Blanks::trimmed(QStringView(data).mid(barra2 + 1)).toString();
    int anno = cifre.toInt();
    if (cifre.size() == 2)
        anno += readNumber(QStringView(cifre).left(1)).value_or(0) > 5 ? 1900 : 2000;
    const int giorno = giornoDi(QStringView(data).left(barra1));
    return DataInParole{giorno == 1 ? QStringLiteral("primo") : numeroInParole(giorno),
                        Blanks::trimmed(parole.Mese.value()).toString(), numeroInParole(anno)};
}
