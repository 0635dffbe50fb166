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

    Lavoro &lavoro() { return m_lavoro; }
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

private:
    Lavoro m_lavoro;
    LoadTest m_letture;
    std::array<bool, 4> m_fatti{};
    QString m_marcatore;
    int m_modoInput = 0;
    QString m_archivioScelto;
};

// The reset: blanks and zeros in the job, no readings, marker "NUOVO", the four done flags
// cleared.
void AzzeraLavoro(StatoLavoro &stato);
