#pragma once

#include "FixedText.h"

#include <QtGlobal>

// The job record: the one job being worked on. Members carry the archive column names.
struct Lavoro
{
    // Geometric data (input mode 1)
    qint16 luce = 0;      // span L, cm
    qint16 inter = 0;     // rib spacing I, cm
    qint16 larghf = 0;    // strip width B, cm
    qint16 altsol = 0;    // slab depth H, cm
    qint16 spesscal = 0;  // topping thickness s, cm
    qint16 spessnerv = 0; // rib width b0, cm
    FixedText<1> vinc;    // restraint K: "A", "S", "I"
    qint32 modelas = 0;   // modulus of elasticity E, kg/cm2
    qint16 carmat = 0;    // weight of one brick PM, kg
    qint16 carut = 0;     // service load PU, kg/m2
    qint16 carmagg = 0;   // test increase PS, kg/m2
    double tipsol = 0;    // slab type Jy/Jx
    double distpar = 0;   // distance from the side wall, cm
    FixedText<1> solIT;   // "T" end span, "I" intermediate span

    // Derived from the geometry
    qint16 ppc = 0;
    qint16 ppn = 0;
    qint16 ppm = 0;
    qint16 pp = 0;
    qint32 ij = 0;
    double alfa = 0;
    double aa = 0;
    double bb = 0;

    // Loads for the test (input mode 2)
    qint16 pperm1 = 0;
    qint16 pperm2 = 0;
    FixedText<1> avanz; // "C" completed, "R" rough
    qint16 pesomatcar = 0;
    qint16 carprovamq = 0;
    qint16 carprovafascia = 0;
    qint16 nummatmq = 0;
    qint16 nummatot = 0;

    // Personal and administrative data (input mode 3)
    FixedText<25> Proprietario;
    FixedText<25> Domicilio;
    FixedText<25> residenza;
    FixedText<25> TipoEdificio;
    FixedText<25> Ubicazione;
    FixedText<25> Comune;
    FixedText<10> datacomm;
    FixedText<10> dataconcess;
    FixedText<10> numconc;
    FixedText<25> Progettista;
    FixedText<25> DirLav;
    FixedText<25> Calcolatore;
    FixedText<25> Impresa;
    FixedText<25> collaudatore;
    FixedText<500> Descrizione;

    // Deflection reading (input mode 4)
    double frecciateor = 0;
    FixedText<10> datainizio;
    double frecciamax = 0;
    double frecciafine = 0;
    FixedText<10> datacertif;

    // Start date in words
    FixedText<50> Anno;
    FixedText<15> Mese;
    FixedText<15> Giorno;

    // Travel between archive and memory only
    FixedText<20> nomefile;
    FixedText<10> DATA;

    bool operator==(const Lavoro &other) const = default;
};

// Every number to 0, every text to blanks ("0" for vinc and Giorno); nomefile and DATA kept.
void azzeraCampi(Lavoro &lavoro);
