/*
 * Runs a DanteSubscriptionClient against fake devices on loopback and checks both ends: the result
 * the client hands back and the frames the device received. The client carries state from one call
 * to the next, namely the framing it has learned, its sequence number and whether it is closed, so
 * the order of calls inside a test matters and each test starts with its own client and device.
 * Frame counts show whether a retry took place, and tests where a device does not answer take as
 * long as the client's windows.
 */
#include "core/dante/dante_subscription_client.h"
#include "peers/dante/fake_dante_device.h"
#include "platform/kelzo_exception.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;
using namespace std::chrono_literals;
using test::FakeDanteDevice;
using test::waitTask;

namespace {

// Short windows: loopback answers within a millisecond, and a busy machine
// still gets its turn well inside a quarter second.
constexpr DanteArcWindows kWindows{250ms, 250ms};

// Gives the message of the KelzoException a task ends with, or an empty text when it succeeds, so
// a call that wrongly succeeds fails the comparison. The client call is evaluated before this
// function's try block, so its error has to travel inside the task. Other exception types pass
// through.
template <typename T>
QString errorOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const KelzoException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestDanteSubscriptionClientPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void legacyOnlyDeviceCostsTwoWindowsOnce()
    {
        FakeDanteDevice device(FakeDanteDevice::Framing::legacy27ff, 40);
        QVERIFY(device.isBound());
        DanteSubscriptionClient client(kWindows);

        const DanteArcExchangeResult first = waitTask(client.queryChannelCount(device.address()));
        QCOMPARE(arc::parseRxChannelCount(first.replies), 40);
        QCOMPARE(first.framing, DanteArcFraming::legacy27ff);
        QCOMPARE(client.framing(), DanteArcFraming::legacy27ff);
        // The first frame, in the 2830 framing, goes unanswered for a whole window; the second, in
        // the legacy framing, gets the reply.
        QCOMPARE(device.frames.size(), 2);
        QVERIFY(device.frames.at(0).startsWith("\x28\x30"));
        // The retried command carries the next number.
        QCOMPARE(device.frames.at(1).mid(4, 2), QByteArray("\x00\x02", 2));

        waitTask(client.queryChannelCount(device.address()));
        // The learned framing is used straight away: one more frame, and no window lost to the
        // other framing.
        QCOMPARE(device.frames.size(), 3);
        QVERIFY(device.frames.at(2).startsWith("\x27\xFF"));
    }

    void exchangesStartedTogetherEachGetTheirOwnReply()
    {
        FakeDanteDevice small(FakeDanteDevice::Framing::wrap2830, 8);
        FakeDanteDevice large(FakeDanteDevice::Framing::wrap2830, 40);
        QVERIFY(small.isBound() && large.isBound());
        DanteSubscriptionClient client(kWindows);

        // Both exchanges are started before either is awaited. The counts 8 and 40 differ so that
        // swapped replies would show. The lambda captures by reference and is kept in a named
        // variable, because the coroutine uses it until waitTask returns.
        auto both = [&]() -> QCoro::Task<QList<std::optional<int>>> {
            QCoro::Task<DanteArcExchangeResult> a = client.queryChannelCount(small.address());
            QCoro::Task<DanteArcExchangeResult> b = client.queryChannelCount(large.address());
            const DanteArcExchangeResult ra = co_await std::move(a);
            const DanteArcExchangeResult rb = co_await std::move(b);
            co_return QList<std::optional<int>>{arc::parseRxChannelCount(ra.replies),
                                                arc::parseRxChannelCount(rb.replies)};
        };
        QCOMPARE(waitTask(both()), (QList<std::optional<int>>{8, 40}));
        // One frame each: waiting for a turn must not use up a window and cause a retry.
        QCOMPARE(small.frames.size(), 1);
        QCOMPARE(large.frames.size(), 1);
    }

