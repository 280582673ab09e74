// A layout with its images, exported by one instance, is pushed to a layout
// device of another over its sync receive server with that server's token;
// the open page of the device hears of the outside write. Targets are found
// by id or identity, and a failed save or a sync with an image that cannot be
// stored leaves none of the images it brought.
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/model/image_component.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/portable/portable_layout_apply.h"
#include "core/layout/storage/layout_storage.h"
#include "core/app/mcp_app_context_app.h"
#include "core/sync/sync_receive_server.h"
#include "core/sync/sync_sender.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The size counts the six header bytes: gifBytes(90, 'a') is "GIF89a" followed by 84 times 'a'.
// Two calls with different fill characters give different bytes and so different hashes, which is
// how the tests tell their images apart.
QByteArray gifBytes(qsizetype size, char fill)
{
    QByteArray bytes("GIF89a");
    bytes += QByteArray(size, fill);
    return bytes.left(size);
}

// One entry of an "imageAssets" object. The hash is not in the entry but is the key it is filed
// under, so a test makes a corrupt image by filing good bytes under another key.
Json assetOf(const QByteArray &bytes)
{
    return Json{{"contentType", "image/gif"}, {"encoding", "base64"}, {"data", QString::fromLatin1(bytes.toBase64())}};
}

// Puts one image per ref on the first page. With no refs it gives a readable layout without
// components, which the tests use where just the name matters. The component ids come from the
// layout's own generator, so they belong to the layout that holds them.
LayoutModel layoutShowing(const QString &name, const QStringList &refs)
{
    LayoutModel layout = LayoutModel::empty();
    layout.name = name;
    for (const QString &ref : refs) {
        auto image = std::make_shared<ImageComponent>(layout.ids().next(), ref, 0, 0, 10, 10);
        image->imageSource = ImageSource::local;
        layout.pages.first()->components.append(image);
    }
    return layout;
}

// Refuses every write, as a store that cannot be written does.
class FailingWriter : public LayoutRecordWriter
{
public:
    // Reports failure through the return value and throws nothing, so the caller has to turn the
    // false into an error of its own.
    QCoro::Task<bool> write(DeviceItem) override { co_return false; }
};

// One instance with its store open, a layout device, a layout of another
// kind, and its receive server started.
struct Instance {
    test::Sandbox sandbox;
    // Both ids are -1 until open() fills in those the database gave, so a test calls open() before
    // it names a device.
    qint64 layoutDevice = -1;
    qint64 otherDevice = -1;

    AppContext &context() { return sandbox.context(); }
    LayoutMediaStores media() { return {context().layoutImages(), context().mediaCatalog()}; }

    // Has to come before anything that reads a device. The ids are taken by position, which relies
    // on insertDevices() returning the records in the order they were passed: layout first, switch
    // second.
    void open()
    {
        test::waitTask(context().devices().initDatabase());
        // The last argument, "-2", is passed for the layout devices in these tests. The switch
        // record goes without it and is the one that the target rows expect to be refused.
        DeviceItem layout = test::deviceRecord(-1, QStringLiteral("Panel"), 0, QStringLiteral("-2"));
        // The stored layout starts out named "before", so a test that later reads another name
        // knows that the write took place.
        layout.layoutData = toJsonText(layoutShowing(QStringLiteral("before"), {}).toJson());
        DeviceItem other = test::deviceRecord(-1, QStringLiteral("Switch"), 1);
        const QList<DeviceItem> stored = test::waitTask(context().devices().insertDevices({layout, other}));
        layoutDevice = stored[0].id.get();
        otherDevice = stored[1].id.get();
    }
    void startReceiving()
    {
        AppContext &ctx = context();
        // Device syncs over HTTP are turned down here. The sync test hands its payload to the
        // agent directly and does not need this handler.
        const sync::SyncHandler onSync = [](SyncRequestPayload) -> QCoro::Task<SyncReceiveOutcome> {
            co_return SyncReceiveOutcome{false, false, QStringLiteral("not here")};
        };
        // Holds the context by reference, so the server must be stopped before the sandbox that
        // owns the context goes away; the destructor sees to that.
        const sync::PortableLayoutHandler onLayout = [&ctx](Json body) {
            return handlePortableLayoutHttpBody(ctx, std::move(body));
        };
        // Port 0 lets the system pick a free port, so instances do not collide. A test reads the
        // real one back with port(). The name "ui" is repeated when the server is stopped.
        QVERIFY(ctx.syncReceiver().start(0, onSync, onLayout, QStringLiteral("ui")));
    }
    // A destructor's body runs before the members are destroyed, so the server stops while the
    // sandbox and its context still exist.
    ~Instance() { context().syncReceiver().stop(QStringLiteral("ui")); }

