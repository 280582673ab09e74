// The audio matrix page's actions against the fake matrix: mix-point presses
// in both command sets, output levels, the dialogs (pictured), a matrix
// that refuses, and menu entries the user lock hides.
#include "core/devices/kv746/device.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kv746/command_set_dialog.h"
#include "ui/devices/kv746/input_volume_dialog.h"
#include "ui/devices/kv746/input_volume_slider.h"
#include "ui/devices/kv746/main_page.h"
#include "ui/devices/kv746/output_volume_dialog.h"
#include "ui/devices/kv746/output_volume_slider.h"
#include "ui/devices/kv746/routing_page.h"
#include "ui/devices/kv746/table_widget.h"
#include "ui/widgets/toggle_switch.h"
#include "core/app/app_lifecycle.h"
#include "core/common/detach.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv746;
using test::DevicePageFixture;
using test::FakeAudioMatrix;

namespace {

template <typename T>
T *shownDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// A KV-746 page on the Matrix tab after its first read; output 1 holds input 1 only.
struct MatrixRig
{
    FakeAudioMatrix fake;
    DevicePageFixture f{QSize(1024, 700)};
    QPointer<MainPage> page;

    bool open(const QString &data = QString())
    {
        if (!fake.listen(kMatrixPort))
            return false;
        fake.mix[0] = {{0, 0}};
        fake.mix[2] = {{0, -6}};
        page = f.open<MainPage>(test::audioMatrixRecord(QStringLiteral("746"), QStringLiteral("127.0.0.1"), data),
                                QStringLiteral("/MainPageKV746"));
        if (!page || !QTest::qWaitFor([this] { return page->firstPullDone(); }, 10000))
            return false;
        page->selectTab(0);
        return QTest::qWaitFor([this] { return page->routingPage() != nullptr; });
    }
    TableWidget *grid() const { return page->routingPage()->table(); }
    void press(int output, int input) const
    {
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->cellRect(output, input).center());
    }
    OutputVolumeSliderVertical *strip(int output) const
    {
        return page->routingPage()->strips()->strips().at(output - 1);
    }
};

} // namespace

