#include "calcoli.h"

#include "numeri.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString fuoriIntero = QStringLiteral(" esce dai limiti di un intero (da -32768 a 32767)");

// Integer steps of the calculations are 16-bit: a value outside that range is refused, never
// wrapped.
std::optional<qint16> intero(qint64 value)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

// Restraint coefficient of the section, by the restraint letter (exact, case-sensitive).
double coefficienteVincolo(const QString &vinc)
{
    if (vinc == QLatin1String("A"))
        return 1.1;
    if (vinc == QLatin1String("S"))
        return 0.94;
    if (vinc == QLatin1String("I"))
        return 0.64;
    return 0;
}

// The first character of a text as typed, a blank when it is empty. A letter outside the basic
// plane is one character and is not split.
QString primoCarattere(const QString &testo)
{
    if (testo.isEmpty())
        return QStringLiteral(" ");
    const bool coppia =
        testo.size() > 1 && testo.at(0).isHighSurrogate() && testo.at(1).isLowSurrogate();
    return testo.left(coppia ? 2 : 1);
}

struct Sezione
{
    qint32 ij = 0;
    double alfa = 0;
    double aa = 0;
    double bb = 0;
    qint16 ppc = 0;
    qint16 ppn = 0;
    qint16 ppm = 0;
    qint16 pp = 0;
};

// Self weight of topping, ribs and bricks, per square metre of slab.
bool pesiPropri(const Lavoro &l, qint16 b0x100, qint16 hs, Sezione &out, QString &errore)
{
    const auto ppc = intero(qint32(l.spesscal) * 25);
    if (!ppc) {
        errore = QStringLiteral("Spessore della caldana s (casella 4): s × 25") + fuoriIntero;
        return false;
    }
    const auto ppn = toInteger((double(b0x100) / l.inter) * hs * 0.25);
    if (!ppn) {
        errore = QStringLiteral("Il peso proprio delle nervature") + fuoriIntero +
                 QStringLiteral(": controllare interasse I (casella 1), altezza H (casella 3), "
                                "caldana s (casella 4) e nervatura b0 (casella 5)");
        return false;
    }
    const auto pm4 = intero(qint32(l.carmat) * 4);
    const auto pm400 = pm4 ? intero(qint32(*pm4) * 100) : std::nullopt;
    if (!pm400) {
        errore = QStringLiteral("Peso di un mattone PM (casella 8): PM × 4 × 100") + fuoriIntero;
        return false;
    }
    const auto ppm = toInteger(double(*pm400) / l.inter);
    if (!ppm) {
        errore = QStringLiteral("Il peso proprio dei mattoni") + fuoriIntero +
                 QStringLiteral(": controllare peso PM (casella 8) e interasse I (casella 1)");
        return false;
    }
    const auto ppnc = intero(qint32(*ppn) + *ppc);
    const auto pp = ppnc ? intero(qint32(*ppnc) + *ppm) : std::nullopt;
    if (!pp) {
        errore = QStringLiteral("Il peso proprio del solaio (caldana, nervature e mattoni)") +
                 fuoriIntero;
        return false;
    }
    out.ppc = *ppc;
    out.ppn = *ppn;
    out.ppm = *ppm;
    out.pp = *pp;
    return true;
}

