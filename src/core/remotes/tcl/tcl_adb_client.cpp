#include "core/remotes/tcl/tcl_adb_client.h"
#include "core/remotes/remote_record.h"

#include "core/common/detach.h"
#include "core/common/signal_latch.h"
#include "core/data/device_data.h"
#include "core/data/device_identity.h"
#include "core/remotes/remote_error.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tcl/tcl_adb_shell.h"
#include "core/remotes/tcl/tcl_key_maps.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <utility>

namespace kelzo::tcl {

namespace {

RemoteError adbStateError(const QString &message)
{
    return RemoteError(RemoteErrorKind::state, message);
}

QMap<QString, QString> keyToMap(const AdbKeyPair &key)
{
    return {{QStringLiteral("n"), QString::fromLatin1(key.n.toHex())},
            {QStringLiteral("e"), QString::fromLatin1(key.e.toHex())},
            {QStringLiteral("d"), QString::fromLatin1(key.d.toHex())},
            {QStringLiteral("p"), QString::fromLatin1(key.p.toHex())},
            {QStringLiteral("q"), QString::fromLatin1(key.q.toHex())}};
}

QByteArray hexNumber(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]+$"));
    if (!hex.match(text).hasMatch())
        throw KelzoException(QStringLiteral("not a hexadecimal number"));
    QString even = text;
    if (even.size() % 2)
        even.prepend(QLatin1Char('0'));
    return QByteArray::fromHex(even.toLatin1());
}

QString keyFingerprint(const AdbKeyPair &key)
{
    return QString::fromLatin1(key.n.toHex()).left(8);
}

} // namespace

struct TclAdbClient::Attempt
{
    SignalLatch done;
    QString error;
    QTimer budget;
};

