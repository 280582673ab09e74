// The KV-649 page against the fake matrix: its three tabs at the smallest and
// a wide window, the commands its video, audio and CEC controls send, the hint
// of an output on an input the matrix lacks, and leaving the page.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv649/device.h"
#include "peers/kv649/fake_kv649_matrix.h"
#include "peers/kv649/kv649_records.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/kv649/main_page.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv649;
using kelzo::test::FakeKv649Matrix;

class TestKv649PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv649Matrix> m_fake;

    MainPage *open(test::DevicePageFixture &env)
    {
        m_fake = std::make_unique<FakeKv649Matrix>();
        // Outputs are indexed from zero here, but the value counts inputs from one: output 3 is on
        // input 9, one beyond the last of eight.
        m_fake->routes[2] = 9;
        m_fake->inputAudio[1] = 0;
        // Output 6 starts with spdif off, so its click in buttons() sends 1, while output 4's
        // analog is on and its click sends 0.
        m_fake->spdifOut[5] = 0;
        m_fake->inputNames = QStringList{"Camera", "Laptop", "Blu-ray player", "Stage", "Lectern", "Media", "Guest", "Spare"};
        m_fake->outputNames = QStringList{"Hall projector", "Stage", "Bar", "Lobby screen", "Foyer", "Office", "Stream", "Record"};
        if (!m_fake->listen())
            return nullptr;
        auto *page = env.open<MainPage>(test::kv649Record(m_fake->address(), QStringLiteral("admin"), QStringLiteral("s3cret-admin")),
                                        QStringLiteral("/MainPageKV649"));
        if (!page)
            return nullptr;
        // The first poll, without waiting for the poll's period.
        test::waitTask(page->device()->getAllSettings());
        page->device()->announce(DeviceChange::status);
        return page->device()->outputPorts().value(0).name == QLatin1String("Hall projector") ? page : nullptr;
    }

private Q_SLOTS:
    // The test's local fixture is already destroyed when this runs, so the page never outlives the
    // fake it talks to.
    void cleanup() { m_fake.reset(); }

    void tabs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void tabs()
    {
        QFETCH(QSize, size);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Video", "Audio", "CEC"}));
        QCOMPARE(page->menuLabels(), (QStringList{"Product Manual", "Input/Output Setup", "App Presets", "Save Preset", "Load Preset"}));
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        const QStringList tabs{"video", "audio", "cec"};
        for (int i = 0; i < tabs.size(); ++i) {
            page->selectTab(i);
            // The tab may be shown a moment after selectTab(), so its visibility is retried before
            // the picture is taken.
            QTRY_VERIFY(page->currentTab() && page->currentTab()->isVisible());
            QVERIFY(!env.screenshot(QStringLiteral("kv649_") + tabs[i] + suffix).isEmpty());
        }
    }

    // Output 3 reports input 9: its drop-down shows the hint; choosing input 5 routes it.
    void video()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        // findChild() does not test the object it starts from, so the second step covers a tab
        // that is itself the list.
        auto *tab = page->currentTab()->findChild<MatrixPortListTab *>();
        if (!tab)
            tab = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(tab);
        QTRY_COMPARE(tab->rowChoices().size(), kPorts);
        QComboBox *choice = tab->rowChoices().at(2);
        QCOMPARE(choice->currentIndex(), -1);
        QCOMPARE(choice->placeholderText(), QStringLiteral("test"));
        QCOMPARE(choice->itemText(4), QStringLiteral("Lectern"));
        // setCurrentIndex() does not emit activated(), the signal of a user's choice, so the test
        // sends it by hand. Index 4 goes out as matrix=5.
        choice->setCurrentIndex(4);
        Q_EMIT choice->activated(4);
        QTRY_COMPARE(m_fake->commands.size(), 1);
        QCOMPARE(m_fake->commands.at(0).path, QStringLiteral("video.set"));
        QCOMPARE(m_fake->commands.at(0).body, QStringLiteral("#video_d out3 matrix=5"));
        QTRY_COMPARE(choice->currentText(), QStringLiteral("Lectern"));
    }

    // One button per row, with the exact path and body it must send. The last digit of an input
    // button is the value it chooses: "input2Audio2" gives enc=2. In the CEC rows the button
    // counts displays from one and the command from zero, so display2 sends tv1.
    void buttons_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("analog on input 2") << 1 << "input2Audio2" << "audio.set" << "#audio_d in2 enc=2";
        QTest::newRow("input 1 off") << 1 << "input1Audio0" << "audio.set" << "#audio_d in1 enc=0";
        QTest::newRow("output 4 analog off") << 1 << "output4Analog" << "audio.set" << "#audio_d out4 iis=0";
        QTest::newRow("output 6 spdif on") << 1 << "output6Spdif" << "audio.set" << "#audio_d out6 spdif=1";
        QTest::newRow("turn on in the Out2 row") << 2 << "display2On" << "cec.set" << "#cec tv1 onoff=1";
        QTest::newRow("turn off in the Out1 row") << 2 << "display1Off" << "cec.set" << "#cec tv0 onoff=0";
    }
    void buttons()
    {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, body);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->selectTab(tab);
        QPushButton *pressed = nullptr;
        // The button is searched again on each try because the tab's content may appear late; the
        // assignment inside the condition keeps the one found for the click.
        QTRY_VERIFY((pressed = page->currentTab() ? page->currentTab()->findChild<QPushButton *>(button) : nullptr));
        const bool wasOn = pressed->isChecked();
        pressed->click();
        QTRY_COMPARE(m_fake->commands.size(), 1);
        QCOMPARE(m_fake->commands.at(0).path, path);
        QCOMPARE(m_fake->commands.at(0).body, body);
        // An input button picks a value, so it ends up checked whatever it was before. An output
        // button flips: output 4 goes from on to off, output 6 from off to on. The CEC buttons
        // have no state to compare here.
        if (tab == 1)
            QCOMPARE(pressed->isChecked(), button.startsWith(QLatin1String("input")) || !wasOn);
    }

    // Leaving stops the poll and keeps the last status in the record.
    void leaving()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        // Held beyond the page, because the poll timer is checked through it after pop().
        const DeviceObjectPtr device = page->deviceObject();
        QVERIFY(device->time);
        QVERIFY(env.navigator()->pop());
        // The record is written in a task of its own, which must end before the store is read.
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        QTRY_VERIFY(!device->time);
        const DeviceItem kept = env.stored(49);
        const Json settings = Json::parse(kept.savemodelist.get().toStdString());
        // The status is stored by output number, and the 9 is kept although there are eight
        // inputs. Name lists count from zero and the port record from one, so inputs[0] is input 1
        // and outputs["1"] is output 1.
        QCOMPARE(settings["received"]["3"]["VO:3"]["IN"], Json(9));
        QCOMPARE(settings["names"]["inputs"][0], Json("Camera"));
        QCOMPARE(Json::parse(kept.portnamelist.get().toStdString())["outputs"]["1"]["name"], Json("Hall projector"));
    }
};

QTEST_MAIN(TestKv649PagesPeer)
#include "tst_kv649_pages_peer.moc"