// The section and self weight of a job whose rib spacing is not 0, into locals only, so that
// a refusal leaves the job as it was.
std::optional<Sezione> sezione(const Lavoro &l, QString &errore)
{
    const qint16 luce = l.luce, inter = l.inter, larghf = l.larghf, altsol = l.altsol;
    const qint16 spesscal = l.spesscal, spessnerv = l.spessnerv;

    const auto b0x100 = intero(qint32(spessnerv) * 100);
    if (!b0x100) {
        errore = QStringLiteral("Spessore della nervatura b0 (casella 5): b0 × 100") + fuoriIntero;
        return std::nullopt;
    }
    const double w = double(*b0x100) / inter;
    const double d = larghf - w;

    const auto hb = intero(qint32(altsol) * larghf);
    if (!hb) {
        errore = QStringLiteral("Altezza del solaio H (casella 3) e larghezza della fascia B "
                                "(casella 2): H × B") +
                 fuoriIntero;
        return std::nullopt;
    }
    const auto hs = intero(qint32(altsol) - spesscal);
    if (!hs) {
        errore = QStringLiteral("Altezza del solaio H (casella 3) e spessore della caldana s "
                                "(casella 4): H - s") +
                 fuoriIntero;
        return std::nullopt;
    }
    const double area = *hb - *hs * d;
    if (area == 0) {
        errore = QStringLiteral("L'area della sezione risulta zero: controllare altezza H "
                                "(casella 3), larghezza B (casella 2), caldana s (casella 4) e "
                                "nervatura b0 (casella 5)");
        return std::nullopt;
    }

    const double h = altsol, b = larghf, hsr = *hs;
    const double y = ((b * std::pow(h, 2)) - d * std::pow(hsr, 2)) / area / 2;
    const double t1 = std::pow(h, 3) * b / 3;
    const double t2 = -((std::pow(hsr, 3) * d) / 3);
    const double t3 = area * (-(std::pow(y, 2)));
    const double momento = (t1 + t2) + t3;

    Sezione out;
    const auto ij = toLong(momento);
    if (!ij) {
        errore =
            QStringLiteral("Il momento d'inerzia della sezione esce dai limiti di un intero "
                           "lungo: controllare altezza H (casella 3) e larghezza B (casella 2)");
        return std::nullopt;
    }
    out.ij = *ij;
    out.alfa = 0.5625;
    out.aa = 0.5 * (luce * coefficienteVincolo(l.vinc));
    // The effective width is held with single precision.
    out.bb = double(float(larghf + (0.9 * out.alfa) * out.aa));

    if (!pesiPropri(l, *b0x100, *hs, out, errore))
        return std::nullopt;
    return out;
}

struct Prova
{
    QString avanz;
    double frecciateor = 0;
    qint16 carprovamq = 0;
    qint16 carprovafascia = 0;
    qint16 nummatmq = 0;
    qint16 nummatot = 0;
};

// Test load per square metre, by the state of the works; B is known not to be 0 for "C", "R".
double caricoProvaMq(const Lavoro &l, const QString &avanz, qint16 p)
{
    if (avanz == QLatin1String("C"))
        return (p * l.bb) / l.larghf;
    if (avanz == QLatin1String("R"))
        return (p * l.bb) / l.larghf + l.pperm1;
    return 0;
}

// Elements needed for a load: the real quotient rounded up to a whole number.
std::optional<qint16> elementiPerMq(qint16 carico, double peso)
{
    const double x = carico / peso;
    const double intera = std::floor(x);
    return toInteger(x > intera ? intera + 1 : intera);
}

// The same for the whole strip, with the quotient held in single precision. Empty when the
// quotient is beyond what single precision holds (and so far beyond an integer).
std::optional<qint16> elementiTotali(qint16 carico, double peso)
{
    const double quoziente = carico / peso;
    if (!(std::fabs(quoziente) <= std::numeric_limits<float>::max()))
        return std::nullopt;
    const float z = float(quoziente);
    const float intera = std::floor(z);
    return toInteger(intera < z ? double(intera) + 1 : double(intera));
}

// The theoretical deflection in mm, cut down to hundredths, under the whole distributed load p
// (service and test increase) plus self weight and permanent load.
std::optional<double> frecciaTeorica(const Lavoro &l, qint16 p, QString &errore)
{
    const qint32 carico = qint32(p) + l.pp + l.pperm1;
    const int n = coefficienteFreccia(l.vinc);
    const double numeratore = ((n * (carico / 100.0)) * std::pow(double(l.luce), 4)) / 1000000;

    const qint64 e384 = qint64(l.modelas) * 384;
    if (e384 < std::numeric_limits<qint32>::min() || e384 > std::numeric_limits<qint32>::max()) {
        errore = QStringLiteral("Modulo di elasticità E (dati geometrici, casella 7): E × 384 "
                                "esce dai limiti di un intero lungo");
        return std::nullopt;
    }
    // Exact in 64 bits; a single rounding to a real beyond 2^53, as a real product would give.
    const double denominatore = double(e384 * l.ij) / 1000000;
    if (denominatore == 0) {
        errore = QStringLiteral("Il modulo di elasticità E (dati geometrici, casella 7) o il "
                                "momento d'inerzia della sezione vale zero: la freccia teorica "
                                "non si può calcolare");
        return std::nullopt;
    }
    return std::floor(numeratore * 1000 / denominatore) / 100;
}

