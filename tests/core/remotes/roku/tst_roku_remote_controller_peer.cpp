// The Roku controller against a fake Roku: the readiness check, one request
// at a time in the order asked for, the texts of failures, disposal; the
// device object's traffic-free login; the stored pad settings.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/roku/device.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_pad_settings.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "peers/roku/fake_roku_ecp.h"
#include "support/sandbox.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>
#include <vector>

using namespace kelzo;
using namespace kelzo::roku;
using kelzo::test::failureOf;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

// Starts a task the test does not wait for; its failure is kept.
QCoro::Task<> keep(QCoro::Task<> task, QStringList *failures)
{
    // Awaiting inside the try turns a failure into a list entry, so the wrapper itself ends
    // normally and a later waitTask on it does not throw. The list is held by pointer and must
    // outlive the task.
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        failures->append(remoteErrorTextForm(e));
    }
}

} // namespace

// Calls go from the controller through a shared RokuEcpClient to the fake, and the tests compare
// three things: the requests that arrived, the error the caller gets, and the connection state
// with its status text. Spies are set up before the call whose signals they count. Every run
// starts with a new fake and an idle controller that has sent nothing. The last tests leave the
// controller aside: login works on a device object in a sandbox, and the pad settings are checked
// first as a parser and then through storage.
class TestRokuRemoteController : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeRokuEcp> roku;
    std::unique_ptr<RokuRemoteController> controller;

