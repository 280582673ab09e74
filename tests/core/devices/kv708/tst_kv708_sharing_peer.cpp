/*
 * Runs sharing gestures on a device against a fake presentation unit and a fake web interface, and
 * checks the lines sent and the places shown afterwards. Each test brings up a rig, fills a device
 * from prepared settings with room(), turns short names into input records with recordFor() and
 * passes these to routingFunc(). The answer is judged from three sides: the plan's mode, the
 * peers' logs and the device's ports as printed by sharingPlaces(). The rig must be up before
 * room() is called, because the unit's port is read there. No login or poll comes before the
 * gesture, so the lines logged are those the gesture itself caused.
 */
#include "core/devices/kv708/device.h"
#include "peers/presentation/presentation_rig.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <algorithm>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv708;
using test::FakePresentationUnit;
using test::PresentationRig;
using test::presentationButton;
using test::sharingLine;
using test::waitTask;

// QTest stores column values in a QVariant, which needs the enum as a metatype. The macro has to
// stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(kelzo::kv708::SharingOrigin)

namespace {

// Four panes leave one free beside A, B and C, so a newcomer fits.
constexpr int kFourPanes = 0; // "2x2 Grid"
// Three panes are already full with A, B and C, so one more share has to push somebody out.
constexpr int kThreePanes = 5; // "3 Stacked Standard"

// A, B and C share in panes 1 to 3; N is connected and does not share.
Json roomSettings(bool reservedA, const QString &nameMode = QStringLiteral("1"))
{
    // The eight hex digits in a sharing line are the button's IP address, two digits per byte. A's
    // line ends in 98, which is 152, the last number of its address; that is how a line finds its
    // button.
    Json a = presentationButton("A", "192.168.43.152");
    if (reservedA)
        a["reserved"] = "-1";
    // The defaults supply the rest of the settings; the entries that matter for sharing are
    // replaced here.
    Json settings = defaultSettings();
    settings["/system/buttons"]["connectedDevs"] = Json::array(
        {a, presentationButton("B", "192.168.43.133"), presentationButton("C", "192.168.43.134"),
         presentationButton("N", "192.168.43.135")});
    // Nothing here names a pane: the order of the lines gives it, first line pane 1. N has no line
    // and so counts as connected but not sharing.
    settings["queries"]["button listsharing"] = {sharingLine("c0a82b98", "A"), sharingLine("c0a82b85", "B"),
                                                 sharingLine("c0a82b86", "C")};
    // "1" means the name mode is on, "0" that it is off. It is text, as in the web interface's own
    // answer.
    settings["/display/homeDisplaysInfo"]["params"][0]["val"] = nameMode;
    return settings;
}

// "A" is A's input record, "pane:2" the record pane 2 stands for, "" none.
std::optional<Json> recordFor(const Device &device, const QString &name)
{
    // No record stands for a gesture without a dragged item, such as a tap, or for a drop on the
    // online grid.
    if (name.isEmpty())
        return std::nullopt;
    // The five characters of "pane:" are cut off, so "pane:2" looks for position 2. With the
    // standard room that is B's input record, the same one that the name "B" gives.
    if (name.startsWith(QStringLiteral("pane:"))) {
        const int pane = name.mid(5).toInt();
        // An input without a position yields null here, and null does not equal a number, so N is
        // never taken for a pane.
        for (const Json &input : device.ports["inputs"])
            if (input.value("position", Json()) == Json(pane))
                return input;
        // An empty pane still needs a record: blank address, not sharing, but with its position,
        // so that the gesture knows where it ends.
        return Json{{"ip", ""}, {"sharing", false}, {"position", pane}};
    }
    for (const Json &input : device.ports["inputs"])
        if (input.value("name", QString()) == name)
            return input;
    // A name that matches no input ends like an empty one. A typing error in a table row would
    // therefore run as a gesture without that record.
    return std::nullopt;
}

// "name:position" per input ("-" when not sharing), "!" after one whose flag and position disagree.
QStringList sharingPlaces(const Json &ports)
{
    // The flag and the position are two separate entries that must change together. An input at
    // position 2 whose flag is false prints as "B:2!", and one flagged as sharing without a
    // position as "B:-!", so a half-done update fails the comparison.
    QStringList places;
    for (const Json &input : ports["inputs"]) {
        const Json position = input.value("position", Json());
        places << input.value("name", QString()) + QLatin1Char(':')
                      + (position.is_number() ? QString::number(position.get<int>()) : QStringLiteral("-"))
                      + (input.value("sharing", false) != position.is_number() ? QStringLiteral("!") : QString());
    }
    return places;
}

} // namespace

