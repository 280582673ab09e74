// Reading an image component's picture for the editor: the provider of each
// source and its refusals, the natural size of an asset, a local picture and
// an online picture from a loopback web server, a probe that ends at its
// time-out when the server never answers, and the aspect-locked box while a
// side is typed or a corner dragged.
#include "core/layout/images/image_aspect.h"
#include "core/layout/images/layout_image_provider.h"
#include "core/layout/images/layout_image_store.h"
#include "peers/http_peer.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;

// Needed to carry these types as QTest data columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(kelzo::layout::ImageAspectResizeResult)

namespace {

// Encodes a plain picture of a known size in memory, so that the tests can compare the probed size
// with the numbers they passed in.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

HttpPeerReply png(const QByteArray &bytes)
{
    return HttpPeerReply::text(200, bytes, "image/png");
}

} // namespace

// Each test row gets a fresh root folder and store from init, and cleanup removes them, so a
// picture stored by one row is not there for the next.
class TestLayoutImageProbe : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestRoot> m_root;
    // Built on the folder of m_root and therefore released before it.
    std::unique_ptr<LayoutImageStore> m_store;

    // Hands out a bare pointer to the store, so the result must not be used after cleanup.
    LayoutImageSources sources() { return {m_store.get(), m_root->path() + QStringLiteral("/assets")}; }

