#pragma once

// Which device object class serves each kind identifier (kvId). Both the login
// dispatch and the user lock build objects from here.
#include "core/common/device_object.h"

#include <QString>
#include <QStringList>

namespace kelzo {

using DeviceFactory = DeviceObjectPtr (*)();

// Every kind the login dispatch knows (44), in table order.
const QStringList &loginKvIds();
// The kinds the user lock can build without logging in (30).
const QStringList &constructorKvIds();
// The kinds that offer the installer lock.
const QStringList &userLockKvIds();

bool isLoginKind(const QString &kvId);
// The factory of a kind's family; nullptr when the kind is unknown or its
// family is not part of this build yet.
DeviceFactory familyFactory(const QString &kvId);

// Lets a stand-in family answer for `kvId` (tests); nullptr removes the
// stand-in. Returns the stand-in it replaced.
DeviceFactory setStandInFamily(const QString &kvId, DeviceFactory factory);

} // namespace kelzo
