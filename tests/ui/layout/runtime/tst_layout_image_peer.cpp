// The image control drawn on the test host and read back at a few pixels: a
// picture whose left half is red and right half blue, from the assets, the
// media library and a loopback web server, with crop, zoom, grey, tint,
// opacity and rounded corners; the placeholders of edit mode and the empty
// box of operate mode; a failed download, and a corrupt download fetched
// once more. Pictures of every case.
#include "core/layout/images/layout_image_store.h"
#include "core/layout/model/component_factory.h"
#include "peers/http_peer.h"
#include "support/test_env.h"
#include "ui/layout/runtime/layout_image.h"
#include "ui/layout/runtime/layout_online_image.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;

namespace {

// One expected colour at one point of the grabbed frame; `at` indexes the grabbed image directly,
// counted from its top left corner.
struct PixelProbe
{
    QPoint at;
    QColor color;
};

// Encodes in memory. PNG is lossless, so the colours painted into the test pictures come back
// exactly and any deviation seen on screen comes from scaling or effects.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Same 200x100 size as the default halves picture, so in the late-answer test only the colour
// tells which of the two is on screen.
QByteArray solidPng(const QColor &color)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(color);
    return pngBytes(image);
}

// The right half takes the remainder, so an odd width leaves no unpainted column: width 5 gives 2
// red and 3 blue.
QByteArray halvesPng(int width = 200, int height = 100)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    // The painter has to let go of the image before it is encoded.
    painter.end();
    return pngBytes(image);
}

// Compares channel by channel and ignores alpha. The tolerance absorbs rounding and smoothing,
// such as 127 against 128 for half of 255, yet stays well below the gap between any two colours
// that one probe has to tell apart.
bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
// Black adds nothing when blended, so a half transparent picture reads as exactly half of its own
// channel values.
const QColor kBackground(0, 0, 0);
const QColor kPlaceholder(0xE0, 0xE0, 0xE0);

} // namespace

// Lets QtTest carry the probe list as a table column. The macro has to stand outside any namespace
// and before the first use of the type in a column.
Q_DECLARE_METATYPE(QList<PixelProbe>)

