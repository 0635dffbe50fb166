#include "ExampleJobs.h"

#include "StatoLavoro.h"
#include "calcoli.h"
#include "datainlettere.h"
#include "numeri.h"

namespace {

void fillCommon(Lavoro &l)
{
    l.Domicilio = QStringLiteral("Via Roma 12");
    l.residenza = QStringLiteral("Bologna");
    l.TipoEdificio = QStringLiteral("Civile abitazione");
    l.Progettista = QStringLiteral("Ing. Paolo Bianchi");
    l.DirLav = QStringLiteral("Ing. Paolo Bianchi");
    l.Calcolatore = QStringLiteral("Ing. Anna Verdi");
    l.collaudatore = QStringLiteral("Ing. Luca Neri");
    l.pperm1 = 120;
    l.pperm2 = 80;
    l.solIT = QStringLiteral("T");
}

} // namespace

namespace ExampleJobs {

Lavoro first()
{
    Lavoro l;
    fillCommon(l);
    l.Proprietario = QStringLiteral("Rossi Mario");
    l.Ubicazione = QStringLiteral("Via dei Mille 3");
    l.Comune = QStringLiteral("Bologna");
    l.Impresa = QStringLiteral("Edil Costruzioni srl");
    l.datacomm = QStringLiteral("10/01/2003");
    l.dataconcess = QStringLiteral("15/06/2002");
    l.numconc = QStringLiteral("1234/02");
    l.luce = 500;
    l.inter = 50;
    l.larghf = 100;
    l.altsol = 24;
    l.spesscal = 4;
    l.spessnerv = 8;
    l.vinc = QStringLiteral("S");
    l.modelas = 200000;
    l.tipsol = 0.5;
    l.distpar = 12.5;
    l.carmat = 14;
    l.carut = 150;
    l.carmagg = 50;
    l.pesomatcar = 30;
    l.avanz = QStringLiteral("C");
    l.datainizio = QStringLiteral("12/03/2003");
    l.frecciamax = 2.35;
    l.frecciafine = 0.5;
    l.datacertif = QStringLiteral("20/03/2003");
    l.Descrizione = QStringLiteral("Solaio del primo piano, campata di testata.");
    return l;
}

Lavoro second()
{
    Lavoro l;
    fillCommon(l);
    l.Proprietario = QStringLiteral("Ferrari Giulia");
    l.Ubicazione = QStringLiteral("Piazza Garibaldi 8");
    l.Comune = QStringLiteral("Modena");
    l.Impresa = QStringLiteral("Costruzioni Emiliane spa");
    l.datacomm = QStringLiteral("03/02/2004");
    l.dataconcess = QStringLiteral("21/09/2003");
    l.numconc = QStringLiteral("567/03");
    l.luce = 420;
    l.inter = 40;
    l.larghf = 100;
    l.altsol = 20;
    l.spesscal = 4;
    l.spessnerv = 10;
    l.vinc = QStringLiteral("A");
    l.modelas = 250000;
    l.tipsol = 0.25;
    l.distpar = 30;
    l.carmat = 7;
    l.carut = 200;
    l.carmagg = 100;
    l.pesomatcar = 25;
    l.avanz = QStringLiteral("R");
    l.datainizio = QStringLiteral("05/05/2004");
    l.frecciamax = 1.9;
    l.frecciafine = 0.2;
    l.datacertif = QStringLiteral("14/05/2004");
    l.Descrizione = QStringLiteral("Solaio di copertura, campata intermedia.");
    l.solIT = QStringLiteral("I");
    return l;
}

Esito derive(Lavoro &job, const QString &avanz)
{
    StatoLavoro stato;
    stato.lavoro() = job;
    Esito esito = calcsezione(stato);
    if (esito.ok())
        esito = calcprova(stato, avanz, plainForm(qint32(job.pesomatcar))).esito;
    if (esito.ok())
        job = stato.lavoro();
    return esito;
}

Esito complete(QList<Lavoro> &jobs)
{
    jobs = {first(), second()};
    for (Lavoro &job : jobs) {
        const Esito esito = derive(job, static_cast<const QString &>(job.avanz));
        if (!esito.ok())
            return esito;
        datainlettere(job); // the date in words, as reading the record would write it
    }
    return Esito::fatto();
}

} // namespace ExampleJobs
