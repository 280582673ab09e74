// A walk through every demo sample leaves the user's own device list as it
// was, even where the user's records carry the ids the samples carry: a demo
// page keeps what it would save for its own visit.
#include "core/data/kv_store.h"
#include "core/layout/storage/layout_storage.h"
#include "ui/demo/demo_list.h"
#include "ui/home/home_fixture.h"

#include <QTimer>
#include <map>

using namespace kelzo;

namespace {

// A few turns of the loop, for what a page starts as it opens or closes.
void runPendingWorkOfPages()
{
    for (int turn = 0; turn < 50; ++turn) {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
    }
}

// Each stored record as its text, by id.
std::map<qint64, QByteArray> storedRecords(DeviceData &devices)
{
    std::map<qint64, QByteArray> out;
    for (const KvEntry &entry : devices.devicesBox()->entries())
        if (const auto *id = std::get_if<qint64>(&entry.key))
            out[*id] = entry.value ? toJsonBytes(*entry.value) : entry.error.toUtf8();
    return out;
}

} // namespace

class TestDemoPagesStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everySampleLeavesTheUsersRecords()
    {
        test::HomeFixture home;
        QVERIFY(test::waitTask(home.context().catalog().getAllProduct()));
        const QList<ProductItem> &products = home.context().catalog().allProducts;
        const auto product = std::find_if(products.cbegin(), products.cend(),
                                          [](const ProductItem &p) { return p.kvId == QLatin1String("612"); });
        QVERIFY(product != products.cend());
        // Under every id the samples carry, and a few past them.
        QList<DeviceItem> users;
        for (qint64 id = 0; id <= 45; ++id) {
            DeviceItem record = test::homeRecord(id, QStringLiteral("User device %1").arg(id), product->kvId,
                                                 product->id, id, QStringLiteral("10.20.0.%1").arg(id + 1));
            record.kvIdAlt = product->kvIdAlt;
            record.displayName = product->displayName;
            record.layoutData = QStringLiteral("{\"user\":%1}").arg(id);
            users << record;
        }
        home.store(users);
        DemoHomePage *demo = test::openDemoList(home);
        QVERIFY(demo);
        runPendingWorkOfPages();
        const std::map<qint64, QByteArray> before = storedRecords(home.devices());
        QCOMPARE(qsizetype(before.size()), users.size());

        const QList<DeviceItem> samples = demo->controller()->demoDevices;
        QVERIFY(samples.size() > 20);
        for (const DeviceItem &sample : samples) {
            if (sample.kvId.get() == QLatin1String("-3"))
                continue; // a web link opens the system's browser, not a page
            test::waitTask(demo->controller()->onLogin(demo, sample));
            QTRY_VERIFY(home.navigator()->top() != demo);
            QTRY_VERIFY(home.navigator()->top()->isVisible());
            runPendingWorkOfPages();
            home.navigator()->pop();
            QTRY_COMPARE(home.navigator()->top(), demo);
            runPendingWorkOfPages();
        }
        test::waitTask(home.context().layouts().flushAll());
        runPendingWorkOfPages();

        const std::map<qint64, QByteArray> after = storedRecords(home.devices());
        QStringList changed;
        for (const auto &[id, text] : after) {
            const auto was = before.find(id);
            if (was == before.end())
                changed << QStringLiteral("added %1: %2").arg(id).arg(QString::fromUtf8(text));
            else if (was->second != text)
                changed << QStringLiteral("changed %1: %2").arg(id).arg(QString::fromUtf8(text));
        }
        for (const auto &[id, text] : before)
            if (!after.count(id))
                changed << QStringLiteral("removed %1").arg(id);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestDemoPagesStore)
#include "tst_demo_pages_store.moc"
