#pragma once

#include "ConnectionFile.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// One read of an archive that may take long (counting a million records, checking every page)
// run on a connection and a thread of its own, so that the window that wants it is never held
// by it. The outcome reaches the thread that started it at a turn of its event loop (done);
// whoever cannot wait for that may wait for it at once. Going away, it interrupts the read and
// waits for the thread, which then ends within a few milliseconds.
class BackgroundRead : public QObject
{
    Q_OBJECT
public:
    // Where the connection of its own goes: the same file, or the same database on the same
    // server as the user's own connection.
    struct Source
    {
        QString path;
        bool readOnly = true;
        int busyTimeoutMs = 2000;
        std::optional<ServerAddress> server;
        QString password;
    };
    // The read on the open connection: the figures it finds, or the failed statement's error.
    using Work = std::function<QSqlError(QSqlDatabase &db, std::vector<qint64> &figures)>;

    BackgroundRead(const Source &source, Work work, std::function<void()> done);
    ~BackgroundRead() override;
    BackgroundRead(const BackgroundRead &) = delete;
    BackgroundRead &operator=(const BackgroundRead &) = delete;

    // Waits at most ms for the read to end; true when it has.
    bool wait(int ms = -1);
    bool isRead() const;
    // Once read: what it found.
    const QSqlError &error() const { return m_error; }
    const std::vector<qint64> &figures() const { return m_figures; }

private:
    void run(const Source &source, const Work &work);
    void finish(const QSqlError &error, std::vector<qint64> figures);

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_read = false;
    bool m_stopping = false;
    std::function<void()> m_interrupt; // set while the connection is open
    QSqlError m_error;
    std::vector<qint64> m_figures;
    std::function<void()> m_done;
    std::thread m_thread;
};