private Q_SLOTS:
    void init()
    {
        roku = std::make_unique<test::FakeRokuEcp>();
        QVERIFY(roku->start());
        controller = std::make_unique<RokuRemoteController>(std::make_shared<RokuEcpClient>(roku->address()));
    }
    void cleanup()
    {
        // The controller holds the client, so releasing it before the fake lets go of the
        // connection side first.
        controller.reset();
        roku.reset();
    }

    // A refusal with 403 gets its own text because the device did answer; 401 and 503 share the
    // text for an unreachable one.
    void readinessCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("answers") << 200 << int(State::ready) << QString();
        QTest::newRow("401") << 401 << int(State::failed) << RokuRemoteController::unreachableText();
        QTest::newRow("503") << 503 << int(State::failed) << RokuRemoteController::unreachableText();
        QTest::newRow("403: control by mobile apps limited") << 403 << int(State::failed)
                                                             << RokuRemoteController::controlRefusedText();
    }
    void readinessCheck()
    {
        QFETCH(int, status);
        QFETCH(int, state);
        QFETCH(QString, text);
        roku->deviceInfoStatus = status;
        // Both spies must exist before the check starts, since the connecting state and the
        // checking text are only passing values and are gone once the task ends.
        QSignalSpy states(controller.get(), &RemoteController::connectionStateChanged);
        QSignalSpy texts(controller.get(), &RemoteController::statusTextChanged);
        waitTask(controller->ensureReady());
        QCOMPARE(int(controller->connectionState()), state);
        QCOMPARE(controller->statusText(), text);
        QCOMPARE(states.first().first().value<State>(), State::connecting);
        QCOMPARE(texts.first().first().toString(), RokuRemoteController::checkingText(roku->address()));
        QCOMPARE(roku->log(), QStringList{"GET /query/device-info"});
        // A ready controller checks nothing more.
        waitTask(controller->ensureReady());
        // A failed controller does ask again, so the 401, 503 and 403 rows expect 2 requests where
        // the 200 row expects 1.
        QCOMPARE(roku->requestCount(), status == 200 ? 1 : 2);
    }

    // A refused connection gives no status, yet it ends in the same state and text as a 503
    // answer, without an exception for the caller.
    void unreachableAddressFails()
    {
        roku->stop();
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::failed);
        QCOMPARE(controller->statusText(), RokuRemoteController::unreachableText());
    }

    void requestsGoOneAtATimeInOrder()
    {
        // The delay keeps each command open long enough for overlap to show. Without it, commands
        // sent in parallel might finish so fast that the count in flight stays at 1 by luck.
        roku->commandDelay_ms = 40;
        roku->statusFor.insert(QStringLiteral("/keypress/Up"), 404);
        // Declared before the tasks because they write to it through a pointer, and locals are
        // destroyed in reverse order.
        QStringList failures;
        std::vector<QCoro::Task<>> tasks;
        // All five calls are started before the first is awaited, so the ordering has to come from
        // the controller and not from the test. The first one is set to fail, to show that an
        // error does not block those queued behind it.
        tasks.push_back(keep(controller->send(RemoteKey::up), &failures));
        tasks.push_back(keep(controller->send(RemoteKey::volUp), &failures));
        tasks.push_back(keep(controller->sendLiteral(QStringLiteral("a")), &failures));
        tasks.push_back(keep(controller->launchApp(QStringLiteral("12")), &failures));
        tasks.push_back(keep(controller->sendKeypressName(QStringLiteral("FindRemote")), &failures));
        for (QCoro::Task<> &task : tasks)
            waitTask(std::move(task));
        QCOMPARE(roku->commands(), (QStringList{"/keypress/Up", "/keypress/VolumeUp", "/keypress/Lit_a", "/launch/12",
                                                "/keypress/FindRemote"}));
        QCOMPARE(roku->maxInFlight(), 1);
        QCOMPARE(failures, QStringList{"Bad state: Roku ECP keypress failed (404) for /keypress/Up"});
        // The next success after a failure makes the controller ready again.
        QCOMPARE(controller->connectionState(), State::ready);
        QCOMPARE(controller->statusText(), QString());
    }

    // The status text is a fixed prefix plus the error's own text, except for 403, where a
    // ready-made text replaces the whole.
    void failedRequestsSetTheStatusText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("404") << 404 << "Roku unreachable: Bad state: Roku ECP keypress failed (404) for /keypress/Home";
        QTest::newRow("503") << 503 << "Roku unreachable: The server answered with status 503";
        QTest::newRow("403 names the setting") << 403 << RokuRemoteController::controlRefusedText();
    }
    void failedRequestsSetTheStatusText()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        roku->keypressStatus = status;
        // The error reaches the caller as well as the status text; setting the state does not
        // swallow it.
        QVERIFY(!failureOf(controller->send(RemoteKey::home)).isEmpty());
        QCOMPARE(controller->connectionState(), State::failed);
        QCOMPARE(controller->statusText(), text);
    }

    void powerKeysAreOrdinaryKeys()
    {
        waitTask(controller->send(RemoteKey::powerOn));
        waitTask(controller->send(RemoteKey::powerOff));
        QCOMPARE(roku->commands(), (QStringList{"/keypress/PowerOn", "/keypress/PowerOff"}));
        // Power keys must really be sent, so the flag for a skipped send has to stay false after
        // them.
        QVERIFY(!controller->lastSendSkipped());
    }

    void textReturnsTheCount()
    {
        // The client's limit of 256 characters shows through the controller, and the count
        // returned is what was sent, not the 300 asked for.
        QCOMPARE(waitTask(controller->sendText(QString(300, QLatin1Char('x')))), 256);
        QCOMPARE(roku->commands().size(), 256);
        // The characters of one text also wait for each other, as separate commands do.
        QCOMPARE(roku->maxInFlight(), 1);
    }

    // After disposal the calls fall into two groups: send and ensureReady end quietly, while
    // sendKeypressName and sendText fail with a state error. None of them may reach the device or
    // signal a state change.
    void nothingAfterDispose()
    {
        // Set up before dispose, so a signal from the disposal itself would be counted too.
        QSignalSpy states(controller.get(), &RemoteController::connectionStateChanged);
        waitTask(controller->dispose());
        waitTask(controller->send(RemoteKey::home));
        QCOMPARE(failureOf(controller->sendKeypressName(QStringLiteral("Home"))),
                 QStringLiteral("Bad state: Roku remote disposed"));
        QCOMPARE(failureOf(controller->sendText(QStringLiteral("a"))), QStringLiteral("Bad state: Roku remote disposed"));
        waitTask(controller->ensureReady());
        QCOMPARE(roku->requestCount(), 0);
        QCOMPARE(states.count(), 0);
    }

    void disposingDuringARequestChangesNothing()
    {
        roku->commandDelay_ms = 60;
        QStringList failures;
        QCoro::Task<> pending = keep(controller->send(RemoteKey::home), &failures);
        // Waits until the request has arrived at the fake. Its answer is held back for 60 ms, so
        // the disposal below falls between request and answer.
        QTRY_COMPARE(roku->requestCount(), 1);
        // Created only now, so that it counts just what happens from the disposal on.
        QSignalSpy states(controller.get(), &RemoteController::connectionStateChanged);
        waitTask(controller->dispose());
        waitTask(std::move(pending));
        QCOMPARE(states.count(), 0);
        // The late success would normally make the controller ready; once disposed, it must leave
        // the state where it was.
        QCOMPARE(controller->connectionState(), State::idle);
    }

    // Success from login means only that a client was built for the stored address. It says
    // nothing about whether the device can be reached, as the zero request count at the end shows.
    void deviceLoginMakesAClientWithoutTraffic()
    {
        // Declared first so that it is destroyed last, after the device object built from its
        // context.
        test::Sandbox sandbox;
        const FamilyDescriptor *family = familyOf(QStringLiteral("-10"));
        QVERIFY(family && family->factory);
        QVERIFY(family->offers.testFlag(FamilyOffer::hubMember));
        const DeviceObjectPtr object = family->factory(sandbox.context());
        // The factory returns the general device type; the cast gives null if the family is tied
        // to another class, and the check below stops the test before it is used.
        auto device = std::dynamic_pointer_cast<Device>(object);
        QVERIFY(device);
        Json map = Json::object();
        map["id"] = 4;
        map["kvid"] = QStringLiteral("-10");
        map["ipaddr"] = roku->address();
        map["tag"] = QStringLiteral("Den Roku");
        map["kvidalt"] = QString();
        map["displayName"] = QStringLiteral("Den Roku");
        map["modelid"] = 0;
        QCOMPARE(waitTask(device->login(DeviceItem::staticToItem(map))), ConnResult::success);
        QVERIFY(device->client());
        QCOMPARE(device->client()->address(), roku->address());
        QCOMPARE(device->item.tag.get(), QStringLiteral("Den Roku"));
        QCOMPARE(roku->requestCount(), 0);
    }

    void storedFavourites_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("loaded"); // id|name|version
        // Entries are judged one by one: the empty id and the bare number 7 are skipped, and the
        // Netflix entry before them survives.
        QTest::newRow("good, empty id and a number")
            << R"([{"id":"12","name":"Netflix","version":"4.1","type":"appl"},{"id":"","name":"X"},7])"
            << QStringList{"12|Netflix|4.1"};
        // A field of the wrong type costs only that field. The version 5 is not turned into text,
        // and the app is kept without one.
        QTest::newRow("numeric version dropped") << R"([{"id":"13","name":"Prime","version":5}])"
                                                 << QStringList{"13|Prime|-"};
        // When the text as a whole cannot be read as a list, the result is empty and no error is
        // raised.
        QTest::newRow("not JSON") << "[{" << QStringList();
        QTest::newRow("not a list") << R"({"id":"12","name":"Netflix"})" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }
    void storedFavourites()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, loaded);
        QStringList got;
        for (const RokuApp &app : RokuPadSettings::parseFavorites(stored))
            got << app.id + '|' + app.name + '|' + app.version.value_or("-");
        QCOMPARE(got, loaded);
    }

    void settingsSurviveARestart()
    {
        test::RestartableSandbox sandbox;
        sandbox.start();
        waitTask(sandbox.devices().initDatabase());
        {
            // The inner block ends the life of this reference and of the spy before the sandbox is
            // restarted, so neither can be used afterwards.
            RokuPadSettings &settings = RokuPadSettings::of(sandbox.context());
            waitTask(settings.load());
            // Nothing has been stored yet, so this is the default. The test then sets grid, a
            // different value, so that a lost write cannot look like a success.
            QCOMPARE(settings.layout(), RokuPadLayout::graphic);
            QSignalSpy revisions(&settings, &RokuPadSettings::revisionChanged);
            waitTask(settings.setLayout(RokuPadLayout::grid));
            waitTask(settings.setFavoriteApps({{"837", "YouTube", std::nullopt, QStringLiteral("appl"), std::nullopt},
                                               {"12", "Netflix", QStringLiteral("4.1"), std::nullopt, QStringLiteral("x")}}));
            // One signal for each of the two setters.
            QCOMPARE(revisions.count(), 2);
            // Compared as exact text: unset optional fields are left out instead of being written
            // as null, and the order of apps and keys is fixed.
            QCOMPARE(waitTask(sandbox.settings().get(RokuPadSettings::kFavoritesKey)),
                     QStringLiteral(R"([{"id":"837","name":"YouTube","type":"appl"},{"id":"12","name":"Netflix","version":"4.1","subtype":"x"}])"));
            QCOMPARE(waitTask(sandbox.settings().get(RokuPadSettings::kLayoutKey)), QStringLiteral("grid"));
        }
        // What is read after this point must come from storage, because the settings are looked up
        // again in the restarted sandbox and loaded anew.
        sandbox.fresh();
        waitTask(sandbox.devices().initDatabase());
        RokuPadSettings &settings = RokuPadSettings::of(sandbox.context());
        waitTask(settings.load());
        QCOMPARE(settings.layout(), RokuPadLayout::grid);
        QCOMPARE(settings.favoriteApps().size(), 2);
        QCOMPARE(settings.favoriteApps().first().id, QStringLiteral("837"));
        // The optional version comes back with its value, and the order of the two apps is kept.
        QCOMPARE(settings.favoriteApps().last().version, std::optional<QString>(QStringLiteral("4.1")));
        sandbox.stop();
    }
};

QTEST_GUILESS_MAIN(TestRokuRemoteController)
#include "tst_roku_remote_controller_peer.moc"
