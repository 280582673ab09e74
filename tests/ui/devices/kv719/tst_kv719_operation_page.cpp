// The KV-719 operation page on a demo matrix (its switch is the demo's): a
// picked output chip stays readable, and the presets row follows the number
// of switches, also while the page is shown.
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/family.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/stream_cache.h"
#include "peers/kv719/kv719_demo_switch.h"
#include "peers/kv719/kv719_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_status_tab.h"
#include "ui/devices/kv719/stream_looks.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/devices/kv719/main_page.h"
#include "ui/devices/kv719/operation_tab.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::vlanswitch::SwitchManagementPage;

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between the fill and any pixel of a label's text.
double textContrast(const QImage &shot, QLabel *label, QWidget *body, const QColor &fill)
{
    const QRect area(label->mapTo(body, QPoint(0, 0)), label->size());
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast(shot.pixelColor(x, y), fill));
    return best;
}

RoutingChip *outputChip(MatrixOperationTab *page, int port)
{
    for (RoutingChip *chip : page->outputs()->chips())
        if (chip->name() == QStringLiteral("P%1").arg(port + 1))
            return chip;
    return nullptr;
}

RoutingChip *inputChip(MatrixOperationTab *page, int port)
{
    for (RoutingChip *chip : page->inputs()->chips())
        if (chip->name() == QStringLiteral("P%1").arg(port + 1))
            return chip;
    return nullptr;
}

int shownPresetRows(QWidget *page)
{
    int shown = 0;
    for (PresetsRow *row : page->findChildren<PresetsRow *>())
        shown += row->isVisible() ? 1 : 0;
    return shown;
}

Json switchEntry(int id)
{
    return Json{{"switchId", id}, {"alias", ""}, {"ipaddr", kDemoAddress.toStdString()}, {"model", "KV-719"}, {"portCount", 24}};
}

} // namespace

