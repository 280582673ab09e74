// The bench map: every stage painted in its colour and outline, the bands
// and their headlines, a pool too long for the window scrolling sideways,
// selection by click and by the arrow keys, and the one pulse animation that
// runs only while a square pulses.
#include "bench_auto_fixture.h"

#include "ui/base/theme.h"
#include "core/tools/provisioning/bench/bench_live_map_builder.h"
#include "ui/tools/provisioning/bench/bench_stage_style.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_band.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_legend.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_map.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_strip.h"
#include "ui/tools/provisioning/results/av_ip_link.h"

#include <QLabel>
#include <QPainter>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::BenchWindow;

namespace {

// The tests cast the numbers 0 to 13 to BenchStage, so this count has to match the enum, whose
// values must run from 0 without gaps.
constexpr int kStageCount = 14;

// The address and the last octet come from the same number and so cannot disagree. The prefix has
// to end with its dot, because the octet is appended as it stands. A cell made with the defaults
// is empty and does not pulse.
BenchMapCell cellAt(const QString &prefix, int octet, IpPoolSweepZone zone, BenchStage stage = BenchStage::empty,
                    bool pulse = false)
{
    BenchMapCell cell;
    cell.ip = prefix + QString::number(octet);
    cell.lastOctet = octet;
    cell.zone = zone;
    cell.stage = stage;
    cell.pulse = pulse;
    return cell;
}

// One encoder-pool cell per stage, in the stages' order, from .10 up.
BenchSubnetMapModel everyStage()
{
    // The cell of stage i sits at index i, which lets a test use a stage's number as the index of
    // its square. The addresses run from .10 to .23.
    BenchSubnetMapModel model;
    for (int i = 0; i < kStageCount; ++i)
        model.encoderPoolCells << cellAt(QStringLiteral("10.8.0."), 10 + i, IpPoolSweepZone::encoderPool, BenchStage(i));
    return model;
}

// Both ends are included, so 10 to 30 gives 21 cells with indexes 0 to 20, and .15 is index 5. A
// zone other than encoderPool fills the decoder list, and the list not chosen stays empty.
BenchSubnetMapModel poolModel(int first, int last, IpPoolSweepZone zone)
{
    BenchSubnetMapModel model;
    QList<BenchMapCell> &cells = zone == IpPoolSweepZone::encoderPool ? model.encoderPoolCells : model.decoderPoolCells;
    for (int octet = first; octet <= last; ++octet)
        cells << cellAt(QStringLiteral("10.8.0."), octet, zone);
    return model;
}

// What a square's fill looks like over black, composited as the strip does.
QColor overBlack(const QColor &fill)
{
    // The image has the same premultiplied format as the one in rendered(), so a translucent fill
    // is rounded the same way on both sides of the comparison.
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::black);
    QPainter painter(&one);
    painter.fillRect(0, 0, 1, 1, fill);
    painter.end();
    return one.pixelColor(0, 0);
}

