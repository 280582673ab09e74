// The sizing of images and stream previews behind the Size card and the
// crop fields: a height typed alone coupled to the locked ratio, the ratio a
// lock stores, the exact pixel size, the aspect resets of both kinds, and
// the crop read, clamped or cleared from the four field texts.
#include "ui/layout/editor/property_panel/image_sizing.h"
#include "support/ui/widget_steps.h"
#include "ui/widgets/number_field.h"

#include <QTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Calls the ImageSizing functions directly, with no property panel on screen. The helpers build an
// image or a stream and wrap it in an edit target; updateImage() and updateRtsp() then apply a set
// of changes and report the new component to this sink, where the test reads its size. The
// functions for the ratio, the aspect reset and the crop return values, which are compared as they
// are, as text, or after going through such an update.
class SizingRecordingSink : public EditSink
{
public:
    // Both component calls add to the one list and answer true, so a test can count the reports
    // without knowing which of the two was used.
    bool componentUpdated(ComponentPtr component) override
    {
        reported << component;
        return true;
    }
    bool componentsUpdated(QList<ComponentPtr> components) override
    {
        reported << components;
        return true;
    }
    // Groups are refused and not recorded; the targets built here hold a single component.
    bool groupUpdated(ButtonGroup) override { return false; }

    QList<ComponentPtr> reported;
};

// An empty ratio means that none is stored yet, which is not the same as a ratio of 0.
std::shared_ptr<ImageComponent> sizedImage(double width, double height, bool locked, std::optional<double> ratio)
{
    auto image = std::make_shared<ImageComponent>(QStringLiteral("img"), QStringLiteral("https://x/a.png"), 10, 10,
                                                  width, height);
    image->lockAspectRatio = locked;
    image->aspectRatio = ratio;
    return image;
}

// Takes no lock argument: the reset test sends the lock in with its changes.
std::shared_ptr<RTSPComponent> sizedStream(double width, double height, std::optional<double> ratio)
{
    auto stream = std::make_shared<RTSPComponent>(QStringLiteral("cam"), StreamUrlMap(), 0, 0, width, height);
    stream->aspectRatio = ratio;
    return stream;
}

// The one component is at once the selected one, the whole selection and the whole page, so the
// three parts of the target agree.
EditTarget sizingTarget(const ComponentPtr &component)
{
    EditTarget target;
    target.selectedComponent = component;
    target.pageComponents = {component};
    target.selectedComponents = {component};
    return target;
}

// Data rows hold plain doubles, so a negative number stands for "absent". Zero remains a real
// value, which the row with a stored ratio of 0 needs.
std::optional<double> optionalSide(double value)
{
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

} // namespace

