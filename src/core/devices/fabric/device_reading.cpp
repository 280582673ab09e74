#include "core/devices/fabric/device.h"

#include "core/common/json_read.h"
#include "core/common/signal_latch.h"
#include "core/common/value_helpers.h"
#include "core/devices/fabric/parser.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/fabric/switch_models.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <exception>

namespace kelzo::fabric {

struct Device::ReadTurn
{
    SignalLatch done;
    bool ok = false;
};

namespace {

void readLog(const QString &line)
{
    qInfo().noquote() << line;
}

struct PathRead
{
    QString path;
    // The stored form of the reply; nothing when it could not be used.
    std::optional<Json> value;
    // Why the switch gave no answer; empty when it answered.
    QString silence;
    // What the switch did to a request that failed, as far as the failure tells.
    PeerFailure failure = PeerFailure::none;
    // Something answered, but not with what a fabric switch sends there.
    bool foreign = false;
    // The switch answered with a server error.
    QString refusal;
};

// The host of "host" or "host:port".
QString hostOfAddress(const QString &address)
{
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(address);
    return endpoint ? endpoint->host : address;
}

// The list a fabric switch answers a read path with.
const char *listOfPath(const QString &path)
{
    return path == kVlanPath ? "vlans" : "ports";
}

QCoro::Task<PathRead> readPath(DeviceTransport &transport, QString address, int switchId, QString path)
{
    PathRead read;
    read.path = path;
    const HttpOptions options;
    try {
        // A status below 500 carries a reply like any other.
        const HttpResponse response = co_await transport.get(QStringLiteral("http://") + address + path, options);
        const QString body = response.text();
        if (const std::optional<Json> decoded = decodeReply(body); decoded && decoded->contains(listOfPath(path))) {
            read.value = transformResponse(*decoded);
        } else {
            read.foreign = true;
            readLog(QStringLiteral("Unexpected response structure for %1 at ").arg(switchId) + path
                    + QStringLiteral(": ") + body.left(500));
        }
    } catch (const std::exception &error) {
        const QString why = QString::fromUtf8(error.what());
        readLog(QStringLiteral("Error fetching ") + path + QStringLiteral(" for switch %1: ").arg(switchId) + why);
        const auto *http = dynamic_cast<const HttpError *>(&error);
        if (!http || http->kind() != HttpErrorKind::badResponse) {
            read.silence = why;
            read.failure = http ? http->peerFailure() : PeerFailure::none;
        } else {
            read.refusal = why;
        }
    }
    co_return read;
}

// VLAN ids run from 1 to 4094.
constexpr int kMaxVlans = 4094;

// A reply never holds more entries than the switch can have: more ports than
// its model, more VLANs than there are ids. What lies beyond is left out, so
// a reply cannot size the views and every loop over them.
void keepWhatASwitchHas(Json &value, const QString &path, int switchId, int portCount)
{
    const char *list = listOfPath(path);
    const int most = path == kVlanPath ? kMaxVlans : portCount;
    if (!value.contains(list) || !value[list].is_array() || int(value[list].size()) <= most)
        return;
    Json &entries = value[list];
    readLog(QStringLiteral("Switch %1 reported %2 %3; it can have %4: the rest is left out")
                .arg(switchId)
                .arg(entries.size())
                .arg(QLatin1String(list))
                .arg(most));
    if (path == kPortsPath)
        std::stable_sort(entries.begin(), entries.end(), [](const Json &a, const Json &b) {
            return asInt(json::at(a, {"portNumber"})).value_or(INT_MAX) < asInt(json::at(b, {"portNumber"})).value_or(INT_MAX);
        });
    entries.erase(entries.begin() + most, entries.end());
}

QString switchName(int id, const Json &entry)
{
    const QString alias = textOrNumber(json::at(entry, {"alias"}));
    return alias.isEmpty() ? QStringLiteral("Switch %1").arg(id) : QStringLiteral("Switch %1 (\"%2\")").arg(id).arg(alias);
}

} // namespace

QCoro::Task<bool> Device::readSwitches()
{
    QPointer<Device> self(this);
    // A running read may have started from an older switch list: wait for
    // it (and for any that another waiter starts first), then read anew.
    while (const std::shared_ptr<ReadTurn> running = m_reading) {
        if (!running->done.isReleased())
            co_await qCoro(&running->done, &SignalLatch::released);
        if (!self)
            co_return false;
    }
    const auto turn = std::make_shared<ReadTurn>();
    m_reading = turn;
    std::exception_ptr failure;
    try {
        turn->ok = co_await _fetchAllSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && m_reading == turn)
        m_reading.reset();
    turn->done.release();
    if (failure)
        std::rethrow_exception(failure);
    co_return turn->ok;
}

QCoro::Task<> Device::getAllSettings()
{
    co_await readSwitches();
}

QCoro::Task<bool> Device::_fetchAllSettings()
{
    QPointer<Device> self(this);
    if (!m_initialised)
        init();
    const PollPass pass = beginPollPass();
    const quint64 listRead = m_switchListGeneration;
    struct Answer
    {
        std::string block;
        std::string path;
        Json value;
    };
    QList<Answer> answers;
    // What the page's banner says, one line per switch that could not be read.
    QStringList problems;
    bool ok = true;
    const QString family = QStringLiteral("KV-") + (item.kvId.isSet() ? item.kvId.get() : QStringLiteral("735"));
    const Json list = switches();
    for (const Json &entry : list) {
        const std::optional<int> id = asInt(json::at(entry, {"switchId"}));
        if (!entry.is_object() || !id) {
            ok = false;
            continue;
        }
        const QString address = textOrNumber(json::at(entry, {"ipaddr"}));
        if (!reachesSwitch(address)) {
            // A placeholder switch keeps its generated ports; an unusable one shows none.
            ensureSwitchSettings(address, entryPortCount(entry), *id);
            if (isPlaceholderSwitch(address))
                continue;
            readLog(QStringLiteral("Skipping switch %1: \"").arg(*id) + address
                    + QStringLiteral("\" is not an IPv4 address"));
            problems << QStringLiteral("%1 cannot be used: its address \"%2\" is not a plain IPv4 address such as "
                                       "192.168.1.20 (no host name, \"http://\", port or leading zeros). Enter the "
                                       "switch's address in Switch Setup.")
                            .arg(switchName(*id, entry), address);
            ok = false;
            continue;
        }
        const std::string block = std::to_string(*id);
        if (!settings.contains(block) || settings[block].is_null())
            settings[block] = Json::object();
        // Both paths are on the wire together, each with its own deadline.
        QCoro::Task<PathRead> portsRead = readPath(transport(), address, *id, kPortsPath);
        QCoro::Task<PathRead> vlansRead = readPath(transport(), address, *id, kVlanPath);
        const PathRead portsReply = co_await std::move(portsRead);
        const PathRead vlansReply = co_await std::move(vlansRead);
        if (!self)
            co_return false;
        // Switch Setup saved another list meanwhile: the rest of this one is
        // not read, and nothing read of it is kept or shown.
        if (m_switchListGeneration != listRead)
            break;
        QString silence;
        PeerFailure silenceFailure = PeerFailure::none;
        QString refusal;
        bool foreign = false;
        const int portCount = entryPortCount(entry);
        const auto take = [&](const PathRead &read) {
            if (read.value) {
                Json value = *read.value;
                keepWhatASwitchHas(value, read.path, *id, portCount);
                answers.append({block, read.path.toStdString(), std::move(value)});
            } else {
                ok = false;
            }
            if (silence.isEmpty()) {
                silence = read.silence;
                silenceFailure = read.failure;
            }
            if (refusal.isEmpty())
                refusal = read.refusal;
            foreign = foreign || read.foreign;
        };
        take(portsReply);
        take(vlansReply);
        // A name that was never found was asked nothing: it is told as such,
        // not as a switch that did not answer.
        if (!silence.isEmpty() && silenceFailure == PeerFailure::nameNotFound)
            problems << QStringLiteral("Switch %1: ").arg(*id)
                            + peerFailureText(silenceFailure, QString(), address, hostOfAddress(address));
        else if (!silence.isEmpty())
            problems << QStringLiteral("Switch %1 at %2 did not answer: %3").arg(*id).arg(address, silence);
        else if (foreign)
            problems << QStringLiteral("%1 at %2 answered, but not as a %3 switch does: what it sent is not the "
                                       "switch's port list. Check in Switch Setup that this is the switch's address; the page keeps reading it.")
                            .arg(switchName(*id, entry), address, family);
        else if (!refusal.isEmpty())
            problems << QStringLiteral("Switch %1 at %2 answered with an error: %3").arg(*id).arg(address, refusal);
    }
    const bool listKept = m_switchListGeneration == listRead;
    if (!listKept) {
        readLog(QStringLiteral("The switch list was saved while the switches were read; this read of the older list is dropped"));
    } else if (passIsCurrent(pass)) {
        for (Answer &answer : answers)
            if (settings.contains(answer.block) && settings[answer.block].is_object())
                settings[answer.block][answer.path] = std::move(answer.value);
    } else {
        readLog(QStringLiteral("A change was made while the switches were read; this older answer is dropped"));
    }
    try {
        parsePorts(settings);
    } catch (const std::exception &error) {
        ok = false;
        readLog(QStringLiteral("Error parsing settings: ") + QString::fromUtf8(error.what()));
    }
    persistLocalState();
    if (listKept) {
        // Every switch that could be read was; a route may go out now.
        markAnswered();
        publish(pass, derive());
        setReach(problems.isEmpty() ? DeviceReach::reachable : DeviceReach::unreachable, problems.join(QLatin1Char('\n')));
    }
    announceSwitchList();
    co_return ok && listKept;
}

} // namespace kelzo::fabric
