/*
 * Keeps the state of a record that can stand for several switches and talks to each of them over
 * its web pages. `settings` holds the global settings plus each switch's login and last pages;
 * `ports` holds one map per port. ready() runs init() and fetches the passwords. getAllSettings()
 * polls the switches, parsePorts() works their pages into the ports, and updateLists() copies out
 * the inputs and outputs. writeStateIntoRecord() puts both maps into `item`, which storeRecord()
 * saves. A password leaves the record's text only once the secret store has it.
 */
#include "core/devices/kv652/device.h"

#include "core/devices/framework/family_services.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv652/family.h"
#include "core/common/json_read.h"
#include "core/devices/kv652/page_scraping.h"
#include "core/devices/kv652/page_scraping.h"
#include "platform/secret_store.h"
#include "core/devices/framework/store_record.h"

#include <QDebug>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <algorithm>
#include <limits>
#include <vector>

namespace kelzo::kv652 {

namespace {

// Gives null for a field that is unset, empty, "null" or not valid JSON, so a damaged record does
// not throw into the caller. Callers adopt only an object and otherwise keep what they have.
Json kv652Stored(const RequiredField<QString> &field, const char *what)
{
    const QString text = field.isSet() ? field.get() : QString();
    if (text.isEmpty() || text == QLatin1String("null"))
        return Json();
    try {
        return jsonDecode(text);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV652: the stored %1 are unreadable: ").arg(QLatin1String(what))
                                 + errorText(error);
        return Json();
    }
}

bool kv652Empty(const RequiredField<QString> &field)
{
    return !field.isSet() || field.get().isEmpty();
}

// Settings as the record keeps them: the password of each switch whose
// password the secret store holds is emptied. Any other stays, sealed with the
// record in the device store, so that switch still logs in.
Json kv652WithoutStoredPasswords(Json settings, const QHash<QString, QString> &stored)
{
    if (!settings.is_object())
        return settings;
    for (auto &[key, entry] : settings.items()) {
        if (key == "settings" || !entry.is_object())
            continue;
        auto s = entry.find("settings");
        if (s == entry.end() || !s->is_object() || !s->contains("password"))
            continue;
        const QString switchId = QString::fromStdString(key);
        // The values are compared, not just the ids: if the store holds "a" and the settings
        // already have "b", "b" stays in the record until its own write is confirmed. Blanking by
        // id alone would lose it if that write failed.
        if (stored.contains(switchId) && stored.value(switchId) == json::textOrInteger((*s)["password"]))
            (*s)["password"] = "";
    }
    return settings;
}

} // namespace

Device::Device(const FamilyServices &context)
    : DeviceObject(context), m_context(context)
{
    pauseTimer = false;
    // switchCount is 0 here, so switchIds() is empty and loops over the switches do nothing until
    // init() has put defaults or a stored record in place.
    settings = Json{{"settings",
                     {{"lastViewed", "poe"},
                      {"routingEnabled", false},
                      {"switchCount", 0},
                      {"inputCount", 0},
                      {"outputCount", 0},
                      {"linkPortCount", 0}}}};
}

// Names the secret by record and switch, so switch 2 of record 7 is "kv652/7/switch2". With
// another format ready() would no longer find the passwords stored so far.
QString Device::secretName(qint64 recordId, const QString &switchId)
{
    return QStringLiteral("kv652/%1/switch%2").arg(recordId).arg(switchId);
}

Json &Device::global()
{
    Json &g = settings["settings"];
    if (!g.is_object())
        g = Json::object();
    return g;
}

const Json &Device::global() const
{
    return json::at(settings, {"settings"});
}

int Device::switchCount() const
{
    return boundedCount(json::at(global(), {"switchCount"}), kMaxSwitches);
}

bool Device::routingEnabled() const
{
    const Json &on = json::at(global(), {"routingEnabled"});
    // Only a JSON true switches routing on; a stored 1 or "true" counts as off.
    return on.is_boolean() && on.get<bool>();
}

QStringList Device::switchIds() const
{
    // An id whose entry is not an object is left out: a count of 3 without an object under "2"
    // gives "1" and "3". The list can therefore be shorter than switchCount().
    QStringList ids;
    for (int n = 1; n <= switchCount(); ++n)
        if (json::at(settings, {json::key(QString::number(n))}).is_object())
            ids << QString::number(n);
    return ids;
}

SwitchAccess Device::switchAccess(const QString &switchId) const
{
    const Json &s = json::at(settings, {json::key(switchId), "settings"});
    return {json::textOrInteger(json::at(s, {"switchIp"})), json::textOrInteger(json::at(s, {"username"})),
            json::textOrInteger(json::at(s, {"password"}))};
}

QStringList Device::portKeysOf(const QString &switchId) const
{
    QStringList keys;
    if (!ports.is_object())
        return keys;
    for (const auto &[key, port] : ports.items())
        if (json::textOrInteger(json::at(port, {"switchId"})) == switchId)
            keys << QString::fromStdString(key);
    return keys;
}

// Makes a summary page in the form parsePorts() reads, so a new record has port states before the
// first poll. port_poe_power_info holds booleans because parsePorts() takes only a true there as
// power being drawn.
Json Device::defaultPoePage(int ports)
{
    Json poe = Json::object();
    poe["port_poe_state"] = Json::array();
    poe["port_poe_legacy_en"] = Json::array();
    poe["port_poe_priority"] = Json::array();
    poe["port_poe_mode"] = Json::array();
    poe["port_poe_power_info"] = Json::array();
    poe["port_poe_power_draw"] = Json::array();
    for (int n = 0; n < ports; ++n) {
        poe["port_poe_state"].push_back(1);
        poe["port_poe_legacy_en"].push_back(0);
        poe["port_poe_priority"].push_back(0);
        poe["port_poe_mode"].push_back(0);
        poe["port_poe_power_info"].push_back(true);
        poe["port_poe_power_draw"].push_back(false);
    }
    poe["device_power_info"] = Json::array({0, 600000, 20000, 580000});
    poe["MaxPortNo"] = ports;
    poe["SoftwareVersion"] = "01.00.07";
    poe["BoardType"] = "1";
    poe["SoftwareUpdateStatus"] = 0;
    return poe;
}

// Describes one switch that takes its address and login from the record. portCount must be set
// before the call, because it sizes both the PoE page and switchPortCount.
Json Device::defaultSettings() const
{
    const QString address = item.ipaddr.isSet() ? item.ipaddr.get() : QString();
    Json s = Json::object();
    s["settings"] = {{"lastViewed", "poe"},           {"routingEnabled", false}, {"switchCount", 1},
                     {"inputCount", 0},               {"outputCount", 0},        {"linkPortCount", 0},
                     {"inputs", Json::array()},       {"outputs", Json::array()}, {"linkPorts", Json::array()}};
    Json one = Json::object();
    one[kPoeSummaryPath] = defaultPoePage(portCount);
    one["settings"] = {{"switchId", "1"},
                       {"switchPortCount", portCount},
                       {"switchIp", address},
                       {"username", item.username.value_or(QString())},
                       {"password", item.password.value_or(QString())},
                       {"inputCount", 0},
                       {"outputCount", 0},
                       {"inputs", Json::array()},
                       {"outputs", Json::array()},
                       {"linkPorts", Json::array()}};
    s["1"] = one;
    return s;
}

// Default names start at 101, so port 24 is "124". Without a type a port is neither input nor
// output yet. poeEnabled and powerDraw are placeholders until parsePorts() reads the summary page.
Json Device::defaultPorts() const
{
    Json map = Json::object();
    for (int n = 1; n <= portCount; ++n) {
        // The favourites are the program's, not the switches': no demo of
        // them could serve the demo's picks, so they are made here.
        const bool favourite = item.isDemo() && QRandomGenerator::global()->generateDouble() < 0.2;
        map[std::to_string(n)] = {{"switchId", "1"},          {"portNumber", n},        {"position", nullptr},
                                  {"type", nullptr},          {"name", QString::number(n + 100)},
                                  {"inputs", Json::array()},  {"outputs", Json::array()},
                                  {"poeEnabled", false},      {"powerDraw", false},    {"isFavorite", favourite}};
    }
    return map;
}

void Device::init()
{
    if (m_initialised)
        return;
    m_initialised = true;
    qInfo().noquote() << QStringLiteral("init()");
    // This has to come before the defaults below, which are sized by portCount. A record without a
    // model id gets 48.
    portCount = item.kvId.isSet() && item.kvId.get() == QLatin1String(k652) ? 24 : 48;
    const bool fresh = kv652Empty(item.portnamelist) && kv652Empty(item.modenamelist);
    if (fresh) {
        settings = defaultSettings();
        ports = defaultPorts();
    }
    // A record that holds state keeps it; the defaults serve a new record only.
    if (kv652Empty(item.modenamelist)) {
        item.modenamelist = jsonEncode(kv652WithoutStoredPasswords(settings, m_storedPasswords));
    } else {
        const Json stored = kv652Stored(item.modenamelist, "settings");
        if (stored.is_object())
            settings = stored;
    }
    if (kv652Empty(item.portnamelist)) {
        item.portnamelist = jsonEncode(ports);
    } else {
        const Json stored = kv652Stored(item.portnamelist, "ports");
        if (stored.is_object())
            ports = stored;
    }
    // Brings the ports in line with the settings. For a new record this turns the false poeEnabled
    // of defaultPorts() into true, as the default page has state 1 for every port.
    ports = parsePorts(settings);
    // With several switches portCount is their total: a 24 and a 48 give 72. A single switch keeps
    // the count chosen from the model id.
    if (switchCount() > 1) {
        // Only a count a switch of this family has (24 or 48) is added, so a
        // record of any size never takes the sum past what its switches hold.
        qint64 sum = 0;
        for (const QString &id : switchIds()) {
            const qint64 count = pageInt(json::at(settings[id.toStdString()], {"settings", "switchPortCount"}), 0);
            if (count == 24 || count == 48)
                sum += count;
        }
        portCount = int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
    }
    updateLists();
}

QCoro::Task<> Device::ready()
{
    init();
    if (m_secretsLoaded)
        co_return;
    // Set before the first await, so a second call during the load does not start another one.
    m_secretsLoaded = true;
    QPointer<Device> self(this);
    const qint64 id = item.id.isSet() ? item.id.get() : -1;
    SecretStore &store = m_context.secrets();
    for (const QString &switchId : switchIds()) {
        const QString inRecord = switchAccess(switchId).password;
        if (!inRecord.isEmpty() || id < 0)
            continue; // an older record's password: used, and moved at the next write
        const QString name = secretName(id, switchId);
        // The device can be destroyed while the read is pending, so `self` is tested before any
        // member is used again.
        const SecretStore::ReadResult read = co_await store.readSecret(name);
        if (!self)
            co_return;
        // Looked up only after the await: settings may have been replaced in the meantime, and a
        // reference taken earlier would then dangle.
        Json &s = settings[switchId.toStdString()]["settings"];
        if (read.status == SecretStore::ReadStatus::found) {
            s["password"] = QString::fromUtf8(read.secret);
            // Noting the password as stored keeps storePasswords() from writing it back and lets
            // the record be written without it.
            m_storedPasswords.insert(switchId, s["password"].get<QString>());
        } else if (read.status == SecretStore::ReadStatus::notFound) {
            // Never stored: the record's login is every switch's default.
            s["password"] = item.password.value_or(QString());
        } else {
            qInfo().noquote() << QStringLiteral("KV652: the password of switch %1 could not be read from %2")
                                     .arg(switchId, store.holderOf(secretName(id, switchId)));
        }
    }
    storePasswords();
}

// Starts a write for each switch whose password is neither in the secret store nor on its way
// there, and leaves the rest to keepPassword() without waiting. Until ready() has set
// m_secretsLoaded, an empty password can simply mean that the secret store holds it, so nothing is
// written.
void Device::storePasswords()
{
    const qint64 id = item.id.isSet() ? item.id.get() : -1;
    if (!recordInStore() || !m_secretsLoaded)
        return;
    // keepPassword() can finish inside detach() if the store answers at once. The flag then tells
    // it to leave the save to the one already under way, and the guard clears the flag on the way
    // out.
    m_storingPasswords = true;
    const auto storing = qScopeGuard([this] { m_storingPasswords = false; });
    for (const QString &switchId : switchIds()) {
        const QString password = switchAccess(switchId).password;
        if (m_storedPasswords.contains(switchId) && m_storedPasswords.value(switchId) == password)
            continue;
        if (m_passwordsBeingStored.contains(switchId) && m_passwordsBeingStored.value(switchId) == password)
            continue;
        // Noted before the write starts, since a write that ends at once removes the entry itself.
        // Added afterwards, the entry would stay and hold back later attempts with the same
        // password.
        m_passwordsBeingStored.insert(switchId, password);
        detach(keepPassword(switchId, secretName(id, switchId), password),
               QStringLiteral("KV652: storing the password of switch ") + switchId);
    }
}

// The arguments are taken by value because they must outlive the loop in storePasswords() that
// starts this coroutine. The record is changed only after the store has confirmed the write.
QCoro::Task<> Device::keepPassword(QString switchId, QString name, QString password)
{
    QPointer<Device> self(this);
    SecretStore &store = m_context.secrets();
    const QString holder = store.holderOf(name);
    const bool stored = co_await store.writeSecret(name, password.toUtf8());
    if (!self)
        co_return;
    // A newer password may have been noted for this switch during the write. Its entry has to
    // stay, so only an entry with this password is removed.
    if (m_passwordsBeingStored.value(switchId) == password)
        m_passwordsBeingStored.remove(switchId);
    if (stored) {
        m_storedPasswords.insert(switchId, password);
        // The record was written with it while the store did not have it yet.
        const Json kept = kv652Stored(item.modenamelist, "settings");
        if (!kept.is_object())
            co_return;
        // Built from the record's own text and not from `settings`, so other changes that are
        // still only in memory are not saved along with it.
        const QString without = jsonEncode(kv652WithoutStoredPasswords(kept, m_storedPasswords));
        if (without == item.modenamelist.get())
            co_return;
        item.modenamelist = without;
        // A write that ended at once is in the record its save is storing now.
        if (!m_storingPasswords)
            co_await storeRecord(false);
        co_return;
    }
    // The password was not noted as stored, so writeStateIntoRecord() keeps it in the record and
    // the next storePasswords() tries again.
    passwordStoreProblem = QStringLiteral("The password of switch %1 could not be stored in %2. It stays with the "
                                          "device's record, sealed like the device list, so the switch still logs in; "
                                          "it moves to %2 at a later save once that works again.")
                               .arg(switchId, holder);
    qInfo().noquote() << QStringLiteral("KV652: the password of switch %1 could not be stored in %2; it stays in the "
                                        "record")
                             .arg(switchId, holder);
    Q_EMIT passwordNotStored(passwordStoreProblem);
}

// Takes over the fields that changed in the record. Text that does not decode to an object is
// ignored: the state in memory stays and nothing is announced for it.
void Device::readStoredFields(StoredFields changed)
{
    DeviceChanges what;
    if (changed.modenamelist) {
        Json stored = kv652Stored(item.modenamelist, "settings");
        if (stored.is_object()) {
            // The record lacks the passwords the secret store holds: a switch
            // whose stored password is empty keeps the one this object has.
            for (const QString &switchId : switchIds()) {
                const QString password = switchAccess(switchId).password;
                const auto kept = stored.find(switchId.toStdString());
                if (password.isEmpty() || kept == stored.end() || !kept->is_object())
                    continue;
                const auto s = kept->find("settings");
                // A password in the stored text wins and only an empty one is filled in. With "x"
                // in memory, a stored "" becomes "x" while a stored "y" stays "y".
                if (s != kept->end() && s->is_object() && json::textOrInteger(json::at(*s, {"password"})).isEmpty())
                    (*s)["password"] = password;
            }
            settings = std::move(stored);
            what |= DeviceChange::status;
        }
    }
    if (changed.portnamelist) {
        const Json stored = kv652Stored(item.portnamelist, "ports");
        if (stored.is_object()) {
            ports = stored;
            what |= DeviceChange::names;
        }
    }
    if (!what)
        return;
    updateLists();
    announce(what);
}

// Updates `item` only; saving it is up to storeRecord(). A password the secret store has not
// confirmed goes into the text and is taken out later by keepPassword().
void Device::writeStateIntoRecord()
{
    item.portnamelist = jsonEncode(ports);
    item.modenamelist = jsonEncode(kv652WithoutStoredPasswords(settings, m_storedPasswords));
    storePasswords();
}

// Logs in with the address and login of the record itself, not with those kept per switch. `item`
// is replaced first because ready() works from it.
QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    item = record;
    co_await ready();
    if (!self)
        co_return ConnResult::failed;
    loginFailure.clear();
    const SwitchAccess access{item.ipaddr.isSet() ? item.ipaddr.get() : QString(), item.username.value_or(QString()),
                              item.password.value_or(QString())};
    // A local takes the reason because the device may be gone when webLogin() returns; it is
    // copied to loginFailure only if the device is still there.
    QString why;
    const ConnResult result = co_await webLogin(*this, access, &why);
    if (self && result != ConnResult::success)
        loginFailure = why;
    co_return result;
}

