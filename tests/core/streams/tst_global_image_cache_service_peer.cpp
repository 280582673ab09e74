#include "core/services/http/http_service.h"
#include "core/streams/global_image_cache_service.h"
#include "peers/http_peer.h"
#include "support/log_capture.h"

#include <QtTest>
#include <algorithm>

using namespace kelzo;
using kelzo::streams::GlobalImageCacheService;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::HttpPeerRequest;
using kelzo::test::LogCapture;

namespace {

// Long enough that no tick comes while a test looks at one fetch.
constexpr int kNoTick_ms = 600000;
constexpr int kQuickTick_ms = 150;

} // namespace

class TestGlobalImageCacheService : public QObject
{
    Q_OBJECT

    HttpPeer m_peer;
    int m_served = 0;
    // Each test has a camera of its own, so that a fetch of an earlier test
    // still on its way is not taken for one of this test.
    int m_camera = 0;

    QByteArray path() const { return "/camera" + QByteArray::number(m_camera) + ".jpg"; }
    QString address() const { return m_peer.url(QString::fromLatin1(path())) + QLatin1Char('?'); }
    bool ours(const HttpPeerRequest &request) const { return request.target.startsWith(path() + '?'); }
    int ourRequests() const
    {
        return int(std::count_if(m_peer.requests().cbegin(), m_peer.requests().cend(),
                                 [this](const HttpPeerRequest &request) { return ours(request); }));
    }
    // Answers each picture request with the next numbered picture.
    void serveNumbered(int delay_ms = 0)
    {
        m_peer.setHandler([this, delay_ms](const HttpPeerRequest &request) {
            if (!ours(request))
                return HttpPeerReply::text(404, "another camera");
            return HttpPeerReply::after(delay_ms, [this] {
                return HttpPeerReply::text(200, "picture " + QByteArray::number(++m_served), "image/jpeg");
            });
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }
    void init()
    {
        m_peer.reset();
        m_served = 0;
        ++m_camera;
    }

    void twoViewersShareOneFetch()
    {
        HttpService http;
        GlobalImageCacheService cache(http);
        serveNumbered(200);
        cache.startPolling(address(), kNoTick_ms);
        QVERIFY(cache.isFetching(address()));
        cache.startPolling(address(), kNoTick_ms);
        QCOMPARE(cache.subscriberCount(address()), 2);
        QTRY_COMPARE(cache.picture(address()).bytes, QByteArray("picture 1"));
        QCOMPARE(ourRequests(), 1);
        // Every fetch asks past any cache on the way.
        QVERIFY(std::any_of(m_peer.requests().cbegin(), m_peer.requests().cend(), [this](const HttpPeerRequest &request) {
            return request.target.startsWith(path() + "?cacheBust=");
        }));
        QVERIFY(cache.picture(address()).answeredAt.isValid());
        QVERIFY(cache.picture(address()).failure.isEmpty());

        // A third viewer at the same period, with a picture held, fetches nothing.
        cache.startPolling(address(), kNoTick_ms);
        QVERIFY(!cache.isFetching(address()));
        QCOMPARE(cache.subscriberCount(address()), 3);
    }

    void refreshesAfterItsAge()
    {
        HttpService http;
        GlobalImageCacheService cache(http);
        serveNumbered();
        QSignalSpy changes(&cache, &GlobalImageCacheService::pictureChanged);
        cache.startPolling(address(), kQuickTick_ms);
        QTRY_COMPARE(cache.picture(address()).bytes, QByteArray("picture 1"));
        const QDateTime first = cache.picture(address()).answeredAt;
        QTRY_COMPARE(cache.picture(address()).bytes, QByteArray("picture 2"));
        QVERIFY(cache.picture(address()).answeredAt >= first);
        QVERIFY(changes.size() >= 2);
        QCOMPARE(changes.first().first().toString(), address());

        // A viewer with another period restarts the polling at its period and fetches at once.
        cache.startPolling(address(), kNoTick_ms);
        QVERIFY(cache.isFetching(address()));
    }

    void failedFetchIsReportedAndRetried_data()
    {
        QTest::addColumn<HttpPeerReply>("failing_reply");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("logged");
        QTest::newRow("status other than 200")
            << HttpPeerReply::text(404, "no camera") << "Status: 404" << "GlobalImageCacheService: Error fetching ";
        QTest::newRow("connection closed without an answer")
            << HttpPeerReply::close() << "" << "GlobalImageCacheService: Exception fetching ";
        QTest::newRow("server error") << HttpPeerReply::text(503, "busy") << "503"
                                      << "GlobalImageCacheService: Exception fetching ";
    }
    void failedFetchIsReportedAndRetried()
    {
        QFETCH(HttpPeerReply, failing_reply);
        QFETCH(QString, reason);
        QFETCH(QString, logged);
        HttpService http;
        GlobalImageCacheService cache(http);
        LogCapture log;
        // The first picture, then failures until the test has seen one, then a new picture.
        const auto failing = std::make_shared<bool>(true);
        m_peer.setHandler([this, failing, failing_reply, served = 0](const HttpPeerRequest &request) mutable {
            if (!ours(request))
                return HttpPeerReply::text(404, "another camera");
            if (++served == 1)
                return HttpPeerReply::text(200, "old picture", "image/jpeg");
            return *failing ? failing_reply : HttpPeerReply::text(200, "new picture", "image/jpeg");
        });
        cache.startPolling(address(), kQuickTick_ms);
        QTRY_COMPARE(cache.picture(address()).bytes, QByteArray("old picture"));
        // A failure drops the held picture, so no viewer shows a stale one.
        QTRY_VERIFY(!cache.picture(address()).failure.isEmpty());
        QVERIFY(!cache.picture(address()).holdsPicture());
        QVERIFY2(cache.picture(address()).failure.contains(reason), qPrintable(cache.picture(address()).failure));
        QTRY_VERIFY(log.contains(logged + address() + QStringLiteral("cacheBust=")));
        // A later tick tries again.
        *failing = false;
        QTRY_COMPARE(cache.picture(address()).bytes, QByteArray("new picture"));
        QVERIFY(cache.picture(address()).failure.isEmpty());
    }

    void lastViewerLeavingDropsThePolling()
    {
        HttpService http;
        GlobalImageCacheService cache(http);
        LogCapture log;
        serveNumbered();
        cache.startPolling(address(), kNoTick_ms);
        cache.startPolling(address(), kNoTick_ms);
        QTRY_COMPARE(cache.picture(address()).bytes, QByteArray("picture 1"));
        cache.stopPolling(address());
        QVERIFY(cache.isPolling(address()));
        QCOMPARE(cache.subscriberCount(address()), 1);
        QVERIFY(!log.contains(QStringLiteral("Stopped polling")));
        cache.stopPolling(address());
        QVERIFY(!cache.isPolling(address()));
        QCOMPARE(cache.subscriberCount(address()), 0);
        QCOMPARE(log.lines().filter(QStringLiteral("GlobalImageCacheService: Stopped polling for ") + address()).size(), 1);
        // The last picture stays for a viewer that comes back, which restarts the polling.
        QCOMPARE(cache.picture(address()).bytes, QByteArray("picture 1"));
        cache.startPolling(address(), kNoTick_ms);
        QVERIFY(cache.isFetching(address()));
        QTRY_COMPARE(cache.picture(address()).bytes, QByteArray("picture 2"));

        // Stopping what never started leaves nothing behind.
        const QString never = m_peer.url(QStringLiteral("/never.jpg?"));
        cache.stopPolling(never);
        QCOMPARE(cache.subscriberCount(never), 0);
        QVERIFY(!cache.isPolling(never));
    }

    void demoAddressIsNeverFetched()
    {
        HttpService http;
        GlobalImageCacheService cache(http);
        LogCapture log;
        const QString demo = QStringLiteral("http://999.999.999.999/capture.jpg?");
        cache.startPolling(demo, kNoTick_ms);
        QVERIFY(cache.isPolling(demo));
        QVERIFY(!cache.isFetching(demo));
        QVERIFY(log.contains(QStringLiteral("GlobalImageCacheService: Skipping fetch for ") + demo));
        QVERIFY(!cache.picture(demo).answeredAt.isValid());
        cache.stopPolling(demo);
    }
};

QTEST_GUILESS_MAIN(TestGlobalImageCacheService)
#include "tst_global_image_cache_service_peer.moc"
