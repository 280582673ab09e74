// Which record a remote page works on: the record of its arguments, else that
// of its logged-in device object, else a placeholder of its kind that is
// never stored.
#include "core/remotes/remote_page_arguments.h"

#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;

namespace {

// Gives a record the arguments or a device could hold: a placeholder of kind -12 with its id and
// address replaced. The id is what tells the sources apart in the checks below.
DeviceItem stored(qint64 id, const QString &tag)
{
    DeviceItem item = placeholderRemoteItem(tag, QStringLiteral("-12"));
    item.id = id;
    item.ipaddr = QStringLiteral("192.0.2.7");
    return item;
}

} // namespace

class TestRemotePageArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolvesInOrder()
    {
        const DeviceItem fromArgs = stored(4, QStringLiteral("Lounge TV"));
        const DeviceItem fromDevice = stored(5, QStringLiteral("Bar TV"));
        // Stands for a logged-in device that has its record, id 5.
        auto readDevice = [&]() -> std::optional<DeviceItem> { return fromDevice; };
        // Stands for a device that cannot give its record yet. The resolver has to turn the throw
        // into no value, as an exception leaving it would fail the test.
        auto failing = []() -> std::optional<DeviceItem> { throw KelzoException(QStringLiteral("no record yet")); };
        const QVariantMap withRecord{{QStringLiteral("deviceItem"), QVariant::fromValue(fromArgs)}};
        // The right key with a value of another type counts as no record, so the search goes on to
        // the device: 5, not 4.
        const QVariantMap withoutRecord{{QStringLiteral("deviceItem"), QStringLiteral("not a record")}};

        QCOMPARE(resolveRemoteDeviceItem(withRecord, readDevice)->id.get(), 4);
        QCOMPARE(resolveRemoteDeviceItem(withoutRecord, readDevice)->id.get(), 5);
        QCOMPARE(resolveRemoteDeviceItem(std::nullopt, readDevice)->id.get(), 5);
        QVERIFY(!resolveRemoteDeviceItem(withoutRecord, failing));
        // With neither arguments nor a device reader the result is empty.
        QVERIFY(!resolveRemoteDeviceItem(std::nullopt));
    }

    void placeholderOfEachKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("Roku") << "-10" << "Roku Remote";
        QTest::newRow("LG") << "-12" << "LG webOS Remote";
        QTest::newRow("Google TV") << "-16" << "Google TV / Android TV Remote";
        QTest::newRow("Vizio") << "-21" << "Vizio SmartCast Remote";
        // A kind that is no remote has an empty name, yet a record is still built from what it is
        // given: tag "" and kind "-3".
        QTest::newRow("not a remote") << "-3" << "";
    }
    void placeholderOfEachKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QCOMPARE(placeholderRemoteName(kind), name);
        const DeviceItem item = placeholderRemoteItem(name, kind);
        QCOMPARE(item.id.get(), -2);
        QCOMPARE(item.tag.get(), name);
        QCOMPARE(item.displayName.get(), name);
        QCOMPARE(item.kvId.get(), kind);
        QCOMPARE(item.ipaddr.get(), QStringLiteral("127.0.0.1"));
        QCOMPARE(item.modelid.get(), 0);
        QCOMPARE(item.data.get(), QString());
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRemotePageArguments)
#include "tst_remote_page_arguments.moc"
