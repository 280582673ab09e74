/*
 * Checks the themed controls by what a user would see and do: pictures of the widgets are measured
 * for colour, and clicks and keys are sent to shown windows. The theme is put on the application
 * once, before the first test, and the tests rely on it. Most of them wait for the window to be
 * exposed, because sizes, focus and pictures mean little before that. Some also run a check that
 * texts fit their widgets, and one squeezes a field on purpose to prove that this check can fail.
 */
#include "support/test_env.h"
#include "support/ui/message_wait.h"
#include "support/ui/text_fit.h"
#include "ui/base/theme.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/message_bars.h"
#include "ui/base/popup_menu.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;

namespace {

// Pixels of the picture clearly lighter than the black page.
int brightPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence the <= in both
    // loops. The area must lie within the picture.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 110)
                ++count;
    return count;
}

// The mean of each channel, cut to a whole number. The picture must not be empty, as its pixel
// count is the divisor. The sums are 64-bit because an int would overflow at about 8.4 million
// white pixels.
QColor averageColor(const QImage &image)
{
    qint64 r = 0, g = 0, b = 0;
    const qint64 n = qint64(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    return QColor(int(r / n), int(g / n), int(b / n));
}

} // namespace

class TestThemeControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void switchIsReadableAndSitsBesideItsLabel()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *toggle = new ToggleSwitch(QStringLiteral("Single device mode"), &page);
        // Aligned left, the switch keeps its own width on a page 1920 pixels wide; without the
        // alignment the layout would be free to stretch it.
        layout->addWidget(toggle, 0, Qt::AlignLeft);
        page.resize(1920, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(toggle->trackRect().width() >= 36);
        QVERIFY(toggle->trackRect().height() >= 20);
        // The label starts right after the track, not across the window.
        QVERIFY(toggle->width() < toggle->trackRect().width() + ToggleSwitch::kGap
                                      + toggle->fontMetrics().horizontalAdvance(toggle->text()) + 16);
        QVERIFY(!toggle->isChecked());
        // Four pixels from the right edge is on the label, well away from the track.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() - 4, toggle->height() / 2));
        QVERIFY(toggle->isChecked()); // a click on the label toggles too
        toggle->setFocus();
        // Space turns the switch off again, which the picture named off below depends on.
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(!toggle->isChecked());
        // On and off look different where the knob lies.
        const QImage off = toggle->grab().toImage();
        toggle->setChecked(true);
        const QImage on = toggle->grab().toImage();
        // Compares the track alone, so that the label, the same in both pictures, does not blur
        // the difference.
        QVERIFY(averageColor(on.copy(toggle->trackRect())) != averageColor(off.copy(toggle->trackRect())));
        test::saveScreenshot(&page, QStringLiteral("theme_toggle_switch"));
        KELZO_VERIFY_TEXT_FITS(&page);
    }

    void checkMarksShowOnTheDarkPage_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("checked");
        QTest::newRow("check box off") << false << false;
        QTest::newRow("check box on") << false << true;
        QTest::newRow("radio off") << true << false;
        QTest::newRow("radio on") << true << true;
    }
    void checkMarksShowOnTheDarkPage()
    {
        QFETCH(bool, radio);
        QFETCH(bool, checked);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        QAbstractButton *button = radio ? static_cast<QAbstractButton *>(new QRadioButton(QStringLiteral("Choice"), &page))
                                        : new QCheckBox(QStringLiteral("Choice"), &page);
        button->setChecked(checked);
        layout->addWidget(button);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The style is asked where it draws the indicator, in the button's own coordinates, so the
        // rectangle can be used directly on the button's picture.
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect indicator = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
        // At this least width, 16, the check below asks for more than 32 light pixels.
        QVERIFY(indicator.width() >= 16);
        const QImage image = button->grab().toImage();
        // Its outline at least: a fifth of the indicator's border pixels are light.
        QVERIFY2(brightPixels(image, indicator) > indicator.width() * 2,
                 qPrintable(QString::number(brightPixels(image, indicator))));
        // An unchecked indicator needs no more than its outline; the fill is looked for in the two
        // checked rows.
        if (checked) {
            QColor mean = averageColor(image.copy(indicator));
            QVERIFY(mean.blue() > 80); // filled with the primary colour
        }
    }

    void chipShowsWhetherItIsChosen()
    {
        QWidget page;
        auto *layout = new QHBoxLayout(&page);
        auto *loopback = new SelectableChip(QStringLiteral("127.0.0.1 (this computer only)"), &page);
        auto *lan = new SelectableChip(QStringLiteral("192.168.1.20"), &page);
        lan->setChecked(true);
        layout->addWidget(loopback);
        layout->addWidget(lan);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(loopback->icon().isNull());
        QVERIFY(!lan->icon().isNull()); // a check mark beside the chosen one
        // The two texts differ in length, so the chips are compared by their average colour, which
        // does not grow with the size of the picture.
        const QColor off = averageColor(loopback->grab().toImage());
        const QColor on = averageColor(lan->grab().toImage());
        QVERIFY2(on.blue() - off.blue() > 60, qPrintable(on.name() + u' ' + off.name()));
        test::saveScreenshot(&page, QStringLiteral("theme_choice_chips"));
        KELZO_VERIFY_TEXT_FITS(&page);
    }

    void fieldsHaveRoomForTheirTextAndALabel()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *password = new QLineEdit(&dialog);
        password->setEchoMode(QLineEdit::Password);
        password->setText(QStringLiteral("secret"));
        // The helper places the caption and ties it to the field. The buddy lets a shortcut in the
        // caption reach the field, and the accessible name gives it to screen readers.
        layout->addWidget(labelledField(QStringLiteral("Password"), password, &dialog));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *caption = dialog.findChild<QLabel *>(QStringLiteral("fieldLabel"));
        QVERIFY(caption);
        QCOMPARE(caption->buddy(), password);
        QCOMPARE(password->accessibleName(), QStringLiteral("Password"));
        QVERIFY(password->height() >= password->fontMetrics().height() + 8);
        KELZO_VERIFY_TEXT_FITS(&dialog);
        // A field squeezed below its font is caught.
        password->setFixedHeight(4);
        QVERIFY(!test::clippedTexts(&dialog).isEmpty());
    }

    void enterPressesTheDefaultButtonAndButtonsKeepOneOrder()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *field = new QLineEdit(&dialog);
        layout->addWidget(field);
        const DialogButtons buttons = addDialogButtons(&dialog, layout, QStringLiteral("Save"));
        // A dialog's result starts as Rejected, so finding Accepted at the end shows that Return
        // in the field pressed the Save button.
        connect(buttons.accept, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(buttons.accept->isDefault());
        QCOMPARE(buttons.box->buttonRole(buttons.reject), QDialogButtonBox::RejectRole);
        QCOMPARE(buttons.reject->property("cancel").toBool(), true);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Enter with the focus on one of a dialog's own buttons (an output chip)
    // presses the dialog's OK, not the chip.
    void enterInADialogPressesOkNotTheFocusedChip()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *content = new QWidget(&dialog);
        auto *chip = new QPushButton(QStringLiteral("Output 1"), content);
        // Checkable, so that a press landing on the chip by mistake leaves a trace to test for.
        chip->setCheckable(true);
        (new QVBoxLayout(content))->addWidget(chip);
        layout->addWidget(content);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setObjectName(QStringLiteral("okButton"));
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(ok);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The test calls no setDefault() itself; OK has to be the default once the dialog is
        // shown.
        QVERIFY(ok->isDefault());
        chip->setFocus();
        // A push button in a dialog is auto-default in Qt and would take Return while it has the
        // focus. The two checks below tell the cases apart: the chip stays unchecked and the
        // dialog is accepted.
        QTest::keyClick(chip, Qt::Key_Return);
        QVERIFY(!chip->isChecked());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void messageBarIsOpaqueAboveTheNavigationAndAdviceStays()
    {
        QWidget window;
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch gives this empty widget all the height that is left and pushes the
        // navigation to the bottom: in a window 600 high, 64 of navigation begin at y 536, and the
        // bar has to end above that.
        layout->addWidget(new QWidget(&window), 1);
        auto *nav = new QWidget(&window);
        // The name marks this plain widget as the navigation, as the test uses no real one.
        nav->setObjectName(QStringLiteral("bottomNavigation"));
        nav->setFixedHeight(64);
        layout->addWidget(nav);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showAdvice(&window, QStringLiteral("Network connection error. Check the address and that the device is on."));
        QWidget *bar = pageMessageBar(&window);
        QVERIFY(bar);
        QVERIFY2(bar->geometry().bottom() < nav->geometry().top(),
                 qPrintable(QStringLiteral("%1 %2").arg(bar->geometry().bottom()).arg(nav->geometry().top())));
        const QImage image = bar->grab().toImage();
        // A full alpha near the left edge means that the page below does not show through.
        QCOMPARE(qAlpha(image.pixel(4, image.height() / 2)), 255);
        test::saveScreenshot(&window, QStringLiteral("theme_advice_bar"));
        KELZO_VERIFY_TEXT_FITS(bar);
        // It outlasts a timed note.
        QVERIFY(test::outlastATimedNote());
        QVERIFY(pageMessageBar(&window));
        QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("dismissButton")), Qt::LeftButton);
        // The bar is gone for pageMessageBar() as soon as the click returns, with no wait for it
        // to fade.
        QVERIFY(!pageMessageBar(&window));
    }

    void menusStayInsideTheWindow_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QPoint>("placed");
        const QRect window(100, 100, 800, 600);
        QTest::newRow("fits") << window << QSize(200, 100) << QPoint(150, 150) << QPoint(150, 150);
        // The window spans x from 100 to 900. A menu 200 wide at 850 would end at 1050, so it
        // moves left to 900 - 200 = 700.
        QTest::newRow("past the right edge") << window << QSize(200, 100) << QPoint(850, 150) << QPoint(700, 150);
        // The same downwards: the window ends at y 700, and a menu 100 high is moved up to 600.
        QTest::newRow("past the bottom") << window << QSize(200, 100) << QPoint(150, 690) << QPoint(150, 600);
        // No position fits a menu of 900 by 700, so its top left corner goes to that of the window
        // and the overhang is on the right and below.
        QTest::newRow("larger than the window") << window << QSize(900, 700) << QPoint(500, 500) << QPoint(100, 100);
    }
    void menusStayInsideTheWindow()
    {
        QFETCH(QRect, window);
        QFETCH(QSize, menu);
        QFETCH(QPoint, wanted);
        QFETCH(QPoint, placed);
        QCOMPARE(placeInside(window, menu, wanted), placed);
    }

    void aMenuOpenedAtTheCornerOpensInside()
    {
        QWidget window;
        window.resize(800, 600);
        auto *anchor = new QPushButton(QStringLiteral("Copy connection"), &window);
        // The button fills the bottom right corner, 700 + 100 by 560 + 40, which leaves no room
        // inside the window below it or to its right.
        anchor->setGeometry(700, 560, 100, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu menu(anchor);
        for (int i = 0; i < 4; ++i)
            menu.addAction(QStringLiteral("http://192.168.100.%1:8090/mcp").arg(i));
        popupInWindow(&menu, anchor);
        QTRY_VERIFY(menu.isVisible());
        // A menu is a window of its own with a geometry in screen coordinates, so the window's
        // rectangle is mapped to the screen before the two are compared.
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        QVERIFY2(inside.contains(menu.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                 .arg(menu.x())
                                                                 .arg(menu.y())
                                                                 .arg(menu.width())
                                                                 .arg(menu.height())));
        menu.close();
    }
};

QTEST_MAIN(TestThemeControls)
#include "tst_theme_controls.moc"
