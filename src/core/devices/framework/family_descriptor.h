#pragma once

// What the rest of the program knows of a device family: its kind ids, how
// its device object is made, what it offers and how the login dispatch treats
// it. A family declares one in its own folder ("family.cpp", a function
// `family()` in the family's namespace); the build collects them, so a new
// family is registered by its folder alone.
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/family_objects.h"
#include "core/devices/framework/family_services.h"
#include "core/common/json.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <memory>

namespace kelzo {

// Makes a family's object with the services it will work with.
using DeviceFactory = DeviceObjectPtr (*)(const FamilyServices &services);
// Makes the demo of a family's device for a record at the demo address.
using DemoFactory = std::unique_ptr<DemoEndpoint> (*)(const DeviceItem &record);
// As DemoFactory, for a demo that keeps its state in the family's shared
// object, so that what it was sent lasts for the instance's run.
using RunDemoFactory = std::unique_ptr<DemoEndpoint> (*)(const DeviceItem &record, const FamilyServices &services);

template <typename T>
DeviceObjectPtr makeDevice(const FamilyServices &services)
{
    return std::make_shared<T>(services);
}

enum class FamilyOffer {
    none = 0,
    // The user-lock editor may build its object without logging in.
    lockEditor = 1,
    // The installer can lock the kind's functions.
    installerLock = 2,
    // A TV or streamer remote that a remote hub can hold.
    hubMember = 4,
    // A remote hub, whose record lists its member remotes.
    remoteHub = 8,
    // Kept in the catalog for setup only, never offered in its category.
    unlisted = 16,
    // A web address the program opens in the browser; it needs no page of its own.
    webLink = 32,
    // A control panel the user designs; its record holds the layout.
    layout = 64,
};
Q_DECLARE_FLAGS(FamilyOffers, FamilyOffer)
Q_DECLARE_OPERATORS_FOR_FLAGS(FamilyOffers)

// How the login dispatch treats a kind.
enum class LoginRule {
    // Builds the object and awaits its login.
    logIn,
    // As LogIn; for the demo and no-login addresses it builds the object
    // without logging in, where other families get none.
    demoObject,
    // The family logs in on its own page: the dispatch builds nothing.
    onPage,
};

struct FamilyDescriptor
{
    // For log lines.
    QString name;
    QStringList kinds;
    // nullptr: the family is not part of this build yet.
    DeviceFactory factory = nullptr;
    FamilyOffers offers;
    LoginRule login = LoginRule::logIn;
    // The installer-lockable functions of a family whose object is not part
    // of this build, in the user lock's map form; empty for the others.
    Json (*lockableWithoutObject)() = nullptr;
    // The device of the demo, which the family's session talks to for a
    // record at the demo address; nullptr: the family has none, and such
    // requests are refused as the HTTP client refuses that address.
    DemoFactory demo = nullptr;
    // The services the family's objects use beyond the HTTP client, the
    // device store and the secret store.
    FamilyServiceSet services{};
    // The object the family keeps for as long as the instance runs, made by
    // the framework on first use; nullptr: none.
    FamilyObjectFactory shared = nullptr;
    // Used instead of `demo` when set.
    RunDemoFactory runDemo = nullptr;
    // Kind ids that older versions stored for this family's records; the
    // device store rewrites them to the first of `kinds`.
    QStringList formerKinds{};
};

// Every family of this build, collected from the families' folders, then
// the kinds whose families are still to come.
const QList<FamilyDescriptor> &familyDescriptors();

// The descriptor that names a kind; nullptr when none does.
const FamilyDescriptor *familyOf(const QString &kvId);
bool kindOffers(const QString &kvId, FamilyOffer offer);

} // namespace kelzo