QCoro::Task<> Device::loginAllSwitches()
{
    QPointer<Device> self(this);
    for (const QString &switchId : switchIds()) {
        if (!self)
            co_return;
        const SwitchAccess access = switchAccess(switchId);
        const ConnResult result = co_await webLogin(*this, access);
        if (result != ConnResult::success)
            qInfo().noquote() << QStringLiteral("KV652: switch %1 did not take the login").arg(switchId);
    }
}

QCoro::Task<ConnResult> Device::logout()
{
    const QString address = item.ipaddr.isSet() ? item.ipaddr.get() : QString();
    const ConnResult result = co_await webLogout(*this, address);
    co_return result;
}

QCoro::Task<WebReply> Device::post(QString switchId, QString path, QString body)
{
    const SwitchAccess access = switchAccess(switchId);
    const QByteArray method("POST");
    const WebReply reply = co_await authenticatedRequest(*this, access, method, path, body);
    co_return reply;
}

QCoro::Task<bool> Device::reboot()
{
    // A switch that fails does not stop the others, so a false result can still mean that some of
    // them took the command.
    QPointer<Device> self(this);
    bool all = true;
    const QStringList ids = switchIds();
    for (const QString &switchId : ids) {
        if (!self)
            co_return false;
        const QString path = QStringLiteral("/en/reset.asp");
        const QString body = QStringLiteral("act=warm");
        const WebReply reply = co_await post(switchId, path, body);
        if (!reply.ok()) {
            qInfo().noquote() << QStringLiteral("reboot failed... (switch %1, status %2)").arg(switchId).arg(reply.statusCode);
            all = false;
        }
    }
    // Without the isEmpty() test a device with no switches would report success, as `all` starts
    // out true.
    co_return all && !ids.isEmpty();
}