    void foreignDatagramsAreIgnored_data()
    {
        QTest::addColumn<int>("answer");
        // The enum travels as an int, a type QtTest columns know already, and is cast back in the
        // test.
        QTest::newRow("from another port") << int(FakeDanteDevice::Answer::fromOtherPort);
        QTest::newRow("with another sequence number") << int(FakeDanteDevice::Answer::wrongSequence);
        // The reply to the first frame lands in the window of the retry.
        QTest::newRow("late, into the next window") << int(FakeDanteDevice::Answer::late);
    }
    void foreignDatagramsAreIgnored()
    {
        QFETCH(int, answer);
        FakeDanteDevice device;
        QVERIFY(device.isBound());
        // For the late row, 375 ms is 125 ms into the retry's window, which runs from 250 to 500
        // ms. By then the client expects the next sequence number, so the old reply must not
        // match.
        device.setAnswer(FakeDanteDevice::Answer(answer), 375ms);
        DanteSubscriptionClient client(kWindows);

        const DanteArcExchangeResult result = waitTask(client.queryChannelCount(device.address()));
        // No usable reply is an empty result, not an exception. The framing stays as it was, since
        // only an answer can teach the client another one.
        QCOMPARE(result.replies, QList<QByteArray>{});
        QCOMPARE(client.framing(), DanteArcFraming::wrap2830);
        QCOMPARE(device.frames.size(), 2);
    }

    void silentDeviceStatus()
    {
        FakeDanteDevice device;
        QVERIFY(device.isBound());
        device.setAnswer(FakeDanteDevice::Answer::silent);
        DanteSubscriptionClient client(kWindows);

        const DanteArcExchangeResult status = waitTask(client.queryRxStatus(device.address()));
        QVERIFY(status.replies.isEmpty());
        QCOMPARE(device.framesOf(0x1000).size(), 2);
        // With no channel count to go by, the client still asks for page 0, and asks again when
        // nothing comes back.
        QCOMPARE(device.statusPagesAsked(), (QList<int>{0, 0}));
    }

