// Which endpoint provisioner each model gets, and the lines that cannot be
// provisioned yet: every operation refused with the line's label, the check
// always failing without an error.
#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_604605.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_627628.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_coming_soon.h"
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner_ip694.h"
#include "core/tools/provisioning/endpoints/endpoint_unimplemented_exception.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::waitTask;

namespace {

// The first member stays null, so tests built on these services must keep to paths that never use
// it. Each call makes a new pacer, so no two provisioners share one here.
EndpointProvisionerServices modelServices()
{
    return {nullptr, std::make_shared<kv627::Ip681TelnetPacer>()};
}

// Kept as int in the test table and compared as int, hence the casts around each use.
enum class ProvisionerKind { ip687, ip681, ip694, comingSoon };

// Tells the kinds apart by trying one dynamic_cast after another, so it tests the real class
// behind the pointer and not anything the object reports about itself.
ProvisionerKind provisionerKindOf(AvEndpointProvisioner *p)
{
    if (dynamic_cast<AvEndpointProvisioner604605 *>(p))
        return ProvisionerKind::ip687;
    if (dynamic_cast<AvEndpointProvisioner627628 *>(p))
        return ProvisionerKind::ip681;
    if (dynamic_cast<AvEndpointProvisionerIp694 *>(p))
        return ProvisionerKind::ip694;
    // Reached by whatever matched none of the casts, a null pointer included, so this value alone
    // does not prove the type. That is why forModel goes on to compare the label as well.
    return ProvisionerKind::comingSoon;
}

} // namespace

class TestProvisioningClientsEndpointModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        // The label is empty for the lines that can be provisioned, because forModel returns
        // before reading it there.
        QTest::newRow("kv604") << int(EndpointModel::kv604) << int(ProvisionerKind::ip687) << "";
        QTest::newRow("kv605") << int(EndpointModel::kv605) << int(ProvisionerKind::ip687) << "";
        QTest::newRow("kv627") << int(EndpointModel::kv627) << int(ProvisionerKind::ip681) << "";
        QTest::newRow("kv628") << int(EndpointModel::kv628) << int(ProvisionerKind::ip681) << "";
        QTest::newRow("kv763") << int(EndpointModel::kv763) << int(ProvisionerKind::ip694) << "";
        QTest::newRow("kv713") << int(EndpointModel::kv713) << int(ProvisionerKind::comingSoon) << "KV-IP691E (kv713)";
        QTest::newRow("kv714") << int(EndpointModel::kv714) << int(ProvisionerKind::comingSoon) << "KV-IP691D (kv714)";
        QTest::newRow("kv702") << int(EndpointModel::kv702) << int(ProvisionerKind::comingSoon) << "KV-IP697E (kv702)";
        QTest::newRow("kv703") << int(EndpointModel::kv703) << int(ProvisionerKind::comingSoon) << "KV-IP697D (kv703)";
        QTest::newRow("kv731") << int(EndpointModel::kv731) << int(ProvisionerKind::comingSoon) << "KV-IP726E (kv731)";
        QTest::newRow("kv732") << int(EndpointModel::kv732) << int(ProvisionerKind::comingSoon) << "KV-IP726D (kv732)";
    }
    void forModel()
    {
        QFETCH(int, model);
        QFETCH(int, kind);
        QFETCH(QString, label);
        const auto provisioner = AvEndpointProvisioner::forModel(EndpointModel(model), DeviceRole::decoder, modelServices());
        QCOMPARE(int(provisionerKindOf(provisioner.get())), kind);
        // Ends only this row. The checks below expect refusals, and a working provisioner would
        // start talking to the network instead.
        if (kind != int(ProvisionerKind::comingSoon))
            return;
        QCOMPARE(dynamic_cast<AvEndpointProvisionerComingSoon *>(provisioner.get())->label(), label);

        const QString refused = label + QStringLiteral(" — protocol and factory defaults are TBD");
        AvEndpointProvisioner &p = *provisioner;
        // Catches just the one exception type, so any other failure escapes and fails the test. A
        // call that throws nothing yields an empty string, which can't equal the expected text
        // because that text is never empty.
        const auto refusal = [&](auto call) {
            try {
                call();
            } catch (const EndpointUnimplementedException &e) {
                return e.message();
            }
            return QString();
        };
        // The waiting happens inside the lambda, so a refusal is caught whether it comes from the
        // call itself or from awaiting its task.
        QCOMPARE(refusal([&] { waitTask(p.detect({DeviceRole::decoder, QStringLiteral("192.168.0.1"), std::nullopt})); }), refused);
        QCOMPARE(refusal([&] { p.adoptDetected({QStringLiteral("192.168.0.1"), QString(), DeviceRole::decoder}); }), refused);
        QCOMPARE(refusal([&] { waitTask(p.setMac(QStringLiteral("00:11:22:33:44:55"))); }), refused);
        QCOMPARE(refusal([&] { waitTask(p.setStaticIp(QStringLiteral("192.168.0.2"), true)); }), refused);
        QCOMPARE(refusal([&] { waitTask(p.setMulticastGroup(3)); }), refused);
        QCOMPARE(refusal([&] { waitTask(p.reboot()); }), refused);
        // verify is the exception: it returns an ordinary failed result. For kv703 the message
        // reads "KV-IP697D (kv703) provisioning is not available yet".
        QCOMPARE(waitTask(p.verify({QStringLiteral("192.168.0.2"), QString(), std::nullopt})),
                 (EndpointVerification{false, label + QStringLiteral(" provisioning is not available yet")}));
    }

    // Refused before anything is sent: no unit needs to exist for these.
    void addressesRefused_data()
    {
        QTest::addColumn<int>("model");
        // One model stands for each provisioner class that really works.
        QTest::newRow("IP687") << int(EndpointModel::kv604);
        QTest::newRow("IP681") << int(EndpointModel::kv627);
        QTest::newRow("IP694") << int(EndpointModel::kv763);
    }
    void addressesRefused()
    {
        QFETCH(int, model);
        const auto p = AvEndpointProvisioner::forModel(EndpointModel(model), DeviceRole::encoder, modelServices());
        // A valid address with an option behind it, a host name, and an octet with a leading zero,
        // which some parsers read as octal (011 would become 9).
        for (const QString &address : {QStringLiteral("192.168.1.11 -f"), QStringLiteral("unit.example"), QStringLiteral("192.168.1.011")}) {
            QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(p->detect({DeviceRole::encoder, address, std::nullopt})));
            // A valid detection, so that the refusal below is about the target address. It is
            // renewed on each pass because the end of the loop adopts the bad address.
            p->adoptDetected({QStringLiteral("127.0.0.1"), QStringLiteral("00:11:22:33:44:55"), DeviceRole::encoder});
            QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(p->setStaticIp(address, false)));
            // verify doesn't throw for a bad address but reports it like a unit that is not there.
            QCOMPARE(waitTask(p->verify({address, QString(), std::nullopt})).message,
                     std::optional<QString>("Device not reachable at " + address));
            // A detection made elsewhere is checked before it is used as a host.
            p->adoptDetected({address, QStringLiteral("00:11:22:33:44:55"), DeviceRole::encoder});
            // The target is valid this time, so the refusal can only come from the adopted
            // address. adoptDetected itself accepted it without complaint.
            QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(p->setStaticIp(QStringLiteral("127.0.0.5"), false)));
        }
    }
};

QTEST_GUILESS_MAIN(TestProvisioningClientsEndpointModels)
#include "tst_provisioning_clients_endpoint_models.moc"