class TestKv719OperationPage : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    void openDemo(Device &device)
    {
        device.item = test::kv719Record(kDemoAddress);
        device.init();
    }

    MatrixOperationTab *showPage(QWidget &window, Device &device, QSize size = QSize(1280, 800))
    {
        auto *layout = new QVBoxLayout(&window);
        auto *page = new OperationTab(&device, operationLook(&device, &kv719::streamCache(m_sandbox.context())));
        layout->addWidget(page);
        window.resize(size);
        window.show();
        return page;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    // Picked and unpicked, an output chip's name and connection stand out
    // from the chip's fill; a picked chip is filled with its role colour.
    void chipLabelsContrastWithTheFill_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::newRow("picked") << true;
        QTest::newRow("not picked") << false;
    }
    void chipLabelsContrastWithTheFill()
    {
        QFETCH(bool, picked);
        Device device(m_sandbox.context());
        openDemo(device);
        QWidget window;
        MatrixOperationTab *page = showPage(window, device);
        QVERIFY(outputChip(page, 12));
        if (picked)
            outputChip(page, 12)->tap();
        RoutingChip *chip = outputChip(page, 12);
        QVERIFY(chip);
        QCOMPARE(chip->isSelected(), picked);
        QWidget *body = chip->body();
        QTRY_VERIFY(body->isVisible());
        const QImage shot = body->grab().toImage();
        const QColor fill = shot.pixelColor(shot.width() / 2, shot.height() - 3);
        auto *name = body->findChild<QLabel *>(QStringLiteral("chipName"));
        QVERIFY(name);
        QVERIFY2(textContrast(shot, name, body, fill) >= 3.0, qPrintable(name->text()));
        auto *connection = body->findChild<QLabel *>(QStringLiteral("chipConnection"));
        if (connection && !connection->text().isEmpty())
            QVERIFY2(textContrast(shot, connection, body, fill) >= 3.0, qPrintable(connection->text()));

        const QColor unpickedFill = colorScheme().primaryContainer;
        if (picked)
            QVERIFY2(contrast(fill, unpickedFill) > 2.0, qPrintable(fill.name()));
        else
            QCOMPARE(fill.rgb(), unpickedFill.rgb());
        if (picked)
            test::saveScreenshot(&window, QStringLiteral("kv719_operation_picked_readable"));
    }

    // The shared chip in its framed look: a picked chip is filled with its
    // role colour (orange inputs, blue outputs), an unpicked one with the
    // container colour; a pick made later changes the same chip.
    void framedChipsTakeTheirRoleColourWhenPicked_data()
    {
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QColor>("fill");
        const QColor container = colorScheme().primaryContainer;
        QTest::newRow("input picked") << true << true << QColor(0xFF, 0x98, 0x00);
        QTest::newRow("input") << true << false << container;
        QTest::newRow("output picked") << false << true << QColor(0x21, 0x96, 0xF3);
        QTest::newRow("output") << false << false << container;
    }
    void framedChipsTakeTheirRoleColourWhenPicked()
    {
        QFETCH(bool, input);
        QFETCH(bool, picked);
        QFETCH(QColor, fill);
        RoutingChipLook look;
        look.style = RoutingChipLook::Style::framed;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *chip = new RoutingChip(input ? RoutingChip::Kind::input : RoutingChip::Kind::output, 3, QStringLiteral("Stage"),
                                     QStringLiteral("P1"), false, look);
        layout->addWidget(chip);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chip->setSelected(picked);
        QTRY_VERIFY(chip->body()->isVisible());
        const QImage shot = chip->body()->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() - 3).rgb(), fill.rgb());
        QCOMPARE(chip->isSelected(), picked);
    }

    // A poll that brings a new route changes only what it touches: every chip
    // stays the same widget, a picked output stays picked, and the output that
    // was rerouted shows its new input. The device says what changed.
    void aPollUpdatesTheChipsInPlace()
    {
        Device device(m_sandbox.context());
        openDemo(device);
        QWidget window;
        MatrixOperationTab *page = showPage(window, device);
        QVERIFY(outputChip(page, 12));
        outputChip(page, 12)->tap();
        const QList<RoutingChip *> outputs = page->outputs()->chips();
        const QList<RoutingChip *> inputs = page->inputs()->chips();
        QVERIFY(outputChip(page, 12)->isSelected());
        QCOMPARE(outputChip(page, 13)->source(), QString());
        const int redraws = page->outputs()->redraws();

        QSignalSpy changes(&device, &Device::changed);
        test::routeOnDemoSwitch(device, {{5, 13}});
        kelzo::test::waitTask(device.getAllSettings());
        QCOMPARE(changes.size(), 1);
        QVERIFY(changes.first().first().value<DeviceChanges>().testFlag(DeviceChange::routes));
        QCOMPARE(outputChip(page, 13)->source(), QStringLiteral("P6"));
        QCOMPARE(page->outputs()->chips(), outputs);
        QCOMPARE(page->inputs()->chips(), inputs);
        QVERIFY(outputChip(page, 12)->isSelected());
        QVERIFY(!outputChip(page, 13)->isSelected());
        QCOMPARE(page->outputs()->redraws(), redraws + 1);

        // A pass that brings nothing new touches nothing.
        kelzo::test::waitTask(device.getAllSettings());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(page->outputs()->redraws(), redraws + 1);
    }

    // A long press on an input opens its stream over the window and leaves
    // the pick alone; without a stream it is a tap, which routes the pick.
    void aLongPressOnAnInputOpensItsStream_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::newRow("with a stream") << true;
        QTest::newRow("without one") << false;
    }
    void aLongPressOnAnInputOpensItsStream()
    {
        QFETCH(bool, stream);
        Device device(m_sandbox.context());
        openDemo(device);
        if (stream)
            device.settings["streams"]["input_3"] = "rtsp://127.0.0.1:1/none";
        QWidget window;
        MatrixOperationTab *page = showPage(window, device);
        QVERIFY(outputChip(page, 12) && inputChip(page, 3));
        outputChip(page, 12)->tap();
        QWidget *body = inputChip(page, 3)->body();
        QTest::mousePress(body, Qt::LeftButton);
        // Held until the long press acts: the input's stream opens, or without one it acts as a tap.
        QVERIFY(QTest::qWaitFor([&] {
            return stream ? window.findChild<QDialog *>(QStringLiteral("streamModal")) != nullptr : page->picked().isEmpty();
        }));
        QTest::mouseRelease(body, Qt::LeftButton);
        if (stream) {
            QTRY_VERIFY(window.findChild<QDialog *>(QStringLiteral("streamModal")));
            QCOMPARE(page->picked().size(), 1);
        } else {
            QTRY_VERIFY(page->picked().isEmpty());
            QVERIFY(!window.findChild<QDialog *>(QStringLiteral("streamModal")));
            QCOMPARE(outputChip(page, 12)->source(), QStringLiteral("P4"));
        }
    }

    // Outputs that show a stream keep it above their lines, as wide as the
    // card, and are as tall as the cards without one; too many outputs for
    // the room keep about the chips' own height and scroll.
    void outputCardsTakeTheRoom_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("filled");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
        QTest::newRow("800x600") << QSize(800, 600) << false;
    }
    void outputCardsTakeTheRoom()
    {
        QFETCH(QSize, window);
        QFETCH(bool, filled);
        Device device(m_sandbox.context());
        openDemo(device);
        device.settings["streams"]["input_3"] = "rtsp://127.0.0.1:1/none";
        test::routeOnDemoSwitch(device, {{3, 12}, {3, 13}});
        kelzo::test::waitTask(device.getAllSettings());
        QWidget frame;
        MatrixOperationTab *page = showPage(frame, device, window);
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_VERIFY(outputChip(page, 12) && outputChip(page, 12)->hasPreview());
        RoutingChip *streaming = outputChip(page, 12);
        RoutingChip *plain = outputChip(page, 14);
        QVERIFY(plain && !plain->hasPreview());
        QTRY_COMPARE(streaming->preview()->width(), streaming->width());
        QCOMPARE(streaming->preview()->height(), streaming->width() * 9 / 16);
        if (filled) {
            QTRY_COMPARE(plain->height(), streaming->height());
        } else {
            // Their own height, or up to twice it where the rows leave room.
            const int lines = streaming->height() - streaming->preview()->height();
            QTRY_VERIFY(plain->height() >= lines && plain->height() <= 2 * lines);
            QVERIFY(plain->height() < streaming->height());
        }
        QCOMPARE(plain->width(), streaming->width());
        test::saveScreenshot(&frame, QStringLiteral("kv719_operation_previews_%1x%2").arg(window.width()).arg(window.height()));
    }

    // The Inputs, Outputs and Status tabs follow a new route the same way:
    // their rows stay, the rerouted output and the input now feeding it show it.
    void listPagesFollowARouteInPlace()
    {
        Device device(m_sandbox.context());
        openDemo(device);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *inputs = new MatrixPortListTab(&device, PortRole::input, inputsLook(&device, &kv719::streamCache(m_sandbox.context())));
        auto *outputs = new MatrixPortListTab(&device, PortRole::output, outputsLook());
        MatrixStatusLook statusLook;
        statusLook.rowTitle = [](const MatrixPort &port) { return port.name; };
        auto *status = new MatrixStatusTab(m_sandbox.context().paths(), &device, statusLook);
        layout->addWidget(inputs);
        layout->addWidget(outputs);
        layout->addWidget(status);
        const QList<PortRoleIcon *> marks = status->rowIcons();
        QVERIFY(!marks.isEmpty());
        QVERIFY(!status->rowTexts().contains(QStringLiteral("P6 \u21D2 P14")));
        const int inputsDrawn = inputs->redraws();
        const int outputsDrawn = outputs->redraws();
        window.resize(1280, 800);
        window.show();
        const QList<QPushButton *> buttons = inputs->rowButtons();
        const QList<QComboBox *> choices = outputs->rowChoices();
        QCOMPARE(buttons.at(5)->text(), QStringLiteral("---"));
        QCOMPARE(choices.at(2)->currentIndex(), -1);

        test::routeOnDemoSwitch(device, {{5, 13}});
        kelzo::test::waitTask(device.getAllSettings());
        QCOMPARE(inputs->rowButtons(), buttons);
        QCOMPARE(outputs->rowChoices(), choices);
        QCOMPARE(buttons.at(5)->text(), QStringLiteral("P14"));
        QCOMPARE(choices.at(2)->currentText(), QStringLiteral("P6"));
        QCOMPARE(inputs->redraws(), inputsDrawn + 1);
        QCOMPARE(outputs->redraws(), outputsDrawn + 1);
        QVERIFY2(status->rowTexts().contains(QStringLiteral("P6 \u21D2 P14")),
                 qPrintable(status->rowTexts().join(QStringLiteral(" | "))));
        QCOMPARE(status->rowIcons(), marks);
    }

    // The presets row sits at the foot only while the matrix has fewer than two switches.
    void presetsRowFollowsTheSwitchCount_data()
    {
        QTest::addColumn<int>("switches");
        QTest::addColumn<bool>("row");
        QTest::newRow("no switch listed") << 0 << true;
        QTest::newRow("one switch") << 1 << true;
        QTest::newRow("two switches") << 2 << false;
        QTest::newRow("three switches") << 3 << false;
    }
    void presetsRowFollowsTheSwitchCount()
    {
        QFETCH(int, switches);
        QFETCH(bool, row);
        Device device(m_sandbox.context());
        openDemo(device);
        Json list = Json::array();
        for (int id = 1; id <= switches; ++id)
            list.push_back(switchEntry(id));
        device.settings["options"]["switches"] = list;
        device.showSettings();
        QWidget window;
        MatrixOperationTab *page = showPage(window, device);
        QTRY_COMPARE(shownPresetRows(page), row ? 1 : 0);
        if (switches == 2)
            test::saveScreenshot(&window, QStringLiteral("kv719_operation_two_switches"));
    }

    // Adding a second switch in Switch Management takes the row away from the
    // page on show; removing it again brings the row back.
    void presetsRowGoesAndComesWithASecondSwitch()
    {
        Device device(m_sandbox.context());
        openDemo(device);
        device.settings["options"]["switches"] = Json::array({switchEntry(1)});
        device.showSettings();
        QWidget window;
        MatrixOperationTab *page = showPage(window, device);
        QTRY_COMPARE(shownPresetRows(page), 1);

        SwitchManagementPage management(&device, switchManagementLook());
        management.resize(900, 600);
        management.show();
        management.addSwitch();
        QTest::keyClicks(management.card(1).address, QStringLiteral("10.0.0.2"));
        QVERIFY(management.save());
        QCOMPARE(int(json::arrayAt(device.settings, {"options", "switches"}).size()), 2);
        QTRY_COMPARE(shownPresetRows(page), 0);
        // The page is still whole and keeps following the device.
        QCOMPARE(page->outputs()->chips().size(), int(device.outputList.size()));

        device.settings["options"]["switches"] = Json::array({switchEntry(1)});
        device.showSettings();
        QTRY_COMPARE(shownPresetRows(page), 1);
        QVERIFY(!page->findChild<PresetsRow *>()->buttons().isEmpty());
    }
};

QTEST_MAIN(TestKv719OperationPage)
#include "tst_kv719_operation_page.moc"