    // Searches the current list on each call, so a test sees the record as it is after a save. The
    // reference points into that list: use it before the list changes, or look the record up
    // again.
    const DeviceItem &record(qint64 id)
    {
        for (const DeviceItem &d : context().devices().allDevices)
            if (d.id.get() == id)
                return d;
        // qFatal() ends the process, so no value has to be returned for an id that is not there.
        qFatal("no record");
    }
};

} // namespace

// Each test builds its own instances and shares no state with the others. The two push tests go
// through HTTP and need a sender and a receiver; the remaining ones call the handler, the apply
// function or the agent in process.
class TestPortableLayoutApply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pushedLayoutArrivesWithItsImages()
    {
        Instance sender;
        Instance receiver;
        sender.open();
        receiver.open();
        receiver.startReceiving();

        const QByteArray bytes = gifBytes(500, 'g');
        const QString ref = *sender.context().layoutImages().putLocalBytes(bytes, "gif");
        LayoutModel layout = layoutShowing(QStringLiteral("pushed"), {ref});
        // Kept to show further down that the receiver stamps a later time than the one the layout
        // was sent with.
        const qint64 sentEpoch = layout.lastModifiedEpochMs;
        const LayoutImagePackResult packed = packLayoutWithImageAssets(sender.media(), layout);
        QCOMPARE(packed.assetCount, 1);
        // The same body is posted twice, so the token is the sole difference between the refused
        // and the accepted request.
        const Json body{{"peer_device_id", receiver.layoutDevice}, {"layout", packed.layout}};
        const int port = *receiver.context().syncReceiver().port();

        // Without the token nothing is applied.
        try {
            // The server's refusal reaches the sender as an exception that carries the server's
            // message.
            test::waitTask(sync::postPortableLayoutToPeer(sender.context().http(), body, QStringLiteral("127.0.0.1"), port,
                                                          QStringLiteral("wrong")));
            QFAIL("applied without the token");
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), QStringLiteral("invalid or missing sync token"));
        }
        // The image must be absent as well: the token is checked before any part of the body is
        // stored. This also shows that the image found at the end came with the second post.
        QVERIFY(!receiver.context().layoutImages().getLocalBytes(ref));

        // The open page listens to the storage's outside-write notification.
        LayoutStorage &storage = receiver.context().layouts();
        // The spy has to exist before the post, since it records only the signals sent after it
        // was connected.
        QSignalSpy reloads(&storage, &LayoutStorage::externalLayoutWritten);
        const Json reply = test::waitTask(sync::postPortableLayoutToPeer(
            sender.context().http(), body, QStringLiteral("127.0.0.1"), port, *receiver.context().syncReceiver().token()));
        QCOMPARE(reply["status"], Json("success"));
        // The id went out as a number and comes back as text.
        QCOMPARE(reply["device_id"], Json(QString::number(receiver.layoutDevice)));
        QCOMPARE(reply["imported"], Json(1));
        QCOMPARE(reply["rejected"], Json(0));
        QCOMPARE(reply["matchedBy"], Json("peer_device_id"));
        // The key is left out, not set to 0, when the layout read without any recovery.
        QVERIFY(!reply.contains("recoveredIssueCount"));
        QVERIFY(reply["lastModifiedEpochMs"].get<qint64>() > sentEpoch);

        // Runs the event loop until the signal has come, so the test does not depend on whether it
        // is sent before or after the reply.
        QTRY_COMPARE(reloads.size(), 1);
        QCOMPARE(reloads.first().first().toLongLong(), receiver.layoutDevice);
        const std::shared_ptr<LayoutModel> stored = storage.loadLayout(receiver.record(receiver.layoutDevice));
        QCOMPARE(stored->name, QStringLiteral("pushed"));
        // The sender's ref works unchanged in the receiver because it is built from the hash of
        // the bytes, not from anything local to one instance.
        QCOMPARE(receiver.context().layoutImages().getLocalBytes(ref), bytes);
        // The catalog has to know the image too, marked as brought in by an import and not as one
        // added by hand.
        QCOMPARE(receiver.context().mediaCatalog().getBySha256(sha256Hex(bytes))->provenance, MediaProvenance::portableImport);
    }

    // A layout that reads as it came is stored as it came, byte for byte: its
    // keys in the sender's order. Only its image bundle goes (the images are
    // in the image store) and its modification time is the new one, so an
    // open page sees a newer version.
    void pushedLayoutStoredAsSent()
    {
        Instance sender;
        Instance receiver;
        sender.open();
        receiver.open();
        receiver.startReceiving();
        const QString ref = *sender.context().layoutImages().putLocalBytes(gifBytes(300, 's'), "gif");
        const Json packed = packLayoutWithImageAssets(sender.media(), layoutShowing(QStringLiteral("as sent"), {ref})).layout;
        Json reversed = Json::object();
        // Rebuilds the object with its top-level keys back to front: a, b, c becomes c, b, a. The
        // iterator is stepped back before it is read because end() points at no element. Nested
        // objects keep their order.
        for (auto it = packed.end(); it != packed.begin();) {
            --it;
            reversed[it.key()] = it.value();
        }
        // These two checks guard the test itself. Without an image bundle or a changed key order,
        // the comparison below would pass without proving anything.
        QVERIFY(reversed.contains("imageAssets"));
        QVERIFY(toJsonText(reversed) != toJsonText(packed));

        const Json reply = test::waitTask(sync::postPortableLayoutToPeer(
            sender.context().http(), Json{{"peer_device_id", receiver.layoutDevice}, {"layout", reversed}},
            QStringLiteral("127.0.0.1"), *receiver.context().syncReceiver().port(),
            *receiver.context().syncReceiver().token()));
        QCOMPARE(reply["status"], Json("success"));
        Json expected = reversed;
        expected.erase("imageAssets");
        // Assigning to a key that exists keeps its place, so the expected text differs from the
        // sent one in the value alone. The time is taken from the reply because the receiver
        // chooses it.
        expected["lastModifiedEpochMs"] = reply["lastModifiedEpochMs"];
        QCOMPARE(receiver.record(receiver.layoutDevice).layoutData.get(), toJsonText(expected));
        const std::shared_ptr<LayoutModel> stored =
            receiver.context().layouts().loadLayout(receiver.record(receiver.layoutDevice));
        QCOMPARE(stored->name, QStringLiteral("as sent"));
        QCOMPARE(stored->lastModifiedEpochMs, reply["lastModifiedEpochMs"].get<qint64>());
    }

    void targets_data()
    {
        QTest::addColumn<QByteArray>("bodyJson"); // %LAYOUT% and %OTHER% stand for the two ids
        QTest::addColumn<QString>("outcome");     // the matchedBy, or the error
        // Three things in one row: device_id serves when peer_device_id is absent, an id may be
        // text, and a body without "layout" but with "pages" is itself taken as the layout. The
        // match is still reported as "peer_device_id".
        QTest::newRow("by device_id") << QByteArray(R"({"device_id":"%LAYOUT%","pages":[]})") << "peer_device_id";
        QTest::newRow("by identity") << QByteArray(R"({"device":{"tag":"Panel","modelid":719},"layout":{}})") << "identityTag";
        QTest::newRow("unknown id") << QByteArray(R"({"peer_device_id":987654,"layout":{}})") << "Unknown peer device \"987654\"";
        // This body has no layout either, yet the error is about the device: the target is settled
        // before the layout is looked for.
        QTest::newRow("not a layout device")
            << QByteArray(R"({"peer_device_id":%OTHER%})") << "Device \"%OTHER%\" is not a RU-2 layout surface";
        QTest::newRow("identity of another kind")
            << QByteArray(R"({"device":{"tag":"Switch","modelid":719},"layout":{}})") << "Matched device %OTHER% is not a RU-2 layout surface";
        // An empty peer_device_id counts as given. The valid device_id beside it is not tried, and
        // without a device identity nothing is left to match.
        QTest::newRow("empty peer id hides device_id")
            << QByteArray(R"({"peer_device_id":"","device_id":%LAYOUT%,"layout":{}})")
            << "No local device matched portable-layout identity; include device{ipaddr,tag,modelid} or peer_device_id";
        QTest::newRow("no layout") << QByteArray(R"({"peer_device_id":%LAYOUT%})") << "Missing layout object";
    }
    void targets()
    {
        QFETCH(QByteArray, bodyJson);
        QFETCH(QString, outcome);
        Instance instance;
        instance.open();
        // The ids are known only after open(), so the rows carry marks that are filled in here, in
        // the body and in the expected text alike. The text is taken by value because replace()
        // edits in place.
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%LAYOUT%"), QString::number(instance.layoutDevice))
                .replace(QStringLiteral("%OTHER%"), QString::number(instance.otherDevice));
        };
        Json body = parseJson(fill(QString::fromUtf8(bodyJson)).toUtf8());
        // Swaps the empty layout of a row for one that reads, so the outcome depends on the
        // target. Rows without the key stay without it, which the "no layout" and "by device_id"
        // rows need.
        if (body.contains("layout"))
            body["layout"] = layoutShowing(QStringLiteral("new"), {}).toJson();
        // Both ways out compare with the same column. A row that expects an error but succeeds
        // fails as well, since its matchedBy is not the error text.
        try {
            const Json reply = test::waitTask(handlePortableLayoutHttpBody(instance.context(), body));
            QCOMPARE(QString::fromStdString(reply["matchedBy"].get<std::string>()), fill(outcome));
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), fill(outcome));
        }
    }

    void identityAndIdMustAgree()
    {
        Instance instance;
        instance.open();
        // A second layout device, so that the id and the identity each find a valid target and the
        // refusal can come only from their being different.
        DeviceItem second = test::deviceRecord(-1, QStringLiteral("Panel 2"), 2, QStringLiteral("-2"));
        const qint64 secondId = test::waitTask(instance.context().devices().insertDevices({second})).first().id.get();
        const Json body{{"peer_device_id", instance.layoutDevice},
                        {"device", Json{{"tag", "Panel 2"}, {"modelid", 719}}},
                        {"layout", layoutShowing(QStringLiteral("x"), {}).toJson()}};
        try {
            test::waitTask(handlePortableLayoutHttpBody(instance.context(), body));
            QFAIL("applied");
        } catch (const LayoutStateError &e) {
            QCOMPARE(e.message(), QStringLiteral("peer_device_id %1 disagrees with identity match %2").arg(instance.layoutDevice).arg(secondId));
        }
    }

    // A layout that reads only leniently is applied as far as it reads, and
    // the reply counts what the reading had to recover from.
    void recoveredLayoutCountsItsIssues()
    {
        Instance instance;
        instance.open();
        Json layout = layoutShowing(QStringLiteral("damaged"), {}).toJson();
        // The first variable is complete; the second has a number as its id and no name or type,
        // so it is skipped.
        layout["variables"] = Json::array({Json{{"id", "v"}, {"name", "V"}, {"type", "string"}}, Json{{"id", 2}}});
        const Json reply =
            test::waitTask(applyPortableLayoutToDevice(instance.context(), QString::number(instance.layoutDevice), layout));
        QCOMPARE(reply["saved"], Json(true));
        // One bad entry counts as two issues: the note that the strict reading failed, and the
        // skipped variable.
        QCOMPARE(reply["recoveredIssueCount"], Json(2));
        const std::shared_ptr<LayoutModel> stored =
            instance.context().layouts().loadLayout(instance.record(instance.layoutDevice));
        QCOMPARE(stored->name, QStringLiteral("damaged"));
        QCOMPARE(stored->variables.size(), 1);
    }

    // One good and one corrupt image: the good one is stored and the reply
    // says why the other was not.
    void goodAndCorruptImages()
    {
        Instance instance;
        instance.open();
        const QByteArray good = gifBytes(90, 'a');
        // A well-formed hash, but of other bytes than those filed under it below.
        const QString corruptKey = sha256Hex(gifBytes(90, 'b'));
        Json layout = layoutShowing(QStringLiteral("mixed"), {}).toJson();
        layout["imageAssets"] = Json{{sha256Hex(good).toStdString(), assetOf(good)}, {corruptKey.toStdString(), assetOf(good)}};
        const Json reply = test::waitTask(applyPortableLayoutToDevice(instance.context(), QString::number(instance.layoutDevice), layout));
        QCOMPARE(reply["imported"], Json(1));
        QCOMPARE(reply["rejected"], Json(1));
        // The refused image is listed under the key it came with, not under the hash of its bytes.
        QCOMPARE(reply["rejectedSha256"], Json::array({corruptKey}));
        QCOMPARE(reply["warnings"], Json::array({"Hash mismatch for asset"}));
        QCOMPARE(reply["matchedBy"], Json("peer_device_id"));
        QVERIFY(instance.context().layoutImages().getLocalBytes(QStringLiteral("kv2local:") + sha256Hex(good)));
    }

    // A save that fails takes out the images this apply added; one that was
    // there before stays.
    void failedSaveLeavesNoNewImages()
    {
        Instance instance;
        instance.open();
        const QByteArray before = gifBytes(70, 'o');
        const QByteArray added = gifBytes(70, 'n');
        QVERIFY(instance.context().layoutImages().putLocalBytes(before, "gif"));
        // Replaces just the writing of layouts. The image store still works, so the new image does
        // get stored and has to be taken out again when the save fails.
        instance.context().layouts().setWriter(std::make_unique<FailingWriter>());
        Json layout = layoutShowing(QStringLiteral("lost"), {}).toJson();
        // Both images are good and both are sent; they differ only in that one was in the store
        // already. Undoing must therefore go by what this apply added, not by what the bundle
        // holds.
        layout["imageAssets"] = Json{{sha256Hex(before).toStdString(), assetOf(before)}, {sha256Hex(added).toStdString(), assetOf(added)}};
        test::LogCapture log;
        try {
            test::waitTask(applyPortableLayoutToDevice(instance.context(), QString::number(instance.layoutDevice), layout));
            QFAIL("saved");
        } catch (const LayoutStateError &e) {
            QCOMPARE(e.message(), QStringLiteral("Failed to persist layout for device %1").arg(instance.layoutDevice));
        }
        QVERIFY(instance.context().layoutImages().getLocalBytes(QStringLiteral("kv2local:") + sha256Hex(before)));
        QVERIFY(!instance.context().layoutImages().getLocalBytes(QStringLiteral("kv2local:") + sha256Hex(added)));
        // The catalog entry has to go together with the bytes, or the catalog would list an image
        // that the store no longer has.
        QVERIFY(!instance.context().mediaCatalog().getBySha256(sha256Hex(added)));
    }

    // Images that come with a device sync are stored; when one cannot be,
    // the ones it added go again, nothing is applied, and the reply says so.
    void syncedImagesAreStoredOrNothingIsApplied()
    {
        Instance instance;
        instance.open();
        const QByteArray good = gifBytes(60, 'x');
        SyncRequestPayload payload;
        DeviceItem incoming = test::deviceRecord(-1, QStringLiteral("Synced"), 5, QStringLiteral("-2"));
        payload.devices.append(incoming.toMap());
        payload.imageAssets = Json{{sha256Hex(good).toStdString(), assetOf(good)}};
        // Counted before the first sync, so that both syncs can be measured against it: one more
        // device after the first, and still just one more after the refused one.
        const qsizetype before = instance.context().devices().allDevices.size();

        SyncReceiveOutcome stored = test::waitTask(instance.context().agent().applyReceivedSync(payload));
        QVERIFY2(stored.applied, qPrintable(stored.message));
        QVERIFY(instance.context().layoutImages().getLocalBytes(QStringLiteral("kv2local:") + sha256Hex(good)));
        QCOMPARE(instance.context().devices().allDevices.size(), before + 1);

        const QByteArray fresh = gifBytes(60, 'y');
        DeviceItem another = test::deviceRecord(-1, QStringLiteral("Other"), 6, QStringLiteral("-2"));
        payload.devices = {another.toMap()};
        // The same good bytes twice, the second time under a key that is not their hash. So one
        // image can be stored and the other cannot.
        payload.imageAssets = Json{{sha256Hex(fresh).toStdString(), assetOf(fresh)}, {QString(64, QLatin1Char('0')).toStdString(), assetOf(fresh)}};
        const SyncReceiveOutcome refused = test::waitTask(instance.context().agent().applyReceivedSync(payload));
        QVERIFY(!refused.applied);
        QVERIFY2(refused.message.contains(QStringLiteral("1 of 2 layout images could not be stored (Hash mismatch for asset)")),
                 qPrintable(refused.message));
        // This image was good in itself; it is gone because the other one failed.
        QVERIFY(!instance.context().layoutImages().getLocalBytes(QStringLiteral("kv2local:") + sha256Hex(fresh)));
        QCOMPARE(instance.context().devices().allDevices.size(), before + 1);
    }
};

// A core application without a GUI is enough: the server, the requests and QTRY_COMPARE need an
// event loop but no window.
QTEST_GUILESS_MAIN(TestPortableLayoutApply)
#include "tst_portable_layout_apply.moc"
