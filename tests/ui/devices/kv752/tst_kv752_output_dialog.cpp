// Which encoder the output dialog's audio and identify controls are for, and
// how it titles a wall, drawn from a KV-752's port lists alone.
#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "support/sandbox.h"
#include "ui/devices/kinds/avip_controller/output_dialog.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv752;

// Builds the dialog's model straight from a device whose port lists are written by hand, with no
// page and no controller behind it, and checks what the model works out from them. The encoder
// rows add one decoder record to the device, read it back through controllerState() and ask the
// model for its source. The wall rows pass in a wall that has nothing but a name. A fresh device
// is made for each row, so no row sees another's records; the sandbox is shared.
class TestKv752OutputDialogModel : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::shared_ptr<Device> device()
    {
        auto made = std::make_shared<Device>(m_sandbox.context());
        made->item.ipaddr = QStringLiteral("10.0.0.10");
        // The outputs list starts empty, so a record that a test appends is the first decoder in
        // controllerState().
        made->ports = {{"inputs", Json::array({{{"trueName", "ENC-001"}, {"aliasName", "Laptop"}},
                                               {{"trueName", "ENC-002"}, {"aliasName", "PC"}}})},
                       {"outputs", Json::array()},
                       {"videoWalls", Json::array({{{"videoWallName", "site_floor_Main"}, {"wallHandle", "01"}}})}};
        return made;
    }

private Q_SLOTS:
    void sourceEncoder_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("audio source wins") << R"({"inputVideo": "Laptop", "inputAudio": "PC"})" << "PC";
        // A record may name its source by trueName; the encoder found is still reported by its
        // alias, so ENC-002 gives PC.
        QTest::newRow("only audio") << R"({"inputAudio": "ENC-002"})" << "PC";
        QTest::newRow("unknown video, known audio") << R"({"inputVideo": "Tuner", "inputAudio": "PC"})" << "PC";
        QTest::newRow("unknown audio hides the encoder") << R"({"inputVideo": "Laptop", "inputAudio": "Tuner"})" << "";
        // The text "null" means no audio source, so the video source decides. A name that is
        // merely unlisted, like Tuner above, does not fall back to video.
        QTest::newRow("only video") << R"({"inputVideo": "Laptop", "inputAudio": "null"})" << "Laptop";
        QTest::newRow("no source") << R"({})" << "";
    }
    void sourceEncoder()
    {
        QFETCH(QString, output);
        Json record = jsonDecode(output);
        record["aliasName"] = "Lobby";
        record["trueName"] = "DEC-001";
        const std::shared_ptr<Device> made = device();
        // This has to come before controllerState(), or there would be no decoder for first() to
        // take.
        made->ports["outputs"].push_back(record);
        avip::OutputDialog model(made, m_sandbox.context().streamEngines(), made->controllerState().decoders.first(), nullptr);
        const std::optional<avip::Encoder> encoder = model.sourceEncoder();
        // No encoder gives a null string, which compares equal to the empty text of the rows.
        QTEST(encoder ? encoder->alias : QString(), "encoder");
        QCOMPARE(model.title(), QStringLiteral("Decoder: Lobby"));
    }

    void wallTitles_data()
    {
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QString>("title");
        // The title keeps what follows the last underscore.
        QTest::newRow("last part of the name") << "site_floor_Main" << "Video Wall: Main";
        QTest::newRow("wall no longer listed") << "Gone" << "Video Wall: Unknown";
    }
    void wallTitles()
    {
        QFETCH(QString, wall);
        avip::Wall opened;
        opened.name = wall;
        avip::OutputDialog model(device(), m_sandbox.context().streamEngines(), opened, nullptr);
        QVERIFY(model.isWall());
        QTEST(model.title(), "title");
        // The whole wall is chosen when the dialog opens.
        QCOMPARE(*model.targets(), (avip::WallTargets{avip::WallTarget{wall, true}}));
    }
};

QTEST_MAIN(TestKv752OutputDialogModel)
#include "tst_kv752_output_dialog.moc"