// The rig is declared before the device in the tests, so the device goes first when a test ends
// and its peers outlive it.
class TestKv708SharingPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Builds a device that looks as if it had already read the room, without any traffic. The
    // ports are parsed from the settings and so have to come after them.
    std::unique_ptr<Device> room(PresentationRig &rig, int layout, bool reservedA = false,
                                 const QString &nameMode = QStringLiteral("1"))
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = rig.record();
        // Commands go to the port the fake unit listens on, which is known once the rig is up.
        device->commandPort = rig.unit.port();
        device->batchTiming.replyQuiet_ms = 100;
        device->settings = roomSettings(reservedA, nameMode);
        device->ports = device->parsePorts(device->settings);
        device->screenLayoutId = layout;
        // The web peer has to start in the same name mode as the device's settings; otherwise the
        // two would disagree before the gesture begins.
        rig.web.homeDisplaysInfo["params"][0]["val"] = nameMode;
        return device;
    }

private Q_SLOTS:
    void gestures_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<SharingOrigin>("origin");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("reservedA");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QStringList>("places");

        // These build the expected lines, for example "button share c0a82b87" for N.
        const auto share = [](const char *hex) { return QStringLiteral("button share ") + QLatin1String(hex); };
        const auto stop = [](const char *hex) { return QStringLiteral("button stop ") + QLatin1String(hex); };
        const char *a = "c0a82b98";
        const char *b = "c0a82b85";
        const char *c = "c0a82b86";
        const char *n = "c0a82b87";
        const auto L = SharingOrigin::layout;
        const auto O = SharingOrigin::onlineDevices;
        const auto I = SharingOrigin::input;

        // The batch expresses a swap through order alone. A and B are stopped, then C, B and A are
        // named in turn, which leaves C in pane 1, B in 2 and A in 3.
        QTest::newRow("drag C onto pane 1") << kFourPanes << L << "C" << "pane:1" << false << "swapPosition"
                                            << QStringList{stop(a), stop(b), share(c), share(b), share(a)}
                                            << QStringList{"A:3", "B:2", "C:1", "N:-"};
        // The same swap from its other end: panes 1 and 3 change places, so batch and result equal
        // those of the row above.
        QTest::newRow("drag A onto pane 3") << kFourPanes << L << "A" << "pane:3" << false << "swapPosition"
                                            << QStringList{stop(a), stop(b), share(c), share(b), share(a)}
                                            << QStringList{"A:3", "B:2", "C:1", "N:-"};
        // Panes before the swap are left alone. A stays in pane 1 without a line; B is stopped,
        // and naming C then B puts them in 2 and 3.
        QTest::newRow("drag B onto pane 3") << kFourPanes << L << "B" << "pane:3" << false << "swapPosition"
                                            << QStringList{stop(b), share(c), share(b)}
                                            << QStringList{"A:1", "B:3", "C:2", "N:-"};
        // N takes B's place. The panes from the target on are stopped, C and B; then N is shared
        // into pane 2 and C comes back in 3. B is not shared again.
        QTest::newRow("drag N onto pane 2") << kFourPanes << L << "N" << "pane:2" << false << "swapToNew"
                                            << QStringList{stop(c), stop(b), share(n), share(c)}
                                            << QStringList{"A:1", "B:-", "C:3", "N:2"};
        // Pane 4 is the next free one, so a plain share lands there and nobody has to be stopped.
        QTest::newRow("drag N onto the empty pane 4") << kFourPanes << L << "N" << "pane:4" << false << "addNewToBlank"
                                                      << QStringList{share(n)} << QStringList{"A:1", "B:2", "C:3", "N:4"};
        // A tap on a sharing button stops it. C moves up from pane 3 to 2 without a line of its
        // own.
        QTest::newRow("tap B in the online grid") << kFourPanes << O << "" << "B" << false << "basicAddRemove"
                                                  << QStringList{stop(b)} << QStringList{"A:1", "B:-", "C:2", "N:-"};
        // Same line and same places as the tap, but reached by a drag without a target record,
        // which the plan names differently.
        QTest::newRow("drag B onto the online grid") << kFourPanes << O << "B" << "" << false << "removeDesignated"
                                                     << QStringList{stop(b)} << QStringList{"A:1", "B:-", "C:2", "N:-"};
        QTest::newRow("cast N from the input page") << kFourPanes << I << "" << "N" << false << "basicAddRemove"
                                                    << QStringList{share(n)} << QStringList{"A:1", "B:2", "C:3", "N:4"};
        // The one share line is enough here: A in pane 1 drops out, B and C move up to 1 and 2,
        // and N gets pane 3.
        QTest::newRow("tap N with three panes full") << kThreePanes << O << "" << "N" << false << "basicAddRemove"
                                                     << QStringList{share(n)} << QStringList{"A:-", "B:1", "C:2", "N:3"};
        // A reserved button is ended with "home" in place of its stop line; the others close up
        // just the same.
        QTest::newRow("tap a reserved button") << kFourPanes << O << "" << "A" << true << "basicAddRemove"
                                               << QStringList{"home"} << QStringList{"A:-", "B:1", "C:2", "N:-"};
    }
    void gestures()
    {
        QFETCH(int, layout);
        QFETCH(SharingOrigin, origin);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, reservedA);
        QFETCH(QString, mode);
        QFETCH(QStringList, batch);
        QFETCH(QStringList, places);
        PresentationRig rig;
        QVERIFY(rig.up());
        auto device = room(rig, layout, reservedA);
        // The spy must exist before the gesture, or the notice sent while it runs would be missed.
        QSignalSpy changes(device.get(), &DeviceObject::changed);
        const SharingOutcome outcome =
            waitTask(device->routingFunc(origin, recordFor(*device, dragged), recordFor(*device, target)));
        QCOMPARE(outcome.plan.mode, mode);
        // The log must hold exactly one list, the login line followed by the batch. An extra query
        // or a second login would show up here.
        QCOMPARE(rig.unit.lineLog(), QList<QStringList>{QStringList{device->loginLine()} + batch});
        // No sharing query is in the log above, so these places were worked out by the device
        // itself and not read back from the unit.
        QCOMPARE(sharingPlaces(device->ports), places);
        // The pages heard of the new places.
        QVERIFY(std::any_of(changes.cbegin(), changes.cend(), [](const QList<QVariant> &notice) {
            return notice.first().value<DeviceChanges>().testFlag(DeviceChange::routes);
        }));
        // The name mode was already on: the web interface was not asked.
        QVERIFY(rig.web.requests().isEmpty());
    }

    // Name mode off at the start: switched on before the batch and back off after it,
    // also when the batch fails.
    void nameModeAroundTheBatch_data()
    {
        QTest::addColumn<bool>("batchFails");
        QTest::newRow("batch sent") << false;
        QTest::newRow("unit closes in the middle") << true;
    }
    void nameModeAroundTheBatch()
    {
        QFETCH(bool, batchFails);
        PresentationRig rig;
        QVERIFY(rig.up());
        auto device = room(rig, kFourPanes, false, QStringLiteral("0"));
        // Web requests and command lines are written into one list, because separate logs could
        // not show which of the two came first.
        QStringList events;
        connect(&rig.web.http(), &test::HttpPeer::requestReceived, this, [&](const test::HttpPeerRequest &request) {
            events << QStringLiteral("post ") + parseJson(request.body)["params"][0]["val"].get<QString>();
        });
        // Two words are kept from a line: the login line keeps its code, while "button stop
        // c0a82b85" becomes "button stop".
        connect(&rig.unit, &FakePresentationUnit::lineReceived, this,
                [&](int, const QString &line) { events << QStringLiteral("tcp ") + line.section(QLatin1Char(' '), 0, 1); });
        // The unit closes the connection on B's stop line, that is after the name mode was
        // switched on and the login was sent.
        if (batchFails)
            rig.unit.script(QStringLiteral("button stop c0a82b85"), {FakePresentationUnit::Answer::Close, {}});
        // Wrapped in a function so that the call runs inside the exception check in one case and
        // inside the plain comparison in the other.
        const auto tapB = [&] {
            return waitTask(device->routingFunc(SharingOrigin::onlineDevices, std::nullopt, recordFor(*device, "B")));
        };
        if (batchFails)
            QVERIFY_THROWS_EXCEPTION(BatchError, tapB());
        else
            QCOMPARE(tapB().plan.mode, QStringLiteral("basicAddRemove"));
        // The list is the same for both rows: the closing "post 0" has to come even when the batch
        // ended in an exception.
        QCOMPARE(events, QStringList({"post 1", "tcp login " + rig.unit.loginCode, "tcp button stop", "post 0"}));
        // Both copies are checked, the web peer's and the device's. If the device kept "1", its
        // next gesture would take the mode for switched on and skip the first post.
        QCOMPARE(rig.web.homeDisplaysInfo["params"][0]["val"], Json("0"));
        QCOMPARE(device->settings["/display/homeDisplaysInfo"]["params"][0]["val"], Json("0"));
    }

    // Gestures that end before anything is sent, or cannot be carried out.
    void nothingSent_data()
    {
        QTest::addColumn<SharingOrigin>("origin");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("fails");
        // Both records are B's, so source and target are the same place.
        QTest::newRow("pane onto itself") << SharingOrigin::layout << "pane:2" << "pane:2" << false;
        // N does not share, so there is nothing to take off the screen and the gesture ends
        // quietly.
        QTest::newRow("N onto the online grid") << SharingOrigin::onlineDevices << "N" << "" << false;
        // Pane 4 holds nobody who could move; this counts as an error, not as an unchanged result.
        QTest::newRow("empty pane onto a sharing one") << SharingOrigin::layout << "pane:4" << "pane:1" << true;
        // A already shares in pane 1 and pane 4 has no partner to swap with, which is also refused
        // with an error.
        QTest::newRow("sharing button onto an empty pane") << SharingOrigin::layout << "A" << "pane:4" << true;
    }
    void nothingSent()
    {
        QFETCH(SharingOrigin, origin);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, fails);
        PresentationRig rig;
        QVERIFY(rig.up());
        // The name mode starts switched off on purpose: a gesture that turned it on too early
        // would leave a request at the web peer.
        auto device = room(rig, kFourPanes, false, QStringLiteral("0"));
        // Set by hand so that the check below can tell that the gesture cleared it. With the flag
        // left unset, a forgotten release would be harder to tell from a done one.
        device->pauseTimer = true;
        const QStringList before = sharingPlaces(device->ports);
        // The call is deferred, since the failing rows must throw inside the exception check.
        auto run = [&] { return waitTask(device->routingFunc(origin, recordFor(*device, dragged), recordFor(*device, target))); };
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(SharingError, run());
        } else {
            QVERIFY(run().unchanged);
            QCOMPARE(device->pauseTimer, std::optional<bool>(false));
        }
        QCOMPARE(sharingPlaces(device->ports), before);
        // Not even a connection may be opened, so the decision has to fall before the login.
        QCOMPARE(rig.unit.connections(), 0);
        QVERIFY(rig.web.requests().isEmpty());
    }

    // A sharing line for an address without a connected device leaves a gap:
    // dropping N on the pane after it finds N already known and sends only the login.
    void alreadySharing()
    {
        PresentationRig rig;
        QVERIFY(rig.up());
        auto device = room(rig, kFourPanes);
        // X comes first and takes pane 1, which moves A to 2 and B to 3. C has no line any more
        // and stops sharing, as N does.
        device->settings["queries"]["button listsharing"] = {sharingLine("0a000001", "X"), sharingLine("c0a82b98", "A"),
                                                             sharingLine("c0a82b85", "B")};
        // room() has already parsed the ports from the old lines, so they have to be derived again
        // or the gesture would work on the former places.
        device->ports = device->parsePorts(device->settings);
        // "pane:3" gives B's record here, as B now sits in that position.
        const SharingOutcome outcome =
            waitTask(device->routingFunc(SharingOrigin::layout, recordFor(*device, "N"), recordFor(*device, "pane:3")));
        QCOMPARE(outcome.plan.mode, QStringLiteral("addNewReplaceDuplicate"));
        QCOMPARE(outcome.plan.notice, QStringLiteral("This device is already sharing"));
        // The batch is empty, yet the login line still goes out: this case is found later than
        // those that send nothing at all.
        QCOMPARE(rig.unit.lineLog(), QList<QStringList>{QStringList{device->loginLine()}});
        // The places are those from before the gesture, with pane 1 still missing from the list.
        QCOMPARE(sharingPlaces(device->ports), QStringList({"A:2", "B:3", "C:-", "N:-"}));
    }
};

QTEST_GUILESS_MAIN(TestKv708SharingPeer)
#include "tst_kv708_sharing_peer.moc"
