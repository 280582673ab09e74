// The KV-752 of the demo: the device object talks over its telnet session to
// the demo controller in the process, whose status tables the parser reads
// as a controller's; a route sent to it is what the next read brings back.
#include "core/common/line_session.h"
#include "core/data/device_item.h"
#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "peers/kv752/fake_kv752_controller.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv752;
using kelzo::test::waitTask;

namespace {

std::unique_ptr<Device> demoController(AppContext &context)
{
    auto device = std::make_unique<Device>(context);
    device->item = test::kv752Record(kDemoAddress);
    return device;
}

} // namespace

class TestKv752Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void installation_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("wall");
        QTest::newRow("single") << "DEC-001" << "ENC-001" << "";
        QTest::newRow("second single") << "DEC-002" << "ENC-001" << "";
        QTest::newRow("wall left") << "DEC-003" << "ENC-002" << "Wall-01";
        QTest::newRow("wall right") << "DEC-004" << "ENC-002" << "Wall-01";
    }
    void installation()
    {
        QFETCH(QString, decoder);
        auto device = demoController(m_sandbox.context());
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QVERIFY(device->session().isGreeted());
        waitTask(device->pullAll());
        const avip::ControllerState state = device->controllerState();
        QCOMPARE(state.encoders.size(), 3);
        QCOMPARE(state.decoders.size(), 4);
        QCOMPARE(state.walls.size(), 1);
        QCOMPARE(state.walls.first().name, QStringLiteral("Wall-01"));
        QCOMPARE(state.scenes.size(), 9);
        const avip::Decoder *unit = state.decoderNamed(decoder);
        QVERIFY(unit);
        QTEST(unit->matrix.value_or(QString()), "source");
        QTEST(unit->wallName, "wall");
    }

    // The demo keeps a route it was sent, as a controller does: its next
    // status reports it (the page keeps its own picture until the route settles).
    void routeComesBack()
    {
        auto device = demoController(m_sandbox.context());
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->pullAll());
        QVERIFY(device->route(avip::RouteMode::all, QStringLiteral("DEC-002"), QStringLiteral("ENC-003")));
        QVERIFY(waitTask(device->session().waitIdle(5000)));
        waitTask(device->refreshSettings(true));
        QCOMPARE(json::memberLooseText(device->settings["matrix get"], "DEC-002"), QStringLiteral("ENC-003"));
        QCOMPARE(json::memberLooseText(device->settings["matrix get"], "DEC-001"), QStringLiteral("ENC-001"));
    }
};

QTEST_GUILESS_MAIN(TestKv752Demo)
#include "tst_kv752_demo.moc"
