/*
 * Drives StillImageView over real HTTP against a peer that the test itself answers for: two
 * generated JPEGs, one body that is no picture, and 404 for the rest. The peer is set up once and
 * serves both tests, while each test builds its own HttpService and cache, so subscriptions and
 * pictures do not carry over. Views subscribe to the cache by address, and the tests read back
 * both the view's state and the cache's subscriber counts.
 */
#include "core/services/http/http_service.h"
#include "core/streams/global_image_cache_service.h"
#include "peers/http_peer.h"
#include "support/test_env.h"
#include "ui/streams/still_image_view.h"

#include <QBuffer>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::streams;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::HttpPeerRequest;

namespace {

// Ten minutes, far beyond Qt's default 5 s QTRY wait, so the states checked here come from the
// first fetch and not from a later tick.
constexpr int kNoTick_ms = 600000;

// A camera's still: a gradient with a bright disc, as JPEG bytes.
QByteArray cameraStill(const QColor &from, const QColor &to)
{
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 180);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 240, 200));
    painter.setPen(Qt::NoPen);
    // The disc covers x 200 to 260 and y 30 to 90, clear of the centre (160, 90) that a later
    // check samples.
    painter.drawEllipse(QPoint(230, 60), 30, 30);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

} // namespace

class TestStillImageView : public QObject
{
    Q_OBJECT

    HttpPeer m_peer;

    // The peer matches on the start of the target, so the '?' and whatever follows it do not
    // change the answer. Equal paths give equal strings, which the subscriber counts rely on as
    // keys.
    QString at(const QString &path) const { return m_peer.url(path) + QLatin1Char('?'); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_peer.listen());
        const QByteArray lobby = cameraStill(QColor(20, 60, 120), QColor(200, 120, 40));
        const QByteArray stage = cameraStill(QColor(30, 110, 60), QColor(20, 20, 40));
        // The pictures are captured by value because the handler outlives this function.
        m_peer.setHandler([lobby, stage](const HttpPeerRequest &request) {
            if (request.target.startsWith("/lobby.jpg"))
                return HttpPeerReply::text(200, lobby, "image/jpeg");
            if (request.target.startsWith("/stage.jpg"))
                return HttpPeerReply::text(200, stage, "image/jpeg");
            // Status 200 with a text body: the fetch succeeds, so the view has to fail on the
            // content instead.
            if (request.target.startsWith("/text.jpg"))
                return HttpPeerReply::text(200, "not a picture");
            return HttpPeerReply::text(404, "no camera");
        });
    }

    void showsEachState()
    {
        HttpService http;
        GlobalImageCacheService cache(http);
        // Declared after the cache, so the window deletes its views while the cache they use still
        // exists.
        QWidget window;
        auto *grid = new QGridLayout(&window);
        grid->setSpacing(5);
        grid->setContentsMargins(8, 8, 8, 8);
        auto *shown = new StillImageView(cache, at(QStringLiteral("/lobby.jpg")), &window, kNoTick_ms);
        auto *failed = new StillImageView(cache, at(QStringLiteral("/gone.jpg")), &window, kNoTick_ms);
        // The demo device's address is never fetched: it waits for good.
        auto *waiting = new StillImageView(cache, QStringLiteral("http://999.999.999.999/capture.jpg?"), &window, kNoTick_ms);
        auto *none = new StillImageView(cache, QString(), &window, kNoTick_ms);
        const QList<StillImageView *> views{shown, failed, waiting, none};
        for (int i = 0; i < views.size(); ++i) {
            views[i]->setMinimumSize(320, 180);
            grid->addWidget(views[i], i / 2, i % 2);
        }
        // Two tiles of 320 by 180 need 2*320+5+16 = 661 by 2*180+5+16 = 381, so this size just
        // fits them.
        window.resize(664, 386);
        window.show();

        QTRY_COMPARE(shown->state(), StillImageView::State::shown);
        QTRY_COMPARE(failed->state(), StillImageView::State::failed);
        QCOMPARE(waiting->state(), StillImageView::State::waiting);
        QCOMPARE(none->state(), StillImageView::State::noAddress);
        QVERIFY(shown->reason().isEmpty());
        QCOMPARE(shown->picture().size(), QSize(320, 180));
        QCOMPARE(failed->toolTip(), QStringLiteral("Status: 404"));
        QCOMPARE(waiting->toolTip(), QStringLiteral("Waiting for the first picture"));
        QCOMPARE(none->toolTip(), QStringLiteral("No picture address"));
        // A grab in mid-fade would mix the picture with what lies beneath it.
        QTRY_VERIFY(!shown->isFading());
        // The picture, not the black tile, fills the shown view.
        const QImage drawn = shown->grab().toImage();
        QVERIFY(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2) != QColor(Qt::black));
        test::saveScreenshot(&window, QStringLiteral("still_image_view_states"));

        window.resize(1920, 1080);
        test::saveScreenshot(&window, QStringLiteral("still_image_view_states_1920x1080"));
    }

    void followsItsAddressAndLeavesOnRemoval()
    {
        HttpService http;
        GlobalImageCacheService cache(http);
        const QString lobby = at(QStringLiteral("/lobby.jpg"));
        const QString stage = at(QStringLiteral("/stage.jpg"));
        auto view = std::make_unique<StillImageView>(cache, lobby, nullptr, kNoTick_ms);
        StillImageView twin(cache, lobby, nullptr, kNoTick_ms);
        QCOMPARE(cache.subscriberCount(lobby), 2);
        QTRY_COMPARE(view->state(), StillImageView::State::shown);
        QCOMPARE(twin.picture(), view->picture());

        view->setAddress(stage);
        QCOMPARE(cache.subscriberCount(lobby), 1);
        QCOMPARE(cache.subscriberCount(stage), 1);
        // The state may still be `shown` from the old address, so the picture must differ from the
        // twin's as well.
        QTRY_VERIFY(view->state() == StillImageView::State::shown && view->picture() != twin.picture());

        view->setAddress(at(QStringLiteral("/text.jpg")));
        QTRY_COMPARE(view->state(), StillImageView::State::failed);
        QCOMPARE(view->reason(), QStringLiteral("The answer is not a picture"));

        view.reset();
        // This view was the address's sole subscriber, so polling ends with it, while the twin
        // keeps the lobby polled.
        QVERIFY(!cache.isPolling(at(QStringLiteral("/text.jpg"))));
        QVERIFY(cache.isPolling(lobby));
    }
};

QTEST_MAIN(TestStillImageView)
#include "tst_still_image_view_peer.moc"
