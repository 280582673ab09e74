// A group's page of the audio matrix against the fake matrix: selecting an
// output card, inputs switched into it in both command sets, a volume drag,
// refused sends, and which outputs get a card (pictured at two widths).
#include "core/devices/kv746/device.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kv746/group_page.h"
#include "ui/devices/kv746/main_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv746;
using test::DevicePageFixture;
using test::FakeAudioMatrix;

namespace {

// A KV-746 page showing the group "All" after its first read.
struct GroupRig
{
    FakeAudioMatrix fake;
    DevicePageFixture f{QSize(1000, 700)};
    QPointer<MainPage> page;

    bool open()
    {
        if (!fake.listen(kMatrixPort))
            return false;
        page = f.open<MainPage>(test::audioMatrixRecord(QStringLiteral("746")), QStringLiteral("/MainPageKV746"));
        if (!page || !QTest::qWaitFor([this] { return page->firstPullDone(); }, 10000))
            return false;
        page->selectTab(1);
        return QTest::qWaitFor([this] { return group() != nullptr; });
    }
    Device *device() const { return page->device(); }
    GroupPage *group() const { return qobject_cast<GroupPage *>(page->currentTab()); }
    // A tap on the card beside its box and slider.
    void tapCard(int output) const
    {
        VolumeSliderHorizontal *card = group()->card(output);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->inputsLine()->geometry().center().y()));
    }
    void pressInput(int input) const { group()->inputSelector()->button(input)->click(); }
    QByteArray lastCommand() const { return fake.commands().isEmpty() ? QByteArray() : fake.commands().last(); }
};

} // namespace