QCoro::Task<> Device::saveConfigurations()
{
    QPointer<Device> self(this);
    for (const QString &switchId : switchIds()) {
        if (!self)
            co_return;
        const QString path = QStringLiteral("/en/save_config.cgi");
        const QString body = QStringLiteral("CCMD=");
        co_await post(switchId, path, body);
    }
}

QList<qint64> Device::inputVids() const
{
    QList<qint64> vids;
    const Json &inputs = json::at(global(), {"inputs"});
    if (inputs.is_array())
        for (const Json &entry : inputs)
            vids << pageInt(json::at(entry, {"vid"}), -1);
    return vids;
}

QCoro::Task<> Device::getAllSettings()
{
    QPointer<Device> self(this);
    co_await ready();
    if (!self)
        co_return;
    if (pollingHeld())
        co_return;
    const Json before = settings;
    // These three are read once, so every switch in the pass is asked for the same pages even if
    // the settings change during an await.
    const bool summaryDue = m_summaryDue;
    const bool routing = routingEnabled();
    const QList<qint64> vids = inputVids();
    bool stopped = false;
    for (const QString &switchId : switchIds()) {
        const std::string key = switchId.toStdString();
        const SwitchAccess access = switchAccess(switchId);
        // New pages go into a copy that replaces the switch's entry only at the end, so a hold
        // during the requests leaves the entry as it was. The old summary is set aside because an
        // unusable page overwrites it in the copy.
        Json copy = settings[key];
        const Json previousPoe = json::at(copy, {kPoeSummaryPath});
        // One login per switch and pass; the pages then carry its cookie.
        const ConnResult login = co_await webLogin(*this, access);
        if (!self)
            co_return;
        if (login == ConnResult::success) {
            // paths[i] and patterns[i] belong together, and the replies follow the same order.
            // With the summary due and VIDs 10 and 20 there are three requests, and replies[1] is
            // the page of VLAN 10.
            QStringList paths;
            QList<const QString *> patterns;
            if (summaryDue) {
                paths << QString::fromLatin1(kPoeSummaryPath);
                patterns << &poeSummaryPattern();
            }
            if (routing)
                for (qint64 vid : vids) {
                    paths << vlanPath(vid);
                    patterns << &vlanPagePattern();
                }
            // The tasks start when they are created, so the requests overlap; awaiting them in
            // turn only collects the replies in the order of `paths`.
            std::vector<QCoro::Task<WebReply>> pages;
            for (const QString &path : std::as_const(paths))
                pages.push_back(webRequest(*this, access, "GET", path));
            // Every started request is awaited, whatever becomes of the device.
            QList<WebReply> replies;
            for (auto &page : pages) {
                WebReply reply = co_await std::move(page);
                replies << reply;
            }
            if (!self)
                co_return;
            for (qsizetype i = 0; i < paths.size(); ++i)
                if (replies[i].ok())
                    copy[paths[i].toStdString()] = parseData(replies[i].data, *patterns[i]);
        } else {
            qInfo().noquote() << QStringLiteral("KV652: switch %1 refused the login; its pages keep their last state")
                                     .arg(switchId);
        }
        if (!self)
            co_return;
        // A switch without a summary gets a null here, which counts as missing too. When no
        // summary was fetched, treatPoeSummary() is given the one from an earlier pass, so it has
        // to cope with a page it has already treated.
        Json &poe = copy[kPoeSummaryPath];
        if (!poe.is_object() || poe.empty()) {
            qInfo().noquote() << QStringLiteral("error fetching poe data");
            poe = previousPoe;
        } else {
            treatPoeSummary(poe);
        }
        // The copy dates from before the requests, and writing it back once polling is held could
        // overwrite newer values. Switches already done keep their new pages, but the ports, the
        // record and m_summaryDue are left alone.
        if (pollingHeld()) {
            stopped = true;
            break;
        }
        settings[key] = copy;
    }
    if (stopped)
        co_return;
    // Clears the flag only if this pass set out to fetch the summaries. If it was false at the
    // start and set during the pass, true && !false keeps it true for the next one.
    m_summaryDue = m_summaryDue && !summaryDue;
    // The lists copy the ports and the record takes them as text, so both steps have to follow
    // parsePorts(). Listeners are told last, when all of these agree.
    ports = parsePorts(settings);
    updateLists();
    writeStateIntoRecord();
    if (settings != before)
        announce(DeviceChange::status);
}