    void statusPagesFollowTheCount_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<int>>("pages");
        // A page covers 16 channels, rounded up: 40 channels need 3 pages. 128 would need 8, but a
        // query without a channel stops at four.
        QTest::newRow("16 channels") << 16 << QList<int>{0};
        QTest::newRow("40 channels") << 40 << QList<int>{0, 1, 2};
        QTest::newRow("128 channels, at most four") << 128 << QList<int>{0, 1, 2, 3};
    }
    void statusPagesFollowTheCount()
    {
        QFETCH(int, channels);
        QFETCH(QList<int>, pages);
        FakeDanteDevice device(FakeDanteDevice::Framing::wrap2830, channels);
        QVERIFY(device.isBound());
        DanteSubscriptionClient client(kWindows);
        const DanteArcExchangeResult status = waitTask(client.queryRxStatus(device.address()));
        QCOMPARE(device.statusPagesAsked(), pages);
        // One reply more than there are pages, so 4 for 40 channels: the count has to be asked
        // before the pages are known.
        QCOMPARE(status.replies.size(), 1 + pages.size());
        QCOMPARE(status.request, device.frames.last());
    }

    void makeAndClearChannel70ReadFromItsPage()
    {
        FakeDanteDevice device(FakeDanteDevice::Framing::wrap2830, 128);
        QVERIFY(device.isBound());
        DanteSubscriptionClient client(kWindows);
        const auto version = DanteProtocolVersion::v4_4_1_3;

        const DanteArcExchangeResult make =
            waitTask(client.makeSubscription(70, device.address(), QStringLiteral("CH1"), QStringLiteral("MIC"), version));
        QCOMPARE(device.subscriptions.value(70), (FakeDanteDevice::Route{"CH1", "MIC"}));
        const DanteArcExchangeResult status = waitTask(client.queryRxStatus(device.address(), 70));
        // Channel 70 lies beyond the first four pages, which end at 64. Naming the channel reads
        // just its own page, (70 - 1) / 16 = 4, and skips the others.
        QCOMPARE(device.statusPagesAsked(), QList<int>{4});
        QCOMPARE(arc::confidenceForMake(status, QStringLiteral("CH1"), QStringLiteral("MIC"), make),
                 DanteSubConfidence::verified);

        const DanteArcExchangeResult clear = waitTask(client.clearSubscription(70, device.address(), version));
        QVERIFY(!device.subscriptions.contains(70));
        const DanteArcExchangeResult after = waitTask(client.queryRxStatus(device.address(), 70));
        // Takes the names of the route that was there before, since a clear is confirmed by that
        // route being gone from the status.
        QCOMPARE(arc::confidenceForClear(QStringLiteral("CH1"), QStringLiteral("MIC"), after, clear),
                 DanteSubConfidence::verified);
    }

    void makeReachesTheDeviceInEitherLayout_data()
    {
        // Four rows: both framings with both protocol versions, as either may change the layout of
        // the request.
        QTest::addColumn<int>("framing");
        QTest::addColumn<int>("version");
        for (const auto framing : {FakeDanteDevice::Framing::wrap2830, FakeDanteDevice::Framing::legacy27ff}) {
            for (const auto version : {DanteProtocolVersion::v4_4_1_3, DanteProtocolVersion::v4_2_1_3}) {
                const QString name = QStringLiteral("%1 header, %2")
                                         .arg(framing == FakeDanteDevice::Framing::wrap2830 ? 10 : 8)
                                         .arg(DanteProtocolVersionX::label(version));
                QTest::newRow(qPrintable(name)) << int(framing) << int(version);
            }
        }
    }
    void makeReachesTheDeviceInEitherLayout()
    {
        QFETCH(int, framing);
        QFETCH(int, version);
        FakeDanteDevice device(FakeDanteDevice::Framing(framing), 16);
        QVERIFY(device.isBound());
        DanteSubscriptionClient client(kWindows);
        const DanteArcExchangeResult make = waitTask(client.makeSubscription(
            3, device.address(), QStringLiteral(" Left "), QStringLiteral("Stage-Box"), DanteProtocolVersion(version)));
        QCOMPARE(make.replies.size(), 1);
        // The blanks around " Left " are gone when the name reaches the device, while the hyphen
        // in the other name is kept.
        QCOMPARE(device.subscriptions.value(3), (FakeDanteDevice::Route{"Left", "Stage-Box"}));
    }

    void badNameSendsNothing()
    {
        FakeDanteDevice device;
        QVERIFY(device.isBound());
        DanteSubscriptionClient client(kWindows);
        QCOMPARE(errorOf(client.makeSubscription(1, device.address(), QStringLiteral("Ch\u00e9"), QStringLiteral("MIC"),
                                                 DanteProtocolVersion::v4_4_1_3)),
                 QStringLiteral("txChannel must be printable ASCII"));
        // Lets datagrams already under way arrive first; without it the list could be empty only
        // because nothing had been read yet.
        test::deliverPending();
        QVERIFY(device.frames.isEmpty());
    }

    void closeRefusesEveryExchange()
    {
        FakeDanteDevice device;
        QVERIFY(device.isBound());
        DanteSubscriptionClient client(kWindows);
        const QString closed = QStringLiteral("DanteSubscriptionClient is closed");

        // One exchange runs, the next waits for its turn when the client closes.
        QString waitingError;
        QCoro::Task<DanteArcExchangeResult> running = client.queryChannelCount(device.address());
        // Client, address and error text are parameters and not captures: the lambda object is
        // gone at the end of this statement while its coroutine is still suspended, but parameters
        // live in the coroutine's own frame. The two references stay valid because they name
        // locals of the test.
        auto waiting = [](DanteSubscriptionClient &client, QHostAddress address, QString &error) -> QCoro::Task<> {
            try {
                QCoro::Task<DanteArcExchangeResult> task = client.queryChannelCount(address);
                co_await std::move(task);
            } catch (const KelzoException &e) {
                error = e.message();
            }
        }(client, device.address(), waitingError);
        client.close();
        waitTask(std::move(waiting));
        QCOMPARE(waitingError, closed);
        // The running one ends with its window; its retry is refused.
        QCOMPARE(errorOf(std::move(running)), closed);

        // Closing a second time is allowed and changes nothing.
        client.close();
        QCOMPARE(errorOf(client.queryRxStatus(device.address())), closed);
        QCOMPARE(errorOf(client.clearSubscription(1, device.address(), DanteProtocolVersion::v4_2_1_3)), closed);
        QCOMPARE(errorOf(client.probeFraming(device.address())), closed);
        // The single frame is the first one of the running exchange. Its retry, the waiting
        // exchange and the calls made after the close sent nothing.
        QCOMPARE(device.frames.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDanteSubscriptionClientPeer)
#include "tst_dante_subscription_client_peer.moc"
