// The Apple TV controller against the scripted Apple TV: pairing with the PIN
// and the record it saves, the answers to a PIN request, a pairing the TV no
// longer knows, the moved Companion port found by DNS-SD, re-pairing,
// disposal; the device object's traffic-free login.
#include "core/common/detach.h"
#include "core/data/device_data.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/appletv/apple_tv_discovery.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/remotes/appletv/device.h"
#include "core/remotes/remote_error.h"
#include "core/data/remote_pair_store.h"
#include "peers/appletv/fake_apple_tv.h"
#include "peers/dnssd/fake_dns_sd_browser.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::appletv;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

// Drives AppleTvRemoteController against a fake TV on loopback, with a sandboxed device store and
// a fake DNS-SD browser around it. The connection tests save a record, build a controller on it,
// run its calls to the end with waitTask, and then compare the controller's state and status text,
// the record read back from the store, and the events the fake logged. init renews the store and
// the browser before each test, while the TV is started by the test itself, and must be before its
// port is read. Two tests need no connection: one checks how errors are classified, the other logs
// in through the device object.
Q_DECLARE_METATYPE(kelzo::RemoteConnectionState)

namespace {

// Runs the task to its end and gives the text form of what it threw, or an empty string when it
// succeeded, so one QCOMPARE covers both outcomes.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception &e) {
        return remoteErrorTextForm(e);
    }
    return QString();
}

// A port on loopback where nothing listens.
quint16 closedPort()
{
    // The system picks a free port, and the server's destructor closes it again on return, so a
    // later connect to that number is refused at once instead of timing out.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Announces its services to every browse it starts, as soon as the browse runs.
class AnnouncingBrowser : public test::FakeDnsSdBrowser
{
public:
    // The announcements are queued, not made here: the caller has not received the browse yet, so
    // it could not have connected to its signals and would miss them.
    std::unique_ptr<DnsSdBrowse> startBrowse(const QStringList &types) override
    {
        std::unique_ptr<DnsSdBrowse> browse = FakeDnsSdBrowser::startBrowse(types);
        auto *fake = static_cast<test::FakeDnsSdBrowse *>(browse.get());
        // A copy, so the queued call reads neither this browser nor a list that was changed after
        // the browse began.
        const QList<DnsSdService> services = announced;
        // The browse is the timer's context object: if it is destroyed before the loop turns, the
        // call is dropped with it.
        QTimer::singleShot(0, fake, [fake, services] {
            for (const DnsSdService &service : services)
                fake->announce(service);
        });
        return browse;
    }
    // Must be set before the controller starts its browse, which takes a copy. Left empty, the
    // browse runs and finds nothing.
    QList<DnsSdService> announced;
};

// Both address fields name the same host, so the result does not depend on which of them the
// reader looks at.
DnsSdService companionAt(const QString &address, quint16 port)
{
    DnsSdService s;
    s.type = AppleTvDiscovery::kServiceType;
    s.name = QStringLiteral("Den");
    s.port = port;
    s.address = QHostAddress(address);
    s.addresses = {s.address};
    return s;
}

} // namespace

// A fake that cannot start skips the test with its reason: a skip from a
// helper would only leave the helper, and the test would go on without it.
#define START_TV(...)                                                                                              \
    do {                                                                                                           \
        const QString problem = startTv(__VA_ARGS__);                                                              \
        if (!problem.isEmpty())                                                                                    \
            QSKIP(qPrintable(problem));                                                                            \
    } while (false)

class TestAppleTvRemoteControllerPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Null until a test starts a TV. Starting another one destroys the first, and the new TV's
    // port has to be read again.
    std::unique_ptr<test::FakeAppleTv> m_tv;
    // Controllers get this as a raw pointer. They are locals of the test functions, so they are
    // gone before the next init replaces the browser.
    std::unique_ptr<AnnouncingBrowser> m_browser;

    // Returns why the fake could not start, or an empty string. The PIN is always 1234 here; only
    // the mode varies.
    [[nodiscard]] QString startTv(const QString &mode = QStringLiteral("normal"))
    {
        m_tv = std::make_unique<test::FakeAppleTv>();
        const QString problem = m_tv->start({QStringLiteral("1234"), mode});
        return problem;
    }

    DeviceData &store() { return m_sandbox->context().devices(); }

    // A saved Apple TV record at loopback, with the Companion port given.
    DeviceItem savedRecord(std::optional<int> port)
    {
        DeviceItem item = DeviceItem::fromMap(Json::parse(
            R"({"id":-1,"tag":"Den","ipaddr":"127.0.0.1","modelid":-1,"kvId":"-17","displayName":"Apple TV","listorder":0})"));
        if (port)
            RemotePairStore::writeAppleTvPort(item, *port);
        // QVERIFY returns without a value and so cannot be used in a function that returns one.
        // Without its record a test would prove nothing, so the run is aborted.
        if (!waitTask(store().insertDevice(item)))
            qFatal("the record was not saved");
        return item;
    }

    // Reads the record from the store's own list, not from a controller, which shows whether a
    // change was saved. The tests dereference the result directly, so the id must belong to a
    // saved record.
    std::optional<DeviceItem> stored(qint64 id)
    {
        for (const DeviceItem &item : store().allDevices)
            if (item.id.get() == id)
                return item;
        return std::nullopt;
    }

    // The store and the browser must outlive the controller. The small browse window keeps the
    // case where nothing is announced quick.
    std::unique_ptr<AppleTvRemoteController> controller(const DeviceItem &record)
    {
        auto made = std::make_unique<AppleTvRemoteController>(record, AppleTvRemoteServices{&store(), m_browser.get()});
        made->setPortRefreshBrowse(150);
        return made;
    }

    // Answers every PIN request with `pin` once the loop turns, as a person
    // typing into the dialog would, counting the requests.
    static void answerPins(AppleTvRemoteController &c, const QString &pin, int *asked)
    {
        // The signal also fires with false when the request is lowered; only a raised request is
        // counted and answered. The counter is written through a pointer, so it must stay valid
        // while the controller can still ask.
        QObject::connect(&c, &AppleTvRemoteController::pinRequestedChanged, &c, [&c, pin, asked](bool on) {
            if (!on)
                return;
            ++*asked;
            // Queued, so submitPin does not run inside the signal the controller is still
            // emitting. With the controller as context, an answer still pending when it is deleted
            // is dropped.
            QTimer::singleShot(0, &c, [&c, pin] { c.submitPin(pin); });
        });
    }

