/*
 * Checks that a family's objects are built from the services its descriptor names, and that
 * long-lived objects exist once per application context. FamilyServices is the gate: asking it for
 * settings the descriptor does not name throws a KelzoException, which passes through an object
 * factory to whoever wanted the object. Some tests run over the real families; the others use
 * small descriptors made here and a Marker that remembers the settings it was given. All tests
 * share one sandbox and its context, and a second Sandbox is made where separate instances are
 * compared.
 */
#include "core/devices/framework/device_families.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/family_objects.h"
#include "core/devices/framework/family_services.h"
#include "core/devices/kv719/family.h"
#include "core/devices/kv719/stream_cache.h"
#include "core/devices/kv751/endpoint_controller.h"
#include "core/devices/kv751/family.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/roku/roku_pad_settings.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;

namespace {

// Keeps only the address of the settings, so a test can tell which context's store the factory was
// handed. It does not own them.
struct Marker : FamilyObject
{
    explicit Marker(AppData &store) : settings(&store) {}
    AppData *settings;
};

// Succeeds only for a family that names the settings service; otherwise settings() throws before a
// Marker exists. Tests below rely on both outcomes.
std::unique_ptr<FamilyObject> makeMarker(const FamilyServices &services)
{
    return std::make_unique<Marker>(services.settings());
}

// Leaves factory and kinds at their defaults, since these descriptors are used only for their
// services and their long-lived object. Without a shared factory the family has no such object.
FamilyDescriptor descriptor(const QString &name, FamilyServiceSet services, FamilyObjectFactory shared = nullptr)
{
    FamilyDescriptor family;
    family.name = name;
    family.services = services;
    family.shared = shared;
    return family;
}

} // namespace

class TestFamilyServices : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    AppContext &context() { return m_sandbox.context(); }

private Q_SLOTS:
    // What a family's objects use stands in its descriptor: the framework
    // builds each family with the services it names, and nothing more.
    void everyFamilyBuildsWithTheServicesItNames_data()
    {
        QTest::addColumn<QString>("kvId");
        // One row per family, with its first kind standing for the rest. Families without a
        // factory or without kinds are passed over, as there is nothing to build or no id to build
        // it for.
        for (const FamilyDescriptor &family : familyDescriptors())
            if (family.factory && !family.kinds.isEmpty())
                QTest::newRow(qPrintable(family.name)) << family.kinds.first();
    }
    void everyFamilyBuildsWithTheServicesItNames()
    {
        QFETCH(QString, kvId);
        const FamilyDescriptor *family = familyOf(kvId);
        QVERIFY(family);
        DeviceObjectPtr device;
        try {
            // The services come from the kind's id, as the descriptor names them. A factory that
            // asks for an unnamed one throws here, and the catch turns the exception's text into
            // the failure message.
            device = family->factory(familyServices(context(), kvId));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY(device);
    }

    void aServiceTheDescriptorDoesNotNameIsRefused_data()
    {
        // The set of services travels through the table as an int and is turned back into a
        // FamilyServiceSet in the test.
        QTest::addColumn<int>("named");
        QTest::addColumn<bool>("refused");
        QTest::newRow("named") << int(FamilyService::settings | FamilyService::platform) << false;
        // Naming some other service is not enough to get the settings.
        QTest::newRow("not named") << int(FamilyService::platform) << true;
        QTest::newRow("none named") << int(FamilyService::none) << true;
    }
    void aServiceTheDescriptorDoesNotNameIsRefused()
    {
        QFETCH(int, named);
        QFETCH(bool, refused);
        const FamilyDescriptor family = descriptor(QStringLiteral("Test family"), FamilyServiceSet(named));
        const FamilyServices services(context(), family);
        // The services every device object uses are always there.
        QCOMPARE(&services.devices(), &context().devices());
        QCOMPARE(&services.http(), &context().http());
        try {
            QCOMPARE(&services.settings(), &context().settings());
            // Reached only when settings() returned, so a row that expects a refusal fails here,
            // and one that does not fails in the catch below if it throws.
            QVERIFY(!refused);
        } catch (const KelzoException &e) {
            QVERIFY(refused);
            // The message has to say which family asked, so that the descriptor to extend can be
            // found.
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("Test family")));
        }
    }

    void aLongLivedObjectIsMadeOnceFromItsNamedServices()
    {
        const FamilyDescriptor family = descriptor(QStringLiteral("Marked"), FamilyService::settings, makeMarker);
        // Asked once through services made without a family and once through services made for it;
        // both must lead to the same object. The references outlive the temporary FamilyServices
        // because the object is kept by the context.
        Marker &first = FamilyServices(context()).shared<Marker>(family);
        Marker &again = FamilyServices(context(), family).shared<Marker>(family);
        QCOMPARE(&first, &again);
        QCOMPARE(first.settings, &context().settings());

        // The same descriptor in another context gives an object of its own, so nothing is shared
        // through the descriptor or a static.
        test::Sandbox other;
        QVERIFY(&FamilyServices(other.context()).shared<Marker>(family) != &first);
    }

    void aFamilyWithoutALongLivedObjectHasNone()
    {
        const FamilyDescriptor family = descriptor(QStringLiteral("Plain"), FamilyService::none);
        // The descriptor's shared factory is null, and asking for the object throws instead of
        // handing out an empty reference.
        QVERIFY_THROWS_EXCEPTION(KelzoException, context().familyObjects().of(family));
    }

    // A factory that names too little fails when its object is made, not later.
    void anObjectFactoryGetsOnlyWhatItsFamilyNames()
    {
        const FamilyDescriptor family = descriptor(QStringLiteral("Unnamed"), FamilyService::none, makeMarker);
        // makeMarker asks for the settings, which this descriptor leaves out, and the exception
        // comes out of of() itself.
        QVERIFY_THROWS_EXCEPTION(KelzoException, context().familyObjects().of(family));
    }

    void theFamiliesKeepTheirObjectsPerInstance()
    {
        // Addresses are compared, not contents: two calls with one context must give the very same
        // object.
        QCOMPARE(&kv719::streamCache(context()), &kv719::streamCache(context()));
        QCOMPARE(&kv751::endpoints(context()), &kv751::endpoints(context()));
        // The endpoints must hold the secrets of the context they were asked for, and bindResolver
        // must be set by the time they are handed out.
        QCOMPARE(kv751::endpoints(context()).secrets, &context().secrets());
        QVERIFY(kv751::endpoints(context()).bindResolver);
        QCOMPARE(&hub::RemoteHub::of(context()), &hub::RemoteHub::of(context()));
        QCOMPARE(&roku::RokuPadSettings::of(context()), &roku::RokuPadSettings::of(context()));

        // Both sandboxes are alive at once, so differing addresses really mean separate objects
        // and not memory used again.
        test::Sandbox other;
        QVERIFY(&kv719::streamCache(other.context()) != &kv719::streamCache(context()));
        QVERIFY(&kv751::endpoints(other.context()) != &kv751::endpoints(context()));
        QVERIFY(&hub::RemoteHub::of(other.context()) != &hub::RemoteHub::of(context()));
    }
};

QTEST_GUILESS_MAIN(TestFamilyServices)
#include "tst_family_services.moc"