class TestLayoutImage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestRoot> m_root;
    // Declared after the root whose path it is built on, and therefore destroyed before it.
    std::unique_ptr<LayoutImageStore> m_store;
    HttpPeer m_peer;
    // References handed out by the store in initTestCase(); expand() puts them in place of {local}
    // and {brokenLocal}.
    QString m_localRef;
    QString m_brokenLocalRef;
    // Counts requests for /flaky.png over the whole run and is never reset. Only the first request
    // gets garbage, so a second test using that path would see a good picture at once.
    int m_corruptCalls = 0;

    // Passes a raw pointer to the store, so initTestCase() must have run and the store must
    // outlive each control shown.
    LayoutImageSources sources() { return {m_store.get(), m_root->path() + QStringLiteral("/assets")}; }

    // The control in a black frame of its own size, as the page shows it.
    struct Shown
    {
        std::unique_ptr<QWidget> frame;
        // Owned by the frame as its child widget and gone with it. Moving a Shown leaves both
        // widgets at their addresses, so the pointer stays valid.
        LayoutImage *image;
    };
    // The box sets both the component's size and the widget's. A "width" or "height" among the
    // fields would change only the component, since fields are written over these defaults.
    Shown show(const Json &fields, bool editMode, QSize box = QSize(100, 50))
    {
        Json object = {{"type", "image"}, {"id", "img"}, {"x", 0}, {"y", 0}, {"width", box.width()}, {"height", box.height()}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            object[it.key()] = it.value();
        const ComponentPtr component = createComponentFromJson(object);
        auto frame = std::make_unique<QWidget>();
        frame->setAutoFillBackground(true);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, kBackground);
        frame->setPalette(palette);
        frame->setFixedSize(box);
        // The cast is unchecked and relies on "type" still being "image" after the fields were
        // merged in.
        auto *image = new LayoutImage(*static_cast<ImageComponent *>(component.get()), sources(), editMode, frame.get());
        // No layout manages the frame, so the control is placed by hand. Starting at (0, 0) makes
        // frame coordinates and control coordinates the same.
        image->setGeometry(QRect(QPoint(0, 0), box));
        frame->show();
        return {std::move(frame), image};
    }

    // Works on the raw JSON text before parsing, so replacements must not need escaping. The
    // peer's root address loses its final slash because the rows write their own, as in
    // "{peer}/halves.png". The peer must already be listening.
    QString expand(QString path) const
    {
        return path.replace(QStringLiteral("{peer}"), m_peer.url(QStringLiteral("/")).chopped(1))
            .replace(QStringLiteral("{local}"), m_localRef)
            .replace(QStringLiteral("{brokenLocal}"), m_brokenLocalRef);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_root = std::make_unique<test::TestRoot>();
        m_store = std::make_unique<LayoutImageStore>(m_root->path());
        QDir(m_root->path()).mkpath(QStringLiteral("assets/pictures"));
        QFile asset(m_root->path() + QStringLiteral("/assets/pictures/halves.png"));
        QVERIFY(asset.open(QIODevice::WriteOnly));
        asset.write(halvesPng());
        // Closing flushes the bytes to disk before any control reads the asset.
        asset.close();
        m_localRef = m_store->putLocalBytes(halvesPng(), QStringLiteral("png")).value_or(QString());
        // The store hands out a reference for these bytes too, as the check below demands; the
        // failure is meant to show only when the control decodes them.
        m_brokenLocalRef = m_store->putLocalBytes("not a picture", QStringLiteral("png")).value_or(QString());
        QVERIFY(!m_localRef.isEmpty() && !m_brokenLocalRef.isEmpty());
        QVERIFY(m_peer.listen());
        m_peer.setHandler([this](const test::HttpPeerRequest &request) {
            if (request.target == "/halves.png")
                return HttpPeerReply::text(200, halvesPng(), "image/png");
            // Corrupt the first time, a good picture when fetched again.
            if (request.target == "/flaky.png")
                return HttpPeerReply::text(200, m_corruptCalls++ == 0 ? QByteArray("garbage bytes") : halvesPng(), "image/png");
            // Status and type look right on every request, so only decoding can reveal the
            // failure, and the single retry meets the same garbage.
            if (request.target == "/corrupt.png")
                return HttpPeerReply::text(200, "garbage bytes", "image/png");
            // Serves /gone.png, the path of the two 404 rows.
            return HttpPeerReply::text(404, "missing");
        });
    }

    // Each row gives the component's fields, the mode, the expected pixels and the expected
    // placeholder message; an empty message means that none may be set.
    void cases_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<QList<PixelProbe>>("probes");
        QTest::addColumn<QString>("placeholder");
        // The 200x100 picture lands in the 100x50 box at half size, which puts the colour border
        // at x = 50 and each probe in the middle of its half.
        const QList<PixelProbe> halves{{{25, 25}, kRed}, {{75, 25}, kBlue}};
        QTest::newRow("asset") << R"({"imagePath": "pictures/halves.png", "imageSource": "asset"})" << false << halves << "";
        QTest::newRow("local picture") << R"({"imagePath": "{local}"})" << false << halves << "";
        QTest::newRow("online picture") << R"({"imagePath": "{peer}/halves.png"})" << false << halves << "";
        // The crop is a 100x100 square. Merely fitted inside the box it would be 50 wide with
        // background at x = 5 and x = 95, so blue at both shows that the default fit fills the
        // width.
        QTest::newRow("crop of the right half")
            << R"({"imagePath": "{local}", "crop": {"x": 0.5, "y": 0, "width": 0.5, "height": 1}})" << false
            << QList<PixelProbe>{{{5, 25}, kBlue}, {{95, 25}, kBlue}} << "";
        // Zooming 5 times about the left edge moves the colour border from x = 50 to x = 250,
        // outside the box, so both ends are red.
        QTest::newRow("zoom about the left edge, clamped to 5x")
            << R"({"imagePath": "{local}", "scale": 8, "focalX": 0, "focalY": 0.5})" << false
            << QList<PixelProbe>{{{5, 25}, kRed}, {{95, 25}, kRed}} << "";
        QTest::newRow("zoom 1 with any focal point") << R"({"imagePath": "{local}", "scale": 1, "focalX": 0, "focalY": 0})"
                                                     << false << halves << "";
        // Unscaled, the box shows only source columns 0 to 99, all of them in the red half.
        QTest::newRow("natural size at the top left")
            << R"({"imagePath": "{local}", "fit": "none", "alignment": "topLeft"})" << false
            << QList<PixelProbe>{{{5, 25}, kRed}, {{95, 45}, kRed}} << "";
        // Here the box shows source columns 100 to 199, the blue half.
        QTest::newRow("natural size at the bottom right")
            << R"({"imagePath": "{local}", "fit": "none", "alignment": "bottomRight"})" << false
            << QList<PixelProbe>{{{5, 5}, kBlue}, {{95, 45}, kBlue}} << "";
        // Grey is weighted by channel: red gives 0.2126 * 255 = 54 and blue 0.0722 * 255 = 18. A
        // plain average would make both halves 85.
        QTest::newRow("grey") << R"({"imagePath": "{local}", "grayscale": true})" << false
                              << QList<PixelProbe>{{{25, 25}, QColor(54, 54, 54)}, {{75, 25}, QColor(18, 18, 18)}} << "";
        // The tint is 0xFF00FF00, opaque green. Mixed half and half with grey 54 it gives 27 for
        // red and blue and (54 + 255) / 2, about 155, for green. Tinting before greying would
        // leave no green cast.
        QTest::newRow("grey, then tinted")
            << R"({"imagePath": "{local}", "grayscale": true, "tintColor": 4278255360, "tintStrength": 0.5})" << false
            << QList<PixelProbe>{{{25, 25}, QColor(27, 155, 27)}} << "";
        QTest::newRow("tint without strength") << R"({"imagePath": "{local}", "tintColor": 4278255360, "tintStrength": 0})"
                                               << false << halves << "";
        // Half of 255 over the black frame gives 128.
        QTest::newRow("half opacity") << R"({"imagePath": "{local}", "opacity": 0.5})" << false
                                      << QList<PixelProbe>{{{25, 25}, QColor(128, 0, 0)}, {{75, 25}, QColor(0, 0, 128)}} << "";
        QTest::newRow("opacity above 1") << R"({"imagePath": "{local}", "opacity": 1.7})" << false << halves << "";
        // The corner circle has its centre at (20, 20), and (1, 1) lies about 27 from it, beyond
        // the radius of 20, so the frame shows through there.
        QTest::newRow("rounded corners") << R"({"imagePath": "{local}", "borderRadius": 20})" << false
                                         << QList<PixelProbe>{{{1, 1}, kBackground}, {{98, 48}, kBackground},
                                                              {{25, 25}, kRed}, {{75, 25}, kBlue}}
                                         << "";
        // A negative radius must act as none, hence the probes on the outermost corner pixels.
        QTest::newRow("negative radius") << R"({"imagePath": "{local}", "borderRadius": -4})" << false
                                         << QList<PixelProbe>{{{0, 0}, kRed}, {{99, 49}, kBlue}} << "";
        // A path of blanks counts as empty.
        QTest::newRow("edit: no image") << R"({"imagePath": " "})" << true
                                        << QList<PixelProbe>{{{2, 2}, kPlaceholder}} << "No image";
        QTest::newRow("operate: no image") << R"({"imagePath": ""})" << false
                                           << QList<PixelProbe>{{{2, 2}, kBackground}, {{50, 25}, kBackground}} << "";
        QTest::newRow("edit: online without scheme") << R"({"imagePath": "example.com/a.png", "imageSource": "online"})"
                                                     << true << QList<PixelProbe>{{{2, 2}, kPlaceholder}}
                                                     << "Enter https://… URL";
        QTest::newRow("edit: local without reference") << R"({"imagePath": "photo.png", "imageSource": "local"})" << true
                                                       << QList<PixelProbe>{{{2, 2}, kPlaceholder}}
                                                       << "Choose an image from device";
        QTest::newRow("edit: missing asset") << R"({"imagePath": "pictures/none.png", "imageSource": "asset"})" << true
                                             << QList<PixelProbe>{{{2, 2}, kPlaceholder}} << "Missing asset";
        // Taken literally, this path leads back to an asset that exists. The message therefore
        // shows that leaving the folder is refused, not that the file was absent.
        QTest::newRow("edit: asset outside its folder")
            << R"({"imagePath": "../assets/pictures/halves.png", "imageSource": "asset"})" << true
            << QList<PixelProbe>{{{2, 2}, kPlaceholder}} << "Missing asset";
        QTest::newRow("edit: 404") << R"({"imagePath": "{peer}/gone.png"})" << true
                                   << QList<PixelProbe>{{{2, 2}, kPlaceholder}} << "Failed to load image";
        QTest::newRow("operate: 404") << R"({"imagePath": "{peer}/gone.png"})" << false
                                      << QList<PixelProbe>{{{2, 2}, kBackground}} << "";
        QTest::newRow("edit: corrupt twice") << R"({"imagePath": "{peer}/corrupt.png"})" << true
                                             << QList<PixelProbe>{{{2, 2}, kPlaceholder}} << "Failed to load image";
        QTest::newRow("edit: corrupt local picture") << R"({"imagePath": "{brokenLocal}"})" << true
                                                     << QList<PixelProbe>{{{2, 2}, kPlaceholder}}
                                                     << "Failed to load local image";
        // The placeholder's 0xE0 at half opacity over black gives 0x70, and its corners are cut
        // like a picture's.
        QTest::newRow("edit: placeholder takes the effects")
            << R"({"imagePath": "", "opacity": 0.5, "borderRadius": 20})" << true
            << QList<PixelProbe>{{{1, 1}, kBackground}, {{10, 25}, QColor(0x70, 0x70, 0x70)}} << "No image";
    }
    void cases()
    {
        QFETCH(QString, json);
        QFETCH(bool, editMode);
        QFETCH(QList<PixelProbe>, probes);
        QFETCH(QString, placeholder);
        // The peer is shared by all rows, so its log is emptied before the control can send
        // anything.
        m_peer.clearRecords();
        const Json fields = Json::parse(expand(json).toStdString());
        Shown shown = show(fields, editMode);
        LayoutImageContent *content = shown.image->content();
        // Waits for the end of loading, not for a picture, because many rows end in a placeholder
        // or an empty box.
        QTRY_VERIFY_WITH_TIMEOUT(!content->isLoading(), 10000);
        QCOMPARE(content->placeholderMessage(), placeholder);
        const QImage shot = shown.frame->grab().toImage();
        // Each run of other characters in the row name becomes one underscore: "edit: no image" is
        // saved as layout_image_edit_no_image.
        test::saveScreenshot(shown.frame.get(), QStringLiteral("layout_image_") + QString::fromLatin1(QTest::currentDataTag())
                                                                                       .replace(QRegularExpression("[^A-Za-z0-9]+"), "_"));
        for (const PixelProbe &probe : probes) {
            const QColor seen = shot.pixelColor(probe.at);
            QVERIFY2(near(seen, probe.color),
                     qPrintable(QStringLiteral("at (%1, %2): %3, wanted %4")
                                    .arg(probe.at.x()).arg(probe.at.y()).arg(seen.name(), probe.color.name())));
        }
        // The unexpanded text still holds the file name. Two requests mean the first download and
        // exactly one retry, after which the control gives up.
        if (json.contains(QLatin1String("corrupt.png")))
            QCOMPARE(m_peer.requests().size(), 2);
    }

    void corruptDownloadIsFetchedOnceMore()
    {
        m_peer.clearRecords();
        Shown shown = show({{"imagePath", m_peer.url(QStringLiteral("/flaky.png")).toStdString()}}, true);
        LayoutImageContent *content = shown.image->content();
        QTRY_VERIFY_WITH_TIMEOUT(content->showsPicture(), 10000);
        QCOMPARE(m_peer.requests().size(), 2);
        // One retry was enough: the first answer was garbage and the second the real picture.
        QCOMPARE(content->onlineImage()->errorRetries(), 1);
        QVERIFY(near(shown.frame->grab().toImage().pixelColor(75, 25), kBlue));
    }

    // Checks that the decoded size follows the pixels needed on screen, both when a picture is far
    // larger than its box and when a crop enlarges a part of it.
    void largePicturesAreDecodedAtTheSizeShown()
    {
        const std::optional<QString> big = m_store->putLocalBytes(halvesPng(2000, 1000), QStringLiteral("png"));
        QVERIFY(big);
        Shown shown = show({{"imagePath", big->toStdString()}}, false);
        LayoutImageContent *content = shown.image->content();
        QTRY_VERIFY(content->showsPicture());
        // The natural size remains that of the file even though the decoded picture is smaller.
        QCOMPARE(content->naturalSize(), QSize(2000, 1000));
        const qreal ratio = shown.image->devicePixelRatioF();
        // The bound is the box width in device pixels, with one more allowed for rounding: at most
        // 101 at ratio 1.
        QVERIFY(content->picture().width() <= int(std::ceil(100 * ratio)) + 1);
        // A crop of a tenth needs ten times the detail.
        ImageComponent cropped = content->component();
        // A tenth of the width now fills 100 pixels, so the whole picture has to be decoded about
        // 100 / 0.1 = 1000 wide.
        cropped.crop = ImageCrop(0, 0, 0.1, 0.1);
        shown.image->setComponent(cropped);
        // Read without waiting, so the sharper decode must be finished when setComponent()
        // returns.
        QVERIFY(content->picture().width() >= int(1000 * ratio) - 1);
        QVERIFY(near(shown.frame->grab().toImage().pixelColor(50, 25), kRed));
    }

    void newPathWinsOverALateOne()
    {
        HttpPeer slow;
        QVERIFY(slow.listen());
        bool lateAnswered = false;
        slow.setHandler([&lateAnswered](const test::HttpPeerRequest &request) {
            if (request.target == "/late.png") {
                const QByteArray green = solidPng(Qt::green);
                // The picture is captured by value because the inner function runs 400 ms later,
                // when the handler's locals are gone.
                return HttpPeerReply::after(400, [green, &lateAnswered] {
                    lateAnswered = true;
                    return HttpPeerReply::text(200, green, "image/png");
                });
            }
            return HttpPeerReply::text(200, halvesPng(), "image/png");
        });
        Shown shown = show({{"imagePath", slow.url(QStringLiteral("/late.png")).toStdString()}}, false);
        // Starts from the component on show and changes only the path, so nothing else can cause
        // the reload.
        ImageComponent next = shown.image->content()->component();
        next.imagePath = slow.url(QStringLiteral("/now.png"));
        shown.image->setComponent(next);
        QTRY_VERIFY(shown.image->content()->showsPicture());
        // The late answer comes after the new picture and changes nothing.
        QTRY_VERIFY(lateAnswered);
        // The flag is set while the reply is being built, before its bytes can have reached the
        // control, so the checks must not follow at once.
        test::settle(shown.frame.get());
        // One request for each path: the late download really was started, and the new one was not
        // repeated.
        QCOMPARE(slow.requests().size(), 2);
        QCOMPARE(shown.image->content()->onlineImage()->path(), next.imagePath);
        // Red belongs to the new picture; the late one would be green here.
        QVERIFY(near(shown.frame->grab().toImage().pixelColor(25, 25), kRed));
    }

    void lockBadgeOnlyInEditMode()
    {
        for (const bool edit : {true, false}) {
            Shown shown = show({{"imagePath", m_localRef.toStdString()}, {"locked", true}}, edit, QSize(160, 90));
            QTRY_VERIFY(shown.image->content()->showsPicture());
            QCOMPARE(shown.image->showsLockBadge(), edit);
            // In operate mode the control lets mouse events pass through to what lies beneath; in
            // edit mode it takes them itself, even when locked.
            QCOMPARE(shown.image->testAttribute(Qt::WA_TransparentForMouseEvents), !edit);
            if (edit)
                test::saveScreenshot(shown.frame.get(), QStringLiteral("layout_image_locked_edit"));
        }
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestLayoutImage)
#include "tst_layout_image_peer.moc"
