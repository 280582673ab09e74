#include "core/devices/framework/device_families.h"

#include "core/devices/kv612/device.h"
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

constexpr FamilyOffers Login = FamilyOffer::None;
constexpr FamilyOffers Editor = FamilyOffer::LockEditor;
constexpr FamilyOffers Lock = FamilyOffer::LockEditor | FamilyOffer::InstallerLock;

// The one place a kind joins the build: its id, the factory of its device
// object (nullptr while its family is not part of this build) and what it
// offers. Kinds of one family share a factory. Table order is the order the
// login dispatch lists the kinds in.
const QList<DeviceKind> &kinds()
{
    static const QList<DeviceKind> table = {
        {"612", make<kv612::Device>, Editor},  // video matrices on one managed switch
        {"613", make<kv612::Device>, Editor},
        {"627", nullptr, Lock},                // AV-over-IP system
        {"633", nullptr, Editor},              // HDMI matrices with binary status
        {"645", nullptr, Editor},
        {"676", nullptr, Editor},
        {"684", nullptr, Editor},
        {"634", nullptr, Editor},              // matrix with its own web API
        {"657", nullptr, Login},               // form-login matrix family
        {"661", nullptr, Editor},
        {"664", nullptr, Login},
        {"638", nullptr, Editor},              // HTTP video-API matrices and video wall
        {"641", nullptr, Editor},
        {"717", nullptr, Editor},
        {"649", nullptr, Editor},
        {"652", nullptr, Editor},              // PoE switches
        {"653", nullptr, Editor},
        {"670", nullptr, Lock},                // matrix controller, JSON protocol
        {"752", nullptr, Lock},                // matrix controller, text protocol
        {"708", nullptr, Editor},              // wireless presentation systems
        {"709", nullptr, Editor},
        {"719", make<kv719::Device>, Editor},  // video matrix over managed switches
        {"722", nullptr, Editor},              // multiview and command-line matrices
        {"742", nullptr, Lock},
        {"735", nullptr, Login},               // fabric switch matrices
        {"736", nullptr, Login},
        {"737", nullptr, Lock},                // audio matrices
        {"746", nullptr, Lock},
        {"758", nullptr, Lock},                // switch matrix with VLAN pages
        {"759", nullptr, Lock},                // switch matrix with form-based web interface
        {"-2", make<layout::Device>, Lock},    // layout device
        {"-3", nullptr, Login},                // web link
        {"-10", nullptr, Login},               // Roku
        {"-11", nullptr, Login},               // Samsung
        {"-12", nullptr, Login},               // LG
        {"-21", nullptr, Login},               // Vizio
        {"-13", nullptr, Login},               // remote hub
        {"-14", nullptr, Login},               // TCL and Google TV sets
        {"-16", nullptr, Login},
        {"-15", nullptr, Login},               // Dante
        {"-17", nullptr, Login},               // Apple TV
        {"-18", nullptr, Lock},                // endpoint controller
        {"-19", nullptr, Lock},                // stream decoders
        {"-20", nullptr, Lock},
    };
    return table;
}

const DeviceKind *findKind(const QString &kvId)
{
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> map;
        for (qsizetype i = 0; i < kinds().size(); ++i)
            map.insert(kinds()[i].kvId, i);
        return map;
    }();
    const auto it = index.constFind(kvId);
    return it == index.constEnd() ? nullptr : &kinds()[it.value()];
}

QStringList kindsOffering(FamilyOffers offers)
{
    QStringList ids;
    for (const DeviceKind &kind : kinds())
        if ((kind.offers & offers) == offers)
            ids += kind.kvId;
    return ids;
}

} // namespace

const QStringList &loginKvIds()
{
    static const QStringList list = kindsOffering(FamilyOffer::None);
    return list;
}

const QStringList &constructorKvIds()
{
    static const QStringList list = kindsOffering(FamilyOffer::LockEditor);
    return list;
}

const QStringList &userLockKvIds()
{
    static const QStringList list = kindsOffering(FamilyOffer::InstallerLock);
    return list;
}

const DeviceKind *DeviceFamilies::kind(const QString &kvId) const
{
    return findKind(kvId);
}

bool DeviceFamilies::offers(const QString &kvId, FamilyOffer offer) const
{
    const DeviceKind *entry = findKind(kvId);
    return entry && entry->offers.testFlag(offer);
}

bool DeviceFamilies::isLoginKind(const QString &kvId) const
{
    return m_standIns.contains(kvId) || findKind(kvId);
}

DeviceFactory DeviceFamilies::familyFactory(const QString &kvId) const
{
    if (const auto it = m_standIns.constFind(kvId); it != m_standIns.constEnd())
        return it.value();
    const DeviceKind *entry = findKind(kvId);
    return entry ? entry->factory : nullptr;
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
