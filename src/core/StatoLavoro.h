#pragma once

#include "Lavoro.h"
#include "LoadTest.h"

#include <QObject>
#include <QString>

#include <array>

// The state of the program's one job: the record, the readings of its load test, the four done
// flags, the current-job marker, the input mode and the archive file last chosen. One per program,
// created in main and passed by reference. The main window only mirrors it.
class StatoLavoro : public QObject
{
    Q_OBJECT
public:
    enum Gruppo
    {
        Geometria = 0,
        Carichi = 1,
        Anagrafica = 2,
        Lettura = 3
    };

    explicit StatoLavoro(QObject *parent = nullptr);

    // The job may change through this reference: whether it did is looked at once the change is
    // done, at the next turn of the event loop (lavoroCambiato).
    Lavoro &lavoro()
    {
        watchJob();
        return m_lavoro;
    }
    const Lavoro &lavoro() const { return m_lavoro; }

    // The readings of the job's load test; empty for a job without readings. They go with the
    // job: AZZERA clears them, SALVA stores them with the record, Leggi brings them back.
    const LoadTest &letture() const { return m_letture; }
    // Replaces the readings and tells who shows them.
    void setLetture(const LoadTest &letture);

    bool fatto(int gruppo) const;
    // Done flags are only ever set one by one; clearing them is the reset's work.
    void segnaFatto(int gruppo);
    void azzeraFatti();

    const QString &marcatore() const { return m_marcatore; }
    void setMarcatore(const QString &testo);

    int modoInput() const { return m_modoInput; }
    void setModoInput(int modo) { m_modoInput = modo; }

    // The archive file last chosen in the main window's file dialog (empty until one is).
    const QString &archivioScelto() const { return m_archivioScelto; }
    void setArchivioScelto(const QString &file) { m_archivioScelto = file; }

signals:
    void fattoCambiato(int gruppo, bool valore);
    void marcatoreCambiato(const QString &testo);
    void lettureCambiate();
    // The job differs from what it was when this was last told (or at the start), whoever
    // changed it: the data-entry window, a calculation, Leggi, AZZERA, RIPORTA.
    void lavoroCambiato();

private:
    void watchJob();
    void tellJobChanged();

    Lavoro m_lavoro;
    Lavoro m_toldLavoro; // the job as lavoroCambiato last told it
    bool m_jobWatched = false;
    LoadTest m_letture;
    std::array<bool, 4> m_fatti{};
    QString m_marcatore;
    int m_modoInput = 0;
    QString m_archivioScelto;
};

// The reset: blanks and zeros in the job, no readings, marker "NUOVO", the four done flags
// cleared.
void AzzeraLavoro(StatoLavoro &stato);
