// The device store on machines whose secret service cannot give the list's
// key: a fresh home still keeps its devices, a sealed list is never given a
// new key, and the user is told why and what to do.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "support/wait_task.h"
#include "core/data/kv_store.h"
#include "device_test_records.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace kelzo;
using Error = SecretServiceReply::Error;

namespace {

// A secret service that keeps secrets in memory until told to fail, then
// answers every request with the failure a real one gives.
class FakeSecretService : public SecretService
{
public:
    QCoro::Task<SecretServiceReply> read(const QString &name) override
    {
        ++calls;
        if (failure)
            co_return *failure;
        if (!kept.contains(name))
            co_return SecretServiceReply{Error::entryNotFound, QStringLiteral("Entry not found"), {}};
        co_return SecretServiceReply{Error::none, {}, kept.value(name)};
    }
    QCoro::Task<SecretServiceReply> write(const QString &name, const QByteArray &secret) override
    {
        ++calls;
        if (failure)
            co_return *failure;
        kept.insert(name, secret);
        co_return SecretServiceReply{};
    }
    QCoro::Task<SecretServiceReply> remove(const QString &name) override
    {
        ++calls;
        if (failure)
            co_return *failure;
        if (kept.remove(name) == 0)
            co_return SecretServiceReply{Error::entryNotFound, QStringLiteral("Entry not found"), {}};
        co_return SecretServiceReply{};
    }

    QHash<QString, QByteArray> kept;
    std::optional<SecretServiceReply> failure;
    int calls = 0;
};

QString keyFileIn(const AppPaths &paths)
{
    return privateKeyFolder(paths) + u'/' + DeviceData::kDevicesKeyName + QStringLiteral(".key");
}

// The desktop's secret service, or `service` in its place, as the secret store of `context`.
void useKeychain(AppContext &context, const std::shared_ptr<FakeSecretService> &service = nullptr)
{
    auto store = service ? std::make_shared<KeychainSecretStore>(QStringLiteral("kelzo-test"),
                                                                 privateKeyFolder(context.paths()), service)
                         : std::make_shared<KeychainSecretStore>(QStringLiteral("kelzo-test"),
                                                                 privateKeyFolder(context.paths()));
    context.platform().registerService<SecretStore>(QStringLiteral("secret_store"), store);
}

QCoro::Task<int> storedDeviceCount(DeviceData &store)
{
    co_await store.getAllDevice();
    co_return int(store.allDevices.size());
}

// The program itself on a machine without a session bus: opens the store
// with the desktop's real secret service, adds a device when the list is
// empty, and prints how many it holds.
int runKeyringChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::Sandbox sandbox(QString::fromLocal8Bit(argv[2]));
    useKeychain(sandbox.context());
    DeviceData &store = sandbox.context().devices();
    kelzo::test::waitTask(store.initDatabase());
    if (kelzo::test::waitTask(storedDeviceCount(store)) == 0) {
        DeviceItem d = test::deviceRecord(-1, QStringLiteral("Kept"), 0);
        kelzo::test::waitTask(store.insertDevice(d));
    }
    std::printf("fallback=%d devices=%d\n", int(store.storageFallbackMode.value()),
                kelzo::test::waitTask(storedDeviceCount(store)));
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestDeviceStoreKeyring : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::TestRoot> m_root;
    std::unique_ptr<test::Sandbox> m_sandbox;

    DeviceData &devices() { return m_sandbox->context().devices(); }
    AppPaths paths() const { return AppPaths(m_root->path()); }
    QString keyFile() const { return keyFileIn(paths()); }
    // A new run of the program: a fresh instance over the same service and folders.
    void startRun(const std::shared_ptr<FakeSecretService> &service)
    {
        m_sandbox.reset();
        m_sandbox = std::make_unique<test::Sandbox>(m_root->path());
        useKeychain(m_sandbox->context(), service);
        devices().openRetryDelaysMs = {0, 20, 20, 20};
    }

    static void failureRows()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("why");
        const QString missing = QStringLiteral("their key is not in the system keyring");
        const QString refused = QStringLiteral("the system keyring would not give their key");
        QTest::newRow("no session bus") << int(Error::other) << "Cannot autolaunch D-Bus without X11 $DISPLAY" << missing;
        QTest::newRow("no keyring daemon")
            << int(Error::other)
            << "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.secrets was not provided "
               "by any .service files"
            << missing;
        QTest::newRow("no keyring library") << int(Error::other) << "Unknown error" << missing;
        QTest::newRow("no backend") << int(Error::noBackend) << "No keychain service available" << missing;
        QTest::newRow("no answer") << int(Error::noAnswer) << "no answer" << missing;
        QTest::newRow("locked") << int(Error::accessDenied) << "Cannot get secret of a locked object" << refused;
        QTest::newRow("denied") << int(Error::accessDeniedByUser) << "Access to keychain denied" << refused;
    }

