#include "core/devices/kv742/demo_matrix.h"
#include "core/devices/kv742/device.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/names_sent_again.h"
#include "peers/sxmatrix/sx_records.h"
#include "peers/tcp_peer.h"
#include "support/preset_names.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv742;
using kelzo::test::FakeSxMatrix;
using kelzo::test::TcpPeer;
using kelzo::test::waitTask;

namespace {

using Kv742Action = std::function<QCoro::Task<Outcome>(Device &)>;

// A loopback address of its own whose port 5000 is free, with the command-line peer on it.
QString listenOnFreeCliAddress(TcpPeer &peer)
{
    for (int host = 2; host < 250; ++host) {
        const QString address = QStringLiteral("127.0.74.%1").arg(host);
        if (peer.listenOn(QHostAddress(address), kCliPort))
            return address;
    }
    // An empty result means that none of the 248 addresses could be bound; commands() checks for
    // it before it goes on.
    return QString();
}

} // namespace

// Lets a std::function travel through the test table's QVariant columns. The macro has to stand at
// global scope, outside the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(Kv742Action)

class TestKv742Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // The fake answers HTTP on `host`, where the command-line peer listens on 5000.
    std::unique_ptr<Device> open(FakeSxMatrix &fake, const QString &host)
    {
        // Port 0 lets the system pick a free port, so the real one is known only after listen()
        // and is written into the record's address below. Callers must check for nullptr, which
        // covers a failed listen as well as a failed login.
        if (!fake.peer().listen(QHostAddress(host), 0))
            return nullptr;
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(QStringLiteral("%1:%2").arg(host).arg(fake.peer().port()), QStringLiteral("742"));
        device->init();
        device->namePause = std::chrono::milliseconds(10);
        // Tests start from a finished login, which is why commands() can compare the cookie of the
        // first command with the fake's session cookie.
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        return device;
    }

