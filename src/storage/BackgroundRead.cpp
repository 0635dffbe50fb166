/*
 * Runs a caller's query on a thread and a connection of its own and keeps the resulting error and
 * figures. The constructor starts the thread; run opens the connection, sets it to reading only
 * and calls the work; finish stores the outcome, wakes the waiters and queues the done callback on
 * the object's own thread. One mutex guards the stop flag, the interrupt function and the read
 * flag, which the two threads share. The destructor uses the first two to end a running read
 * before it joins the thread.
 */
#include "BackgroundRead.h"

#include "ServerArchive.h"
#include "SqliteArchive.h"

#include <QMetaObject>
#include <QSqlQuery>
#include <QUuid>

#include <chrono>

BackgroundRead::BackgroundRead(const Source &source, Work work, std::function<void()> done)
    : m_done(std::move(done))
{
    // The thread gets its own copies of source and work, so the caller's may go away at once. It
    // starts in the body, when all the members it uses are already built.
    m_thread = std::thread([this, source, work = std::move(work)] { run(source, work); });
}

BackgroundRead::~BackgroundRead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The flag serves a stop that comes before run has an interrupter to offer, the call below
        // one that comes later. Calling it under the lock keeps run from closing the connection
        // meanwhile.
        m_stopping = true;
        if (m_interrupt)
            m_interrupt();
    }
    // The join comes after the lock is released: run and finish take the same mutex, and holding
    // it here would block both threads for good.
    m_thread.join();
}

bool BackgroundRead::wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms < 0) {
        // The predicate copes with spurious wake-ups and with a read that ended before the wait
        // began.
        m_ended.wait(lock, [this] { return m_read; });
        return true;
    }
    return m_ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_read; });
}

bool BackgroundRead::isRead() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_read;
}

void BackgroundRead::run(const Source &source, const Work &work)
{
    // Qt keeps connection names for the whole process, so each read needs one that no other uses.
    const QString name =
        QStringLiteral("lettura-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlError error;
    std::vector<qint64> figures;
    {
        // This scope makes db and the query die before removeDatabase, which must find no object
        // still using the connection.
        QSqlDatabase db;
        if (source.server) {
            db = ServerArchive::addDatabase(name, *source.server);
            db.setPassword(source.password);
        } else {
            db = QSqlDatabase::addDatabase(SqliteArchive::driverName(), name);
            db.setDatabaseName(SqliteArchive::uri(source.path, source.readOnly));
            db.setConnectOptions(
                SqliteArchive::connectOptions(source.busyTimeoutMs, source.readOnly));
        }
        if (!db.open()) {
            error = db.lastError();
        } else {
            // What the file stores never runs here either, and this connection never writes.
            if (!source.server)
                SqliteArchive::harden(db);
            QSqlQuery settings(db);
            settings.exec(source.server ? QStringLiteral("SET default_transaction_read_only = on")
                                        : QStringLiteral("PRAGMA query_only = 1"));
            bool stopping = false;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                // Setting the interrupter and reading the flag under one lock leaves no gap: the
                // destructor either finds the interrupter or has its flag seen here, and then the
                // work is skipped.
                m_interrupt =
                    source.server ? ServerArchive::interrupter(db) : SqliteArchive::interrupter(db);
                stopping = m_stopping;
            }
            if (!stopping)
                error = work(db, figures);
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Cleared before the connection closes, so that the destructor cannot interrupt one
            // that is gone.
            m_interrupt = nullptr;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    finish(error, std::move(figures));
}

void BackgroundRead::finish(const QSqlError &error, std::vector<qint64> figures)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_error = error;
        m_figures = std::move(figures);
        m_read = true;
    }
    m_ended.notify_all();
    // Dropped by Qt when this object is gone before its thread turns its loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_done)
                m_done();
        },
        Qt::QueuedConnection);
}