std::optional<Prova> prova(const Lavoro &l, const QString &casella3, const QString &casella4,
                           QString &errore)
{
    Prova out;
    out.avanz = primoCarattere(casella3);

    const auto p = intero(qint32(l.carut) + l.carmagg);
    if (!p) {
        errore = QStringLiteral("Carico utile PU e maggiorazione PS (dati geometrici, caselle 9 e "
                                "10): PU + PS") +
                 fuoriIntero;
        return std::nullopt;
    }
    const auto freccia = frecciaTeorica(l, *p, errore);
    if (!freccia)
        return std::nullopt;
    out.frecciateor = *freccia;

    if (l.larghf == 0 && (out.avanz == QLatin1String("C") || out.avanz == QLatin1String("R"))) {
        errore = QStringLiteral("La larghezza della fascia B (dati geometrici, casella 2) vale "
                                "zero: il carico di prova non si può calcolare");
        return std::nullopt;
    }
    const double q = caricoProvaMq(l, out.avanz, *p);
    const auto fascia = toInteger((q * l.luce) / 100);
    if (!fascia) {
        errore = QStringLiteral("Il carico per tutta la fascia (casella 6)") + fuoriIntero;
        return std::nullopt;
    }
    const auto mq = toInteger(q);
    if (!mq) {
        errore = QStringLiteral("Il carico da applicare per mq (casella 5)") + fuoriIntero;
        return std::nullopt;
    }
    out.carprovafascia = *fascia;
    out.carprovamq = *mq;

    const auto peso = readNumber(casella4);
    if (!peso) {
        errore = QStringLiteral("Il peso di un elemento di carico (casella 4) è troppo grande");
        return std::nullopt;
    }
    if (*peso == 0) {
        errore = QStringLiteral("Il peso di un elemento di carico (casella 4) non può essere zero");
        return std::nullopt;
    }
    const auto perMq = elementiPerMq(out.carprovamq, *peso);
    if (!perMq) {
        errore = QStringLiteral("Il numero di elementi per mq (casella 7)") + fuoriIntero +
                 QStringLiteral(": controllare il peso di un elemento di carico (casella 4)");
        return std::nullopt;
    }
    const auto totali = elementiTotali(out.carprovafascia, *peso);
    if (!totali) {
        errore = QStringLiteral("Il numero di elementi totale (casella 8)") + fuoriIntero +
                 QStringLiteral(": controllare il peso di un elemento di carico (casella 4)");
        return std::nullopt;
    }
    out.nummatmq = *perMq;
    out.nummatot = *totali;
    return out;
}

// A deflection box: commas read as points, then the tolerant reading.
std::optional<double> freccia(const QString &casella)
{
    return readNumber(VirgolaInPunto(casella));
}

} // namespace

Esito calcsezione(StatoLavoro &stato)
{
    Lavoro &l = stato.lavoro();
    if (l.inter == 0)
        return Esito::fatto();
    QString errore;
    const auto s = sezione(l, errore);
    if (!s)
        return Esito::rifiuto(errore);
    l.ij = s->ij;
    l.alfa = s->alfa;
    l.aa = s->aa;
    l.bb = s->bb;
    l.ppc = s->ppc;
    l.ppn = s->ppn;
    l.ppm = s->ppm;
    l.pp = s->pp;
    if (l.ij > 0 && l.luce > 0)
        stato.segnaFatto(StatoLavoro::Geometria);
    return Esito::fatto();
}

RisultatoProva calcprova(StatoLavoro &stato, const QString &casella3, const QString &casella4)
{
    Lavoro &l = stato.lavoro();
    QString errore;
    const auto r = prova(l, casella3, casella4, errore);
    if (!r)
        return {Esito::rifiuto(errore), {}};
    l.avanz = r->avanz;
    l.frecciateor = r->frecciateor;
    l.carprovamq = r->carprovamq;
    l.carprovafascia = r->carprovafascia;
    l.nummatmq = r->nummatmq;
    l.nummatot = r->nummatot;
    return {Esito::fatto(),
            {signColumnForm(qint32(l.carprovamq)), signColumnForm(qint32(l.carprovafascia)),
             signColumnForm(qint32(l.nummatmq)), signColumnForm(qint32(l.nummatot))}};
}

QString verificaprova(StatoLavoro &stato, const QString &casella0, const QString &casella2)
{
    const auto teorica = freccia(casella0);
    const auto letta = freccia(casella2);
    stato.segnaFatto(StatoLavoro::Lettura);
    // Both as reals: a read deflection equal to the theoretical one never passes. A value too
    // large to read gives no valid test.
    if (teorica && letta && *letta < *teorica)
        return QStringLiteral("PROVA VALIDA");
    return QStringLiteral("PROVA NON VALIDA");
}

int coefficienteFreccia(const QString &vinc)
{
    if (vinc == QLatin1String("A"))
        return 5;
    if (vinc == QLatin1String("S"))
        return 3;
    if (vinc == QLatin1String("I"))
        return 1;
    return 0;
}