private Q_SLOTS:
    // Each row pairs a device call with the text expected on the wire and the HTTP path it is
    // posted to. Port and preset numbers in the calls count from 1 and those in the lines from 0,
    // while kAllPorts goes out as 255.
    void commands_data()
    {
        QTest::addColumn<Kv742Action>("action");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("path");
        // The output comes first in the call: output 2 becomes out1 and input 3 becomes source=2.
        QTest::newRow("input 3 to output 2") << Kv742Action([](Device &d) { return d.routeOutput(2, 3); })
                                             << "#video_d out1 source=2" << "video.set";
        // at(3) is the fourth input, so the line carries source=3.
        QTest::newRow("all outputs from input 4") << Kv742Action([](Device &d) { return d.routeAllOutputs(d.inputPorts().at(3)); })
                                                  << "#video_d out255 source=3" << "video.set";
        // The path does not follow from the line's first word: this #video_d line goes to
        // output.set, while switching an input with #video_d goes to video.set.
        QTest::newRow("output 1 HDMI off") << Kv742Action([](Device &d) { return d.setOutputEnabled(1, false); })
                                           << "#video_d out0 onoff=0" << "output.set";
        // kRoutedAnalog reaches the line as 17 without being shifted, unlike a port number.
        QTest::newRow("all dec source routed analog")
            << Kv742Action([](Device &d) { return d.setAudioSource(AudioSource::analog, kAllPorts, kRoutedAnalog); })
            << "#audio_d out255 dec_source=17" << "output.set";
        // Only the output is shifted here: output 3 becomes out2, but the source is already
        // counted from 0, so 1 stands for input 2 and is sent as it is.
        QTest::newRow("output 3 hdmi source input 2")
            << Kv742Action([](Device &d) { return d.setAudioSource(AudioSource::hdmi, 3, 1); }) << "#audio_d out2 hdmi_source=1"
            << "output.set";
        QTest::newRow("output 8 arc on") << Kv742Action([](Device &d) { return d.setAudioSwitch(AudioSwitch::arc, 8, true); })
                                         << "#audio_d out7 arc=1" << "output.set";
        QTest::newRow("input 1 off") << Kv742Action([](Device &d) { return d.setInputEnabled(1, false); })
                                     << "#video_d in0 onoff=0" << "video.set";
        // The EDID slot is sent unshifted, so 9 stays 9; localState() shows that this slot is
        // named EDID10.
        QTest::newRow("all inputs EDID slot 9") << Kv742Action([](Device &d) { return d.copyEdid(kAllPorts, 9); })
                                                << "#edid_d in255 source=9" << "input.set";
        QTest::newRow("CEC all on") << Kv742Action([](Device &d) { return d.setCec(kAllPorts, true); })
                                    << "#cec out255 onoff=1" << "cec.set";
        // Loading, saving and clearing share one line form and differ in exe: 2 loads, 1 saves and
        // 0 clears. Preset 1 is scene0.
        QTest::newRow("load first preset") << Kv742Action([](Device &d) { return d.recallPreset(1); })
                                           << "#preset scene0 exe=2" << "preset.set";
        QTest::newRow("save preset 8") << Kv742Action([](Device &d) { return d.savePreset(8); })
                                       << "#preset scene7 exe=1" << "preset.set";
        QTest::newRow("clear preset 2") << Kv742Action([](Device &d) { return d.clearPreset(2); })
                                        << "#preset scene1 exe=0" << "preset.set";
        // This is the one row whose command port text differs from its HTTP line; commands() swaps
        // it in.
        QTest::newRow("reboot") << Kv742Action([](Device &d) { return d.reboot(); }) << "#power start=1" << "system_set";
    }

    // Over HTTP each line is posted to its path with the session cookie; on
    // the command port the same line ends in a carriage return, one connection each.
    void commands()
    {
        QFETCH(Kv742Action, action);
        QFETCH(QString, line);
        QFETCH(QString, path);
        TcpPeer cli(TcpPeer::Silent);
        const QString host = listenOnFreeCliAddress(cli);
        QVERIFY(!host.isEmpty());
        FakeSxMatrix fake(sxmatrix::SxFamily::kv742);
        auto device = open(fake, host);
        QVERIFY(device);

        QVERIFY(waitTask(action(*device)).ok);
        // Comparing the whole list also shows that login left no command line of its own behind.
        QCOMPARE(fake.lines(), QStringList{line});
        QCOMPARE(fake.commands.value(0).path, path);
        QCOMPARE(fake.commands.value(0).cookie, fake.sessionCookie());

        device->setCliTransport(CliTransport::tcp);
        // Running the action twice is what tells a fresh connection per line from one that is kept
        // open: two runs must give two connections.
        QVERIFY(waitTask(action(*device)).ok);
        QVERIFY(waitTask(action(*device)).ok);
        // Reboot has its own text on the command port. The other rows reuse the HTTP line, for
        // example #video_d out1 source=2 followed by a carriage return.
        const QByteArray expected = line == QLatin1String("#power start=1") ? QByteArray("#power shut=1 start=5\r")
                                                                             : (line + QLatin1Char('\r')).toUtf8();
        // The peer may read the bytes after the task has finished, so the comparison is retried.
        // It is exact, so an extra byte would fail it too.
        QTRY_COMPARE(cli.received(), expected + expected);
        QCOMPARE(cli.connections(), 2);
        // Still the single command from the HTTP run, so nothing was posted as well while the
        // transport was tcp.
        QCOMPARE(fake.commands.size(), 1);
    }

    // A command that succeeds changes the device's own state at once; the test asks for no status
    // read in between.
    void localState()
    {
        TcpPeer cli(TcpPeer::Silent);
        const QString host = listenOnFreeCliAddress(cli);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv742);
        auto device = open(fake, host);
        QVERIFY(device);
        QVERIFY(waitTask(device->routeOutput(2, 3)).ok);
        // The status lists count from 0 and the port map and port objects from 1, so one route
        // shows as 2 at position 1 here and as 3 under output 2 below.
        QCOMPARE(device->status().routes.value(1), 2);
        QCOMPARE(device->ports["outputs"]["2"]["in"], Json("3"));
        QCOMPARE(device->outputPorts().at(1).feed, 3);
        QVERIFY(waitTask(device->setAudioSource(AudioSource::analog, kAllPorts, kRoutedAnalog)).ok);
        // A change for all ports fills each of the eight entries.
        QCOMPARE(device->status().analogSource, QList<int>(8, 17));
        QVERIFY(waitTask(device->copyEdid(kAllPorts, 9)).ok);
        QCOMPARE(device->status().currentEdid, QStringList(QList<QString>(8, QStringLiteral("EDID10"))));
    }

    void poll()
    {
        TcpPeer cli(TcpPeer::Silent);
        const QString host = listenOnFreeCliAddress(cli);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv742);
        // The fake's answers are set before open(), so they are in place from login on. Position 1
        // holding 2 means that output 2 shows input 3.
        fake.groups[QStringLiteral("source_mx")] = {0, 2, 2, 3, 4, 5, 6, 7};
        fake.groups[QStringLiteral("onoff_out")] = {1, 0, 1, 1, 1, 1, 1, 1};
        fake.names[QStringLiteral("inputs")] = QStringList{"Cam", "PC", "Player", "Stage", "I5", "I6", "I7", "I8"};
        auto device = open(fake, host);
        QVERIFY(device);
        device->setCliTransport(CliTransport::tcp);
        waitTask(device->getAllSettings());
        QCOMPARE(device->status().routes, (QList<int>{0, 2, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(device->status().outputOn.value(1), 0);
        QCOMPARE(device->inputPorts().at(2).name, QStringLiteral("Player"));
        QCOMPARE(device->ports["outputs"]["2"]["in"], Json("3"));
        QCOMPARE(device->ports["inputs"]["1"]["name"], Json("Cam"));
        // The user's transport outlives the matrix's new status.
        QCOMPARE(device->cliTransport(), CliTransport::tcp);
        QCOMPARE(device->settings["cliTransport"], Json("tcp"));
    }

    // Only the exact lower-case text tcp selects the command port. Other spellings, other values,
    // a missing key and a record that does not parse all leave HTTP.
    void transportKeptInRecord_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << R"({"source_mx":[0,1,2,3,4,5,6,7],"cliTransport":"tcp"})" << true;
        QTest::newRow("upper case") << R"({"source_mx":[0,1,2,3,4,5,6,7],"cliTransport":"TCP"})" << false;
        QTest::newRow("udp") << R"({"source_mx":[0,1,2,3,4,5,6,7],"cliTransport":"udp"})" << false;
        QTest::newRow("missing") << R"({"source_mx":[0,1,2,3,4,5,6,7]})" << false;
        QTest::newRow("unreadable") << "{" << false;
    }

    void transportKeptInRecord()
    {
        QFETCH(QString, stored);
        QFETCH(bool, tcp);
        Device device(m_sandbox.context());
        device.item = test::sxRecord(QStringLiteral("127.0.0.1"), QStringLiteral("742"));
        // The transport is stored in the same JSON text as the matrix status, and it has to be in
        // the item before init() reads it.
        device.item.savemodelist = stored;
        device.init();
        QCOMPARE(device.cliTransport() == CliTransport::tcp, tcp);
        QCOMPARE(device.cliTransportLabel(), tcp ? QStringLiteral("TCP:5000") : QStringLiteral("HTTP"));

        device.setCliTransport(CliTransport::tcp);
        // Writes the choice back into device.item, which the second device then opens. This must
        // work for each row, including the one whose stored text could not be parsed.
        device.writeStateIntoRecord();
        Device reopened(m_sandbox.context());
        reopened.item = device.item;
        reopened.init();
        QCOMPARE(reopened.cliTransport(), CliTransport::tcp);
    }

    // A malformed address sends nothing on either transport, HTTP included.
    void badAddressSendsNothing_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("http") << false;
        QTest::newRow("tcp") << true;
    }

    void badAddressSendsNothing()
    {
        QFETCH(bool, tcp);
        TcpPeer cli(TcpPeer::Silent);
        const QString host = listenOnFreeCliAddress(cli);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv742);
        auto device = open(fake, host);
        QVERIFY(device);
        device->setCliTransport(tcp ? CliTransport::tcp : CliTransport::http);
        // The address is spoiled only after login has succeeded, so the failure belongs to the
        // command itself. 300 is out of range for an IPv4 octet.
        device->item.ipaddr = QStringLiteral("10.0.0.300");
        const Outcome sent = waitTask(device->routeOutput(2, 3));
        QVERIFY(!sent.ok);
        QVERIFY(!sent.problem.isEmpty());
        QVERIFY(fake.commands.isEmpty());
        QCOMPARE(cli.connections(), 0);
    }

    // Only the changed names go, one line each; a name that would end the
    // line early is refused before anything is sent.
    void names()
    {
        TcpPeer cli(TcpPeer::Silent);
        const QString host = listenOnFreeCliAddress(cli);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv742);
        auto device = open(fake, host);
        QVERIFY(device);
        // Starting from the names the device holds leaves exactly two differences, and so exactly
        // two lines.
        QStringList inputs = device->status().inputs;
        QStringList outputs = device->status().outputs;
        inputs[2] = QStringLiteral("Player");
        outputs[0] = QStringLiteral("Stage");
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        // Inputs go before outputs, and list positions are used directly: inputs[2] becomes
        // input2.
        QCOMPARE(fake.lines(), (QStringList{"#name input2 str=Player", "#name output0 str=Stage"}));
        QCOMPARE(fake.commands.value(0).path, QStringLiteral("input.set"));
        // Polling must be free again once the save is done, otherwise the device would stop
        // refreshing.
        QVERIFY(!device->pollingHeld());
        // The names now match what the device holds, so the same call succeeds without sending and
        // the count stays at 2.
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        QCOMPARE(fake.commands.size(), 2);

        device->setCliTransport(CliTransport::tcp);
        // Sent as it stands, the carriage return would end the name line and the rest would run as
        // a second command, a power command.
        outputs[1] = QStringLiteral("Hall\r#power start=1");
        const Outcome refused = waitTask(device->setPortNames(inputs, outputs));
        QVERIFY(!refused.ok);
        QVERIFY(!refused.problem.isEmpty());
        QStringList presets = device->status().presets;
        presets[0] = QStringLiteral("Show\rX");
        QVERIFY(!waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(presets))).ok);
        QCOMPARE(cli.connections(), 0);
        QCOMPARE(fake.commands.size(), 2);
        // The refused name was not taken over locally either.
        QCOMPARE(device->status().outputs.value(1), QStringLiteral("Output2"));
    }

    // The demo takes every line on either transport without the network, and
    // its polls leave what the user changed on screen.
    // A name save the matrix refused leaves the names it holds shown, and
    // the same save again reaches it.
    void namesSentAgain_data() { test::addNamesSentAgainRows(false); }
    void namesSentAgain()
    {
        QFETCH(test::NamesSaved, saved);
        TcpPeer cli(TcpPeer::Silent);
        const QString host = listenOnFreeCliAddress(cli);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv742);
        // The matrix keeps the preset names it is sent, as its next status shows.
        fake.applyLine = [&fake](const QString &line) {
            // Captures the scene number and the name: #name scene2 str=Film gives 2 and Film.
            static const QRegularExpression scene(QStringLiteral("^#name scene(\\d+) str=(.*)$"));
            if (const auto m = scene.match(line); m.hasMatch()) {
                QStringList &presets = fake.names[QStringLiteral("presets")];
                // Fills the list until the position exists, since writing past the end of a
                // QStringList is not allowed. With an empty list and scene 2 it adds presets1 to
                // presets3, and the last of them is then overwritten.
                while (presets.size() <= m.captured(1).toInt())
                    presets << QStringLiteral("presets%1").arg(presets.size() + 1);
                presets[m.captured(1).toInt()] = m.captured(2);
            }
        };
        auto device = open(fake, host);
        QVERIFY(device);
        test::runNamesSentAgain(fake, *device, saved);
    }

    void demo()
    {
        Device device(m_sandbox.context());
        device.item = test::sxRecord(kDemoAddress, QStringLiteral("742"));
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        QVERIFY(waitTask(device.routeOutput(2, 3)).ok);
        // The poll must not undo the route: position 1 is still 2 afterwards.
        waitTask(device.getAllSettings());
        QCOMPARE(device.status().routes.value(1), 2);
        // The cast gives null if the transport has no demo or one of another type, so it is
        // checked before use.
        auto *demo = dynamic_cast<DemoMatrix *>(device.transport().demo());
        QVERIFY(demo);
        QCOMPARE(demo->lines(), QStringList{"#video_d out1 source=2"});
        device.setCliTransport(CliTransport::tcp);
        QVERIFY(waitTask(device.copyEdid(kAllPorts, 9)).ok);
        // The command on tcp succeeds but is not added to lines(), which still holds only the
        // route.
        QCOMPARE(demo->lines().size(), 1);
    }

    void lockableMap()
    {
        Device device(m_sandbox.context());
        const Json map = device.userLockableMap();
        QCOMPARE(map.size(), std::size_t(3));
        // The size of each group is added up, so moving an entry between groups would pass while
        // adding or dropping one would not.
        QCOMPARE(map["deviceProperties"].size() + map["ports"].size() + map["presets"].size(), std::size_t(12));
        QCOMPARE(map["ports"]["cecControl"], Json::parse(R"({"name":"CEC Control","enabled":false,"parent":"ports"})"));
    }
};

QTEST_GUILESS_MAIN(TestKv742Device)
#include "tst_kv742_device.moc"