TclAdbClient::TclAdbClient(QString host, std::shared_ptr<DeviceItem> record, AdbService *adb, DeviceData *devices,
                           QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_record(std::move(record)), m_adb(adb), m_devices(devices)
{
}

TclAdbClient::~TclAdbClient()
{
    ++m_generation;
    if (m_inFlight)
        m_inFlight->budget.stop();
    if (m_connection)
        m_connection->disconnect();
}

QCoro::Task<> TclAdbClient::connect()
{
    std::shared_ptr<Attempt> attempt;
    if (m_inFlight && m_inFlightGeneration == m_generation) {
        attempt = m_inFlight;
    } else {
        attempt = std::make_shared<Attempt>();
        const int generation = m_generation;
        m_inFlight = attempt;
        m_inFlightGeneration = generation;
        attempt->budget.setSingleShot(true);
        std::weak_ptr<Attempt> weak = attempt;
        QObject::connect(&attempt->budget, &QTimer::timeout, this, [this, weak] {
            const std::shared_ptr<Attempt> running = weak.lock();
            if (!running || running->done.isReleased())
                return;
            ++m_generation;
            running->error = QStringLiteral("ADB attempt timed out at %1:%2.").arg(m_host).arg(m_port);
            running->done.release();
        });
        attempt->budget.start(kAttemptBudget_ms);
        detach(runAttempt(generation, attempt), QStringLiteral("TclAdbClient: connect attempt"));
    }
    if (!attempt->done.isReleased())
        co_await qCoro(&attempt->done, &SignalLatch::released);
    if (!attempt->error.isEmpty())
        throw adbStateError(attempt->error);
}

QCoro::Task<> TclAdbClient::runAttempt(int generation, std::shared_ptr<Attempt> attempt)
{
    QPointer<TclAdbClient> self(this);
    const auto finish = [&](const QString &error) {
        if (!attempt->done.isReleased()) {
            attempt->error = error;
            attempt->budget.stop();
            attempt->done.release();
        }
        if (self && m_inFlight == attempt) {
            m_inFlight.reset();
            m_inFlightGeneration = -1;
        }
    };
    const QString cancelled = QStringLiteral("ADB connect cancelled");
    try {
        closeConnection();
        if (m_generation != generation)
            co_return finish(cancelled);
        const AdbKeyPair key = co_await loadOrCreateKey();
        if (!self || m_generation != generation)
            co_return finish(cancelled);
        std::unique_ptr<AdbConnection> connection = m_adb->createConnection(m_host, m_port, key);
        const bool accepted = co_await connection->connect(kConnectTimeout_ms);
        if (!self) {
            connection->disconnect();
            co_return finish(cancelled);
        }
        if (accepted && m_generation == generation) {
            m_connection = std::move(connection);
            m_connected = true;
            co_await markKeyApproved();
            if (self)
                detach(captureHwId(), QStringLiteral("TclAdbClient: captureHwId"));
            co_return finish(QString());
        }
        const bool answered = connection->answered();
        connection->disconnect();
        if (accepted)
            co_return finish(cancelled);
        co_return finish(QStringLiteral("ADB connect failed at %1:%2%3. Enable network debugging and allow this app on "
                                        "the TV.")
                             .arg(m_host)
                             .arg(m_port)
                             .arg(answered ? QString() : QStringLiteral(": nothing answered")));
    } catch (const std::exception &e) {
        finish(remoteErrorTextForm(e));
    }
}

void TclAdbClient::closeConnection()
{
    m_connected = false;
    std::unique_ptr<AdbConnection> connection = std::move(m_connection);
    if (connection)
        connection->disconnect();
}

QCoro::Task<> TclAdbClient::dispose()
{
    ++m_generation;
    m_inFlight.reset();
    m_inFlightGeneration = -1;
    closeConnection();
    co_return;
}

QCoro::Task<AdbKeyPair> TclAdbClient::loadOrCreateKey()
{
    const QString id = QString::number(m_record->id.get());
    if (const std::optional<QMap<QString, QString>> stored = RemotePairStore::readAdbKey(*m_record)) {
        try {
            AdbKeyPair key{hexNumber(stored->value(QStringLiteral("n"))), hexNumber(stored->value(QStringLiteral("e"))),
                           hexNumber(stored->value(QStringLiteral("d"))), hexNumber(stored->value(QStringLiteral("p"))),
                           hexNumber(stored->value(QStringLiteral("q")))};
            if (AdbService::signToken(key, QByteArray(20, '\x01')).isEmpty())
                throw KelzoException(QStringLiteral("the numbers do not make a key"));
            qInfo().noquote() << QStringLiteral("TclAdbClient: restored key fp=%1 id=%2").arg(keyFingerprint(key), id);
            co_return key;
        } catch (const KelzoException &e) {
            qInfo().noquote() << QStringLiteral("TclAdbClient: _keyPairFromMap failed: ") + e.message();
            qInfo().noquote() << QStringLiteral("TclAdbClient: stored key corrupted, generating new identity");
        }
    }
    QPointer<TclAdbClient> self(this);
    const AdbKeyPair key = co_await m_adb->generateKeyPair();
    if (!self)
        co_return key;
    qInfo().noquote() << QStringLiteral("TclAdbClient: generated new key fp=%1 id=%2").arg(keyFingerprint(key), id);
    const QMap<QString, QString> map = keyToMap(key);
    const qint64 recordId = m_record->id.get();
    if (recordId < 0) {
        RemotePairStore::writeAdbKey(*m_record, map);
        qInfo().noquote() << QStringLiteral("TclAdbClient: _persistKeyPair skipped — not persisted id=%1").arg(recordId);
        co_return key;
    }
    // Named: GCC 12 destroys temporaries of an awaited call twice.
    const QString what = QStringLiteral("key");
    const std::function<void(DeviceItem &)> write = [map](DeviceItem &item) { RemotePairStore::writeAdbKey(item, map); };
    const bool written = co_await persist(what, write);
    qInfo().noquote() << QStringLiteral("TclAdbClient: _persistKeyPair dbWrite=%1 id=%2")
                             .arg(written ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(recordId);
    co_return key;
}

QCoro::Task<bool> TclAdbClient::persist(const QString &, std::function<void(DeviceItem &)> write)
{
    write(*m_record);
    if (!isStoredRemoteRecord(*m_record) || !m_devices)
        co_return false;
    // Made on the record as stored at the write, which the client's record
    // then takes.
    co_return co_await m_devices->editDevice(*m_record, std::move(write));
}

QCoro::Task<> TclAdbClient::markKeyApproved()
{
    const qint64 id = m_record->id.get();
    try {
        if (RemotePairStore::readAdbKeyApproved(*m_record))
            co_return;
        if (id < 0 || !m_devices) {
            RemotePairStore::writeAdbKeyApproved(*m_record);
            qInfo().noquote() << QStringLiteral("TclAdbClient: _markKeyApproved in-memory only id=%1").arg(id);
            co_return;
        }
        const QString what = QStringLiteral("approval");
        // The set approved the key this client holds: a record whose key
        // another writer replaced meanwhile is not marked approved for it.
        const std::optional<QMap<QString, QString>> approved = RemotePairStore::readAdbKey(*m_record);
        const std::function<void(DeviceItem &)> write = [approved](DeviceItem &item) {
            if (RemotePairStore::readAdbKey(item) == approved)
                RemotePairStore::writeAdbKeyApproved(item);
        };
        const bool written = co_await persist(what, write);
        qInfo().noquote() << QStringLiteral("TclAdbClient: _markKeyApproved dbWrite=%1 id=%2")
                                 .arg(written ? QStringLiteral("true") : QStringLiteral("false"))
                                 .arg(id);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("TclAdbClient: _markKeyApproved failed (non-fatal): ") + remoteErrorTextForm(e);
    }
}

QCoro::Task<> TclAdbClient::captureHwId()
{
    QPointer<TclAdbClient> self(this);
    try {
        const std::optional<QString> stored = RemotePairStore::readTvHwId(*m_record);
        if (stored && DeviceIdentity::hwIdRank(*stored) >= 2)
            co_return;
        struct Source
        {
            QString command;
            std::optional<QString> (*norm)(const std::optional<QString> &);
            QString prefix;
        };
        const Source sources[] = {
            {QStringLiteral("getprop ro.serialno"), &normSerial, QStringLiteral("ser:")},
            {QStringLiteral("getprop ro.boot.serialno"), &normSerial, QStringLiteral("ser:")},
            {QStringLiteral("settings get secure android_id"), &normAndroidId, QStringLiteral("aid:")},
            {QStringLiteral("cat /sys/class/net/eth0/address"), &normMac, QStringLiteral("mac:")},
            {QStringLiteral("cat /sys/class/net/wlan0/address"), &normMac, QStringLiteral("mac:")},
        };
        std::optional<QString> hwId;
        for (const Source &source : sources) {
            const std::optional<QString> raw = co_await runShell(source.command);
            if (!self)
                co_return;
            if (const std::optional<QString> value = source.norm(raw)) {
                hwId = source.prefix + *value;
                break;
            }
        }
        if (!hwId) {
            qInfo().noquote() << QStringLiteral("TclAdbClient: no trustworthy tvHwId source on this TV");
            co_return;
        }
        const qint64 id = m_record->id.get();
        if (id < 0 || !m_devices) {
            RemotePairStore::writeTvHwId(*m_record, *hwId);
            qInfo().noquote() << QStringLiteral("TclAdbClient: captureHwId id=%1 (in-memory only)").arg(*hwId);
            co_return;
        }
        const QString value = *hwId;
        const QString what = QStringLiteral("hwId");
        const std::function<void(DeviceItem &)> write = [value](DeviceItem &item) {
            RemotePairStore::writeTvHwId(item, value);
        };
        const bool written = co_await persist(what, write);
        qInfo().noquote() << QStringLiteral("TclAdbClient: captureHwId id=%1 dbWrite=%2")
                                 .arg(value, written ? QStringLiteral("true") : QStringLiteral("false"));
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("TclAdbClient: captureHwId failed (non-fatal): ") + remoteErrorTextForm(e);
    }
}

QCoro::Task<> TclAdbClient::acquireShell()
{
    if (!m_shellBusy) {
        m_shellBusy = true;
        co_return;
    }
    // The releasing command hands the shell straight to the first waiter.
    SignalLatch turn;
    m_shellWaiters.append(&turn);
    co_await qCoro(&turn, &SignalLatch::released);
}

void TclAdbClient::releaseShell()
{
    while (!m_shellWaiters.isEmpty()) {
        QPointer<SignalLatch> next = m_shellWaiters.takeFirst();
        if (next) {
            next->release();
            return;
        }
    }
    m_shellBusy = false;
}

QCoro::Task<std::optional<QString>> TclAdbClient::runShell(QString command)
{
    QPointer<TclAdbClient> self(this);
    co_await acquireShell();
    if (!self)
        co_return std::nullopt;
    std::optional<QString> result;
    std::unique_ptr<AdbStream> stream;
    try {
        if (m_connected && m_connection) {
            const QString destination = QStringLiteral("shell:") + command;
            stream = co_await m_connection->open(destination, 3000);
            // A short command's output and close can arrive with the stream's
            // opening: what came is read whether the stream is still open or not.
            if (self) {
                const QString text = QString::fromUtf8(co_await stream->readAll(3000)).trimmed();
                if (!text.isEmpty())
                    result = text;
                if (!stream->isClosed()) {
                    try {
                        stream->close();
                    } catch (const std::exception &) {
                        stream->closeLocally();
                    }
                }
            }
        }
    } catch (const std::exception &) {
        result.reset();
    }
    if (self)
        releaseShell();
    co_return result;
}

QCoro::Task<QString> TclAdbClient::openShellAndCollect(QString command, int timeout_ms)
{
    QPointer<TclAdbClient> self(this);
    co_await acquireShell();
    if (!self)
        throw adbStateError(QStringLiteral("TCL ADB not connected"));
    QString error;
    QString output;
    std::unique_ptr<AdbStream> stream;
    try {
        if (!m_connected || !m_connection) {
            releaseShell();
            throw adbStateError(QStringLiteral("TCL ADB not connected"));
        }
        const QString destination = QStringLiteral("shell:") + command;
        stream = co_await m_connection->open(destination, timeout_ms);
        if (self) {
            output = QString::fromUtf8(co_await stream->readAll(timeout_ms));
            if (self && !stream->isClosed()) {
                try {
                    stream->close();
                } catch (const std::exception &) {
                    stream->closeLocally();
                }
            }
        }
    } catch (const RemoteError &) {
        throw;
    } catch (const std::exception &e) {
        error = remoteErrorTextForm(e);
    }
    if (!self)
        throw adbStateError(QStringLiteral("TCL ADB not connected"));
    releaseShell();
    if (!error.isEmpty()) {
        m_connected = false;
        if (stream)
            stream->closeLocally();
        std::unique_ptr<AdbConnection> dropped = std::move(m_connection);
        if (dropped)
            dropped->disconnect();
        throw adbStateError(QStringLiteral("ADB shell failed: ") + error);
    }
    co_return output;
}

QCoro::Task<> TclAdbClient::sendKey(RemoteKey key)
{
    co_await sendKeyCode(TclAdbKeyMap::requireCode(key));
}

QCoro::Task<> TclAdbClient::sendKeyCode(int code)
{
    co_await openShellAndCollect(TclAdbShell::keyCommand(code), 3000);
}

QCoro::Task<> TclAdbClient::sendText(const QString &text)
{
    co_await openShellAndCollect(TclAdbShell::textCommand(text), 5000);
}

QCoro::Task<> TclAdbClient::launchApp(const QString &target)
{
    if (target.contains(QStringLiteral("://")) || target.contains(QLatin1Char('/')))
        co_await openShellAndCollect(TclAdbShell::viewCommand(target), 8000);
    else
        co_await openShellAndCollect(TclAdbShell::monkeyCommand(target), 8000);
}

QCoro::Task<> TclAdbClient::launchResolvedPackage(const QString &package)
{
    QPointer<TclAdbClient> self(this);
    std::optional<QString> component =
        TclAdbShell::componentInOutput(co_await openShellAndCollect(TclAdbShell::resolveTvLauncherCommand(package), 8000));
    if (!self)
        co_return;
    if (!component)
        component = TclAdbShell::componentInOutput(
            co_await openShellAndCollect(TclAdbShell::resolveAnyCommand(package), 8000));
    if (!self)
        co_return;
    if (!component) {
        co_await launchApp(package);
        co_return;
    }
    const QString output = co_await openShellAndCollect(TclAdbShell::startComponentCommand(*component), 8000);
    if (output.contains(QStringLiteral("Error")) || output.contains(QStringLiteral("Exception")))
        throw adbStateError(output.size() > 250 ? output.right(250) : output);
}

QCoro::Task<std::optional<bool>> TclAdbClient::readPowerOn()
{
    if (!m_connected)
        co_return std::nullopt;
    try {
        co_return TclAdbPowerParser::parse(co_await openShellAndCollect(QStringLiteral("dumpsys power"), 5000));
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace kelzo::tcl