private Q_SLOTS:
    // QSignalSpy keeps signal arguments as QVariant, which needs the enum registered before a spy
    // records it.
    void initTestCase() { qRegisterMetaType<RemoteConnectionState>(); }

    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(store().initDatabase());
        m_browser = std::make_unique<AnnouncingBrowser>();
    }

    // QtTest runs this after failed and skipped tests too, so no TV is left listening for the next
    // one.
    void cleanup()
    {
        m_tv.reset();
        m_sandbox.reset();
    }

    void pairsWithThePinThenVerifiesAndRePairs()
    {
        START_TV();
        const DeviceItem record = savedRecord(m_tv->port());
        auto first = controller(record);
        QSignalSpy states(first.get(), &RemoteController::connectionStateChanged);
        int asked = 0;
        answerPins(*first, QStringLiteral(" 1234 "), &asked); // trimmed

        // A send on an unpaired controller connects first: it waits through the PIN request and
        // the pairing, and only then delivers the key.
        waitTask(first->send(RemoteKey::select));
        QCOMPARE(asked, 1);
        QCOMPARE(first->connectionState(), State::ready);
        QCOMPARE(first->statusText(), QString());
        QVERIFY(!first->pinRequested());
        QVERIFY(states.contains(QVariantList{QVariant::fromValue(State::awaitingTvApproval)}));
        // One key makes two events, the press and the release.
        QVERIFY(m_tv->waitForEvents(QStringLiteral("hid"), 2));
        const std::optional<QString> credentials = RemotePairStore::readAppleTvCredentials(first->record());
        QVERIFY(credentials);
        // The saved copy must match the controller's own, or the pairing would be lost with this
        // controller.
        QCOMPARE(RemotePairStore::readAppleTvCredentials(*stored(record.id.get())), credentials);

        // A controller made from the saved record proves the pairing without a PIN.
        auto second = controller(*stored(record.id.get()));
        // An answer is connected although none should be needed, so an unwanted PIN request shows
        // up as a count of 1 rather than as a time-out.
        int askedAgain = 0;
        answerPins(*second, QStringLiteral("1234"), &askedAgain);
        waitTask(second->ensureReady());
        QCOMPARE(second->connectionState(), State::ready);
        QCOMPARE(askedAgain, 0);

        // Re-pairing forgets the pairing and asks for a new PIN; the port stays.
        waitTask(second->rePair());
        QCOMPARE(askedAgain, 1);
        QCOMPARE(second->connectionState(), State::ready);
        const std::optional<QString> renewed = RemotePairStore::readAppleTvCredentials(*stored(record.id.get()));
        // Equal credentials would mean that the old pairing had been kept.
        QVERIFY(renewed && renewed != credentials);
        QCOMPARE(RemotePairStore::readAppleTvPort(*stored(record.id.get())), std::optional<int>(m_tv->port()));
        waitTask(first->dispose());
        waitTask(second->dispose());
    }

    void answersToThePinRequest_data()
    {
        // Three kinds of answer: a text is typed, an empty text cancels, and no value at all means
        // nobody answers.
        QTest::addColumn<std::optional<QString>>("pin");
        QTest::addColumn<QString>("status");
        QTest::newRow("wrong PIN") << std::optional<QString>(QStringLiteral("9999"))
                                   << "Wrong PIN or Apple TV rejected the code. Check the PIN on screen and click Retry.";
        QTest::newRow("cancelled") << std::optional<QString>(QString()) << "Pairing cancelled.";
        QTest::newRow("no answer") << std::optional<QString>()
                                   << "Timed out waiting for the PIN on the Apple TV. Try again while the code is still on screen.";
    }
    void answersToThePinRequest()
    {
        QFETCH(std::optional<QString>, pin);
        QFETCH(QString, status);
        START_TV();
        const DeviceItem record = savedRecord(m_tv->port());
        auto c = controller(record);
        // Only the row without an answer runs into this limit; the others answer on the next turn
        // of the loop.
        c->setPinTimeout(300);
        QSignalSpy pinFlag(c.get(), &AppleTvRemoteController::pinRequestedChanged);
        int asked = 0;
        // Without a handler the request stays open until it times out.
        if (pin)
            answerPins(*c, *pin, &asked);

        // ensureReady does not throw when the attempt fails. The outcome is in the state and the
        // status text, unlike send below, which throws.
        waitTask(c->ensureReady());
        QCOMPARE(c->connectionState(), State::failed);
        QCOMPARE(c->statusText(), status);
        QCOMPARE(pinFlag.size(), 2); // raised, then lowered
        QVERIFY(!c->pinRequested());
        QVERIFY(!RemotePairStore::readAppleTvCredentials(*stored(record.id.get())));
        // A key press starts a new attempt, which asks again.
        c->setPinTimeout(50);
        // The second attempt raises and lowers the flag once more, which takes the count from 2 to
        // 4.
        QVERIFY(!failureOf(c->send(RemoteKey::select)).isEmpty());
        QCOMPARE(pinFlag.size(), 4);
        waitTask(c->dispose());
    }

    // The TV no longer proves the stored pairing: the pairing is forgotten and
    // the next key press pairs anew.
    void refusedPairingIsForgotten()
    {
        START_TV();
        DeviceItem record = savedRecord(m_tv->port());
        auto pairing = controller(record);
        int asked = 0;
        answerPins(*pairing, QStringLiteral("1234"), &asked);
        waitTask(pairing->ensureReady());
        QCOMPARE(pairing->connectionState(), State::ready);
        waitTask(pairing->dispose());

        START_TV(QStringLiteral("bad-signature"));
        // The second TV listens on a port of its own. With the old port in the record the
        // connection would fail as a port problem, before the pairing was ever tested.
        DeviceItem moved = *stored(record.id.get());
        RemotePairStore::writeAppleTvPort(moved, m_tv->port());
        auto c = controller(moved);
        waitTask(c->ensureReady());
        QCOMPARE(c->connectionState(), State::failed);
        QCOMPARE(c->statusText(),
                 QStringLiteral("Apple TV pairing is no longer valid. Click Re-pair and enter the new PIN on the TV."));
        // Both copies must be empty: credentials left in either one would be tried again by this
        // controller or by the next one made from the store.
        QVERIFY(!RemotePairStore::readAppleTvCredentials(c->record()));
        QVERIFY(!RemotePairStore::readAppleTvCredentials(*stored(record.id.get())));
        QCOMPARE(m_browser->started, 0); // not a port problem

        int askedAgain = 0;
        // Nobody answers this time, so the attempt ends after the short limit.
        c->setPinTimeout(50);
        QObject::connect(c.get(), &AppleTvRemoteController::pinRequestedChanged, c.get(), [&](bool on) {
            askedAgain += on ? 1 : 0;
        });
        // The error text does not matter here, only that a PIN was asked for, which shows that the
        // controller paired anew instead of trying the old credentials.
        failureOf(c->send(RemoteKey::home));
        QCOMPARE(askedAgain, 1);
        waitTask(c->dispose());
    }

    void movedPortIsLookedUpOnce_data()
    {
        QTest::addColumn<QString>("announce"); // "tv", "same" or "none"
        QTest::addColumn<bool>("ready");
        QTest::newRow("announced elsewhere: stored, tried again") << "tv" << true;
        QTest::newRow("announced at the same port") << "same" << false;
        QTest::newRow("not announced") << "none" << false;
    }
    void movedPortIsLookedUpOnce()
    {
        QFETCH(QString, announce);
        QFETCH(bool, ready);
        START_TV();
        const quint16 old = closedPort();
        const DeviceItem record = savedRecord(old);
        // The first announcement comes from another address and must be passed over. A controller
        // that took the first one it saw would store 50000 and fail.
        if (announce == QLatin1String("tv"))
            m_browser->announced = {companionAt(QStringLiteral("10.9.9.9"), 50000), companionAt(QStringLiteral("127.0.0.1"), m_tv->port())};
        else if (announce == QLatin1String("same"))
            m_browser->announced = {companionAt(QStringLiteral("127.0.0.1"), old)};
        auto c = controller(record);
        int asked = 0;
        answerPins(*c, QStringLiteral("1234"), &asked);

        // The stored port refuses the connection, which starts a browse. In the "tv" row the port
        // found differs from the stored one, so it is saved and the connection is tried again, all
        // within this one call.
        waitTask(c->ensureReady());
        // Checked before the send below, which is an attempt of its own.
        QCOMPARE(m_browser->started, 1);
        // A lost port reads as 0, which matches neither expected value.
        const int storedPort = RemotePairStore::readAppleTvPort(*stored(record.id.get())).value_or(0);
        if (ready) {
            QCOMPARE(c->connectionState(), State::ready);
            QCOMPARE(storedPort, int(m_tv->port()));
            QVERIFY(m_tv->waitForEvents(QStringLiteral("verified"), 1));
        } else {
            QCOMPARE(c->connectionState(), State::failed);
            QCOMPARE(c->statusText(),
                     QStringLiteral("Cannot reach Apple TV at this IP: it refused the connection. Check Wi‑Fi / subnet "
                                    "and that the TV is on."));
            // A lookup that finds nothing new leaves the stored port alone.
            QCOMPARE(storedPort, int(old));
            QCOMPARE(asked, 0);
            // The status text is worded for the user, while send throws the underlying error.
            QVERIFY(failureOf(c->send(RemoteKey::select)).contains(QLatin1String("connection refused")));
        }
        waitTask(c->dispose());
    }

    void portSuspicion_data()
    {
        // The kind travels as an int and is cast back below, so the enum needs no metatype of its
        // own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("suspect");
        QTest::newRow("time-out") << int(RemoteErrorKind::timeout) << "Companion request _systemInfo" << false;
        QTest::newRow("socket") << int(RemoteErrorKind::socket) << "host closed" << true;
        QTest::newRow("refused in the text") << int(RemoteErrorKind::plain) << "Connection refused (errno 111)" << true;
        QTest::newRow("os error") << int(RemoteErrorKind::plain) << "OS Error: No route to host" << true;
        QTest::newRow("pairing refused") << int(RemoteErrorKind::state) << "Apple TV SRP proof mismatch" << false;
    }
    void portSuspicion()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, suspect);
        // This answer decides whether a port lookup is worthwhile. The socket kind is enough by
        // itself, a plain error is judged by its text, and a time-out or a refused pairing does
        // not blame the port.
        QCOMPARE(AppleTvRemoteController::looksLikeWrongOrUnreachablePort(RemoteError(RemoteErrorKind(kind), message, 8000)),
                 suspect);
    }

    void disposeEndsAWaitingPairing()
    {
        START_TV();
        auto c = controller(savedRecord(m_tv->port()));
        QSignalSpy states(c.get(), &RemoteController::connectionStateChanged);
        QSignalSpy pinFlag(c.get(), &AppleTvRemoteController::pinRequestedChanged);
        bool finished = false;
        // Detached, because ensureReady does not finish while the PIN is awaited and the test has
        // to go on. The lambda takes its pointers as parameters, which are copied into the
        // coroutine; captures would die with the temporary lambda at the end of this statement.
        detach([](AppleTvRemoteController *controller, bool *done) -> QCoro::Task<> {
            co_await controller->ensureReady();
            *done = true;
        }(c.get(), &finished), QStringLiteral("A connection attempt"));
        QTRY_VERIFY(c->pinRequested());
        const qsizetype statesBefore = states.size();
        waitTask(c->dispose());
        QTRY_VERIFY(finished);
        // Disposal is silent: no further state is signalled, and the flag was raised but is not
        // signalled as lowered, hence 1 and not 2.
        QCOMPARE(states.size(), statesBefore);
        QCOMPARE(pinFlag.size(), 1);
        // Nothing happens once disposed.
        QCOMPARE(failureOf(c->send(RemoteKey::select)), QString());
        // Calls on a disposed controller return without an error and without reaching the TV.
        QCOMPARE(failureOf(c->rePair()), QString());
        QVERIFY(m_tv->events(QStringLiteral("hid")).isEmpty());

        // Deleted without dispose while the PIN is awaited: the attempt ends quietly.
        auto deleted = controller(savedRecord(m_tv->port()));
        bool ended = false;
        detach([](AppleTvRemoteController *controller, bool *done) -> QCoro::Task<> {
            // This await must be resumed even though the controller it was called on is destroyed
            // meanwhile. Left suspended, it would never set the flag, and the check below would
            // time out.
            co_await controller->ensureReady();
            *done = true;
        }(deleted.get(), &ended), QStringLiteral("A connection attempt"));
        QTRY_VERIFY(deleted->pinRequested());
        deleted.reset();
        QTRY_VERIFY(ended);
        test::deliverPending(); // nothing of the deleted controller runs on
    }

    void deviceLoginMakesAClientWithoutTraffic()
    {
        START_TV();
        const FamilyDescriptor *family = familyOf(QStringLiteral("-17"));
        QVERIFY(family && family->factory);
        const DeviceObjectPtr object = family->factory(m_sandbox->context());
        auto device = std::dynamic_pointer_cast<Device>(object);
        QVERIFY(device);
        // Success says only that a client was made from the record; its idle phase shows that no
        // connection was tried.
        QCOMPARE(waitTask(device->login(savedRecord(m_tv->port()))), ConnResult::success);
        QVERIFY(device->client());
        QCOMPARE(device->client()->phase(), CompanionClientPhase::idle);
        // Gives a connection started behind the login time to reach the TV's log. Without the wait
        // the empty lists would prove little.
        QTest::qWait(100);
        QVERIFY(m_tv->events(QStringLiteral("request")).isEmpty());
        QVERIFY(m_tv->events(QStringLiteral("paired")).isEmpty());

        // The page's controller starts on the device's client.
        AppleTvRemoteController c(device->item, AppleTvRemoteServices{&store(), nullptr}, device->client());
        // Taking over a client does not connect it; that is left to the first call that needs the
        // TV.
        QCOMPARE(c.connectionState(), State::idle);
        waitTask(c.dispose());
    }
};

QTEST_GUILESS_MAIN(TestAppleTvRemoteControllerPeer)
#include "tst_appletv_remote_controller_peer.moc"
