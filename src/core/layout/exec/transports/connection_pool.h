#pragma once

// The pooled connections of persistent tcp commands: one socket per
// "host:port" key kept open between commands, everything it receives kept in
// a bounded text buffer, idle ones closed by a periodic sweep. ConnectionManager
// holds raw TCP connections, TelnetConnectionManager telnet sessions.
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace kelzo {
class TelnetFilter;
class SignalLatch;
}

namespace kelzo::layout {

// Fixed values of the pools; tests shorten them.
struct PoolTimings
{
    int connectTimeoutMs = 5000;
    int sweepPeriodMs = 30000;
    qint64 idleLimitMs = 300000;
    int pollMs = 100;
    // A new telnet session: how long the option negotiation may take, and the
    // quiet time after the last negotiation byte that ends it.
    int settleMaxMs = 3000;
    int settleQuietMs = 200;
    int defaultPromptMs = 10000;
    // Wall clock in milliseconds, for the idle sweep.
    std::function<qint64()> nowMs;
};

struct ConnectionStatus
{
    QString host;
    int port = 0;
    bool isConnected = true;
    qint64 lastActivityMs = 0;
    std::optional<QString> reauthMacroId;
};

// What a new telnet session waits for before it is used; ignored by raw TCP.
struct SessionOptions
{
    std::optional<int> promptTimeoutMs;
    std::optional<QString> reauthTrigger;
    std::optional<QString> readyPattern;
    bool requireReady = false;
    bool stripAnsi = false;
};

class ConnectionPool : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kBufferLimit = 8192;

    ~ConnectionPool() override;

    // The pooled socket, or null when none could be had. Overlapping calls
    // for one key share a single connect.
    QCoro::Task<QTcpSocket *> getConnection(QString host, int port, SessionOptions options = {});
    // True when written; false when no connection could be had or the write
    // failed. Throws TcpReauthException when the trigger is seen.
    QCoro::Task<bool> send(QString host, int port, QByteArray bytes, std::optional<QString> reauthTrigger,
                           int waitMs, SessionOptions options = {});
    // Polls the whole buffer for the pattern until the time-out; at the
    // time-out the result is !require.
    QCoro::Task<bool> waitForPattern(QString host, int port, QString pattern, bool require, bool stripAnsi,
                                     int timeoutMs, SessionOptions options = {});

    std::optional<QString> getRecentResponse(const QString &host, int port) const;
    QString peekResponseBuffer(const QString &host, int port) const;
    void clearResponseBuffer(const QString &host, int port);
    std::optional<QString> getReauthMacroId(const QString &host, int port) const;
    void setReauthMacroId(const QString &host, int port, std::optional<QString> macroId);

    void closeConnection(const QString &host, int port);
    void closeAll();
    // A command of this layout device uses the connection to host and port.
    void noteLayoutUser(const QString &host, int port, qint64 layoutDeviceId);
    // Closes the connections this layout device's commands used, except
    // those another layout's commands use too.
    void closeForLayout(qint64 layoutDeviceId);
    QList<QPair<QString, ConnectionStatus>> getConnectionStatuses() const;
    bool isSweepRunning() const { return m_sweep.isActive(); }
    // One turn of the idle sweep, as the timer runs it.
    void sweepIdle();

    static QString keyOf(const QString &host, int port) { return host + QLatin1Char(':') + QString::number(port); }

Q_SIGNALS:
    void changed();

protected:
    struct Entry
    {
        QString key;
        QString host;
        int port = 0;
        QPointer<QTcpSocket> socket;
        qint64 lastActivityMs = 0;
        QString buffer;
        std::unique_ptr<TelnetFilter> filter;
        ~Entry();
    };

    ConnectionPool(QString name, PoolTimings timings, QObject *parent);

    // Telnet: answers the negotiation and strips it from the data.
    virtual void takeChunk(Entry &entry, const QByteArray &chunk);
    // Runs between connect and registration; false closes the new socket unused.
    virtual QCoro::Task<bool> prepareSession(std::shared_ptr<Entry> entry, SessionOptions options);
    virtual bool telnet() const { return false; }

    void appendToBuffer(Entry &entry, const QString &text);
    qint64 now() const;
    const PoolTimings &timings() const { return m_timings; }
    const QString &name() const { return m_name; }

private:
    QCoro::Task<QTcpSocket *> openConnection(QString host, int port, SessionOptions options);
    std::shared_ptr<Entry> find(const QString &key) const;
    void registerEntry(const std::shared_ptr<Entry> &entry);
    // Removes the key only while it still holds this socket.
    bool dropEntry(const QString &key, const QTcpSocket *socket);
    void retire(QTcpSocket *socket);
    void stopSweepWhenEmpty();

    QString m_name;
    PoolTimings m_timings;
    QList<std::shared_ptr<Entry>> m_entries;
    QHash<QString, std::optional<QString>> m_macroIds;
    QHash<QString, QSet<qint64>> m_layoutUsers;
    QHash<QString, std::shared_ptr<SignalLatch>> m_connecting;
    QTimer m_sweep;
};

class ConnectionManager : public ConnectionPool
{
    Q_OBJECT
public:
    explicit ConnectionManager(PoolTimings timings = {}, QObject *parent = nullptr);
};

class TelnetConnectionManager : public ConnectionPool
{
    Q_OBJECT
public:
    explicit TelnetConnectionManager(PoolTimings timings = {}, QObject *parent = nullptr);

protected:
    void takeChunk(Entry &entry, const QByteArray &chunk) override;
    QCoro::Task<bool> prepareSession(std::shared_ptr<Entry> entry, SessionOptions options) override;
    bool telnet() const override { return true; }
};

} // namespace kelzo::layout
