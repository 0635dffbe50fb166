#pragma once

#include "Esito.h"
#include "StatoLavoro.h"

#include <QString>

#include <array>

// The deflection coefficient n of a restraint ("A" 5, "S" 3, "I" 1, any other 0): the
// deflection is n / 384 of q·L⁴ / (E·J).
int coefficienteFreccia(const QString &vinc);

// Section properties and self weight of the strip, from the stored geometry. Checks the
// geometry done flag when ij and luce both come out positive; never clears it. A refusal
// names the field at fault and changes nothing.
Esito calcsezione(StatoLavoro &stato);

struct RisultatoProva
{
    Esito esito;
    // Texts for boxes 5 to 8 of the loads window, in the sign-column form (when esito.ok()).
    std::array<QString, 4> caselle;
};

// Theoretical deflection, test load and load elements, from the text of box 3 (state of the
// works) and box 4 (weight of one load element) of the loads window.
RisultatoProva calcprova(StatoLavoro &stato, const QString &casella3, const QString &casella4);

// The verdict on the texts of box 0 (theoretical deflection) and box 2 (maximum deflection
// read): "PROVA VALIDA" or "PROVA NON VALIDA". Checks the reading done flag.
QString verificaprova(StatoLavoro &stato, const QString &casella0, const QString &casella2);