private Q_SLOTS:
    void init() { m_root = std::make_unique<test::TestRoot>(); }
    void cleanup()
    {
        m_sandbox.reset();
        m_root.reset();
    }

    void freshHomeKeepsDevicesWithoutKeyring_data() { failureRows(); }
    // No list yet: nothing can be lost, so a new key goes to the private key file.
    void freshHomeKeepsDevicesWithoutKeyring()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        auto service = std::make_shared<FakeSecretService>();
        service->failure = SecretServiceReply{Error(error), message, {}};

        startRun(service);
        test::LogCapture log;
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(!devices().storageFallbackMode.value());
        DeviceItem d = test::deviceRecord(-1, QStringLiteral("Kept"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(d)));
        QCOMPARE(service->calls, 1);
        QVERIFY(log.lines().filter(QStringLiteral("Opening the device store failed")).isEmpty());
        const QStringList made = log.lines().filter(QStringLiteral("Made a new key for the device list"));
        QCOMPARE(made.size(), 1);
        QVERIFY2(made.first().contains(keyFile()), qPrintable(made.first()));
        QCOMPARE(QFileInfo(keyFile()).permissions() & 0x7077,
                 QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!keyFile().startsWith(paths().documents()));

        // The next start finds the key file and does not ask the service at all.
        service->calls = 0;
        startRun(service);
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(!devices().storageFallbackMode.value());
        QCOMPARE(kelzo::test::waitTask(storedDeviceCount(devices())), 1);
        QCOMPARE(devices().allDevices.first().tag, QStringLiteral("Kept"));
        QCOMPARE(service->calls, 0);
    }

    void sealedListWithoutItsKeyStaysPut_data() { failureRows(); }
    // The key lives in the service, which now fails: no new key, nothing moved,
    // one attempt, and the bar's text says why and what to do.
    void sealedListWithoutItsKeyStaysPut()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        QFETCH(QString, why);
        auto service = std::make_shared<FakeSecretService>();
        startRun(service);
        kelzo::test::waitTask(devices().initDatabase());
        DeviceItem d = test::deviceRecord(-1, QStringLiteral("Kept"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(d)));
        QVERIFY(service->kept.contains(DeviceData::kDevicesKeyName));

        service->failure = SecretServiceReply{Error(error), message, {}};
        startRun(service);
        test::LogCapture log;
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(devices().storageFallbackMode.value());
        QVERIFY2(devices().storageFallbackReason.contains(why), qPrintable(devices().storageFallbackReason));
        QVERIFY(devices().storageFallbackReason.contains(QStringLiteral("then restart Kelzo Control")));
        QVERIFY(!QFile::exists(keyFile()));
        QVERIFY(QFile::exists(KvStore::dataFilePath(paths().documents(), DeviceData::kDevicesBox)));
        QVERIFY(QDir(paths().documents()).entryList({QStringLiteral("*.corrupt-*")}).isEmpty());
        QCOMPARE(log.lines().filter(QStringLiteral("Opening the device store failed")).size(), 1);
        QVERIFY(log.contains(QStringLiteral("the key of the device list could not be had or stored")));
        QVERIFY(!log.contains(QStringLiteral("file-sync")));

        // Once the service gives the key again, the list is all there.
        service->failure.reset();
        startRun(service);
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(!devices().storageFallbackMode.value());
        QVERIFY(devices().storageFallbackReason.isEmpty());
        QCOMPARE(kelzo::test::waitTask(storedDeviceCount(devices())), 1);
    }

    // Two starts of the program with no session bus and a fresh home, using
    // the desktop's real secret service library.
    void restartWithoutSessionBusKeepsDevices()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/run")));
        QFile::setPermissions(home.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
                                 "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID",
                                 "QTKEYCHAIN_BACKEND"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
        for (int run = 1; run <= 2; ++run) {
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("keyring-child"), m_root->path()});
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
            QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("fallback=0 devices=1"));
        }
        QVERIFY(QFile::exists(keyFile()));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "keyring-child") == 0)
        return runKeyringChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestDeviceStoreKeyring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_device_store_keyring.moc"
