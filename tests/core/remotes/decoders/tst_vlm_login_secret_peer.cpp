// The decoder's login password against a fake decoder of each model: a record
// that still holds its password in the clear logs in with it and has it moved
// into the secret store on that first read; from then on the record holds
// none, the device list shows none, and later logins take it from the store.
#include "core/data/device_data.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/decoders/device.h"
#include "core/remotes/decoders/login_secret.h"
#include "core/web_config/web_config_redaction.h"
#include "peers/decoders/fake_decoder.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::decoders;
using kelzo::test::FakeDecoder;
using kelzo::test::waitTask;

class TestVlmLoginSecretPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void passwordMovesIntoTheSecretStore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("auth");
        QTest::newRow("VLM-4417, Digest") << QString::fromLatin1(kVlm4417) << int(FakeDecoder::Auth::Digest);
        QTest::newRow("VLM-581, Basic") << QString::fromLatin1(kVlm581) << int(FakeDecoder::Auth::Basic);
    }
    void passwordMovesIntoTheSecretStore()
    {
        QFETCH(QString, kind);
        QFETCH(int, auth);
        FakeDecoder decoder{FakeDecoder::Auth(auth)};
        QVERIFY(decoder.listen());
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        waitTask(context.devices().initDatabase());
        DeviceItem record = DeviceItem::fromMap(Json{{"id", -1},         {"tag", "Wall"},       {"ipaddr", decoder.address()},
                                                     {"username", "admin"}, {"password", decoder.password},
                                                     {"modelid", 0},     {"kvId", kind},        {"kvIdAlt", ""},
                                                     {"displayName", "Decoder"}, {"listorder", 0}});
        QVERIFY(waitTask(context.devices().insertDevice(record)));
        const qint64 id = record.id.get();
        const auto storedRecord = [&context, id] {
            for (const DeviceItem &each : context.devices().allDevices)
                if (each.id.get() == id)
                    return each;
            return DeviceItem();
        };

        for (int login = 0; login < 2; ++login) {
            auto device = familyOf(kind)->factory(context);
            QCOMPARE(waitTask(device->login(storedRecord())), ConnResult::success);
            auto *decoderDevice = qobject_cast<VlmDecoderDevice *>(device.get());
            QVERIFY(decoderDevice);
            QCOMPARE(waitTask(decoderDevice->client()->getStatus()).deviceName, std::optional(QStringLiteral("Lobby")));
            QVERIFY(decoderDevice->item.password.value_or(QString()).isEmpty());
            QVERIFY(storedRecord().password.value_or(QString()).isEmpty());
            QCOMPARE(sandbox.secrets().secrets.value(VlmLoginSecret::secretName(id)), decoder.password.toUtf8());
        }
        QVERIFY(!QString::fromStdString(webconfig::redactedDeviceMaps(context.devices().allDevices).dump())
                     .contains(decoder.password));
    }

    // A store that refuses it leaves the password where it was, and the login works.
    void refusedByTheStoreStaysInTheRecord()
    {
        FakeDecoder decoder{FakeDecoder::Auth::Basic};
        QVERIFY(decoder.listen());
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        waitTask(context.devices().initDatabase());
        DeviceItem record = DeviceItem::fromMap(Json{{"id", -1},          {"tag", "Wall"},       {"ipaddr", decoder.address()},
                                                     {"username", "admin"}, {"password", decoder.password},
                                                     {"modelid", 0},      {"kvId", kVlm581},     {"kvIdAlt", ""},
                                                     {"displayName", "Decoder"}, {"listorder", 0}});
        QVERIFY(waitTask(context.devices().insertDevice(record)));
        sandbox.secrets().unavailable = true;
        auto device = familyOf(QString::fromLatin1(kVlm581))->factory(context);
        QCOMPARE(waitTask(device->login(record)), ConnResult::success);
        QCOMPARE(waitTask(qobject_cast<VlmDecoderDevice *>(device.get())->client()->getStatus()).deviceName,
                 std::optional(QStringLiteral("Lobby")));
        QCOMPARE(context.devices().allDevices.first().password.value_or(QString()), decoder.password);
    }
};

QTEST_GUILESS_MAIN(TestVlmLoginSecretPeer)
#include "tst_vlm_login_secret_peer.moc"
