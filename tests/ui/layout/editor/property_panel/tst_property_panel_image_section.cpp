// The image card beside a real editing canvas: the URL field's rules for a
// local picture, an online URL and an asset path, "Clear image", the
// alignment shown only for the fits that use it, the crop's "Reset", and the
// zoom and radius fields' accepted values, and the style sliders.
#include "tst_property_panel_sections.h"
#include "ui/widgets/number_field.h"
#include "ui/base/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// Drives the image card of a property panel that sits next to an editing canvas, and compares what
// the layout stores with what the card shows. init() opens the fixture and selects "img" before
// each test, and cleanup() drops the host afterwards, so no edit reaches the next test. Edits go
// in through the panel's fields, pickers, buttons and sliders, and results are read back through
// image(). Many checks wait with the QTRY_ macros, because a stored value or a rebuilt card may
// appear only after the event loop has run.
class PropertyPanelImageSectionTest : public QObject
{
    Q_OBJECT

    test::SectionPanel m_ui;

    PropertyPanel &panel() { return m_ui.panel(); }
    template <typename T = QWidget>
    T *shown(const QString &name) { return m_ui.shown<T>(name); }
    // Looks the component up by its id on each call, so a check sees the state after the latest
    // edit and not an object held from before it. The cast gives null if "img" is missing or of
    // another kind.
    std::shared_ptr<ImageComponent> image() { return std::dynamic_pointer_cast<ImageComponent>(m_ui.host->stored("img")); }
    // Stands in for the user's typing: setText() alone does not emit textEdited, which Qt keeps
    // for edits by the user, so the signal is sent by hand. The QVERIFY leaves only this helper,
    // and the calling test goes on to its own checks.
    void typeLine(const QString &key, const QString &text)
    {
        QLineEdit *field = panel().lineField(key);
        QVERIFY(field);
        field->setText(text);
        emit field->textEdited(text);
    }
    void choose(const QString &name, const QString &label)
    {
        auto *box = shown<QComboBox>(name);
        QVERIFY(box);
        const int index = box->findText(label);
        // findText() gives -1 for a label the box does not offer, so a renamed entry fails here
        // and does not clear the box.
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which belongs to a choice by the user, so
        // it is sent as well.
        emit box->activated(index);
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_ui.open(test::propertyPanelLayoutText());
        m_ui.host->controller().selectOnlyComponent(QStringLiteral("img"));
        // The card may come up after the selection has been handled; waiting here lets each test
        // use its widgets at once.
        QTRY_VERIFY(shown(QStringLiteral("imageCard")));
    }
    void cleanup() { m_ui.host.reset(); }

    void urlFieldKeepsALocalPictureUntilAUrlCame()
    {
        const QString localPath = image()->imagePath;
        QCOMPARE(image()->imageSource, ImageSource::local);
        // A local picture's path is kept out of the URL field; the note tells the user where the
        // picture comes from instead.
        QCOMPARE(panel().fieldText(QStringLiteral("img_url")), QString());
        QVERIFY(shown(QStringLiteral("imageLocalNote")));
        // While the picture is local, a text that is no URL changes nothing. A half-typed address
        // would otherwise throw the picture away.
        typeLine(QStringLiteral("img_url"), QStringLiteral("photo.png"));
        QCOMPARE(image()->imagePath, localPath);

        // The blanks around the address are cut off before it is stored, and a full URL turns the
        // source from local to online.
        typeLine(QStringLiteral("img_url"), QStringLiteral(" https://example.com/b.png "));
        QTRY_COMPARE(image()->imagePath, QStringLiteral("https://example.com/b.png"));
        QCOMPARE(image()->imageSource, ImageSource::online);

        // The same sort of text as "photo.png" above is now accepted as an asset path, because the
        // picture is no longer local.
        typeLine(QStringLiteral("img_url"), QStringLiteral("pictures/a.png"));
        QTRY_COMPARE(image()->imageSource, ImageSource::asset);
        QCOMPARE(image()->imagePath, QStringLiteral("pictures/a.png"));

        // An emptied field stores an empty path with the source online, and with no picture left
        // "Clear image" goes away.
        typeLine(QStringLiteral("img_url"), QString());
        QTRY_COMPARE(image()->imagePath, QString());
        QCOMPARE(image()->imageSource, ImageSource::online);
        QTRY_VERIFY(!shown(QStringLiteral("clearImage")));
    }

    void clearImageEmptiesEverything()
    {
        QPushButton *clear = shown<QPushButton>(QStringLiteral("clearImage"));
        QVERIFY(clear);
        clear->click();
        QTRY_COMPARE(image()->imagePath, QString());
        // "No image" has no source value of its own: it is online with an empty path, the same
        // state that emptying the URL field gives.
        QCOMPARE(image()->imageSource, ImageSource::online);
        QCOMPARE(panel().fieldText(QStringLiteral("img_url")), QString());
        QTRY_VERIFY(!shown(QStringLiteral("clearImage")));
        QVERIFY(!shown(QStringLiteral("imageSourceSize")));
    }