// Works the pages in `state` into `ports` and returns a copy of them. Each port first gets its PoE
// flags; then, with routing on, the connections are rebuilt from the VLAN masks. With routing off
// the connections stay as they are.
Json Device::parsePorts(const Json &state)
{
    if (!ports.is_object())
        ports = Json::object();
    for (auto &[key, port] : ports.items()) {
        if (!port.is_object())
            continue;
        const QString switchId = json::textOrInteger(json::at(port, {"switchId"}));
        const qint64 number = pageInt(json::at(port, {"portNumber"}), 0);
        const Json &poe = json::at(state, {json::key(switchId), kPoeSummaryPath});
        const Json &on = json::at(poe, {"port_poe_state"});
        const Json &power = json::at(poe, {"port_poe_power_info"});
        // Port numbers start at 1 and the page arrays at 0, so port 3 reads index 2. A number of 0
        // wraps to a huge index, which the number >= 1 tests keep from being used.
        const size_t index = size_t(number - 1);
        port["poeEnabled"] = number >= 1 && on.is_array() && index < on.size() && pageInt(on[index], 0) == 1;
        port["powerDraw"] = number >= 1 && power.is_array() && index < power.size() && power[index].is_boolean()
                            && power[index].get<bool>();
    }
    const Json &g = json::at(state, {"settings"});
    const Json &on = json::at(g, {"routingEnabled"});
    if (!on.is_boolean() || !on.get<bool>())
        return ports;

    // The masks alone say what feeds an output: an output no mask names any more has no input.
    for (auto &[key, port] : ports.items())
        if (port.is_object() && json::textOrInteger(json::at(port, {"type"})) == QLatin1String("Rx"))
            port["inputs"] = Json::array();
    const Json inputs = json::at(g, {"inputs"});
    const int switches = boundedCount(json::at(g, {"switchCount"}), kMaxSwitches);
    // A null `type` matches a port of any type. The pointer leads into `ports`, so no port may be
    // added or removed while it is in use.
    auto findPort = [this](qint64 number, const QString &switchId, const char *type) -> Json * {
        for (auto &[key, port] : ports.items())
            if (port.is_object() && pageInt(json::at(port, {"portNumber"}), -1) == number
                && json::textOrInteger(json::at(port, {"switchId"})) == switchId
                && (!type || json::textOrInteger(json::at(port, {"type"})) == QLatin1String(type)))
                return &port;
        return nullptr;
    };
    if (inputs.is_array()) {
        for (const Json &entry : inputs) {
            Json *input = findPort(pageInt(json::at(entry, {"portNumber"}), -1), json::textOrInteger(json::at(entry, {"switchId"})),
                                   nullptr);
            if (!input)
                continue;
            (*input)["outputs"] = Json::array();
            (*input)["vid"] = json::at(entry, {"vid"});
            const qint64 vid = pageInt(json::at(entry, {"vid"}), -1);
            // The outputs of one input can sit on any switch, so every switch's page for that VID
            // is read. Say the input has position 0 and the mask on switch 2 names port 5: if that
            // is an Rx port with position 3, the input's outputs get 3 and the output's inputs
            // become [0].
            for (int k = 1; k <= switches; ++k) {
                const Json &vlan = json::at(state, {json::key(QString::number(k)), json::key(vlanPath(vid))});
                const Json &mask = json::at(vlan, {"PortMask"});
                if (!mask.is_array() || mask.size() < 2)
                    continue;
                for (int q : expandMsk(bareText(mask[0]), bareText(mask[1]))) {
                    Json *output = findPort(q, QString::number(k), "Rx");
                    if (!output)
                        continue;
                    const Json position = json::at(*output, {"position"});
                    Json &feeds = (*input)["outputs"];
                    if (std::find(feeds.begin(), feeds.end(), position) != feeds.end())
                        continue;
                    feeds.push_back(position);
                    (*output)["inputs"] = Json::array({json::at(*input, {"position"})});
                    qInfo().noquote() << QStringLiteral("added output %1(%2) to %3, reason: %4 found")
                                             .arg(pageInt(position, -1) + 1)
                                             .arg(json::textOrInteger(json::at(*output, {"vid"})), json::textOrInteger((*input)["vid"]))
                                             .arg(q);
                }
            }
        }
        // The port maps hold the routing; the entries keep none.
        if (!inputs.empty() && &state == &settings) {
            // Reached only when the live settings were passed in; with any other state object
            // `settings` is not touched.
            for (const char *list : {"inputs", "outputs"}) {
                Json &entries = global()[list];
                if (entries.is_array())
                    for (Json &entry : entries)
                        if (entry.is_object()) {
                            entry["inputs"] = Json::array();
                            entry["outputs"] = Json::array();
                        }
            }
        }
    }
    return ports;
}

