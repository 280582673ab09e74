#include "core/devices/kv708/device.h"

#include "core/common/error_text.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace kelzo::kv708 {

namespace {

void presenterLog(const QString &line)
{
    qInfo().noquote() << QStringLiteral("KV708: ") + line;
}

QString textOf(const Json &record, const char *key)
{
    const auto found = record.find(key);
    if (found == record.end())
        return QString();
    if (found->is_string())
        return found->get<QString>();
    if (found->is_number_integer())
        return QString::number(found->get<qint64>());
    return QString();
}

bool flagOf(const Json &record, const char *key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_boolean() && found->get<bool>();
}

std::optional<int> intOf(const Json &record, const char *key)
{
    const auto found = record.find(key);
    if (found == record.end() || !found->is_number_integer())
        return std::nullopt;
    const qint64 value = found->get<qint64>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

Presenter presenterOf(const Json &record)
{
    Presenter presenter;
    const auto ip = record.find("ip");
    presenter.ip = ip != record.end() && ip->is_string() ? ip->get<QString>() : QString();
    presenter.name = textOf(record, "name");
    presenter.mac = textOf(record, "mac");
    presenter.reserved = textOf(record, "reserved");
    presenter.typeListed = record.contains("type");
    presenter.type = intOf(record, "type");
    presenter.connected = flagOf(record, "connected");
    presenter.sharing = flagOf(record, "sharing");
    presenter.position = intOf(record, "position");
    return presenter;
}

// What the sharing engine reads of a presenter or a pane.
Json recordOf(const Presenter &presenter)
{
    Json record = {{"ip", presenter.ip}, {"sharing", presenter.sharing}};
    record["position"] = presenter.position ? Json(*presenter.position) : Json();
    if (!presenter.name.isEmpty())
        record["name"] = presenter.name;
    if (!presenter.reserved.isEmpty())
        record["reserved"] = presenter.reserved;
    if (presenter.type)
        record["type"] = *presenter.type;
    if (!presenter.ip.isEmpty())
        record["connected"] = presenter.connected;
    return record;
}

std::optional<Json> recordOf(const std::optional<Presenter> &presenter)
{
    return presenter ? std::optional<Json>(recordOf(*presenter)) : std::nullopt;
}

QString filledCommand(const char *name, const QString &value)
{
    const Json &entry = commandTable()[name];
    return fillCommandVars(entry.value("command", QString()), {value});
}

// Keeps the first `count` sharing inputs, in list order, in panes 1 to
// `count`; the others leave the display. Nothing changes when they fit.
void trimSharing(Json &inputs, int count)
{
    if (!inputs.is_array())
        return;
    int sharing = 0;
    for (const Json &input : inputs)
        sharing += input.is_object() && flagOf(input, "sharing") ? 1 : 0;
    if (sharing <= count)
        return;
    int next = 1;
    for (Json &input : inputs) {
        if (!input.is_object() || !flagOf(input, "sharing"))
            continue;
        if (next <= count) {
            input["position"] = next++;
        } else {
            input["sharing"] = false;
            input["position"] = nullptr;
        }
    }
}

void storeLayoutId(Json &settings, int id)
{
    const auto screen = settings.find("/display/screenLayout");
    if (screen == settings.end() || !screen->is_object())
        return;
    const auto params = screen->find("params");
    if (params == screen->end() || !params->is_array())
        return;
    for (Json &param : *params)
        if (param.is_object() && param.value("name", QString()) == QLatin1String("shareScreenLayout"))
            param["val"] = QString::number(id);
}

// The reply lines of the volume query, if the unit gave any.
Json *volumeLines(Json &settings)
{
    const auto queries = settings.find("queries");
    if (queries == settings.end() || !queries->is_object())
        return nullptr;
    const auto lines = queries->find("volume ?");
    return lines != queries->end() && lines->is_array() && !lines->empty() ? &*lines : nullptr;
}

QString firstLine(const Json &lines)
{
    return !lines.empty() && lines.front().is_string() ? lines.front().get<QString>() : QString();
}

} // namespace

QList<Presenter> Device::presenters() const
{
    QList<Presenter> list;
    const auto inputs = ports.find("inputs");
    if (inputs == ports.end() || !inputs->is_array())
        return list;
    for (const Json &record : *inputs)
        if (record.is_object())
            list << presenterOf(record);
    return list;
}

Presenter Device::paneAt(int position) const
{
    for (const Presenter &presenter : presenters())
        if (presenter.position == position)
            return presenter;
    Presenter empty;
    empty.position = position;
    return empty;
}

VolumeState Device::volume() const
{
    VolumeState state;
    Json copy = settings;
    const Json *lines = volumeLines(copy);
    if (!lines)
        return state;
    state.reported = true;
    const QString line = firstLine(*lines);
    bool ok = false;
    const int read = line.section(QLatin1Char(' '), 2, 2).toInt(&ok);
    state.level = line.isEmpty() || !ok ? 100 : std::clamp(read, 0, 100);
    state.muted = line.section(QLatin1Char(' '), 1, 1) != QLatin1String("unmute");
    return state;
}

QCoro::Task<SharingOutcome> Device::sharePresenter(SharingOrigin origin, std::optional<Presenter> dragged,
                                                   std::optional<Presenter> target)
{
    co_return co_await routingFunc(origin, recordOf(dragged), recordOf(target));
}

QCoro::Task<> Device::chooseScreenLayout(ScreenLayout layout)
{
    QPointer<Device> self(this);
    screenLayoutId = layout.id;
    auto hold = holdPolling();
    storeLayoutId(settings, layout.id);
    trimSharing(ports["inputs"], layout.count);
    Q_EMIT changed(DeviceChange::status);
    const Json body = {{"params", Json::array({Json{{"name", "shareScreenLayout"}, {"val", layout.id}}})}};
    QString problem;
    try {
        const HttpResponse response =
            co_await postRequest(toJsonText(body), address() + QStringLiteral("/display/screenLayout"));
        if (response.statusCode < 200 || response.statusCode >= 300)
            problem = QStringLiteral("the display answered with HTTP status %1").arg(response.statusCode);
    } catch (const std::exception &error) {
        problem = errorText(error);
    }
    if (!self)
        co_return;
    announce(DeviceChange::status);
    // The poll comes back a second later, on every path, and then shows what the display really uses.
    hold.release();
    delayRefresh(1000);
    if (!problem.isEmpty()) {
        presenterLog(QStringLiteral("the screen layout could not be set: ") + problem);
        throw KelzoException(problem);
    }
}

QCoro::Task<> Device::previewPane(int position)
{
    presenterLog(QStringLiteral("tapped"));
    pauseTimer = true;
    previewPosition = position == previewPosition ? 0 : position;
    const QStringList batch{filledCommand("switch_source", QString::number(previewPosition))};
    announce(DeviceChange::selection);
    delayRefresh(500);
    try {
        co_await sendBatch(batch);
    } catch (const std::exception &error) {
        presenterLog(QStringLiteral("tcpList error: ") + errorText(error));
        throw;
    }
}

QCoro::Task<> Device::setVolume(int level)
{
    QPointer<Device> self(this);
    presenterLog(QStringLiteral("Volume changed"));
    const QStringList batch{filledCommand("set_volume", QString::number(level))};
    co_await sendBatch(batch);
    if (self)
        delayRefresh();
}

QCoro::Task<bool> Device::toggleMute()
{
    QPointer<Device> self(this);
    presenterLog(QStringLiteral("Mute Toggle"));
    Json *lines = volumeLines(settings);
    if (!lines)
        co_return false;
    auto hold = holdPolling();
    const QString before = firstLine(*lines);
    QStringList words = before.split(QLatin1Char(' '));
    const QString state = words.value(1) == QLatin1String("unmute") ? QStringLiteral("mute") : QStringLiteral("unmute");
    if (words.size() > 1)
        words[1] = state;
    else
        words << state;
    const QString after = words.join(QLatin1Char(' '));
    (*lines)[0] = after;
    const QStringList batch{
        filledCommand("set_volume_mute", state == QLatin1String("mute") ? QStringLiteral("on") : QStringLiteral("off"))};
    Q_EMIT changed(DeviceChange::status);
    try {
        co_await sendBatch(batch);
    } catch (...) {
        if (self) {
            // The unit was not told: show the state it still has, unless a poll has replaced it meanwhile.
            Json *now = volumeLines(settings);
            if (now && firstLine(*now) == after)
                (*now)[0] = before;
            hold.release();
            Q_EMIT changed(DeviceChange::status);
        }
        throw;
    }
    if (!self)
        co_return true;
    hold.release();
    delayRefresh();
    co_return true;
}

QCoro::Task<Outcome> Device::reboot()
{
    const QString url = QStringLiteral("http://") + address() + QStringLiteral("/system/rebootNow?_=")
                        + QString::number(QDateTime::currentMSecsSinceEpoch());
    try {
        co_await getRequest(url);
    } catch (const std::exception &error) {
        presenterLog(QStringLiteral("reboot failed: ") + errorText(error));
        co_return Outcome::failure(QStringLiteral("The reboot could not be sent: %1. Check that the presentation "
                                                  "system is reachable, then try again.")
                                       .arg(errorText(error)));
    }
    co_return Outcome::success();
}

} // namespace kelzo::kv708
