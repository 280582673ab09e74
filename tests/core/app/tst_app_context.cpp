/*
 * Checks that app contexts living side by side in one process keep their state apart, and where a
 * context stores its secrets. The first test builds two sandboxes, loads or changes something
 * through one context and expects the other to be untouched. The second builds a context by hand,
 * with no store registered, and follows one secret into a key file before a memory store takes
 * over.
 */
#include "core/app/app_context.h"
#include "core/app/device_route_guard_state.h"
#include "core/data/product_data.h"
#include "core/home/home_options.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QFile>
#include <QtTest>

using namespace kelzo;

class TestAppContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two instances in one process: their own folders, services, catalog and
    // screen settings.
    void instancesShareNothing()
    {
        test::Sandbox first;
        test::Sandbox second;
        AppContext &a = first.context();
        AppContext &b = second.context();
        QCOMPARE(a.paths().documents(), first.path() + QStringLiteral("/documents"));
        QCOMPARE(b.paths().documents(), second.path() + QStringLiteral("/documents"));
        // The data root is the one path here that has to be equal; the document folders lie under
        // each sandbox's own path.
        QCOMPARE(a.paths().dataRoot(), b.paths().dataRoot());

        QCOMPARE(a.platform().get<SecretStore>(), static_cast<SecretStore *>(&first.secrets()));
        QCOMPARE(b.platform().get<SecretStore>(), static_cast<SecretStore *>(&second.secrets()));

        QVERIFY(&a.catalog() != &b.catalog());
        // Only the first catalog is loaded, so products turning up in the second would mean shared
        // storage.
        QVERIFY(test::waitTask(a.catalog().getAllProduct()));
        QVERIFY(!a.catalog().allProducts.isEmpty());
        QVERIFY(b.catalog().allProducts.isEmpty());

        a.home().singleDeviceModeAtLaunch = true;
        a.home().loginRetryDelayMs = 5;
        QVERIFY(!b.home().singleDeviceModeAtLaunch);
        QCOMPARE(b.home().loginRetryDelayMs, 500);
        QVERIFY(&a.routeGuard() != &b.routeGuard());
    }

    // Without a registered store, secrets go to key files in the private
    // folder of the instance's support folder; a registered store takes over.
    void secretsFallBackToKeyFiles()
    {
        test::TestRoot root;
        AppContext context(AppContextOptions{root.path(), test::TestRoot::sourceDir() + QStringLiteral("/data")});
        // The explicit length counts the unprintable first byte: 0x01, k, e and y make 4, so the
        // round trip covers binary data, not just text.
        const QByteArray secret("\x01key", 4);
        QVERIFY(test::waitTask(context.secrets().writeSecret(QStringLiteral("box"), secret)));
        const QString keyFile = privateKeyFolder(context.paths()) + QStringLiteral("/box.key");
        QVERIFY(QFile::exists(keyFile));
        QVERIFY(keyFile.startsWith(context.paths().support()));
        QCOMPARE(test::waitTask(context.secrets().readSecret(QStringLiteral("box"))).secret, secret);

        auto memory = std::make_shared<test::MemorySecretStore>();
        memory->registerIn(context);
        QCOMPARE(&context.secrets(), static_cast<SecretStore *>(memory.get()));
        // The earlier secret isn't carried over: once the memory store is registered, reads go
        // there and don't fall back to the key file.
        QCOMPARE(test::waitTask(context.secrets().readSecret(QStringLiteral("box"))).status,
                 SecretStore::ReadStatus::notFound);
    }
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_app_context.moc"