// inputPorts and outputPorts are copies in the order of the settings' entries, so a later change
// in `ports` shows in them only after another call.
void Device::updateLists()
{
    auto collect = [this](const char *list, const char *type, bool placeholder) {
        QList<Json> found;
        const Json &entries = json::at(global(), {list});
        if (!entries.is_array())
            return found;
        for (const Json &entry : entries) {
            // The fallbacks differ, -1 here and -2 for the port, so an entry and a port that both
            // lack a number do not match.
            const qint64 number = pageInt(json::at(entry, {"portNumber"}), -1);
            const QString switchId = json::textOrInteger(json::at(entry, {"switchId"}));
            const Json *match = nullptr;
            if (ports.is_object())
                for (const auto &[key, port] : ports.items())
                    if (pageInt(json::at(port, {"portNumber"}), -2) == number
                        && json::textOrInteger(json::at(port, {"switchId"})) == switchId
                        && json::textOrInteger(json::at(port, {"type"})) == QLatin1String(type)) {
                        match = &port;
                        break;
                    }
            // An output without a port keeps its place as an empty entry, so positions in the list
            // still line up with the settings' outputs. An input without a port is dropped.
            if (match)
                found << *match;
            else if (placeholder)
                found << Json{{"position", nullptr}, {"inputs", Json::array()}, {"outputs", Json::array()}};
        }
        return found;
    };
    inputPorts = collect("inputs", "Tx", false);
    outputPorts = collect("outputs", "Rx", true);
    qInfo().noquote() << QStringLiteral("ports");
}