class PropertyPanelImageSizingTest : public QObject
{
    Q_OBJECT

private slots:
    // A negative side in a row stands for "not given".
    void imageSides_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<double>("givenWidth");
        QTest::addColumn<double>("givenHeight");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // The box is 300 x 100 with a ratio of 3, so a height of 50 typed alone gives a width of
        // 50 * 3 = 150.
        QTest::newRow("height alone follows the ratio") << true << -1.0 << 50.0 << 150.0 << 50.0;
        // The height is raised to 20 before the width is taken from it: 20 * 3 = 60. Raising each
        // side separately would give 20 x 20 and lose the ratio.
        QTest::newRow("both sides at least 20") << true << -1.0 << 5.0 << 60.0 << 20.0;
        // The minimum of 20 belongs to the coupling; without the lock the height stays 5 and the
        // width 300.
        QTest::newRow("unlocked height unchanged") << false << -1.0 << 5.0 << 300.0 << 5.0;
        // With both sides given nothing is derived, so 10 x 5 is kept although it breaks both the
        // ratio and the minimum.
        QTest::newRow("both given unchanged") << true << 10.0 << 5.0 << 10.0 << 5.0;
        // The coupling runs from height to width only: a width of 90 leaves the height at 100, not
        // 30.
        QTest::newRow("width alone not coupled") << true << 90.0 << -1.0 << 90.0 << 100.0;
    }
    void imageSides()
    {
        QFETCH(bool, locked);
        QFETCH(double, givenWidth);
        QFETCH(double, givenHeight);
        QFETCH(double, width);
        QFETCH(double, height);
        SizingRecordingSink sink;
        ImageComponent::Changes changes;
        changes.width = optionalSide(givenWidth);
        changes.height = optionalSide(givenHeight);
        QVERIFY(ImageSizing::updateImage(sizingTarget(sizedImage(300, 100, locked, 3.0)), sink, changes));
        QCOMPARE(sink.reported.size(), 1);
        QCOMPARE(sink.reported.first()->width, width);
        QCOMPARE(sink.reported.first()->height, height);
        QCOMPARE(sink.reported.first()->id, QStringLiteral("img"));
    }

    void otherKindsAreLeftAlone()
    {
        SizingRecordingSink sink;
        ImageComponent::Changes imageChanges;
        imageChanges.height = 50;
        RTSPComponent::Changes streamChanges;
        streamChanges.height = 50;
        // The calls are crossed on purpose, a stream for the image update and an image for the
        // stream update. Each must answer false and report nothing.
        QVERIFY(!ImageSizing::updateImage(sizingTarget(sizedStream(300, 100, 3.0)), sink, imageChanges));
        QVERIFY(!ImageSizing::updateRtsp(sizingTarget(sizedImage(300, 100, true, 3.0)), sink, streamChanges));
        QVERIFY(sink.reported.isEmpty());
    }

    void lockStoresRatio_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("ratio");
        // The test uses a width of 200, so the ratio taken from the box is 200 / 50 = 4.
        QTest::newRow("no ratio stored") << true << -1.0 << 50.0 << "4.0000";
        // A stored 0 is no usable ratio and is treated like a missing one.
        QTest::newRow("ratio 0 replaced") << true << 0.0 << 50.0 << "4.0000";
        // An empty text means there is nothing new to store; the 2.0 stays although the box itself
        // has a ratio of 4.
        QTest::newRow("stored ratio kept") << true << 2.0 << 50.0 << "";
        // A height of 0 gives no ratio to divide out, so the lock stores none.
        QTest::newRow("flat box keeps none") << true << -1.0 << 0.0 << "";
        QTest::newRow("unlocking stores nothing") << false << -1.0 << 50.0 << "";
    }
    void lockStoresRatio()
    {
        QFETCH(bool, locked);
        QFETCH(double, stored);
        QFETCH(double, height);
        QFETCH(QString, ratio);
        const std::optional<double> got = ImageSizing::ratioStoredOnLock(200, height, optionalSide(stored), locked);
        QCOMPARE(got ? ImageSizing::ratioText(*got) : QString(), test::inLocaleWriting(ratio));
    }

    void originalSizeTakesPixels()
    {
        SizingRecordingSink sink;
        ImageComponent::Changes changes;
        changes.width = 1920;
        changes.height = 1080;
        changes.aspectRatio = ImageSizing::pixelRatio(1920, 1080);
        changes.lockAspectRatio = true;
        // Width, height, ratio and lock arrive in one update. Since both sides are given, the new
        // lock does not recompute either of them.
        QVERIFY(ImageSizing::updateImage(sizingTarget(sizedImage(300, 100, false, std::nullopt)), sink, changes));
        const auto image = std::static_pointer_cast<ImageComponent>(sink.reported.first());
        QCOMPARE(image->width, 1920.0);
        QCOMPARE(image->height, 1080.0);
        QVERIFY(image->lockAspectRatio);
        // 1920 / 1080 is compared as text with four decimals, so the endless fraction needs no
        // tolerance.
        QCOMPARE(ImageSizing::ratioText(*image->aspectRatio), shownNumber(1.7778, 4));
    }

    void imageAspectResetFromPixels()
    {
        const double ratio = ImageSizing::pixelRatio(800, 600);
        SizingRecordingSink sink;
        ImageComponent::Changes changes;
        changes.aspectRatio = ratio;
        changes.lockAspectRatio = true;
        // Only the height is sent: 800 / 600 = 1.3333, and 400 / 1.3333 = 300. Taking the width
        // back from that height gives 400 again, so the box keeps its width.
        changes.height = 400 / ratio;
        QVERIFY(ImageSizing::updateImage(sizingTarget(sizedImage(400, 100, false, std::nullopt)), sink, changes));
        QCOMPARE(ImageSizing::sizeText(sink.reported.first()->height), QStringLiteral("300"));
        QCOMPARE(ImageSizing::sizeText(sink.reported.first()->width), QStringLiteral("400"));
        QCOMPARE(ImageSizing::ratioText(ratio), shownNumber(1.3333, 4));
        // Pixels without a height give the ratio 1, which avoids a division by zero.
        QCOMPARE(ImageSizing::pixelRatio(800, 0), 1.0);
    }

    void streamAspectReset_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("askedHeight");
        QTest::addColumn<double>("boxWidth");
        QTest::addColumn<double>("boxHeight");
        // A height of 0 gives no ratio and none is stored, so 16:9 is used: 320 * 9 / 16 = 180.
        QTest::newRow("16:9 when nothing is known") << 320.0 << 0.0 << -1.0 << 180.0 << 320.0 << 180.0;
        QTest::newRow("the box's own ratio") << 300.0 << 100.0 << -1.0 << 100.0 << 300.0 << 100.0;
        // The stored 16:9 goes before the box's own 30 / 50. It asks for 30 * 9 / 16 = 16.875,
        // which the update raises to 20, widening the box to 20 * 16 / 9, about 35.6.
        QTest::newRow("narrow box held at 20 high") << 30.0 << 50.0 << 16.0 / 9.0 << 16.875 << 320.0 / 9.0 << 20.0;
    }
    void streamAspectReset()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, stored);
        QFETCH(double, askedHeight);
        QFETCH(double, boxWidth);
        QFETCH(double, boxHeight);
        const ImageSizing::AspectReset reset = ImageSizing::rtspAspectReset(width, height, optionalSide(stored));
        // The height is checked before the update, because the reset itself does not apply the
        // minimum of 20; updateRtsp() does.
        QCOMPARE(reset.height, askedHeight);
        SizingRecordingSink sink;
        RTSPComponent::Changes changes;
        changes.aspectRatio = reset.ratio;
        changes.lockAspectRatio = true;
        changes.height = reset.height;
        QVERIFY(ImageSizing::updateRtsp(sizingTarget(sizedStream(width, height, optionalSide(stored))), sink, changes));
        QCOMPARE(sink.reported.first()->width, boxWidth);
        QCOMPARE(sink.reported.first()->height, boxHeight);
        QVERIFY(static_cast<const RTSPComponent &>(*sink.reported.first()).lockAspectRatio);
    }

    void cropFromFields_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("reading");
        QTest::addColumn<QStringList>("shown");
        // The enum values travel through the table as int, and the test casts the result the same
        // way.
        const int window = int(ImageSizing::CropReading::window);
        const int whole = int(ImageSizing::CropReading::whole);
        const int unreadable = int(ImageSizing::CropReading::unreadable);
        // The corner stays and the size gives way: from 0.5 only 0.5 is left up to the edge, so
        // 0.8 becomes 0.5.
        QTest::newRow("shortened to fit") << QStringList{"0.5", "0.5", "0.8", "0.8"} << window
                                          << QStringList{"0.50", "0.50", "0.50", "0.50"};
        QTest::newRow("whole picture clears") << QStringList{"0", "0", "1", "1"} << whole << QStringList();
        // A width of 0.00005 is too thin to count as a window and is read like the whole picture,
        // so the crop is cleared.
        QTest::newRow("sliver clears") << QStringList{"0", "0", "0.00005", "1"} << whole << QStringList();
        // Blanks are ignored, -1 becomes 0, and the height of 7 is cut to 1 - 0.25 = 0.75.
        QTest::newRow("clamped into the picture") << QStringList{" -1 ", "0.25", "0.5", "7"} << window
                                                  << QStringList{"0.00", "0.25", "0.50", "0.75"};
        // One unreadable text spoils the whole reading. It is reported apart from "whole", so that
        // a typing error is not taken for a wish to clear the crop.
        QTest::newRow("letters restore") << QStringList{"0.1", "abc", "0.5", "0.5"} << unreadable << QStringList();
        QTest::newRow("empty restores") << QStringList{"0.1", "0.1", "", "0.5"} << unreadable << QStringList();
    }
    void cropFromFields()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, reading);
        QFETCH(QStringList, shown);
        const ImageSizing::CropFromFields got =
            ImageSizing::cropFromFieldTexts(texts.at(0), texts.at(1), texts.at(2), texts.at(3));
        QCOMPARE(int(got.reading), reading);
        // Stays empty when there is no crop, which matches the rows that expect an empty list.
        QStringList cropTexts;
        if (got.crop)
            cropTexts = {ImageSizing::cropText(got.crop->x()), ImageSizing::cropText(got.crop->y()),
                         ImageSizing::cropText(got.crop->width()), ImageSizing::cropText(got.crop->height())};
        QCOMPARE(cropTexts, test::inLocaleWriting(shown));
    }
};

QTEST_MAIN(PropertyPanelImageSizingTest)
#include "tst_property_panel_image_sizing.moc"
