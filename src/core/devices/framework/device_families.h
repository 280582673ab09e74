#pragma once

// Which device object class serves each kind identifier (kvId), and what each
// kind offers. Both the login dispatch and the user lock build objects from here.
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/family_services.h"

#include <QFlags>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kelzo {

struct DeviceKind
{
    QString kvId;
    DeviceFactory factory; // nullptr: its family is not part of this build
    FamilyOffers offers;
};

// What the family of a kind is handed: the services its descriptor names
// (every service for a kind without a descriptor, such as a test's stand-in).
FamilyServices familyServices(ServiceProvider &provider, const QString &kvId);

// Every kind the login dispatch knows (44), in table order.
const QStringList &loginKvIds();
// The kinds the user lock can build without logging in (30).
const QStringList &constructorKvIds();
// The kinds that offer the installer lock.
const QStringList &userLockKvIds();

// The families one context builds from: the table of this build, and the
// stand-ins its tests put in place of some of them.
class DeviceFamilies
{
public:
    // The table's entry for a kind; nullptr when the kind is unknown.
    const DeviceKind *kind(const QString &kvId) const;
    bool offers(const QString &kvId, FamilyOffer offer) const;
    bool isLoginKind(const QString &kvId) const;
    // The factory of a kind's family; nullptr when the kind is unknown or its
    // family is not part of this build yet.
    DeviceFactory familyFactory(const QString &kvId) const;

    // Lets a stand-in family answer for `kvId` (tests); nullptr removes the
    // stand-in. Returns the stand-in it replaced.
    DeviceFactory setStandInFamily(const QString &kvId, DeviceFactory factory);
    // Makes `kvId` a kind whose family is still to come (tests): the login
    // dispatch knows it, and no family serves it. setStandInFamily(kvId,
    // nullptr) forgets it.
    void setKindToCome(const QString &kvId) { m_standIns.insert(kvId, nullptr); }

private:
    QHash<QString, DeviceFactory> m_standIns;
};

} // namespace kelzo