// Turns the positions at the other end of a port's connections into sorted names: a Tx port lists
// its outputs, an Rx port its inputs, any other type nothing.
QStringList Device::parseConnectedPorts(const Json &port) const
{
    const QString type = json::textOrInteger(json::at(port, {"type"}));
    const bool input = type == QLatin1String("Tx");
    if (!input && type != QLatin1String("Rx"))
        return {};
    const Json &positions = json::at(port, {input ? "outputs" : "inputs"});
    const QString otherType = input ? QStringLiteral("Rx") : QStringLiteral("Tx");
    const QString missing = input ? QStringLiteral("No outputs") : QStringLiteral("No inputs");
    QStringList names;
    if (positions.is_array() && ports.is_object())
        for (const Json &position : positions) {
            QString name = missing;
            // The type is compared as well, so an input at position 2 is not taken for the output
            // at position 2. If no port fits, `name` stays equal to `missing` and nothing is
            // added.
            for (const auto &[key, other] : ports.items())
                if (json::at(other, {"position"}) == position && json::textOrInteger(json::at(other, {"type"})) == otherType) {
                    name = json::textOrInteger(json::at(other, {"name"}));
                    break;
                }
            if (name != missing)
                names << name;
        }
    std::sort(names.begin(), names.end());
    return names;
}

