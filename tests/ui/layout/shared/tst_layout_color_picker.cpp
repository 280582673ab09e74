// The layout colour picker: hex text both ways, hue, saturation and
// brightness conversions, the current preset, and the dialog driven with
// the mouse and the keyboard as a user would, with its three looks saved.
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Reduces a colour to its 32-bit ARGB value, so that two results compare by their four channels
// alone; QColor's own equality also looks at how the colour was specified. An absent colour stays
// nullopt and so never equals transparent, which is 0x00000000.
std::optional<quint32> argb(const std::optional<QColor> &color)
{
    // The first branch names the optional type because an integer and std::nullopt have no common
    // type for the conditional.
    return color ? std::optional<quint32>(color->rgba()) : std::nullopt;
}

// Sends one key event per character, so the field's input filtering runs as it does for a user;
// setText() would give it the whole text at once. Nothing is cleared first: a caller that wants to
// replace the text selects it beforehand.
void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

} // namespace

class TestLayoutColorPicker : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, when QTEST_MAIN has already created the application that
    // qApp points to.
    void initTestCase() { applyTheme(*qApp); }

    void hexText_data()
    {
        QTest::addColumn<QString>("text");
        // A 64-bit column, because 0xFFFF8800 does not fit a signed 32-bit integer and -1 must
        // differ from every possible ARGB value.
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::addColumn<QString>("shown");
        QTest::newRow("six with #") << "#FF8800" << qint64(0xFFFF8800) << "FF8800";
        QTest::newRow("six") << "ff8800" << qint64(0xFFFF8800) << "FF8800";
        QTest::newRow("eight, half alpha") << "80FF8800" << qint64(0x80FF8800) << "80FF8800";
        // One "#" is accepted in front or behind; the row with two of them is refused.
        QTest::newRow("# at the end") << "FF8800#" << qint64(0xFFFF8800) << "FF8800";
        // In eight digits the alpha comes first. Here it is FF, so the text shown drops it and
        // keeps 00000A.
        QTest::newRow("eight, opaque shows six") << "FF00000A" << qint64(0xFF00000A) << "00000A";
        // Parsing keeps the colour bits under alpha 00, hence 0x00123456 and not 0; only the text
        // shown becomes empty.
        QTest::newRow("alpha 00 is transparent, shown empty") << "00123456" << qint64(0x00123456) << "";
        QTest::newRow("five") << "FF880" << qint64(-1) << "";
        QTest::newRow("seven") << "FF88001" << qint64(-1) << "";
        QTest::newRow("nine") << "FF8800112" << qint64(-1) << "";
        QTest::newRow("non-hex") << "GGGGGG" << qint64(-1) << "";
        // Six characters long, so a length check alone would let it through; a sign is not a hex
        // digit.
        QTest::newRow("sign") << "+F8800" << qint64(-1) << "";
        QTest::newRow("two #") << "##FF8800" << qint64(-1) << "";
        QTest::newRow("empty") << "" << qint64(-1) << "";
    }
    void hexText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QFETCH(QString, shown);
        const std::optional<QColor> color = parseLayoutColor(text);
        QCOMPARE(argb(color), expected < 0 ? std::nullopt : std::optional<quint32>(quint32(expected)));
        // The "shown" column counts only for text that parsed. In the refused rows its empty
        // string is a filler, while in the alpha 00 row it is a real expectation.
        if (color)
            QCOMPARE(hexForDisplay(*color), shown);
    }

    // Every preset and a few in-between colours survive the trip through
    // hue, saturation and brightness; greys get hue 0.
    void hsvRoundTrips()
    {
        // Skips index 0, the transparent preset: hue, saturation and value carry no alpha, and the
        // way back gives an opaque colour.
        QList<QColor> colors = layoutColorPresets().mid(1);
        colors << QColor(1, 2, 3) << QColor(254, 0, 1) << QColor(12, 200, 99) << QColor(128, 128, 128);
        for (const QColor &color : colors) {
            const Hsv hsv = hsvFromColor(color);
            // The match is exact, so a rounding error of a single step in one channel fails, and
            // the message names the colour.
            QVERIFY2(colorFromHsv(hsv).rgba() == color.rgba(), qPrintable(color.name()));
            if (color.red() == color.green() && color.green() == color.blue())
                QCOMPARE(hsv.hue, 0.0);
        }
        // Hue 360 must give the same red as hue 0, because the end of the hue bar yields 360.
        QCOMPARE(colorFromHsv({360, 1, 1}).rgba(), 0xFFFF0000u);
        // Half brightness is 0.5 * 255 = 127.5, which rounds up to 128, or 0x80, in the green
        // channel.
        QCOMPARE(colorFromHsv({120, 1, 0.5}).rgba(), 0xFF008000u);
        // A transparent colour has no useful hue of its own, so the conversion takes the hue of
        // the opaque blue 2196F3 for it.
        QCOMPARE(hsvFromColor(QColor(0xFF2196F3u)).hue, hsvFromColor(opaqueRgbForHsv(QColor::fromRgba(0))).hue);
    }

    void opacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QString>("percent");
        QTest::newRow("zero") << 0.0 << 0 << "0%";
        // 0.456 * 255 = 116.28 gives alpha 116, and 45.6 percent rounds to 46.
        QTest::newRow("0.456") << 0.456 << 116 << "46%";
        QTest::newRow("half") << 0.5 << 128 << "50%";
        // The alpha is capped at 255, but the percent text is not capped and shows the number as
        // given.
        QTest::newRow("above one") << 1.5 << 255 << "150%";
    }
    void opacity()
    {
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        QFETCH(QString, percent);
        QCOMPARE(colorWithAlpha(QColor(10, 20, 30), opacity).alpha(), alpha);
        // Transparent means alpha 0 and nothing else: the colour bits 10, 20, 30 are the same in
        // each row.
        QVERIFY(layoutColorIsTransparent(colorWithAlpha(QColor(10, 20, 30), opacity)) == (alpha == 0));
        QCOMPARE(opacityPercentText(opacity), percent);
    }

    void currentPreset_data()
    {
        QTest::addColumn<quint32>("selected");
        QTest::addColumn<int>("current"); // index in the presets, -1 none
        QTest::newRow("transparent") << 0x00000000u << 0;
        // With alpha 0 the colour bits are ignored, so this marks the transparent preset and not
        // the blue one.
        QTest::newRow("transparent with colour bits") << 0x002196F3u << 0;
        QTest::newRow("black") << 0xFF000000u << 1;
        QTest::newRow("blue") << 0xFF2196F3u << 3;
        QTest::newRow("half blue marks nothing") << 0x802196F3u << -1;
        QTest::newRow("grey") << 0xFF9E9E9Eu << 14;
        QTest::newRow("other") << 0xFF123456u << -1;
    }
    void currentPreset()
    {
        QFETCH(quint32, selected);
        QFETCH(int, current);
        const QList<QColor> &presets = layoutColorPresets();
        // Pins the number of presets, since the rows and the dialog tests address them by index.
        QCOMPARE(presets.size(), 15);
        // Goes through the whole list, so a second preset marked as current fails as well as a
        // missing one. With -1 no index matches and each preset must say no.
        for (qsizetype i = 0; i < presets.size(); ++i)
            QVERIFY2(presetIsCurrent(presets.at(i), QColor::fromRgba(selected)) == (i == current), qPrintable(QString::number(i)));
    }

    // Starting transparent, the slider and the square bring the colour back
    // with the old hue; opacity 0 makes it transparent again.
    void transparentAndOpacity()
    {
        LayoutColorPickerDialog dialog(QColor::fromRgba(0));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.hexField()->text(), QString());
        QCOMPARE(dialog.hintLabel()->text(), QStringLiteral("Drag below to pick a color, or keep Transparent."));
        QCOMPARE(colorFromHsv(dialog.hsv()).rgba(), 0xFF2196F3u);
        QVERIFY(static_cast<QAbstractButton *>(dialog.presetSwatches().first())->isChecked());
        test::saveScreenshot(&dialog, QStringLiteral("layout_color_picker_transparent"));

        // The slider up from transparent keeps the hue, saturation and value.
        dialog.opacitySlider()->setFocus();
        // End moves the slider to its maximum, opacity 1; Home further down moves it to its
        // minimum, opacity 0.
        QTest::keyClick(dialog.opacitySlider(), Qt::Key_End);
        QCOMPARE(dialog.selectedColor().rgba(), 0xFF2196F3u);
        QCOMPARE(dialog.opacityLabel()->text(), QStringLiteral("100%"));
        QCOMPARE(dialog.hexField()->text(), QStringLiteral("2196F3"));
        QTest::keyClick(dialog.opacitySlider(), Qt::Key_Home);
        QVERIFY(layoutColorIsTransparent(dialog.selectedColor()));
        QCOMPARE(dialog.hexField()->text(), QString());
        QCOMPARE(dialog.opacityLabel()->text(), QStringLiteral("0%"));

        // A drag on the square: opacity 1 again, the thumb follows the mouse,
        // and a point below the square means value 0.
        QWidget *plane = dialog.svPlane();
        // The opacity is 0 here after the Home key, so the 1.0 that follows comes from this press.
        // Across the square, x 130 gives saturation 0.5 and x 260 gives 1.0.
        QTest::mousePress(plane, Qt::LeftButton, {}, QPoint(130, 40));
        QCOMPARE(dialog.opacity(), 1.0);
        QCOMPARE(dialog.hsv().saturation, 0.5);
        // A move changes no button, so the first button argument is NoButton; the LeftButton after
        // it says that the button is held, which makes this a drag.
        QMouseEvent drag(QEvent::MouseMove, QPointF(260, 200), plane->mapToGlobal(QPointF(260, 200)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(plane, &drag);
        QTest::mouseRelease(plane, Qt::LeftButton, {}, QPoint(260, 159));
        QCOMPARE(dialog.hsv().value, 0.0);
        QCOMPARE(dialog.hsv().saturation, 1.0);
        // Value 0 is black at any hue and saturation. The saturation of 1.0 can't be read back
        // from black, so the dialog has to hold it apart from the colour.
        QCOMPARE(dialog.selectedColor().rgba(), 0xFF000000u);

        // A press beyond the hue bar's end is hue 360.
        QTest::mouseClick(dialog.hueBar(), Qt::LeftButton, {}, QPoint(259, 14));
        // The click has already released the button, so this move passes for a drag only by the
        // LeftButton in its own state.
        QMouseEvent beyond(QEvent::MouseMove, QPointF(300, 14), dialog.hueBar()->mapToGlobal(QPointF(300, 14)),
                           Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.hueBar(), &beyond);
        // The hue stays 360 and is not folded to 0, though both give the same red.
        QCOMPARE(dialog.hsv().hue, 360.0);
    }

    // The hex field: five digits change nothing, the sixth applies; eight
    // with alpha; a paste with "#" is taken; letters beyond hex are dropped.
    void hexField()
    {
        LayoutColorPickerDialog dialog(QColor::fromRgba(0xFF4CAF50u));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(static_cast<QAbstractButton *>(dialog.presetSwatches().at(5))->isChecked());
        test::saveScreenshot(&dialog, QStringLiteral("layout_color_picker_opaque"));
        QLineEdit *hex = dialog.hexField();
        // With the old text selected, the first digit typed replaces it and does not add to it.
        hex->selectAll();
        type(hex, QStringLiteral("FF88"));
        // The G is dropped, so the next digit is the fifth: FF88 and 0 make FF880, and the dialog
        // still holds its starting colour.
        QTest::keyClick(hex, Qt::Key_G);
        type(hex, QStringLiteral("0"));
        QCOMPARE(hex->text(), QStringLiteral("FF880"));
        QCOMPARE(dialog.selectedColor().rgba(), 0xFF4CAF50u);
        type(hex, QStringLiteral("0"));
        QCOMPARE(dialog.selectedColor().rgba(), 0xFFFF8800u);
        type(hex, QStringLiteral("8"));
        QCOMPARE(dialog.selectedColor().rgba(), 0xFFFF8800u); // seven digits: unchanged
        hex->selectAll();
        // The pasted text has nine characters with the "#". The sign has to go before the length
        // counts, or the last digit would be lost.
        QApplication::clipboard()->setText(QStringLiteral("#80FF8800"));
        QTest::keySequence(hex, QKeySequence::Paste);
        QCOMPARE(hex->text(), QStringLiteral("80FF8800"));
        QCOMPARE(dialog.selectedColor().rgba(), 0x80FF8800u);
        // Alpha 0x80 is 128, and 128 / 255 is 50.2 percent.
        QCOMPARE(dialog.opacityLabel()->text(), QStringLiteral("50%"));
        QCOMPARE(dialog.hintLabel()->text(), QStringLiteral("Saturation / brightness, hue, and opacity"));
        // Half alpha matches no preset, whatever its colour bits, so no swatch may stay checked.
        for (QAbstractButton *swatch : dialog.presetSwatches())
            QVERIFY(!swatch->isChecked());
        test::saveScreenshot(&dialog, QStringLiteral("layout_color_picker_translucent"));

        // Any preset but transparent sets the opacity to 1; white gives hue 0.
        QTest::mouseClick(dialog.presetSwatches().at(2), Qt::LeftButton);
        QCOMPARE(dialog.selectedColor().rgba(), 0xFFFFFFFFu);
        QCOMPARE(dialog.opacity(), 1.0);
        QCOMPARE(dialog.hsv().hue, 0.0);
        hex->selectAll();
        type(hex, QStringLiteral("00123456"));
        QVERIFY(layoutColorIsTransparent(dialog.selectedColor()));
        // The field empties itself after the eighth digit, because a transparent colour is shown
        // as no text.
        QCOMPARE(hex->text(), QString());
    }

    void okAndCancel_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok gives the colour") << true;
        QTest::newRow("cancel gives none") << false;
    }
    void okAndCancel()
    {
        QFETCH(bool, ok);
        QWidget host;
        host.resize(800, 600);
        host.show();
        // Queued before the picker opens, because waitTask() below does not return until the
        // dialog is answered. The clicks therefore run from the event loop inside that wait.
        QTimer::singleShot(0, &host, [ok] {
            QTRY_VERIFY(qobject_cast<LayoutColorPickerDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<LayoutColorPickerDialog *>(QApplication::activeModalWidget());
            // Both rows pick a preset before closing, so the cancel row shows that a pick already
            // made is thrown away.
            QTest::mouseClick(dialog->presetSwatches().at(4), Qt::LeftButton);
            // The dialog stays inside a small window and keeps its size.
            QVERIFY(dialog->height() <= 600);
            // Equal minimum and maximum sizes are what make the window's size fixed.
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
            QTest::mouseClick(ok ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
        });
        // The starting blue differs from the preset picked, so OK can't pass by handing back the
        // initial colour.
        const std::optional<QColor> chosen = test::waitTask(showLayoutColorPicker(&host, QColor(Qt::blue)));
        QCOMPARE(argb(chosen), ok ? std::optional<quint32>(0xFFF44336u) : std::nullopt);
    }
};

// Creates the QApplication and runs the slots. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLayoutColorPicker)
#include "tst_layout_color_picker.moc"