class TestKv746GroupPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputsSwitchIntoTheSelectedOutput()
    {
        GroupRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        Json &output3 = rig.device()->ports["outputs"]["3"];
        output3["in"] = Json::array({4, 0});
        output3["routingVol"] = Json(std::vector<int>(16, 0));
        output3["routingVol"][3] = -7;
        rig.device()->announce(DeviceChange::routes);
        QVERIFY(!rig.group()->inputSelector()->button(1)->property("chosen").toBool());

        rig.tapCard(3);
        QCOMPARE(rig.group()->selectedOutput(), std::optional<int>(3));
        QVERIFY(rig.group()->card(3)->selected());
        QVERIFY(rig.group()->inputSelector()->button(5)->property("chosen").toBool());
        QCOMPARE(rig.group()->card(3)->inputsLine()->text(), QStringLiteral("In: 5, 1"));

        // "tcp": the whole row of the output, inputs ascending, and the list kept sorted.
        rig.pressInput(2);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 1, 5000);
        QCOMPARE(rig.lastCommand(), QByteArray("<HMmx no=\"102\"><In no=\"0\">0</In><In no=\"1\">0</In><In no=\"4\">0</In></HMmx>\n"));
        QCOMPARE(output3["in"], Json::array({0, 1, 4}));
        QCOMPARE(rig.group()->card(3)->inputsLine()->text(), QStringLiteral("In: 1, 2, 5"));
        QVERIFY(rig.group()->inputSelector()->button(2)->property("chosen").toBool());
        rig.f.screenshot(QStringLiteral("kv746_group_page_1000"));

        // "rs232": one input taken out, or added at its mix level.
        rig.device()->settings["settings"]["cmdSet"] = "rs232";
        rig.pressInput(2);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 2, 5000);
        QCOMPARE(rig.lastCommand(), QByteArray("s out 3 remove in 2!"));
        rig.pressInput(4);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 3, 5000);
        QCOMPARE(rig.lastCommand(), QByteArray("s out 3 hit in 4 lvl -7!"));
        QCOMPARE(output3["in"], Json::array({0, 4, 3}));

        // Tapping the selected card again clears the choice: an input then changes nothing.
        rig.tapCard(3);
        QCOMPARE(rig.group()->selectedOutput(), std::nullopt);
        rig.pressInput(1);
        test::settle(rig.group());
        QCOMPARE(rig.fake.commands().size(), 3);
        QCOMPARE(output3["in"], Json::array({0, 4, 3}));
    }

    void volumeDragSendsAfterPausesAndOnRelease()
    {
        GroupRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        QSlider *slider = rig.group()->card(2)->slider();
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        slider->setSliderDown(true);
        slider->setValue(-10);
        slider->setValue(-12);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 1, 3000);
        QCOMPARE(rig.lastCommand(), QByteArray("<HLevCtrl no=\"101\">-12</HLevCtrl>\n"));
        slider->setValue(-20);
        slider->setSliderDown(false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 2, 3000);
        QCOMPARE(rig.lastCommand(), QByteArray("<HLevCtrl no=\"101\">-20</HLevCtrl>\n"));
        // The movement's own delayed send follows the release.
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake.commands().size(), 3, 3000);
        QCOMPARE(rig.lastCommand(), QByteArray("<HLevCtrl no=\"101\">-20</HLevCtrl>\n"));
        QTest::qWait(700);
        QCOMPARE(rig.fake.commands().size(), 3);
        QCOMPARE(rig.device()->ports["outputs"]["2"]["vol"][1], Json(-20));
        QCOMPARE(rig.group()->card(2)->field()->text(), QStringLiteral("-20"));
    }

    void refusedSendsAreShownAndPutBack()
    {
        GroupRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        rig.fake.close();
        rig.device()->ports["outputs"]["1"]["in"] = Json::array({0});
        rig.device()->announce(DeviceChange::routes);
        rig.tapCard(1);
        const Json before = rig.device()->ports["outputs"]["1"]["in"];
        rig.pressInput(3);
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.message().startsWith(QStringLiteral("The mix change was not sent")), 8000);
        QCOMPARE(rig.device()->ports["outputs"]["1"]["in"], before);
        QVERIFY(!rig.group()->inputSelector()->button(3)->property("chosen").toBool());

        QLineEdit *box = rig.group()->card(1)->field();
        box->setFocus();
        box->setText(QStringLiteral("-9"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(rig.f.message().startsWith(QStringLiteral("Set volume failed")), 8000);
        QCOMPARE(rig.device()->ports["outputs"]["1"]["vol"][0], Json(0));
        QCOMPARE(box->text(), QStringLiteral("0"));
    }

    void cardsFollowTheGroupAndTheWindow()
    {
        GroupRig rig;
        if (!rig.open())
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        const auto outputsOf = [&rig] {
            QList<int> outputs;
            for (VolumeSliderHorizontal *card : rig.group()->cards())
                outputs << card->output();
            return outputs;
        };
        QCOMPARE(outputsOf().size(), 16);
        QCOMPARE(GroupPage::cardSize(1000), QSize(232, 125));
        QCOMPARE(GroupPage::cardSize(500), QSize(217, 125));
        QCOMPARE(rig.group()->card(1)->size(), GroupPage::cardSize(rig.group()->width()));
        // Four cards to a row on a wide page.
        QCOMPARE(rig.group()->card(4)->y(), rig.group()->card(1)->y());

        // A hidden output has no card, one without its volume shows "Err", a
        // port number given as text counts, one that is no number is dropped.
        Json &ports = rig.device()->ports;
        ports["outputs"]["4"]["show"] = false;
        ports["outputs"]["5"].erase("vol");
        ports["inputs"]["2"]["show"] = false;
        rig.device()->settings["groups"]["0"]["outputs"] = Json::array({"3", 4, 5, 6, "x"});
        rig.device()->settings["groups"]["0"]["inputs"] = Json::array({1, 2, "3"});
        rig.device()->announce(DeviceChange::status);
        QCOMPARE(outputsOf(), (QList<int>{3, 6}));
        QVERIFY(rig.group()->findChild<QLabel *>(QStringLiteral("errCard5")));
        QCOMPARE(rig.group()->inputSelector()->buttons().size(), 2);
        QVERIFY(rig.group()->inputSelector()->button(3));

        rig.f.resize(QSize(500, 600));
        QTRY_COMPARE(rig.group()->card(3)->size(), GroupPage::cardSize(rig.group()->width()));
        // Two to a row: output 3 and the "Err" of output 5, then output 6.
        QCOMPARE(rig.group()->findChild<QLabel *>(QStringLiteral("errCard5"))->y(), rig.group()->card(3)->y());
        QVERIFY(rig.group()->card(6)->y() > rig.group()->card(3)->y());
        rig.f.screenshot(QStringLiteral("kv746_group_page_500"));

        // A group that is not there any more.
        rig.group()->setPosition(7);
        QVERIFY(rig.group()->findChild<QLabel *>(QStringLiteral("groupError"))->isVisible());
    }
};

QTEST_MAIN(TestKv746GroupPage)
#include "tst_kv746_group_page_peer.moc"