QStringList Device::connectedPortsOf(const QString &portKey) const
{
    return parseConnectedPorts(json::at(ports, {json::key(portKey)}));
}

QStringList Device::portKeys() const
{
    QStringList keys;
    if (ports.is_object())
        for (const auto &[key, port] : ports.items())
            keys << QString::fromStdString(key);
    return keys;
}

namespace {

QList<RoutingEndpoint> kv652Endpoints(const QList<Json> &entries)
{
    QList<RoutingEndpoint> out;
    for (const Json &entry : entries) {
        const Json &position = json::at(entry, {"position"});
        // An entry whose position is not a number is left out, which drops the placeholders
        // updateLists() makes. A missing port number becomes -1, and a switch id that is not a
        // string becomes empty.
        const std::optional<int> at = position.is_number() ? json::int32Of(position) : std::nullopt;
        if (!at)
            continue;
        const Json &number = json::at(entry, {"portNumber"});
        const Json &switchId = json::at(entry, {"switchId"});
        out << RoutingEndpoint{*at, number.is_number() ? json::toInt32(number, -1) : -1,
                               switchId.is_string() ? switchId.get<QString>() : QString()};
    }
    return out;
}

} // namespace

QList<RoutingEndpoint> Device::routingInputs() const
{
    return kv652Endpoints(inputPorts);
}

