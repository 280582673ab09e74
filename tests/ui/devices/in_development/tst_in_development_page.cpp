// The page of a kind still in development, opened through its route the way
// the home list opens it: the record's name and the fixed note, the way back
// to the home list, and the record the page keeps when the program leaves.
#include "core/app/app_lifecycle.h"
#include "core/common/value_helpers.h"
#include "core/devices/in_development/device.h"
#include "support/device_maps.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/in_development/main_page.h"
#include "ui/widgets/page_scaffold.h"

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
    record.kvId = QStringLiteral("10000");
    record.displayName = QStringLiteral("In development");
    return record;
}

// Stored first, as the home list only opens stored records.
MainPage *openPage(test::DevicePageFixture &env)
{
    DeviceItem record = inDevelopmentRecord();
    if (!test::waitTask(env.devices().insertDevice(record)))
        return nullptr;
    return env.open<MainPage>(record, QString::fromLatin1(kRoute));
}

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
            test::DevicePageFixture env(size);
            MainPage *page = openPage(env);
            QVERIFY(page);
            QCOMPARE(page->scaffold()->title(), QStringLiteral("Rack B Controller"));
            QCOMPARE(page->scaffold()->titleLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
            auto *note = page->findChild<QLabel *>(QStringLiteral("inDevelopmentNote"));
            QVERIFY(note && note->isVisible());
            QCOMPARE(note->text(), QStringLiteral("This feature is in development."));
            env.screenshot(QStringLiteral("in_development_page_%1x%2").arg(size.width()).arg(size.height()));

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
        test::DevicePageFixture env;
        MainPage *page = openPage(env);
        QVERIFY(page);
        const qint64 id = page->deviceObject()->item.id.get();
        env.context().lifecycle().setWindowShown(false);
        const Json expected = jsonDecode(QStringLiteral(
            R"({"outputs": {"1": {"name": "Output1", "in": [], "vol": [0,0,0,0,0,0,0,0], "routingVol": [0,0,0,0,0,0,0,0]}},
                "inputs": {"1": {"name": "Input1", "out": [], "vol": [0,0,0,0,0,0,0,0]}}})"));
        QTRY_VERIFY_WITH_TIMEOUT(!env.stored(id).portnamelist.get().isEmpty(), 5000);
        const DeviceItem stored = env.stored(id);
        QCOMPARE(jsonDecode(stored.portnamelist.get()), expected);
        QCOMPARE(stored.portnamelist.get(), jsonEncode(expected));
        QCOMPARE(stored.modenamelist.get(), QStringLiteral("{}"));
        QCOMPARE(stored.savemodelist.get(), QStringLiteral("{}"));
    }
};

QTEST_MAIN(TestInDevelopmentPage)
#include "tst_in_development_page.moc"
