/*
 * Runs one browse per service type and folds each resolved service into a map of devices keyed by
 * name. start opens the browses, and their signals go through onResolved to merge, which updates
 * one map entry and sends out the whole list. Manual edits write to the same map, so hand-entered
 * and discovered facts can meet in one entry. tearDown is the common way to end the browses, used
 * by stop, dispose and a failed start; none of these touches the map. After dispose the state can
 * still change, but no signal goes out.
 */
#include "core/dante/dante_discovery.h"

#include "core/common/error_text.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::dante {

namespace {

// A missing key and text that is no number both give none. Spaces around the digits are allowed: "
// 48000 " gives 48000.
std::optional<qint64> discoveryTxtInt(const DnsSdService &service, const QString &key)
{
    if (!service.txt.contains(key))
        return std::nullopt;
    bool ok = false;
    const qint64 value = QString::fromUtf8(service.txt.value(key)).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A key that is present without a value gives empty text, not none, so it does replace a known
// value in copyWith.
std::optional<QString> discoveryTxtText(const DnsSdService &service, const QString &key)
{
    if (!service.txt.contains(key))
        return std::nullopt;
    return QString::fromUtf8(service.txt.value(key));
}

// The address list goes before the single address. None makes copyWith keep the address an earlier
// advertisement gave.
std::optional<QString> discoveryFirstAddress(const DnsSdService &service)
{
    if (!service.addresses.isEmpty())
        return service.addresses.first().toString();
    if (!service.address.isNull())
        return service.address.toString();
    return std::nullopt;
}

} // namespace

// Wraps the fixed pointer as a source, so start has one way to get its browser. The browser is not
// owned and must still exist at each start.
DanteDiscovery::DanteDiscovery(DnsSdBrowser *browser, QObject *parent)
    : DanteDiscovery(BrowserSource([browser] { return browser; }), parent)
{
}

// The source is only stored here; it is first called by start, so the browser may come into being
// later.
DanteDiscovery::DanteDiscovery(BrowserSource browser, QObject *parent) : QObject(parent), m_browser(std::move(browser))
{
}

DanteDiscovery::~DanteDiscovery() = default;

QList<DanteDiscoveredDevice> DanteDiscovery::devices() const
{
    QList<DanteDiscoveredDevice> list = m_devices.values();
    // The map orders its keys case-sensitively. The stable sort keeps that order for names that
    // differ only in case, so "Amp" stays ahead of "amp".
    std::stable_sort(list.begin(), list.end(), [](const DanteDiscoveredDevice &a, const DanteDiscoveredDevice &b) {
        return a.name.toLower() < b.name.toLower();
    });
    return list;
}

// Leaving out the error clears the previous one, so an error text lasts only until the next phase
// change.
void DanteDiscovery::setPhase(DanteDiscoveryPhase phase, std::optional<QString> error)
{
    m_phase = phase;
    m_error = std::move(error);
    if (!m_disposed)
        Q_EMIT phaseChanged(phase);
}

void DanteDiscovery::sendDevices()
{
    if (!m_disposed)
        Q_EMIT devicesChanged(devices());
}

// Nothing in the body suspends: by the time the caller has the task, the phase is scanning or
// error.
QCoro::Task<> DanteDiscovery::start()
{
    // Makes a second start harmless, also one called by a listener during the starting signal.
    // From idle, stopped and error a start goes ahead.
    if (m_phase == DanteDiscoveryPhase::starting || m_phase == DanteDiscoveryPhase::scanning)
        co_return;
    setPhase(DanteDiscoveryPhase::starting);
    try {
        DnsSdBrowser *browser = m_browser ? m_browser() : nullptr;
        if (!browser)
            throw KelzoException(QStringLiteral("DNS-SD browsing is not available on this system"));
        // The order must match Kind, because the same number indexes both this array and
        // m_browses.
        const std::array<QString, 3> types{kArcType, kChanType, kCmcType};
        for (int kind = Arc; kind <= Cmc; ++kind) {
            m_browses[kind] = browser->startBrowse({types[kind]});
            // The connection follows startBrowse, so it relies on services being reported from a
            // later turn of the loop, as the demo browser does.
            connect(m_browses[kind].get(), &DnsSdBrowse::serviceResolved, this,
                    [this, kind](const DnsSdService &service) { onResolved(Kind(kind), service); });
        }
    } catch (const std::exception &e) {
        // Browses opened before the failure are already running. If the third type fails, the
        // first two are ended here, and the next start begins with none.
        tearDown();
        const auto *known = dynamic_cast<const KelzoException *>(&e);
        const QString text = known ? known->message() : errorText(e);
        qDebug().noquote() << "Dante discovery: start failed:" << text;
        setPhase(DanteDiscoveryPhase::error, text);
        throw;
    }
    setPhase(DanteDiscoveryPhase::scanning);
    sendDevices();
}

// Cuts the signals before stopping, so a service reported during the stop no longer reaches the
// map. The reset leaves null pointers, which makes a second call do nothing.
void DanteDiscovery::tearDown()
{
    for (auto &browse : m_browses) {
        if (!browse)
            continue;
        browse->disconnect(this);
        browse->stop();
        browse.reset();
    }
}

QCoro::Task<> DanteDiscovery::stop()
{
    tearDown();
    setPhase(DanteDiscoveryPhase::stopped);
    co_return;
}

// Goes through stop because start returns at once while scanning. Listeners see stopped, starting
// and scanning in turn. If start throws, the exception passes on to the caller with the manual
// devices still in the list.
QCoro::Task<> DanteDiscovery::refresh()
{
    QList<DanteDiscoveredDevice> manual;
    for (const DanteDiscoveredDevice &device : devices())
        if (device.manual)
            manual.append(device);
    m_devices.removeIf([](const auto &entry) { return !entry.value().manual; });
    sendDevices();
    co_await stop();
    // Whole devices are put back, so a manual one keeps its channels, port and model as well as
    // its address. The copy taken above replaces an entry of the same name.
    for (const DanteDiscoveredDevice &device : std::as_const(manual))
        m_devices.insert(device.name, device);
    sendDevices();
    co_await start();
}

QCoro::Task<> DanteDiscovery::dispose()
{
    if (m_disposed)
        co_return;
    // Stopping still reports its phase; nothing after that.
    tearDown();
    setPhase(DanteDiscoveryPhase::stopped);
    // Set only after the phase signal, which setPhase would otherwise hold back.
    m_disposed = true;
}

// For Arc and Cmc the service name is the device name, while Chan carries both as channel@device.
// The advertisements may arrive in any order, since merge creates the device on first sight.
void DanteDiscovery::onResolved(Kind kind, const DnsSdService &service)
{
    const std::optional<QString> address = discoveryFirstAddress(service);
    switch (kind) {
    case Arc:
        merge(service.name, [&](const DanteDiscoveredDevice &d) {
            return d.copyWith({.arcPort = int(service.port), .ip = address,
                               .routerVers = discoveryTxtText(service, QStringLiteral("router_vers"))});
        });
        break;
    case Cmc: {
        // The second key is read only when "mf" is missing; an "mf" that is present but empty
        // still counts.
        std::optional<QString> manufacturer = discoveryTxtText(service, QStringLiteral("mf"));
        if (!manufacturer)
            manufacturer = discoveryTxtText(service, QStringLiteral("manufacturer"));
        merge(service.name, [&](const DanteDiscoveredDevice &d) {
            return d.copyWith({.ip = address, .manufacturer = manufacturer,
                               .model = discoveryTxtText(service, QStringLiteral("model"))});
        });
        break;
    }
    case Chan: {
        // Only the first "@" separates: "Left@Stage@FOH" is channel "Left" of device "Stage@FOH".
        // A name without "@" names no device and is dropped.
        const QStringList parts = service.name.split(QLatin1Char('@'));
        if (parts.size() < 2)
            return;
        const DanteChannel channel{parts.first(), discoveryTxtInt(service, QStringLiteral("id")),
                                   discoveryTxtInt(service, QStringLiteral("rate"))};
        merge(parts.mid(1).join(QLatin1Char('@')), [&](const DanteDiscoveredDevice &d) {
            QList<DanteChannel> channels = d.channels;
            // Within a device the name identifies a channel. A repeated advertisement replaces the
            // whole entry, so an id it no longer carries is gone too.
            auto same = std::find_if(channels.begin(), channels.end(),
                                     [&](const DanteChannel &c) { return c.name == channel.name; });
            if (same != channels.end())
                *same = channel;
            else
                channels.append(channel);
            // A channel without an id sorts as 0, ahead of channel 1; equal ids keep their order
            // of arrival.
            std::stable_sort(channels.begin(), channels.end(), [](const DanteChannel &a, const DanteChannel &b) {
                return a.id.value_or(0) < b.id.value_or(0);
            });
            return d.copyWith({.channels = channels, .ip = address});
        });
        break;
    }
    }
}

// Hands update a copy of the known device, or a new one holding just the name, and stores what
// comes back. The list is sent even when nothing changed.
void DanteDiscovery::merge(const QString &name,
                           const std::function<DanteDiscoveredDevice(const DanteDiscoveredDevice &)> &update)
{
    const auto existing = m_devices.constFind(name);
    DanteDiscoveredDevice base;
    if (existing != m_devices.cend())
        base = *existing;
    else
        base.name = name;
    m_devices.insert(name, update(base));
    sendDevices();
}

// A discovered device of this name becomes manual and keeps its other details, so it then survives
// a refresh. Empty text is not an absent address: it replaces the known one.
void DanteDiscovery::upsertManual(const QString &name, const std::optional<QString> &ip)
{
    const auto existing = m_devices.constFind(name);
    if (existing != m_devices.cend()) {
        m_devices.insert(name, existing->copyWith({.ip = ip, .manual = true}));
    } else {
        DanteDiscoveredDevice device;
        device.name = name;
        device.ip = ip;
        device.manual = true;
        m_devices.insert(name, device);
    }
    sendDevices();
}

void DanteDiscovery::seedManualDevices(const QList<DanteDiscoveredDevice> &seeds)
{
    for (const DanteDiscoveredDevice &seed : seeds) {
        if (seed.name.isEmpty())
            continue;
        const auto existing = m_devices.constFind(seed.name);
        DanteDiscoveredDevice device = existing != m_devices.cend() ? *existing : seed;
        // A device already in the list keeps its own details and takes only a non-empty address
        // from the seed. With two seeds of one name, the later address wins if it has one.
        if (existing != m_devices.cend() && seed.hasAddress())
            device.ip = seed.ip;
        device.manual = true;
        m_devices.insert(seed.name, device);
    }
    sendDevices();
}

// Applies to manual and discovered devices alike. While scanning, a later advertisement of that
// name adds the device again, without the manual mark.
void DanteDiscovery::remove(const QString &name)
{
    m_devices.remove(name);
    sendDevices();
}

} // namespace kelzo::dante