class TestKv746Page : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mixPointPressesInBothCommandSets()
    {
        MatrixRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        QVERIFY(rig.grid()->isOn(1, 1));

        // TCP: the only input of output 1 taken out sends its empty row.
        rig.press(1, 1);
        QVERIFY(!rig.grid()->isOn(1, 1));
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 1, 5000);
        QCOMPARE(rig.fake.commands().at(0), QByteArray("<HMmx no=\"100\"></HMmx>\n"));
        // Adding input 4 to output 3 sends the whole mix, inputs ascending, with their levels.
        rig.page->device()->ports["outputs"]["3"]["routingVol"][3] = -2;
        rig.press(3, 4);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 2, 5000);
        QCOMPARE(rig.fake.commands().at(1), QByteArray("<HMmx no=\"102\"><In no=\"0\">-6</In><In no=\"3\">-2</In></HMmx>\n"));
        QCOMPARE(rig.page->device()->ports["inputs"]["4"]["out"], Json::array({2}));

        // RS232, chosen in the command dialog: one input added or removed, no line end.
        detach(rig.page->runMenuEntry(QStringLiteral("Command Set")), QStringLiteral("command set"));
        QTRY_VERIFY(shownDialog<CmdSetModal>());
        CmdSetModal *dialog = shownDialog<CmdSetModal>();
        QVERIFY(dialog->tcpSwitch()->isChecked());
        QVERIFY(rig.page->device()->pollingHeld());
        dialog->tcpSwitch()->click();
        test::saveScreenshot(dialog, QStringLiteral("kv746_command_set"));
        dialog->reject();
        QTRY_VERIFY(!shownDialog<CmdSetModal>());
        QCOMPARE(rig.page->device()->cmdSet(), QStringLiteral("rs232"));
        QTRY_VERIFY(!rig.page->device()->pollingHeld());

        rig.press(1, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 3, 5000);
        QCOMPARE(rig.fake.commands().at(2), QByteArray("s out 1 hit in 1 lvl 0!"));
        rig.press(3, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 4, 5000);
        QCOMPARE(rig.fake.commands().at(3), QByteArray("s out 3 remove in 1!"));
    }

    void outputLevelsAndTheirDialog()
    {
        MatrixRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        OutputVolumeSliderVertical *strip = rig.strip(3);
        QLineEdit *box = strip->field();

        // Typed levels: refused ones put the last good level back.
        const struct { const char *typed; const char *shown; } cases[] = {
            {"x", "0"}, {"13", "0"}, {"-", "-"}, {"+", "0"}, {"-101", "0"}};
        for (const auto &c : cases) {
            box->setFocus();
            box->setText(QString::fromLatin1(c.typed));
            QCOMPARE(box->text(), QString::fromLatin1(c.shown));
        }
        box->setFocus();
        box->setText(QStringLiteral("05"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 1, 5000);
        QCOMPARE(rig.fake.commands().at(0), QByteArray("<HLevCtrl no=\"102\">5</HLevCtrl>\n"));
        QCOMPARE(rig.page->device()->ports["outputs"]["3"]["vol"][2], Json(5));

        // A drag sends once it ends and once more 500 ms after its last movement.
        strip->slider()->setSliderDown(true);
        strip->slider()->setValue(-20);
        strip->slider()->setSliderDown(false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 3, 6000);
        QCOMPARE(rig.fake.commands().at(1), QByteArray("<HLevCtrl no=\"102\">-20</HLevCtrl>\n"));
        QCOMPARE(rig.fake.commands().at(2), rig.fake.commands().at(1));

        // The mix levels of output 3: local only, kept for the next mix change.
        QAbstractButton *name = rig.grid()->outputNameButton(3);
        QVERIFY(name);
        name->click();
        QTRY_VERIFY(shownDialog<OutputVolumeModal>());
        OutputVolumeModal *levels = shownDialog<OutputVolumeModal>();
        QVERIFY(rig.page->device()->pollingHeld());
        QCOMPARE(levels->fields().size(), 16);
        QCOMPARE(levels->fields().at(0)->text(), QStringLiteral("-6"));
        levels->sliders().at(1)->setValue(4);
        QCOMPARE(levels->fields().at(1)->text(), QStringLiteral("4"));
        test::saveScreenshot(levels, QStringLiteral("kv746_output_volume"));
        levels->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QTRY_VERIFY(!shownDialog<OutputVolumeModal>());
        QCOMPARE(rig.page->device()->ports["outputs"]["3"]["routingVol"][1], Json(4));
        QCOMPARE(rig.fake.commands().size(), 3);
        rig.page->device()->settings["showInputMatrixModifiers"] = true;
        rig.page->device()->announce(DeviceChange::selection);
        QCOMPARE(rig.grid()->cellText(3, 2), QStringLiteral("+4"));
        QCOMPARE(rig.grid()->cellText(3, 1), QStringLiteral("-6"));
        rig.f.screenshot(QStringLiteral("kv746_matrix_details"));
    }

    void inputVolumeDialog()
    {
        MatrixRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        rig.page->device()->ports["inputs"]["2"]["show"] = false;
        detach(rig.page->runMenuEntry(QStringLiteral("Input Volume")), QStringLiteral("input volume"));
        QTRY_VERIFY(shownDialog<InputVolModal>());
        InputVolModal *dialog = shownDialog<InputVolModal>();
        QCOMPARE(dialog->sliders().size(), 15);
        test::saveScreenshot(dialog, QStringLiteral("kv746_input_volume"));
        InputVolumeSliderVertical *third = dialog->sliders().at(1);
        third->field()->setFocus();
        third->field()->setText(QStringLiteral("-7"));
        QTest::keyClick(third->field(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 1, 5000);
        QCOMPARE(rig.fake.commands().at(0), QByteArray("<HLevCtrl no=\"2\">-7</HLevCtrl>\n"));
        QCOMPARE(rig.page->device()->ports["inputs"]["3"]["vol"][2], Json(-7));
        dialog->reject();
        QTRY_VERIFY(!shownDialog<InputVolModal>());
    }

    void refusedCommandsAreShownAndUndone()
    {
        MatrixRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        rig.fake.close();
        OutputVolumeSliderVertical *strip = rig.strip(2);
        strip->field()->setFocus();
        strip->field()->setText(QStringLiteral("-9"));
        QTest::keyClick(strip->field(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.message().startsWith(QStringLiteral("Set volume failed")), 5000);
        QCOMPARE(rig.page->device()->ports["outputs"]["2"]["vol"][1], Json(0));
        QCOMPARE(strip->field()->text(), QStringLiteral("0"));

        rig.press(1, 1);
        QVERIFY(!rig.grid()->isOn(1, 1));
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.message().startsWith(QStringLiteral("The mix change was not sent")), 5000);
        QVERIFY(rig.grid()->isOn(1, 1));
        rig.f.screenshot(QStringLiteral("kv746_refused"));
    }

    void backgroundStoresTheRecordAndResumeReadsAgain()
    {
        MatrixRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        const int reads = rig.fake.statusReads();
        AppLifecycle &lifecycle = rig.f.context().lifecycle();
        lifecycle.setWindowShown(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.stored(46).savemodelist.get().contains(QStringLiteral("\"lastViewedPageIndex\":0")), 5000);
        QVERIFY(!rig.page->device()->time);
        // Back in front: read again, but with auto refresh off no poll runs.
        lifecycle.setWindowShown(true);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.statusReads(), reads + 1, 8000);
        QTRY_VERIFY(!rig.page->device()->time);
    }

    void lockedEntriesAreHidden()
    {
        const Json lock = {{"installer",
                            {{"userLock", true},
                             {"lockedFunctions",
                              {{"ports", {{"inputVolModal", {{"name", "Input Volume"}, {"enabled", true}, {"parent", "ports"}}},
                                          {"outputVolumeModal", {{"name", "Output Volume per Input"}, {"enabled", true}, {"parent", "ports"}}}}}}}}}};
        MatrixRig rig;
        if (!rig.open(QString::fromStdString(lock.dump())))
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        const QStringList entries = rig.page->menuLabels();
        QVERIFY(!entries.contains(QStringLiteral("Input Volume")));
        QVERIFY(entries.contains(QStringLiteral("Command Set")) && entries.contains(QStringLiteral("Refresh Now")));
        // Output names are plain text.
        QVERIFY(!rig.grid()->outputNameButton(1));
    }
};

QTEST_MAIN(TestKv746Page)
#include "tst_kv746_page_peer.moc"