private Q_SLOTS:
    // The asset folder has to be made first, because QFile creates a file but not its directories.
    // The asset is 40 by 10, the size that probesEachSource expects.
    void init()
    {
        m_root = std::make_unique<test::TestRoot>();
        m_store = std::make_unique<LayoutImageStore>(m_root->path());
        QDir(m_root->path()).mkpath(QStringLiteral("assets/pictures"));
        QFile asset(m_root->path() + QStringLiteral("/assets/pictures/logo.png"));
        QVERIFY(asset.open(QIODevice::WriteOnly));
        asset.write(pngOf(40, 10));
    }
    void cleanup()
    {
        m_store.reset();
        m_root.reset();
    }

    // The source is passed as an int and cast back in the test, as the enum is not declared as a
    // metatype here.
    void providerRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("error");
        QTest::newRow("online without scheme") << "example.com/a.png" << int(ImageSource::online) << "invalid network path";
        QTest::newRow("local without reference") << "photo.png" << int(ImageSource::local) << "invalid local image ref";
        QTest::newRow("bare local prefix") << "kv2local:" << int(ImageSource::local) << "invalid local image ref";
        // 64 digits make a well-formed reference, so this row gets past the format check and fails
        // only because nothing is stored under it. The shorter "00ff" is refused as malformed.
        const QString unstored = QStringLiteral("kv2local:") + QString(64, u'0');
        QTest::newRow("local not stored") << unstored << int(ImageSource::local)
                                          << QStringLiteral("Layout image not cached: ") + unstored;
        QTest::newRow("short local hash") << "kv2local:00ff" << int(ImageSource::local) << "invalid local image ref";
        QTest::newRow("typed path after the prefix") << "kv2local:../x.png" << int(ImageSource::local)
                                                     << "invalid local image ref";
    }
    // The same refusal shows in two ways: the provider throws with an exact message, while the
    // probe swallows it and returns no size.
    void providerRefusals()
    {
        QFETCH(QString, path);
        QFETCH(int, source);
        QFETCH(QString, error);
        try {
            test::waitTask(layoutImageProvider(sources(), path, ImageSource(source)));
            QFAIL("no error");
        } catch (const LayoutImageError &e) {
            QCOMPARE(e.message(), error);
        }
        QCOMPARE(test::waitTask(probeImageIntrinsicSize(sources(), path, ImageSource(source))),
                 std::optional<ImageIntrinsicSize>());
    }

    // What counts is where the name leads and not whether it contains dots: a ".." that stays
    // below the asset root is accepted.
    void assetNamesStayInsideTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("nested") << "pictures/logo.png" << true;
        QTest::newRow("dot segment inside") << "pictures/../pictures/logo.png" << true;
        QTest::newRow("climbs out") << "../secret.png" << false;
        // The first ".." only cancels "pictures"; the second one leaves the root.
        QTest::newRow("climbs out later") << "pictures/../../secret.png" << false;
        QTest::newRow("absolute") << "/etc/hosts" << false;
        // A leading ":/" would make Qt open a built-in resource instead of a file in the folder.
        QTest::newRow("resource") << ":/logo.png" << false;
        QTest::newRow("blank") << "  " << false;
    }
    void assetNamesStayInsideTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const auto file = layoutAssetFilePath(sources().assetRoot, name);
        QCOMPARE(file.has_value(), accepted);
        // The slash is part of the prefix, so a neighbouring folder whose name merely begins with
        // "assets" would not pass.
        if (file)
            QVERIFY(file->startsWith(sources().assetRoot + QLatin1Char('/')));
    }

    // Compares the natural size from all three sources with the size that was encoded, and expects
    // no size, without an exception, where there is no readable picture.
    void probesEachSource()
    {
        HttpPeer peer;
        QVERIFY(peer.listen());
        peer.setHandler([](const test::HttpPeerRequest &request) {
            if (request.target == "/wide.png")
                return png(pngOf(64, 16));
            // Status and content type both claim a picture, so only decoding the body can reveal
            // that it is none.
            if (request.target == "/broken.png")
                return HttpPeerReply::text(200, "not a picture at all", "image/png");
            return HttpPeerReply::text(404, "missing");
        });
        // The store returns the reference under which the picture is found again; the table below
        // uses it as the path.
        const std::optional<QString> local = m_store->putLocalBytes(pngOf(12, 30), QStringLiteral("png"));
        QVERIFY(local);

        const struct {
            QString path;
            ImageSource source;
            std::optional<ImageIntrinsicSize> size;
        } cases[] = {
            {QStringLiteral("pictures/logo.png"), ImageSource::asset, ImageIntrinsicSize{40, 10}},
            {QStringLiteral("pictures/none.png"), ImageSource::asset, std::nullopt},
            {*local, ImageSource::local, ImageIntrinsicSize{12, 30}},
            {peer.url(QStringLiteral("/wide.png")), ImageSource::online, ImageIntrinsicSize{64, 16}},
            {peer.url(QStringLiteral("/broken.png")), ImageSource::online, std::nullopt},
            {peer.url(QStringLiteral("/gone.png")), ImageSource::online, std::nullopt},
        };
        for (const auto &c : cases) {
            // The leading blanks check that the probe trims the path before using it, for each
            // source.
            const auto size = test::waitTask(probeImageIntrinsicSize(sources(), QStringLiteral("  ") + c.path, c.source));
            QVERIFY2(size == c.size, qPrintable(c.path));
        }
    }

    // The server accepts the request and never answers, so only the probe's own limit of 300 ms
    // can end it. The 10 s of the outer wait are just a safety net for the test.
    void probeEndsAtItsTimeout()
    {
        HttpPeer peer;
        QVERIFY(peer.listen());
        peer.setDefaultReply(HttpPeerReply::stall());
        QElapsedTimer clock;
        clock.start();
        const auto size = test::waitTask(probeImageIntrinsicSize(sources(), peer.url(QStringLiteral("/slow.png")),
                                                                 ImageSource::online, std::chrono::milliseconds(300)),
                                         std::chrono::milliseconds(10000));
        QCOMPARE(size, std::optional<ImageIntrinsicSize>());
        // Ended by its own time-out, long before the download's 30 s.
        QVERIFY(clock.elapsed() < 10000);
        // Exactly one request shows that the server was reached, so the empty result is not an
        // early refusal, and that the probe did not try again.
        QCOMPARE(peer.requests().size(), 1);
    }

    // The ratio is width divided by height. A new width leads, then a new height, then the current
    // height. With a usable ratio both sides are at least 20; without one the values are taken as
    // they are.
    void aspectOfATypedSide_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("currentWidth");
        QTest::addColumn<double>("currentHeight");
        QTest::addColumn<std::optional<double>>("newWidth");
        QTest::addColumn<std::optional<double>>("newHeight");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        const std::optional<double> none;
        // 10 / 2 gives a height of 5. Each side is then raised to 20 on its own, so this small box
        // no longer keeps the ratio.
        QTest::newRow("width leads, both clamped") << 2.0 << 100.0 << 50.0 << std::optional(10.0) << none << 20.0 << 20.0;
        QTest::newRow("width leads") << 2.0 << 100.0 << 50.0 << std::optional(300.0) << none << 300.0 << 150.0;
        QTest::newRow("height given") << 0.5 << 10.0 << 10.0 << none << std::optional(100.0) << 50.0 << 100.0;
        // With nothing typed the current height leads: 30 * 4 = 120, and the current width of 10
        // is ignored.
        QTest::newRow("current height") << 4.0 << 10.0 << 30.0 << none << none << 120.0 << 30.0;
        // The height of 5 stays below the minimum of 20, as there is no clamping without a ratio.
        QTest::newRow("no ratio keeps the current width") << 0.0 << 7.0 << 9.0 << none << std::optional(5.0) << 7.0 << 5.0;
        QTest::newRow("negative ratio, unclamped") << -1.0 << 7.0 << 9.0 << std::optional(3.0) << none << 3.0 << 9.0;
    }
    void aspectOfATypedSide()
    {
        QFETCH(double, ratio);
        QFETCH(double, currentWidth);
        QFETCH(double, currentHeight);
        QFETCH(std::optional<double>, newWidth);
        QFETCH(std::optional<double>, newHeight);
        QFETCH(double, width);
        QFETCH(double, height);
        // The last two fields are the position, which stays 0 here because typing a side does not
        // move the box.
        QCOMPARE(coupleImageDimensions(ratio, currentWidth, currentHeight, newWidth, newHeight),
                 (ImageAspectResizeResult{width, height, 0, 0}));
    }

    // The corner opposite the handle stays fixed. The start box has its right edge at 300 and its
    // bottom edge at 200, and the new position is counted back from those edges for handles on the
    // left or top.
    void aspectOfADraggedCorner_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("proposedWidth");
        QTest::addColumn<ImageAspectResizeResult>("box");
        // Start box (100, 100, 200, 100) in every row.
        QTest::newRow("top left, height floor") << "topLeft" << 2.0 << 30.0 << ImageAspectResizeResult{40, 20, 260, 180};
        // The left edge stays at 100, and the top moves to 200 - 150 = 50.
        QTest::newRow("top right") << "topRight" << 2.0 << 300.0 << ImageAspectResizeResult{300, 150, 100, 50};
        QTest::newRow("bottom left") << "bottomLeft" << 2.0 << 100.0 << ImageAspectResizeResult{100, 50, 200, 100};
        QTest::newRow("bottom right") << "bottomRight" << 0.5 << 50.0 << ImageAspectResizeResult{50, 100, 100, 100};
        // An unknown handle leaves the position alone, as bottomRight does. The width of 10 is
        // still raised to 20.
        QTest::newRow("unknown handle") << "middle" << 1.0 << 10.0 << ImageAspectResizeResult{20, 20, 100, 100};
        // Without a ratio both proposed sides pass through, and the box does not move even though
        // the handle is topLeft.
        QTest::newRow("no ratio") << "topLeft" << 0.0 << 33.0 << ImageAspectResizeResult{33, 77, 100, 100};
    }
    void aspectOfADraggedCorner()
    {
        QFETCH(QString, handle);
        QFETCH(double, ratio);
        QFETCH(double, proposedWidth);
        QFETCH(ImageAspectResizeResult, box);
        // 77 is the proposed height. It shows only in the row without a ratio; in the others the
        // height is derived from the width.
        QCOMPARE(applyImageAspectLock(handle, ratio, proposedWidth, 77, 100, 100, 200, 100), box);
    }
};

QTEST_MAIN(TestLayoutImageProbe)
#include "tst_layout_image_probe_peer.moc"