    void alignmentOnlyForTheFitsThatUseIt()
    {
        // Set before the fits are tried, so that the end of the test can tell whether hiding the
        // picker loses the choice.
        choose(QStringLiteral("imageAlignmentPicker"), QStringLiteral("Bottom right"));
        QTRY_COMPARE(image()->alignment, ImageAlignment::bottomRight);
        for (const QString &fit : {QStringLiteral("Fill (stretch)"), QStringLiteral("Fit width"), QStringLiteral("Fit height")}) {
            choose(QStringLiteral("imageFitPicker"), fit);
            QTRY_VERIFY(!shown(QStringLiteral("imageAlignmentPicker")));
        }
        choose(QStringLiteral("imageFitPicker"), QStringLiteral("Scale down"));
        QTRY_VERIFY(shown<QComboBox>(QStringLiteral("imageAlignmentPicker")));
        // The picker is back with the earlier choice, so the three fits that hid it did not reset
        // the alignment.
        QCOMPARE(shown<QComboBox>(QStringLiteral("imageAlignmentPicker"))->currentText(), QStringLiteral("Bottom right"));
        QCOMPARE(image()->fit, ImageFit::scaleDown);
    }

    void cropResetOnlyWhileCropped()
    {
        QVERIFY(!shown(QStringLiteral("resetCrop")));
        const QStringList keys{"img_cropX", "img_cropY", "img_cropW", "img_cropH"};
        const QStringList typed{"0.1", "0.2", "0.5", "0.5"};
        // Only the texts are set here, without textEdited; the call below then reads the four
        // fields together as one crop. 0.1 + 0.5 and 0.2 + 0.5 stay below 1, so the window lies
        // inside the picture.
        for (qsizetype i = 0; i < keys.size(); ++i)
            panel().lineField(keys.at(i))->setText(typed.at(i));
        panel().applyImageCropFromFields();
        QTRY_VERIFY(image()->activeCrop());
        QTRY_VERIFY(shown<QPushButton>(QStringLiteral("resetCrop")));
        shown<QPushButton>(QStringLiteral("resetCrop"))->click();
        QTRY_VERIFY(!image()->activeCrop());
        // Without a crop the width field reads 1.00, the whole picture, and is not left empty.
        QCOMPARE(panel().fieldText(QStringLiteral("img_cropW")), shownNumber(1.00, 2));
        QTRY_VERIFY(!shown(QStringLiteral("resetCrop")));
    }

    void numberFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // The rows show two ways to treat a number out of range: a scale of 0 or -2 is dropped and
        // the old 1.0 stays, while a focal point of 1.5 is held at the limit 1.0. An "ignored" row
        // expects the value from before the typing.
        QTest::newRow("scale 0 ignored") << "img_scale" << "0" << 1.0;
        QTest::newRow("scale -2 ignored") << "img_scale" << "-2" << 1.0;
        QTest::newRow("scale 2.5") << "img_scale" << "2.5" << 2.5;
        QTest::newRow("focal 1.5 held at 1") << "img_focalX" << "1.5" << 1.0;
        QTest::newRow("focal letters ignored") << "img_focalY" << "left" << 0.5;
        QTest::newRow("radius 0 accepted") << "img_borderRadius" << "0" << 0.0;
        QTest::newRow("radius -1 ignored") << "img_borderRadius" << "-1" << 0.0;
        QTest::newRow("radius 12") << "img_borderRadius" << "12" << 12.0;
    }
    void numberFields()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        typeLine(key, typed);
        // A key other than the three named here is read as the border radius, so a row for a new
        // field needs its own branch.
        const auto value = [&] {
            const auto now = image();
            return key == QLatin1String("img_scale")    ? now->scale
                   : key == QLatin1String("img_focalX") ? now->focalX
                   : key == QLatin1String("img_focalY") ? now->focalY
                                                        : now->borderRadius;
        };
        QTRY_COMPARE(value(), stored);
    }

    void slidersStepByKeyAndApplyADragWhereItEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opacity");
        QTest::newRow("opacity") << "imageOpacity" << true;
        QTest::newRow("tint strength") << "imageTintStrength" << false;
    }
    void slidersStepByKeyAndApplyADragWhereItEnds()
    {
        QFETCH(QString, name);
        QFETCH(bool, opacity);
        const auto stored = [&] { return opacity ? image()->opacity : image()->tintStrength; };
        const double start = stored();
        // One key press moves the value by 0.05, down for opacity and up for the tint strength.
        const int step = opacity ? -1 : 1;
        auto *slider = shown<QSlider>(name);
        QVERIFY(slider);
        // A widget gets the keyboard focus only in an active window, so the window is activated
        // first.
        m_ui.host->activate();
        slider->setFocus();
        QTest::keyClick(slider, opacity ? Qt::Key_Left : Qt::Key_Right);
        QTRY_COMPARE(stored(), start + step * 0.05);

        // A drag by the mouse: the value shows while it lasts and applies at its end.
        QTRY_VERIFY((slider = shown<QSlider>(name)) != nullptr);
        // setSliderDown() puts the slider in the state a held mouse button gives it, so the value
        // set next counts as part of a drag.
        slider->setSliderDown(true);
        slider->setValue(10);
        // Position 10 stands for 10 * 0.05 = 0.5, but the store still holds the result of the key
        // press; only the label has moved on.
        QCOMPARE(stored(), start + step * 0.05);
        if (opacity)
            QCOMPARE(shown<QLabel>(QStringLiteral("imageOpacityValue"))->text(), shownNumber(0.50, 2));
        // The release ends the drag, and now the 0.5 is stored.
        slider->setSliderDown(false);
        QTRY_COMPARE(stored(), 0.5);
    }
};

QTEST_MAIN(PropertyPanelImageSectionTest)
#include "tst_property_panel_image_section.moc"
