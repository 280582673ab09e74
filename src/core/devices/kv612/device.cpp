/*
 * Keeps the switch's pages as one JSON map, settings, and derives the published matrix state from
 * it. init fills the map from the record; later changes to the view options or the stored fields
 * update it and publish again, and writeStateIntoRecord encodes it back. Mode aliases take another
 * path: they are edited directly in the stored record.
 */
#include "core/devices/kv612/device.h"
#include "core/devices/kv612/family.h"

#include "core/data/device_data.h"
#include "core/services/http/http_service.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"
#include "core/devices/framework/store_record.h"
#include "core/devices/framework/stored_json.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv612 {

Device::Device(const FamilyServices &context)
    : MatrixDevice(context),
      m_session(new SwitchCgiSession(transport(), {.sessionCheck = kVlanPath}, this))
{
    pauseTimer = false;
    // Stand until init reads the record, so settings and modes have their full shape from the
    // start. The modes are keyed "1" up to kModeCount, the second being named "mode2".
    settings = Pages::defaults(m_portCount);
    for (int n = 1; n <= kModeCount; ++n)
        modes[std::to_string(n)] = {{"val", n}, {"name", "mode" + std::to_string(n)}, {"data", Json::object()}};
}

Device::~Device() = default;

void Device::init()
{
    m_initialised = true;
    // The port count comes first because reading the pages and deriving the state both use it. The
    // view options are likewise taken from the pages before derive, which passes them on.
    m_portCount = portCountOf(item);
    settings = Pages::fromRecord(item.portnamelist.isSet() ? item.portnamelist.get() : QString(), m_portCount);
    takePrivilege(settings);
    setViewOptions(pages().viewOptions());
    publishLocal(derive());
}

// Works out the login user's privilege from the accounts in the given map and writes it back
// there, whether or not it differs. True only when the level changed.
bool Device::takePrivilege(Json &from)
{
    Pages read(from);
    const QString old = read.privilege();
    const QString level = read.privilegeFor(loginUser());
    read.setPrivilege(level);
    if (level == old)
        return false;
    qInfo().noquote() << QStringLiteral("checkUserOperationMode: Changing privilege level from ") + old
                             + QStringLiteral(" to ") + level;
    return true;
}

MatrixState Device::derive() const
{
    return pages().state(m_portCount, viewOptions());
}

void Device::viewOptionsChanged()
{
    // Written into the pages first, so that the next store of the record carries the options too.
    pages().setViewOptions(viewOptions());
    publishLocal(derive());
}

void Device::writeStateIntoRecord()
{
    item.portnamelist = jsonEncode(settings);
    item.modenamelist = jsonEncode(modes);
}

void Device::readStoredFields(StoredFields changed)
{
    if (changed.portnamelist)
        settings = Pages::fromRecord(item.portnamelist.get(), m_portCount);
    // Stored modes that do not read as a map leave the present ones in place, without a log entry.
    if (changed.modenamelist)
        if (const std::optional<Json> stored = storedJson(item.modenamelist, [](const QString &) {}); stored && stored->is_object())
            modes = *stored;
    // One publish covers both fields when they change together.
    if (changed.portnamelist || changed.modenamelist)
        publishLocal(derive());
}

QCoro::Task<void> Device::storeRecord()
{
    co_await storeDeviceRecord(*this, true);
}

QString Device::offline()
{
    // An unset address is tested as an empty one. An empty result means nothing stands in the way
    // of reaching the switch.
    const QString address = item.ipaddr.isSet() ? item.ipaddr.get() : QString();
    if (!transport().reachesIpv4(address))
        return QStringLiteral("\"%1\" is not a valid IPv4 address. Edit the device and enter the switch's address.")
            .arg(address);
    return QString();
}

QString Device::loginUser() const
{
    return item.username.value_or(QString());
}

QList<PresetAliases::Alias> Device::presetAliases() const
{
    const QStringList aliases = pages().aliases();
    const bool plainUser = pages().privilege() != QLatin1String("admin");
    QList<Alias> list;
    // This local list hides the member map of the same name. It may be shorter than kModeCount, in
    // which case the third mode falls back to "mode3"; the alias list has no such fallback and
    // must hold an entry for every mode.
    const auto modes = pages().switchModes();
    for (int i = 0; i < kModeCount; ++i) {
        const QString deviceName = i < modes.size() ? modes.at(i).second : QStringLiteral("mode%1").arg(i + 1);
        // A plain user's first mode is the one every routing of theirs goes to.
        list.append({i + 1, deviceName, aliases.at(i), !(i == 0 && plainUser)});
    }
    return list;
}

QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    const QList<Alias> current = presetAliases();
    // Everything is checked before anything is stored, so one bad number or blank name rejects the
    // whole request. For a plain user, {1: "A", 2: " Lobby "} leaves {2: "Lobby"}; the locked mode
    // is skipped before the blank check, so its text never causes a failure.
    PresetNames kept;
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        const int i = it.key() - 1;
        if (i < 0 || i >= current.size())
            co_return Outcome::failure(QStringLiteral("The switch has modes 1 to %1 only.").arg(current.size()));
        // A plain user's first mode keeps its name.
        if (!current.at(i).editable)
            continue;
        const QString alias = it.value().trimmed();
        if (alias.isEmpty())
            co_return Outcome::failure(QStringLiteral("Mode %1 needs a name.").arg(it.key()));
        kept.insert(it.key(), alias);
    }
    if (kept.isEmpty())
        co_return Outcome::success();
    // The aliases are one list in the stored pages: the given ones go into
    // the list as stored at the write, so a peer's alias of another mode stays.
    const int portCount = m_portCount;
    // The edit captures copies and works on the record it is handed, not on settings. Pages
    // changes storedPages in place, which is why encoding it afterwards picks up the new aliases.
    RecordEdit rename = [kept, portCount](DeviceItem &stored) {
        Json storedPages = Pages::fromRecord(stored.portnamelist.isSet() ? stored.portnamelist.get() : QString(), portCount);
        Pages pages(storedPages);
        pages.setAliases(withPresetNames(pages.aliases(), kept));
        stored.portnamelist = jsonEncode(storedPages);
    };
    co_await storeDeviceRecordEdit(*this, std::move(rename), true);
    co_return Outcome::success();
}

} // namespace kelzo::kv612
