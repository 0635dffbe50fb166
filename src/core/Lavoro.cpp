/*
 * Resets a job by assigning a default record, then storing a text in each field except nomefile
 * and DATA, which are saved first and put back. The storing matters because an unset FixedText is
 * empty: only set() pads Comune, for instance, to its 25 blanks.
 */
#include "Lavoro.h"

void azzeraCampi(Lavoro &lavoro)
{
    const auto nomefile = lavoro.nomefile;
    const auto data = lavoro.DATA;
    lavoro = Lavoro{};
    const QString blank;
    for (auto *t : {&lavoro.solIT, &lavoro.avanz})
        t->set(blank);
    lavoro.vinc.set(QStringLiteral("0"));
    for (auto *t : {&lavoro.Proprietario, &lavoro.Domicilio, &lavoro.residenza,
                    &lavoro.TipoEdificio, &lavoro.Ubicazione, &lavoro.Comune, &lavoro.Progettista,
                    &lavoro.DirLav, &lavoro.Calcolatore, &lavoro.Impresa, &lavoro.collaudatore})
        t->set(blank);
    for (auto *t : {&lavoro.datacomm, &lavoro.dataconcess, &lavoro.numconc, &lavoro.datainizio,
                    &lavoro.datacertif})
        t->set(blank);
    lavoro.Descrizione.set(blank);
    lavoro.Anno.set(blank);
    lavoro.Mese.set(blank);
    lavoro.Giorno.set(QStringLiteral("0"));
    lavoro.nomefile = nomefile;
    lavoro.DATA = data;
}
