#include "core/common/device_families.h"

#include "core/devices/kv719/device.h"
#include "core/layout/model/layout_device.h"

#include <QHash>

namespace kelzo {

namespace {

template <typename T>
DeviceObjectPtr make(AppContext &context)
{
    return std::make_shared<T>(context);
}

struct Family
{
    QStringList kvIds;
    DeviceFactory factory; // nullptr: not built yet
};

// One line per family: a family joins the build by naming its factory here.
const QList<Family> &families()
{
    static const QList<Family> table = {
        {{"612", "613"}, nullptr},               // video matrices on one managed switch
        {{"627"}, nullptr},                      // AV-over-IP system (no login object)
        {{"633"}, nullptr},                      // HDMI matrices with binary status
        {{"645"}, nullptr},
        {{"676"}, nullptr},
        {{"684"}, nullptr},
        {{"634"}, nullptr},                      // matrix with its own web API
        {{"657", "661", "664"}, nullptr},        // form-login matrix family
        {{"638"}, nullptr},                      // HTTP video-API matrices and video wall
        {{"641"}, nullptr},
        {{"717"}, nullptr},
        {{"649"}, nullptr},
        {{"652", "653"}, nullptr},               // PoE switches
        {{"670"}, nullptr},                      // matrix controller, JSON protocol
        {{"752"}, nullptr},                      // matrix controller, text protocol
        {{"708"}, nullptr},                      // wireless presentation systems
        {{"709"}, nullptr},
        {{"719"}, make<kv719::Device>},          // video matrix over managed switches
        {{"722"}, nullptr},                      // multiview and command-line matrices
        {{"742"}, nullptr},
        {{"735", "736"}, nullptr},               // fabric switch matrices
        {{"737", "746"}, nullptr},               // audio matrices
        {{"758"}, nullptr},                      // switch matrix with VLAN pages
        {{"759"}, nullptr},                      // switch matrix with form-based web interface
        {{"-2"}, make<layout::Device>},          // layout device
        {{"-3"}, nullptr},                       // web link
        {{"-10"}, nullptr},                      // Roku
        {{"-11"}, nullptr},                      // Samsung
        {{"-12"}, nullptr},                      // LG
        {{"-21"}, nullptr},                      // Vizio
        {{"-13"}, nullptr},                      // remote hub
        {{"-14", "-16"}, nullptr},               // TCL and Google TV sets
        {{"-15"}, nullptr},                      // Dante
        {{"-17"}, nullptr},                      // Apple TV
        {{"-18"}, nullptr},                      // endpoint controller
        {{"-19"}, nullptr},                      // stream decoders
        {{"-20"}, nullptr},
    };
    return table;
}

const QHash<QString, DeviceFactory> &factoryIndex()
{
    static const QHash<QString, DeviceFactory> index = [] {
        QHash<QString, DeviceFactory> map;
        for (const Family &family : families())
            for (const QString &kvId : family.kvIds)
                map.insert(kvId, family.factory);
        return map;
    }();
    return index;
}

} // namespace

const QStringList &loginKvIds()
{
    static const QStringList list = [] {
        QStringList ids;
        for (const Family &family : families())
            ids += family.kvIds;
        return ids;
    }();
    return list;
}

const QStringList &constructorKvIds()
{
    static const QStringList list = {"612", "613", "627", "633", "645", "676", "684", "634", "661", "638",
                                     "641", "649", "717", "652", "653", "670", "752", "742", "722", "708",
                                     "709", "719", "737", "746", "758", "759", "-2",  "-18", "-19", "-20"};
    return list;
}

const QStringList &userLockKvIds()
{
    static const QStringList list = {"-2", "-18", "-19", "-20", "627", "670", "752", "737", "746", "742", "758", "759"};
    return list;
}

bool DeviceFamilies::isLoginKind(const QString &kvId) const
{
    return m_standIns.contains(kvId) || factoryIndex().contains(kvId);
}

DeviceFactory DeviceFamilies::familyFactory(const QString &kvId) const
{
    if (const auto it = m_standIns.constFind(kvId); it != m_standIns.constEnd())
        return it.value();
    return factoryIndex().value(kvId, nullptr);
}

DeviceFactory DeviceFamilies::setStandInFamily(const QString &kvId, DeviceFactory factory)
{
    const DeviceFactory previous = m_standIns.value(kvId, nullptr);
    if (factory)
        m_standIns.insert(kvId, factory);
    else
        m_standIns.remove(kvId);
    return previous;
}

} // namespace kelzo