QImage rendered(IpPoolBenchStrip *strip)
{
    // The image takes the strip's logical size, so the coordinates from squareRect() serve
    // directly as pixel positions.
    QImage image(strip->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // DrawChildren is passed without DrawWindowBackground, which keeps the widget's own background
    // out of the picture. Translucent squares then blend with the black fill, just as overBlack()
    // assumes.
    strip->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The three colour channels are compared one by one and alpha is ignored. With the default
// tolerance a red of 67 matches 65 to 69 and fails at 70.
bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// The slots share no widgets: a slot builds its own BenchWindow and map, feeds the map through
// setModel(), and then reads the bands and strips back. The order of the tests therefore doesn't
// matter.
class TestBenchAutoMap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The theme is applied once, before the first test, so that the widgets and the palette read
    // later in the tests start from the same colours.
    void initTestCase() { applyTheme(*qApp); }
    void everyStageIsPaintedInItsFill()
    {
        BenchWindow w(QSize(800, 600));
        auto *map = w.hold(new IpPoolBenchMap);
        map->setModel(everyStage());
        w.show();
        IpPoolBenchStrip *strip = map->encoderBand()->strip();
        QCOMPARE(strip->cells().size(), kStageCount);
        // The picture is taken after show(), when the strip has its final size and squareRect()
        // matches what is painted.
        const QImage image = rendered(strip);
        const BenchPalette palette = BenchPalette::current();
        for (int i = 0; i < kStageCount; ++i) {
            // The centre is sampled because it lies clear of the outline, which has its own checks
            // below.
            const QPoint centre = strip->squareRect(i).center().toPoint();
            const QColor want = overBlack(BenchStageStyle::fill(BenchStage(i), palette));
            QVERIFY2(near(image.pixelColor(centre), want),
                     qPrintable(QStringLiteral("stage %1: %2, want %3")
                                    .arg(i)
                                    .arg(image.pixelColor(centre).name(), want.name())));
        }
        // A verified square is green inside a dark green outline; an offline one grey inside a red outline.
        const auto edge = [&](BenchStage stage) {
            // The stage number serves as the index here, which holds because everyStage() adds the
            // cells in enum order. The sampled point is on the square's top row, 4 pixels in from
            // the left, so it hits the outline away from the corner.
            const QRectF square = strip->squareRect(int(stage));
            return image.pixelColor(QPoint(int(square.left()) + 4, int(square.top())));
        };
        QVERIFY(near(image.pixelColor(strip->squareRect(int(BenchStage::verified)).center().toPoint()), QColor(0x43A047)));
        QVERIFY(near(edge(BenchStage::verified), QColor(0x2E7D32), 40));
        // In a grey, red and green are nearly equal, so a lead of more than 30 for red has to come
        // from the outline and not from the fill.
        QVERIFY(edge(BenchStage::offline).red() > edge(BenchStage::offline).green() + 30);
        QCOMPARE(BenchStageStyle::border(BenchStage::verified), BenchSegmentBorder::success);
        QCOMPARE(BenchStageStyle::border(BenchStage::offline), BenchSegmentBorder::error);
        QCOMPARE(BenchStageStyle::border(BenchStage::empty), BenchSegmentBorder::none);
        // The legend has eleven labels for the fourteen stages, so it is not a list with one entry
        // per stage and needs its own expected text.
        QCOMPARE(IpPoolBenchLegend::labels(),
                 (QStringList{"Empty", "Factory", "Working", "Done", "Verified", "Issue", "Paused", "New", "Conflict",
                              "Ignored", "Offline"}));
    }

    void bandsAndHeadlines_data()
    {
        // The same 70 addresses are shown at two window widths. The narrow window shortens the
        // range from both ends to its start and a plus sign.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("encoders");
        QTest::newRow("desktop") << 800 << QStringLiteral("Encoders .57–.126 · 0");
        QTest::newRow("narrow content") << 400 << QStringLiteral("Encoders .57+ · 0");
    }
    void bandsAndHeadlines()
    {
        QFETCH(int, width);
        QFETCH(QString, encoders);
        BenchWindow w(QSize(width, 600));
        auto *map = w.hold(new IpPoolBenchMap);
        // These cells carry no registry role, which is why the count after the dot is 0 although
        // 70 squares are shown. The factory and decoder lists stay empty, and their bands must be
        // hidden.
        map->setModel(poolModel(57, 126, IpPoolSweepZone::encoderPool));
        w.show();
        QCOMPARE(map->encoderBand()->headlineText(), encoders);
        QVERIFY(map->encoderBand()->isVisible());
        QVERIFY(!map->factoryBand()->isVisible());
        QVERIFY(!map->decoderBand()->isVisible());
        QCOMPARE(map->bands()->accessibleName(),
                 QStringLiteral("Bench subnet map by IP address. 0 encoders assigned, 0 decoders assigned."));
    }

    void anEmptyModelLeavesTheLegendAndTheBannerOnly()
    {
        BenchWindow w(QSize(800, 600));
        auto *map = w.hold(new IpPoolBenchMap);
        // The model has no cells but does have a live phase and a sweep time. This shows that the
        // banner and the time label depend on those two values and not on any band being there.
        BenchSubnetMapModel model;
        BenchLiveContext live;
        live.phase = BenchAutoPhase::waitingForSwap;
        model.liveContext = live;
        // Hour, minute and second are single digits on purpose, so that the label has to pad them
        // to 09:05:07.
        model.sweptAt = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
        map->setModel(model);
        w.show();
        for (IpPoolBenchBand *band : {map->factoryBand(), map->encoderBand(), map->decoderBand()})
            QVERIFY(!band->isVisible());
        QVERIFY(map->legend()->isVisible());
        QVERIFY(map->banner()->isVisible());
        QCOMPARE(map->banner()->text(), QStringLiteral("Waiting for new IP"));
        QCOMPARE(map->sweptAtLabel()->text(), QStringLiteral("Reachability from scan 09:05:07"));
        QCOMPARE(map->bands()->accessibleName(),
                 QStringLiteral("Bench subnet map by IP address. 0 encoders assigned, 0 decoders assigned."));
        // The default model goes to the same map, so the banner and the time label must be cleared
        // and may not linger from the model before.
        map->setModel(BenchSubnetMapModel{});
        QVERIFY(!map->banner()->isVisible());
        QVERIFY(!map->sweptAtLabel()->isVisible());
    }

    void twoLongPoolsScrollSideways()
    {
        // Two pools of 191 addresses (.10 to .200) from the job, through the builder.
        ProvisionJob job = test::pairBenchJob();
        // The four strings are encoder start, encoder end, decoder start and decoder end. Both
        // ends count, so 200 - 10 + 1 gives 191 cells per pool.
        job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.200", "10.8.1.10", "10.8.1.200"});
        const BenchSubnetMapModel model = BenchLiveMapBuilder::build(job, BenchLiveContext{}, std::nullopt);
        QCOMPARE(model.encoderPoolCells.size(), 191);
        QCOMPARE(model.decoderPoolCells.size(), 191);
        BenchWindow w(QSize(800, 600));
        auto *map = w.hold(new IpPoolBenchMap);
        map->setModel(model);
        w.show();
        IpPoolBenchStrip *strip = map->encoderBand()->strip();
        // 191 squares of 10 pixels and 190 gaps of 1 pixel between them make 2100, far more than
        // an 800 pixel window can show.
        QCOMPARE(strip->contentWidth(), 191 * 10 + 190);
        QVERIFY(strip->overflows());
        // The hint is looked for in the label's raw text, markup included. It is polled because
        // the overflow is known only once the strip has its width from the layout.
        QTRY_VERIFY(map->encoderBand()->headline()->text().endsWith(QStringLiteral("<i>drag for more →</i>")));
        w.screenshot(QStringLiteral("bench_auto_map_long_pools_800x600"));

        // A drag to the left moves the strip with it.
        const QPoint from(strip->width() / 2, strip->height() / 2);
        // The drag has to arrive as press, move and release on the same strip. The pointer goes
        // 150 pixels to the left and the offset grows by the same 150.
        QTest::mousePress(strip, Qt::LeftButton, {}, from);
        QTest::mouseMove(strip, from - QPoint(150, 0));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, from - QPoint(150, 0));
        QCOMPARE(strip->offset(), 150.0);
        // A press that turns into a drag must not select the square where it began, or scrolling
        // would keep changing the selection.
        QVERIFY(!strip->selected());

        // A scroll event moves it only with a horizontal part, and never past the end.
        const auto wheel = [strip](QPoint pixels) {
            // The event carries both a pixel delta and an angle delta eight times as large, so the
            // two agree in direction whichever one the strip reads.
            QWheelEvent event(QPointF(5, 5), strip->mapToGlobal(QPointF(5, 5)), pixels, pixels * 8 / 1, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip, &event);
        };
        wheel(QPoint(0, -120));
        QCOMPARE(strip->offset(), 150.0);
        // The request is far longer than the strip, so the offset stops at content width minus
        // strip width. A strip 760 pixels wide would stop at 2100 - 760 = 1340.
        wheel(QPoint(-5000, 0));
        QCOMPARE(strip->offset(), qreal(strip->contentWidth() - strip->width()));

        // A band that fits is fixed.
        map->setModel(poolModel(10, 20, IpPoolSweepZone::encoderPool));
        // Eleven squares need 11 * 10 + 10 = 120 pixels and fit. The strip pointer from before is
        // still used, so setModel() has to keep the strip and bring its old offset back to 0.
        QVERIFY(!strip->overflows());
        QCOMPARE(strip->offset(), 0.0);
        QVERIFY(!map->encoderBand()->headline()->text().contains(QStringLiteral("drag for more")));
    }

    void aClickOrTheArrowKeysSelectASquare()
    {
        BenchSubnetMapModel model = poolModel(10, 30, IpPoolSweepZone::encoderPool);
        // poolModel() fills one list per call, so the decoder cells are taken from a second model.
        // The encoder band has 21 squares and the decoder band 6, and this difference matters for
        // the Down key below.
        model.decoderPoolCells = poolModel(10, 15, IpPoolSweepZone::decoderPool).decoderPoolCells;
        // Index 5 is address .15. Its stage and its role supply the last two parts of the selected
        // label, and the role brings the headline's count to 1.
        model.encoderPoolCells[5].stage = BenchStage::verified;
        model.encoderPoolCells[5].registryRole = DeviceRole::encoder;
        BenchWindow w(QSize(800, 600));
        auto *map = w.hold(new IpPoolBenchMap);
        map->setModel(model);
        w.show();
        IpPoolBenchBand *encoders = map->encoderBand();
        IpPoolBenchStrip *strip = encoders->strip();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->squareRect(5).center().toPoint());
        QCOMPARE(strip->selected(), std::optional<int>(5));
        // The address widget may not exist until the band has reacted to the click, so the pointer
        // is tested before its visibility.
        QTRY_VERIFY(encoders->selectedAddress() && encoders->selectedAddress()->isVisible());
        QCOMPARE(encoders->selectedAddress()->address(), QStringLiteral("10.8.0.15"));
        QCOMPARE(encoders->findChild<QLabel *>(QStringLiteral("selectedLabel"))->text(),
                 QStringLiteral("10.8.0.15 · Verified · Encoder"));
        QCOMPARE(encoders->headlineText(), QStringLiteral("Encoders .10–.30 · 1"));

        // From the map's focus the arrows walk the squares and the bands.
        map->setFocus();
        // Focus given to the map ends up on the encoder strip, where the earlier click had left
        // square 5 selected.
        QTRY_VERIFY(strip->hasFocus());
        QTest::keyClick(strip, Qt::Key_Right);
        QCOMPARE(strip->selected(), std::optional<int>(6));
        // Down carries the selected index to the next band. Index 6 does not exist among six
        // decoders, so the selection lands on the last one, index 5.
        QTest::keyClick(strip, Qt::Key_Down);
        IpPoolBenchStrip *decoders = map->decoderBand()->strip();
        QTRY_VERIFY(decoders->hasFocus());
        QCOMPARE(decoders->selected(), std::optional<int>(5));
        QTest::keyClick(decoders, Qt::Key_End);
        // The last square was already selected, so End must leave it there without wrapping round.
        QCOMPARE(decoders->selected(), std::optional<int>(5));
        QTest::keyClick(decoders, Qt::Key_Home);
        QCOMPARE(decoders->selected(), std::optional<int>(0));
        QTest::keyClick(decoders, Qt::Key_Up);
        QTRY_VERIFY(strip->hasFocus());
        // Up brings index 0 along from the decoder band. The encoder band's earlier selection,
        // index 6, is not restored.
        QCOMPARE(strip->selected(), std::optional<int>(0));

        // A rebuilt band without the selected square drops the selection.
        map->setModel(poolModel(10, 30, IpPoolSweepZone::encoderPool));
        QTest::keyClick(strip, Qt::Key_End);
        QCOMPARE(strip->selected(), std::optional<int>(20));
        map->setModel(poolModel(10, 12, IpPoolSweepZone::encoderPool));
        // Index 20 was address .30, and the new pool ends at .12. The selection is dropped and not
        // moved to the nearest square that remains.
        QVERIFY(!strip->selected());
        // The address widget is expected to be gone, a null pointer, and not merely hidden.
        QVERIFY(!encoders->selectedAddress());
    }

    void onePulseRunsOnlyWhileASquarePulses()
    {
        BenchSubnetMapModel model = poolModel(10, 20, IpPoolSweepZone::encoderPool);
        // The one pulsing cell is in the factory band, while the encoder pool has none. This makes
        // it possible to check that a strip without a pulsing square follows the animation too.
        model.factoryEncoderCells << cellAt(QStringLiteral("192.168.1."), 239, IpPoolSweepZone::factoryEncoder,
                                            BenchStage::factoryProvisioning, true);
        BenchWindow w(QSize(800, 600));
        auto *map = w.hold(new IpPoolBenchMap);
        map->setModel(model);
        w.show();
        QVERIFY(map->isPulsing());
        IpPoolBenchStrip *factory = map->factoryBand()->strip();
        // The resting opacity is 1.0, so a value below 0.9 shows that the pulse reaches the strip.
        // The comparison after it can be exact because no events are handled between the two reads
        // and the animation cannot advance.
        QTRY_VERIFY(factory->pulseOpacity() < 0.9);
        // Every strip follows the same animation.
        QCOMPARE(map->encoderBand()->strip()->pulseOpacity(), factory->pulseOpacity());
        QCOMPARE(IpPoolBenchMap::pulseOpacityAt(0), 0.45);
        QCOMPARE(IpPoolBenchMap::pulseOpacityAt(1), 1.0);

        // Only the flag changes and the square stays, so it is the flag that has to stop the
        // animation.
        model.factoryEncoderCells[0].pulse = false;
        map->setModel(model);
        QVERIFY(!map->isPulsing());
        QCOMPARE(map->pulseOpacity(), 1.0);
        // Stopping must bring the opacity back to 1.0, or a square could stay dimmed at whatever
        // point the pulse had reached.
        QCOMPARE(factory->pulseOpacity(), 1.0);
    }

    void mapPicture_data() { test::addBenchWindowRows(); }
    void mapPicture()
    {
        QFETCH(QSize, window);
        ProvisionJob job = test::pairBenchJob();
        job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.80", "10.8.1.10", "10.8.1.80"});
        // The rows give the picture a verified, a provisioned and a failed unit at known
        // addresses. The verified one at .10 is the first address of the encoder pool and so
        // becomes square 0, which is clicked below.
        job.registry = {test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::verified, QStringLiteral("10.8.0.10")),
                        test::registryEntry(2, DeviceRole::decoder, ProvisioningStatus::provisioned, QStringLiteral("10.8.1.10")),
                        test::registryEntry(3, DeviceRole::encoder, ProvisioningStatus::failed, QStringLiteral("10.8.0.11"))};
        BenchLiveContext live;
        live.phase = BenchAutoPhase::provisioning;
        live.provisioningRoles = {DeviceRole::decoder};
        live.decoderLaneIp = job.factoryIpFor(DeviceRole::decoder);
        BenchSubnetMapModel model = BenchLiveMapBuilder::build(job, live, std::nullopt);
        // The banner takes its phase from the model's own live context, so the context is set
        // there as well as being passed to the builder.
        model.liveContext = live;
        BenchWindow w(window);
        auto *map = w.hold(new IpPoolBenchMap);
        map->setModel(model);
        w.show();
        // The verified square selected: its address shows under the band as a link.
        IpPoolBenchStrip *encoders = map->encoderBand()->strip();
        QTest::mouseClick(encoders, Qt::LeftButton, {}, encoders->squareRect(0).center().toPoint());
        QTRY_VERIFY(map->encoderBand()->selectedAddress() && map->encoderBand()->selectedAddress()->isVisible());
        // Square 0 belongs to a verified unit, and its address has to work as a link. This is
        // checked before the screenshot, so the picture shows the finished state.
        QVERIFY(map->encoderBand()->selectedAddress()->isLaunchable());
        w.screenshot(QStringLiteral("bench_auto_map_") + test::sizeName(window));
        QCOMPARE(map->banner()->text(), QStringLiteral("Provisioning"));
    }
};

// QTEST_MAIN supplies main() with the application object that the widgets and applyTheme() need.
// The moc include after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBenchAutoMap)
#include "tst_bench_auto_map.moc"
