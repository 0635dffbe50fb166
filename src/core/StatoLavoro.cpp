/*
 * Holds the job's state and signals its changes. Writes through the reference given by lavoro()
 * cannot be seen directly, so asking for it queues one later comparison with the copy last told,
 * which needs a running event loop. Flags and marker signal only real changes, the readings every
 * replacement.
 */
#include "StatoLavoro.h"

StatoLavoro::StatoLavoro(QObject *parent) : QObject(parent), m_marcatore(QStringLiteral("NUOVO")) {}

void StatoLavoro::watchJob()
{
    if (m_jobWatched)
        return;
    m_jobWatched = true;
    QMetaObject::invokeMethod(this, &StatoLavoro::tellJobChanged, Qt::QueuedConnection);
}

void StatoLavoro::tellJobChanged()
{
    // Cleared before the signal, so that a slot asking for the mutable job again queues a new
    // comparison.
    m_jobWatched = false;
    if (m_lavoro == m_toldLavoro)
        return;
    m_toldLavoro = m_lavoro;
    emit lavoroCambiato();
}

bool StatoLavoro::fatto(int gruppo) const
{
    return gruppo >= 0 && gruppo < int(m_fatti.size()) && m_fatti[gruppo];
}

void StatoLavoro::segnaFatto(int gruppo)
{
    if (gruppo < 0 || gruppo >= int(m_fatti.size()) || m_fatti[gruppo])
        return;
    m_fatti[gruppo] = true;
    emit fattoCambiato(gruppo, true);
}

void StatoLavoro::azzeraFatti()
{
    for (int k = 0; k < int(m_fatti.size()); ++k) {
        if (m_fatti[k]) {
            m_fatti[k] = false;
            emit fattoCambiato(k, false);
        }
    }
}

void StatoLavoro::setMarcatore(const QString &testo)
{
    if (testo == m_marcatore)
        return;
    m_marcatore = testo;
    emit marcatoreCambiato(testo);
}

void StatoLavoro::setLetture(const LoadTest &letture)
{
    m_letture = letture;
    emit lettureCambiate();
}

void AzzeraLavoro(StatoLavoro &stato)
{
    azzeraCampi(stato.lavoro());
    stato.setLetture(LoadTest());
    stato.setMarcatore(QStringLiteral("NUOVO"));
    stato.azzeraFatti();
}
