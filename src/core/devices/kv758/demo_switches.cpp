/*
 * Answers page reads and form posts for simulated switches out of one page map per host. Reads and
 * posts both go through pagesOf(), so a change made by take() shows in the next read of the same
 * host. take() finds the entry before it writes, answering 400 when a form does not fit and 404
 * for a path it does not know.
 */
#include "core/devices/kv758/demo_switches.h"

#include "core/common/value_helpers.h"
#include "core/devices/framework/demo_refusal.h"
#include "core/devices/kv758/switch_pages.h"

namespace kelzo::kv758 {

namespace {

// "GE12" names port 12, the eleventh of the lists.
std::optional<int> listIndex(const QString &portList)
{
    bool number = false;
    // One port passes, a list does not: "GE1,GE2" leaves "1,GE2", which is no number.
    const int port = portList.mid(2).toInt(&number);
    if (!portList.startsWith(QLatin1String("GE")) || !number || port < 1)
        return std::nullopt;
    return port - 1;
}

// Points into the page map, so a write through the result changes the stored page. Null means no
// such list, an index outside it, or an entry that is not an object.
Json *entryOf(Json &pages, const QString &path, int index)
{
    Json &list = pages[key(path)]["data"]["ports"];
    if (!list.is_array() || index < 0 || index >= int(list.size()) || !list[index].is_object())
        return nullptr;
    return &list[index];
}

} // namespace

DemoSwitches::DemoSwitches() : SwitchCgiDemo({.sessionCheck = kMembershipPath}) {}

std::unique_ptr<DemoEndpoint> DemoSwitches::make(const DeviceItem &)
{
    return std::make_unique<DemoSwitches>();
}

Json &DemoSwitches::pagesOf(const QString &host)
{
    // The returned reference points into the hash. Do not hold it across a call for a new host, as
    // an insertion can move the entries.
    auto it = m_switches.find(host);
    if (it == m_switches.end())
        it = m_switches.insert(host, generatedSwitchPages(kDefaultPortCount));
    return *it;
}

std::optional<QByteArray> DemoSwitches::page(const QString &host, const QString &path)
{
    const Json &pages = pagesOf(host);
    if (!pages.contains(key(path)))
        return std::nullopt;
    return toJsonBytes(pages[key(path)]);
}

HttpResponse DemoSwitches::take(const QString &host, const QString &path, const QMap<QString, QString> &form)
{
    Json &pages = pagesOf(host);
    if (path == kMembershipEditPath) {
        bool number = false;
        // This form counts ports from 0 and the portList forms from 1: port=11 and portList=GE12
        // mean the same port.
        const int index = form.value(QStringLiteral("port")).toInt(&number);
        const VlanText vlan = parseVlanString(form.value(QStringLiteral("A")));
        Json *entry = number ? entryOf(pages, kMembershipPath, index) : nullptr;
        if (!entry || vlan.vlanId < 1)
            return status(400);
        (*entry)["adminVlans"] = (*entry)["operVlans"] = formatVlanString(vlan.vlanId).toStdString();
        return status(200);
    }
    const std::optional<int> index = listIndex(form.value(QStringLiteral("portList")));
    if (path == kVlanPortEditPath) {
        Json *entry = index ? entryOf(pages, kVlanPortPath, *index) : nullptr;
        bool modeRead = false, pvidRead = false;
        const int mode = form.value(QStringLiteral("mode")).toInt(&modeRead);
        const int pvid = form.value(QStringLiteral("pvid")).toInt(&pvidRead);
        if (!entry || !modeRead || !pvidRead)
            return status(400);
        (*entry)["mode"] = mode;
        (*entry)["pvid"] = pvid;
        return status(200);
    }
    if (path == kPortPortEditPath) {
        Json *entry = index ? entryOf(pages, kPortPortPath, *index) : nullptr;
        if (!entry)
            return status(400);
        (*entry)["descp"] = form.value(QStringLiteral("descp")).toStdString();
        return status(200);
    }
    // Acknowledged without touching the pages, so earlier edits outlast a reboot.
    if (path == kVlanCreatePath || path == kRebootPath)
        return status(200);
    if (path == kSavePath)
        return demoRefusal(QStringLiteral("Save configuration is not available in demo mode"));
    return status(404);
}

} // namespace kelzo::kv758
