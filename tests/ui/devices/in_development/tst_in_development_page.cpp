// The page of a kind still in development, opened through its route the way
// the home list opens it: the record's name and the fixed note, the way back
// to the home list, and the record the page keeps when the program leaves.
#include "core/app/app_lifecycle.h"
#include "core/common/value_helpers.h"
#include "core/devices/in_development/device.h"
#include "support/device_maps.h"
#include "core/data/device_data.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/in_development/main_page.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using kelzo::in_development::MainPage;

namespace {

constexpr auto kRoute = "/MainPageinDevelopment";

DeviceItem inDevelopmentRecord()
{
    DeviceItem record = DeviceItem::fromMap(
        test::deviceRecordMap(-1, QStringLiteral("Rack B Controller"), QStringLiteral("192.0.2.40"), 1, QString()));
    record.kvId = QString(in_development::kInDevelopment);
    record.displayName = QStringLiteral("In development");
    return record;
}

// A window on the home list with the page of a stored record above it,
// opened by its route with the record alone.
struct Opened
{
    explicit Opened(QSize size)
    {
        applyTheme(*qApp);
        test::waitTask(sandbox.context().devices().initDatabase());
        DeviceItem record = inDevelopmentRecord();
        if (!test::waitTask(sandbox.context().devices().insertDevice(record)))
            return;
        id = record.id.get();
        window = std::make_unique<MainWindow>(sandbox.context());
        window->resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return;
        QWidget *top = navigator()->pushNamed(QString::fromLatin1(kRoute),
                                              {{QStringLiteral("deviceItem"), QVariant::fromValue(record)}});
        page = top ? top->findChild<MainPage *>() : nullptr;
    }

    Navigator *navigator() const { return window->navigator(); }
    // The record as the store reads it back.
    DeviceItem stored()
    {
        test::waitTask(sandbox.context().devices().getAllDevice());
        for (const DeviceItem &item : std::as_const(sandbox.context().devices().allDevices))
            if (item.id.get() == id)
                return item;
        return DeviceItem();
    }

    test::Sandbox sandbox;
    std::unique_ptr<MainWindow> window;
    MainPage *page = nullptr;
    qint64 id = -1;
};

} // namespace

class TestInDevelopmentPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // At the smallest and a wide window: the tag as the centred title, the
    // note, and "Back to Home" closing every page above the home list.
    void showsTheNoteAndGoesHome()
    {
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            Opened env(size);
            MainPage *page = env.page;
            QVERIFY(page);
            QCOMPARE(page->scaffold()->title(), QStringLiteral("Rack B Controller"));
            QCOMPARE(page->scaffold()->titleLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
            auto *note = page->findChild<QLabel *>(QStringLiteral("inDevelopmentNote"));
            QVERIFY(note && note->isVisible());
            QCOMPARE(note->text(), QStringLiteral("This feature is in development."));
            test::saveScreenshot(env.window.get(),
                                 QStringLiteral("in_development_page_%1x%2").arg(size.width()).arg(size.height()));

            // A second page above the first: both close.
            const QVariantMap arguments = Navigator::routeArguments(env.navigator()->top());
            QVERIFY(env.navigator()->pushNamed(QString::fromLatin1(kRoute), arguments));
            QCOMPARE(env.navigator()->depth(), 3);
            auto *top = env.navigator()->top()->findChild<MainPage *>();
            QVERIFY(top);
            auto *back = top->findChild<QPushButton *>(QStringLiteral("inDevelopmentBackToHome"));
            QVERIFY(back && back->isVisible());
            QCOMPARE(back->text(), QStringLiteral("Back to Home"));
            back->click();
            QCOMPARE(env.navigator()->routeNames(), QStringList{QStringLiteral("/")});
        }
    }

    // Leaving the program keeps the starting ports, no presets and no
    // settings in the stored record.
    void pauseKeepsTheStartingStateInTheRecord()
    {
        Opened env(QSize(800, 600));
        QVERIFY(env.page);
        env.sandbox.context().lifecycle().setWindowShown(false);
        const Json expected = jsonDecode(QStringLiteral(
            R"({"outputs": {"1": {"name": "Output1", "in": [], "vol": [0,0,0,0,0,0,0,0], "routingVol": [0,0,0,0,0,0,0,0]}},
                "inputs": {"1": {"name": "Input1", "out": [], "vol": [0,0,0,0,0,0,0,0]}}})"));
        QTRY_VERIFY_WITH_TIMEOUT(!env.stored().portnamelist.get().isEmpty(), 5000);
        const DeviceItem stored = env.stored();
        QCOMPARE(jsonDecode(stored.portnamelist.get()), expected);
        QCOMPARE(stored.portnamelist.get(), jsonEncode(expected));
        QCOMPARE(stored.modenamelist.get(), QStringLiteral("{}"));
        QCOMPARE(stored.savemodelist.get(), QStringLiteral("{}"));
    }
};

QTEST_MAIN(TestInDevelopmentPage)
#include "tst_in_development_page.moc"
