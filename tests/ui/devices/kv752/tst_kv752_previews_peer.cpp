// The KV-752 tiles' live previews against the fake controller, whose units
// sit on loopback addresses where test cameras serve "/chn0/sub": with
// previews on every tile plays its source's stream and keeps its player
// across redraws; with previews off no player exists.
#include "core/app/app_context.h"
#include "core/devices/kv752/device.h"
#include "core/streams/stream_engine_registry.h"
#include "peers/kv752/fake_kv752_controller.h"
#include "peers/kv752/unit_cameras.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/test_env.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kv752/main_page.h"
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/streams/engine_stream_preview.h"
#include "ui/streams/stream_preview_player.h"
#include "menu_choice.h"

#include <QtTest>
#include <algorithm>

using namespace kelzo;

namespace {

// An upper bound for the waits on the controller and the streams; the QTRY macros return as soon
// as their condition holds, so a passing run seldom spends it.
constexpr int kPreviewWait_ms = 20000;
// The cameras, the fake controller's "--net" argument and the expected addresses below are all
// built from this prefix and have to agree.
const QString kNet = QStringLiteral("127.75.2");

} // namespace

class TestKv752Previews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tilesPlayTheirSources()
    {
        test::Kv752UnitCameras cameras;
        QString whyNot;
        // A machine where the cameras cannot start skips the test with the reason from whyNot
        // instead of failing it.
        if (!cameras.start({kNet + QStringLiteral(".11"), kNet + QStringLiteral(".12")}, &whyNot))
            QSKIP(qPrintable(whyNot));
        test::FakeKv752Controller fake;
        QVERIFY(fake.listen({QStringLiteral("--units"), QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("--net"), kNet}));
        test::DevicePageFixture fixture(QSize(1024, 640));
        fixture.context().platform().registerService<VideoEngine>(QStringLiteral("video_engine"),
                                                                  std::make_shared<MpvVideoEngine>());
        fixture.context().streamEngines().init();
        auto *page = fixture.open<kv752::MainPage>(test::kv752Record(fake.address()), QStringLiteral("/MainPageKV752"));
        QVERIFY(page);
        auto *grid = page->routingPage()->grid();
        QTRY_COMPARE_WITH_TIMEOUT(grid->cards().size(), 5, kPreviewWait_ms);
        QVERIFY(page->findChildren<streams::StreamPreviewPlayer *>().isEmpty());
        fixture.screenshot(QStringLiteral("kv752_grid_previews_off"));

        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Show Previews")));
        // Compared without a wait: the five players have to exist by the time the menu choice
        // returns.
        QCOMPARE(page->findChildren<streams::StreamPreviewPlayer *>().size(), 5);
        // The single decoders play encoder 001, the wall its source, encoder 002.
        const QString first = QStringLiteral("rtsp://%1.11:554/chn0/sub").arg(kNet);
        const QString second = QStringLiteral("rtsp://%1.12:554/chn0/sub").arg(kNet);
        // Cards 0 to 3 are the decoders and card 4 is the wall, so card 3 is expected on the .11
        // address and card 4 on .12.
        for (int i = 0; i < 5; ++i) {
            auto *player = qobject_cast<streams::StreamPreviewPlayer *>(grid->cards()[i]->picture());
            QVERIFY(player);
            QCOMPARE(player->url(), i < 4 ? first : second);
        }
        // The cameras' own record shows that the requests arrived, which the players' addresses
        // alone do not. Two entries are enough, as the four decoders share one stream.
        QTRY_VERIFY_WITH_TIMEOUT(cameras.plays().contains(kNet + QStringLiteral(".11 /chn0/sub"))
                                     && cameras.plays().contains(kNet + QStringLiteral(".12 /chn0/sub")),
                                 kPreviewWait_ms);
        // The players are looked up anew on each try, so none that a redraw removed is touched.
        // std::all_of is true for an empty list; the count of five above is what rules that out.
        const auto allPlaying = [page] {
            const auto players = page->findChildren<streams::StreamPreviewPlayer *>();
            return std::all_of(players.cbegin(), players.cend(), [](streams::StreamPreviewPlayer *player) {
                return player->enginePreview() && player->enginePreview()->isPlaying();
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allPlaying(), kPreviewWait_ms);

        // A redraw with the same stream keeps the player and its connection.
        QPointer<QWidget> kept = grid->cards()[0]->picture();
        page->device()->announce(DeviceChange::status);
        // The QPointer turns null if the old widget is deleted, so a new player at the same memory
        // address would not pass for the kept one.
        QCOMPARE(grid->cards()[0]->picture(), kept.data());
        QTRY_VERIFY_WITH_TIMEOUT(allPlaying(), kPreviewWait_ms);
        fixture.screenshot(QStringLiteral("kv752_grid_previews_on"));

        // The entry is a toggle whose label stays the same: choosing it a second time turns the
        // previews off.
        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Show Previews")));
        QTRY_VERIFY(page->findChildren<streams::StreamPreviewPlayer *>().isEmpty());
    }
};

QTEST_MAIN(TestKv752Previews)
#include "tst_kv752_previews_peer.moc"
