// Deleting a remote or a hub through the device store: memberships, the hub
// chosen for layout devices and the hub references inside layouts are
// cleaned, and a layout page's pending save cannot write a deleted hub back.
#include "core/layout/model/layout_model.h"
#include "core/layout/storage/layout_storage.h"
#include "core/remote_hub/remote_hub.h"
#include "hub_records.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

namespace {

// The parameters go in as given, so a test can write hubId as text or as a number and keep that
// form.
Json remoteCommandJson(const QString &id, const Json &parameters)
{
    auto command = layout::LayoutCommand::custom(id, id, layout::Protocol::remote, QString(),
                                                 layout::PayloadFormat::string, std::nullopt, std::nullopt);
    command.parameters = parameters;
    return command.toJson();
}

} // namespace

// Each test gets its own sandbox and database, so the ids and pending saves of one test cannot
// reach the next.
class TestRemoteHubCleanup : public QObject
{
    Q_OBJECT

    std::unique_ptr<Sandbox> m_sandbox;
    AppContext &context() { return m_sandbox->context(); }
    DeviceData &devices() { return context().devices(); }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<Sandbox>();
        // The database has to be ready before a test stores its first record.
        waitTask(devices().initDatabase());
    }
    void cleanup() { m_sandbox.reset(); }

    void deletingDefaultRemote()
    {
        const qint64 a = storeRecord(context(), hubRecord("-10", "A", "10.0.0.1"));
        const qint64 b = storeRecord(context(), hubRecord("-10", "B", "10.0.0.2"));
        const qint64 c = storeRecord(context(), hubRecord("-10", "C", "10.0.0.3"));
        const Json groups = Json::array({Json{{"id", 1}, {"name", "G"}, {"memberIds", Json::array({a, b})}}});
        // The hub is stored last because its data and its group hold the ids of a, b and c. The
        // default is a, the remote about to be deleted.
        const qint64 hub = storeRecord(context(), hubRecord("-13", "Hub", QString(), hubData({a, b, c}, a, groups)));
        // The returned hub is not used; what counts is that it has been obtained for this context
        // before the delete.
        RemoteHub::of(context());

        QVERIFY(waitTask(devices().deleteDevice(a)));
        const DeviceItem stored = storedRecord(context(), hub);
        // From {a, b, c} with default a, the delete leaves {b, c}, and the default moves to b, the
        // first of those left, instead of becoming empty.
        QCOMPARE(RemoteHubStore::memberIdsOf(stored), (QList<qint64>{b, c}));
        QCOMPARE(RemoteHubStore::defaultMemberIdOf(stored), std::optional<qint64>(b));
        // Groups are pruned when shown, not here.
        QCOMPARE(RemoteHubStore::groupsOf(stored).value(0).memberIds, (QList<qint64>{a, b}));
    }

    void deletingHubCleansLayouts()
    {
        RemoteHub::of(context());
        const qint64 hub = storeRecord(context(), hubRecord("-13", "Hub", QString(), hubData({}, std::nullopt)));
        // An id other than the deleted one, with no record stored for it. References to it must
        // survive, which shows that the clean-up compares ids and does not drop every hubId.
        const qint64 otherHub = hub + 1000;
        layout::LayoutModel model = layout::LayoutModel::empty();
        Json layout = model.toJson();
        // The first command holds the id as text and the second as a number, so the searches below
        // look for "hubId":"5" with quotes in one case and "hubId":5 without them in the other.
        layout["commands"] = Json::array({remoteCommandJson("a", Json{{"remoteKey", "up"}, {"hubId", QString::number(hub)}}),
                                          remoteCommandJson("b", Json{{"remoteKey", "up"}, {"hubId", otherHub}})});
        const QString layoutText = toJsonText(layout);
        const qint64 wall = storeRecord(
            context(), hubRecord("-2", "Wall", QString(),
                                 toJsonText(Json{{"layout", Json{{"remoteHubId", hub}, {"columns", 3}}}}), layoutText));

        // An open layout page has a runtime save of the old layout waiting.
        auto pending = std::make_shared<layout::LayoutModel>(layout::LayoutModel::fromJson(layout));
        // Makes sure the waiting model still writes the hub id as quoted text. If the round trip
        // lost or changed it, the later check that this text is gone would pass without proving
        // anything.
        QVERIFY(toJsonText(pending->toJson()).contains(QStringLiteral("\"hubId\":\"%1\"").arg(hub)));
        context().layouts().saveLayout(storedRecord(context(), wall), pending);
        QVERIFY(context().layouts().hasPendingSaves());
        // Read before the delete, so the last check sees a rise caused by what follows and not by
        // the set-up.
        const int writesBefore = context().layouts().externalLayoutWriteVersion.value();

        QVERIFY(waitTask(devices().deleteDevice(hub)));
        // Flushing after the delete gives an old save that is still waiting its chance to write.
        // If the delete had not dealt with it, the hub id would be back in the stored layout.
        waitTask(context().layouts().flushAll());
        // No save of the old layout is waiting or running any more.
        QTRY_VERIFY(!context().layouts().hasPendingSaves());
        // A write already under way could still change the record, so it has to finish before the
        // record is read.
        waitTask(context().layouts().waitForRunningWrites(wall));

        const DeviceItem stored = storedRecord(context(), wall);
        // Just remoteHubId is gone; the layout object and its columns entry stay.
        QCOMPARE(stored.data.get(), QStringLiteral(R"({"layout":{"columns":3}})"));
        QVERIFY(!stored.layoutData.get().contains(QStringLiteral("\"hubId\":\"%1\"").arg(hub)));
        QVERIFY(stored.layoutData.get().contains(QStringLiteral("\"hubId\":%1").arg(otherHub)));
        QVERIFY(context().layouts().externalLayoutWriteVersion.value() > writesBefore);
    }

    void scrubRules()
    {
        // Taken before any scrub, so a stamp set during this test cannot be smaller than it.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Holds the id at two depths, as the number 7 outside and the text "7" inside. Both must
        // go while x stays.
        const Json nested{{"parameters", Json{{"hubId", 7}, {"parameters", Json{{"hubId", "7"}, {"x", 1}}}}}};
        // Covers the places searched: 7.0 in a command must count as hub 7, 8 must stay, and the
        // nested command sits two bodySteps levels below a macro step. The stamp is one hour ahead
        // of now.
        const Json layout{
            {"commands", Json::array({Json{{"parameters", Json{{"hubId", 7.0}}}}, Json{{"parameters", Json{{"hubId", 8}}}}})},
            {"macros", Json::array({Json{{"steps", Json::array({Json{{"bodySteps", Json::array({Json{
                                                                    {"bodySteps", Json::array({nested})}}})}}})}}})},
            {"lastModifiedEpochMs", now + 3600000}};
        DeviceItem record = hubRecord("-2", "Wall", QString(), QString(), toJsonText(layout));
        QVERIFY(RemoteHubStore::scrubHubIdFromLayoutBlob(record, 7));
        const Json scrubbed = Json::parse(record.layoutData.get().toStdString());
        QCOMPARE(toJsonText(scrubbed["commands"]), QStringLiteral(R"([{"parameters":{}},{"parameters":{"hubId":8}}])"));
        QCOMPARE(toJsonText(scrubbed["macros"][0]["steps"][0]["bodySteps"][0]["bodySteps"][0]),
                 QStringLiteral(R"({"parameters":{"parameters":{"x":1}}})"));
        // A stamp that is already in the future is kept exactly; scrubbing does not move it back
        // to now.
        QCOMPARE(scrubbed["lastModifiedEpochMs"].get<qint64>(), now + 3600000);

        // Nothing to remove, or no JSON: the text stays as it is.
        const QString before = record.layoutData.get();
        // The first pass removed the references to 7, so a second one reports no change and leaves
        // the text identical.
        QVERIFY(!RemoteHubStore::scrubHubIdFromLayoutBlob(record, 7));
        QCOMPARE(record.layoutData.get(), before);
        record.layoutData = QStringLiteral("{not json");
        QVERIFY(!RemoteHubStore::scrubHubIdFromLayoutBlob(record, 8));
        // A past stamp becomes now.
        record.layoutData = toJsonText(Json{{"commands", Json::array({Json{{"parameters", Json{{"hubId", 8}}}}})},
                                            {"lastModifiedEpochMs", 5}});
        // Here the stamp is 5 ms after the epoch, so the scrub has to raise it to at least the
        // time read at the start.
        QVERIFY(RemoteHubStore::scrubHubIdFromLayoutBlob(record, 8));
        QVERIFY(Json::parse(record.layoutData.get().toStdString())["lastModifiedEpochMs"].get<qint64>() >= now);
    }
};

// Runs the tests under a QCoreApplication, which gives the awaited tasks and timers an event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestRemoteHubCleanup)
#include "tst_remote_hub_cleanup.moc"