QList<RoutingEndpoint> Device::routingOutputs() const
{
    return kv652Endpoints(outputPorts);
}

QStringList Device::favoriteKeysOf(const QString &switchId) const
{
    QStringList keys;
    for (const QString &key : portKeysOf(switchId))
        if (poePort(key).favorite)
            keys << key;
    return keys;
}

bool Device::anyFavorite() const
{
    if (!ports.is_object())
        return false;
    for (const auto &[key, port] : ports.items())
        if (poePort(QString::fromStdString(key)).favorite)
            return true;
    return false;
}

// Indexing with an unknown key would add a port to the map, so the key is tested first. The change
// stays in memory until the state is written into the record.
void Device::toggleFavorite(const QString &portKey)
{
    if (!ports.is_object() || !ports.contains(portKey.toStdString()))
        return;
    ports[portKey.toStdString()]["isFavorite"] = !poePort(portKey).favorite;
}

void Device::setPortName(const QString &portKey, const QString &name)
{
    if (ports.is_object() && ports.contains(portKey.toStdString()))
        ports[portKey.toStdString()]["name"] = name;
}

QStringList Device::statusPortKeys() const
{
    QStringList keys;
    if (!ports.is_object())
        return keys;
    // The lists hold copies without their keys, so each entry is traced back to its port by
    // position and type. The keys of inputs come first, then those of outputs.
    for (const Json &entry : inputPorts + outputPorts) {
        const Json &position = json::at(entry, {"position"});
        const QString type = json::textOrInteger(json::at(entry, {"type"}));
        if (position.is_null() || type.isEmpty())
            continue; // an output the switches have no port for
        for (const auto &[key, port] : ports.items()) {
            if (json::at(port, {"position"}) == position && json::textOrInteger(json::at(port, {"type"})) == type) {
                keys << QString::fromStdString(key);
                break;
            }
        }
    }
    return keys;
}

QString Device::lastViewed() const
{
    const Json &last = json::at(settings, {"settings", "lastViewed"});
    return last.is_string() ? last.get<QString>() : QString();
}

void Device::setLastViewed(const QString &tab)
{
    settings["settings"]["lastViewed"] = tab;
}

void Device::setShownTab(const QString &tab)
{
    m_pageIndex = tab == QLatin1String("status") ? 2 : (tab == QLatin1String("routing") ? 1 : 0);
}

bool Device::hasPort(const QString &portKey) const
{
    return ports.is_object() && ports.contains(portKey.toStdString());
}

// Compares the encoded text, so it turns false once writeStateIntoRecord() has put the current
// ports into the record. An unset field counts as empty text and therefore differs.
bool Device::portsDifferFromRecord() const
{
    const QString stored = item.portnamelist.isSet() ? item.portnamelist.get() : QString();
    return jsonEncode(ports) != stored;
}

// This is no coroutine itself: the state is in the record as soon as the call is made, before the
// returned task is awaited.
QCoro::Task<bool> Device::storeState(bool refreshDeviceList)
{
    writeStateIntoRecord();
    return storeRecord(refreshDeviceList);
}

// Having nothing to save counts as success, so callers need not tell a demo from a stored device.
QCoro::Task<bool> Device::storeRecord(bool refreshDeviceList)
{
    // A record the store does not keep (the demo's, whose id is the sample
    // list's) is never written: it would land on the stored device of that id.
    if (!recordInStore())
        co_return true;
    co_return co_await storeOwnRecord(*this, refreshDeviceList);
}

} // namespace kelzo::kv652
