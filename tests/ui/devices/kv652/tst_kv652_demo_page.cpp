// The demo KV-652 page: opened as the program opens the sample's demo, it
// shows the demo switches' PoE state, and a port switched off is switched
// off on the demo's switch.
#include "core/data/device_data.h"
#include "core/devices/kv652/demo_switches.h"
#include "core/devices/kv652/device.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv652/main_page.h"
#include "ui/devices/kv652/operation_page.h"
#include "ui/devices/kv652/poe_page_content.h"
#include "ui/devices/kv652/poe_widgets.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv652;

namespace {

// As the sample device list has it.
DeviceItem kv652DemoPageRecord()
{
    // The fields for names, ports and modes are empty, so the page starts with nothing saved and
    // the PoE state it shows has to come from the demo.
    Json map = {{"id", 9},
                {"tag", "Demo KV-652"},
                {"ipaddr", "999.999.999.999"},
                {"username", "admin"},
                {"password", ""},
                {"modelid", 652},
                {"kvId", "652"},
                {"kvIdAlt", ""},
                {"displayName", "PoE Switch with Routing Wizard"},
                {"modenamelist", ""},
                {"portnamelist", ""},
                {"savemodelist", ""},
                {"data", ""},
                {"layoutData", ""},
                {"listorder", 9}};
    return DeviceItem::fromMap(map);
}

// Ports count from one, cards from zero. Null while the operation page is not there yet or the
// number has no card, so a caller can retry on the result.
PortButtonCard *kv652DemoCard(MainPage *page, int portNumber)
{
    auto *operation = page->findChild<OperationPage *>();
    PoePageContent *content = operation ? operation->content() : nullptr;
    return content ? content->cards().value(portNumber - 1) : nullptr;
}

// Reads the demo's switch itself, not the page's widget. False also stands for a transport without
// a demo, so a test must see true before it waits for false.
bool kv652DemoPoe(MainPage *page, int portNumber)
{
    auto *demo = dynamic_cast<DemoSwitches *>(page->device()->transport().demo());
    return demo && demo->unit(kDemoAddress).poe.value(portNumber - 1);
}

} // namespace

class TestKv652DemoPage : public QObject
{
    Q_OBJECT

private slots:
    void demo_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void demo()
    {
        QFETCH(QSize, size);
        applyTheme(*qApp);
        // Declared before the window that uses its context, so it is destroyed after it.
        test::Sandbox sandbox;
        test::waitTask(sandbox.context().devices().initDatabase());
        MainWindow window(sandbox.context());
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // As the home page opens a demo: the page makes its device.
        QWidget *top = window.navigator()->pushNamed(QStringLiteral("/MainPageKV652"),
                                                     {{QStringLiteral("deviceItem"), QVariant::fromValue(kv652DemoPageRecord())}});
        // The page may be the pushed widget or lie inside it; findChild() does not test the widget
        // it starts from.
        QPointer<MainPage> page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(page);
        QTRY_VERIFY(page->device()->time != nullptr);
        // Waiting for the last port to show as on means that the cards are built and the first
        // state has been drawn.
        QTRY_VERIFY(kv652DemoCard(page, 24) && kv652DemoCard(page, 24)->poeSwitch()->isChecked());
        QVERIFY(kv652DemoCard(page, 3)->poeSwitch()->isChecked());
        QVERIFY(kv652DemoPoe(page, 3));

        QTest::mouseClick(kv652DemoCard(page, 3)->poeSwitch(), Qt::LeftButton);
        // The click reaches the demo's switch a little later, hence the retry. Port 4 still being
        // on shows that the change touched port 3 and not its neighbour.
        QTRY_VERIFY(!kv652DemoPoe(page, 3));
        QVERIFY(kv652DemoPoe(page, 4));
        QVERIFY(!kv652DemoCard(page, 3)->poeSwitch()->isChecked());
        test::saveScreenshot(&window, QStringLiteral("kv652_demo_%1x%2").arg(size.width()).arg(size.height()));
    }
};

QTEST_MAIN(TestKv652DemoPage)
#include "tst_kv652_demo_page.moc"
