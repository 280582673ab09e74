// Saving layouts into their device records: the shared debounce, one pending
// save per device, the stale-save test, coalesced immediate writes with one
// in flight per device, outside writers, flushing, clearing, and loading with
// what the load had to repair. The debounce runs on a test clock.
#include "core/common/signal_latch.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/data/kv_store.h"
#include "core/layout/storage/layout_serializer.h"
#include "core/layout/storage/layout_storage.h"
#include "layout_fixture_files.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/test_clock_timer.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QtTest>
#include <limits>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::TestClockTimer;

namespace {

// Writes through the real device store, recording each attempt; it can hold
// writes until the test releases them, and fail some.
class RecordingWriter : public LayoutRecordWriter
{
public:
    explicit RecordingWriter(DeviceData &devices) : m_devices(devices) {}
    // The record is taken by value, so its text stays the one handed over even while this
    // coroutine is suspended at the gate. The order inside matters to the tests: entering is
    // counted first, then the gate holds, then the attempt is recorded, and only then is failure
    // or storing decided.
    QCoro::Task<bool> write(DeviceItem record) override
    {
        ++entered;
        // The local copy keeps the latch alive through the wait even if a test replaces the member
        // meanwhile. A null gate or one already released lets the write go straight on, which
        // matters because a latch released before the wait would give no further signal.
        if (const std::shared_ptr<SignalLatch> gate = this->gate; gate && !gate->isReleased())
            co_await qCoro(gate.get(), &SignalLatch::released);
        attempts.append({record.id.get(), record.layoutData.get()});
        // The attempt is already recorded here, so a failed write still counts in the list of
        // attempts. With failures at 1 the first write answers false without touching the store,
        // and the second goes through.
        if (failures > 0) {
            --failures;
            co_return false;
        }
        co_return co_await m_devices.updateDevice(record, false);
    }
    // The layout names written for a device, in order.
    QStringList namesFor(qint64 id) const
    {
        QStringList names;
        for (const auto &[device, text] : attempts)
            if (device == id)
                names.append(QString::fromStdString(parseJson(text.toUtf8()).value("name", std::string())));
        return names;
    }

    // Null by default, so writes are not held unless a test sets a latch before the save it wants
    // to catch in flight.
    std::shared_ptr<SignalLatch> gate;
    // Counts writes that have begun, including those waiting at the gate. A test waits for 1 here
    // to know that a write is in flight while the attempts are still empty.
    int entered = 0;
    int failures = 0;
    QList<QPair<qint64, QString>> attempts;

private:
    // Belongs to the sandbox, so the writer must not be used once the sandbox is gone.
    DeviceData &m_devices;
};

// An epoch of 0 stands for an unknown one in the stale-save test, so tests that depend on that
// test being applied pass a real value such as 1000.
std::shared_ptr<LayoutModel> layoutNamed(const QString &name, qint64 epoch = 0)
{
    auto layout = std::make_shared<LayoutModel>(LayoutModel::empty());
    layout->name = name;
    layout->lastModifiedEpochMs = epoch;
    return layout;
}

QString textOfLayout(const LayoutModel &layout)
{
    return jsonEncode(layout.toJson());
}

} // namespace

class TestLayoutStorage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // This and the writer below are borrowed: the storage owns both objects after init() hands
    // them over. They are valid from init() until cleanup() destroys the sandbox, and the next
    // init() sets them anew.
    TestClockTimer *m_clock = nullptr;
    RecordingWriter *m_writer = nullptr;

    DeviceData &devices() { return m_sandbox->context().devices(); }
    LayoutStorage &storage() { return m_sandbox->context().layouts(); }

    // Layout devices holding the given texts, stored; answered as the list holds them.
    QList<DeviceItem> addLayoutDevices(const QStringList &texts)
    {
        QList<DeviceItem> records;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            DeviceItem record = test::deviceRecord(-1, QStringLiteral("Layout %1").arg(i), i, QStringLiteral("-2"));
            record.layoutData = texts[i];
            records.append(record);
        }
        return test::waitTask(devices().insertDevices(records));
    }
    // The reference points into the device list, so it holds only until the list changes; take a
    // copy before updating the record. An unknown id ends the whole test program, which is why no
    // value is returned after the loop.
    const DeviceItem &listed(qint64 id)
    {
        for (const DeviceItem &record : devices().allDevices)
            if (record.id.get() == id)
                return record;
        qFatal("no such record");
    }
    // Reads the box directly instead of the list in memory, so a test can tell what was really
    // stored from what the list shows. The record must exist; one without the key gives an empty
    // text.
    QString storedOnDisk(qint64 id)
    {
        return QString::fromStdString(devices().devicesBox()->get(id)->value("layoutData", std::string()));
    }
    // Needs a stored text that parses, so a device without a layout is checked through
    // storedOnDisk() instead.
    QString nameOnDisk(qint64 id)
    {
        return QString::fromStdString(parseJson(storedOnDisk(id).toUtf8()).value("name", std::string()));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The raw pointers are taken
    // before the move, because the unique pointers are null afterwards, and both replacements are
    // in place before any save can start the real timer or writer.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        test::waitTask(devices().initDatabase());
        auto clock = std::make_unique<TestClockTimer>();
        m_clock = clock.get();
        storage().setTimer(std::move(clock));
        auto writer = std::make_unique<RecordingWriter>(devices());
        m_writer = writer.get();
        storage().setWriter(std::move(writer));
    }
    // Destroys the whole sandbox after each row, so no record, pending save or armed clock reaches
    // the next one.
    void cleanup() { m_sandbox.reset(); }

    void epochOfStoredText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("epoch");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("no key") << QStringLiteral("{\"name\":\"x\"}") << qint64(0);
        // The space before the colon is deliberate: the number must be found with whitespace
        // around the separator too.
        QTest::newRow("at the end") << QStringLiteral("{\"name\":\"x\",\"lastModifiedEpochMs\" : 1700000000123}")
                                    << qint64(1700000000123);
        // The 80 letters after the key push it out of the searched tail, so the answer is 0
        // although the text holds a 5.
        QTest::newRow("further than 64 characters from the end")
            << QStringLiteral("{\"lastModifiedEpochMs\":5,\"name\":\"%1\"}").arg(QString(80, QLatin1Char('x')))
            << qint64(0);
        // Twenty nines exceed the largest qint64, 9223372036854775807; the answer is 0, the same
        // as for a text without an epoch, and not a wrapped or clamped number.
        QTest::newRow("too large for 64 bits") << QStringLiteral("{\"lastModifiedEpochMs\":99999999999999999999}")
                                               << qint64(0);
    }
    void epochOfStoredText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, epoch);
        QCOMPARE(LayoutStorage::storedLayoutEpochMs(text), epoch);
    }

    // Every save, for any device, postpones the flush of all of them; each
    // device then gets one write, of its newest layout.
    void debounceWritesNewestLayoutOnceAfterQuiet()
    {
        const QList<DeviceItem> records = addLayoutDevices({textOfLayout(*layoutNamed("A0")), textOfLayout(*layoutNamed("B0"))});
        const qint64 a = records[0].id, b = records[1].id;
        // On the test clock the saves fall at 0, 500 and 1000 ms. Each restarts the 800 ms wait,
        // so the flush is due at 1800: advancing 799 reaches 1799 and writes nothing, one more
        // millisecond fires it. A wait counted from the first save would have fired at 800.
        storage().saveLayout(records[0], layoutNamed("A1"));
        m_clock->advance(500);
        storage().saveLayout(records[0], layoutNamed("A2"));
        m_clock->advance(500);
        storage().saveLayout(records[1], layoutNamed("B1"));
        m_clock->advance(799);
        // Gives work already queued on the event loop its chance to run; without this a flush that
        // came too early could go unnoticed by the next check.
        QCoreApplication::processEvents();
        QVERIFY(m_writer->attempts.isEmpty());
        QVERIFY(storage().hasPendingSaves());
        m_clock->advance(1);
        QTRY_COMPARE(m_writer->attempts.size(), 2);
        QTRY_VERIFY(!storage().hasPendingSaves());
        QCOMPARE(m_writer->namesFor(a), QStringList{"A2"});
        QCOMPARE(m_writer->namesFor(b), QStringList{"B1"});
        QCOMPARE(nameOnDisk(a), QStringLiteral("A2"));
        QCOMPARE(listed(b).layoutData.get(), storedOnDisk(b));
    }

    void burstOfSavesForManyDevicesGivesOneWriteEach()
    {
        QStringList texts;
        for (int i = 0; i < 24; ++i)
            texts.append(textOfLayout(*layoutNamed(QStringLiteral("start"))));
        const QList<DeviceItem> records = addLayoutDevices(texts);
        // 24 devices saved in 10 rounds make 240 calls, with only 100 ms between rounds, so the
        // 800 ms of quiet is not reached inside the loop. The last saves are made at 900 ms and
        // the flush comes at 1700, with one write per device.
        for (int round = 0; round < 10; ++round) {
            for (const DeviceItem &record : records)
                storage().saveLayout(record, layoutNamed(QStringLiteral("round %1").arg(round)));
            m_clock->advance(100);
        }
        m_clock->advance(800);
        QTRY_COMPARE(m_writer->attempts.size(), records.size());
        for (const DeviceItem &record : records) {
            QCOMPARE(m_writer->namesFor(record.id), QStringList{"round 9"});
            QCOMPARE(nameOnDisk(record.id), QStringLiteral("round 9"));
        }
    }

    void debounceNeverWritesTheFirstLayout()
    {
        // The device has no stored layout, which is what makes this save a first one. It is not
        // queued, yet the layout passed in is still stamped with a newer time, seen through the
        // shared pointer.
        const DeviceItem record = addLayoutDevices({QString()}).first();
        auto layout = layoutNamed("first", 5);
        storage().saveLayout(record, layout);
        QVERIFY(layout->lastModifiedEpochMs > 5);
        QVERIFY(!storage().hasPendingSaves());
        // Both ways to a write are tried, the clock running out and an explicit flush, so a save
        // hidden from hasPendingSaves() would still show up.
        m_clock->advance(800);
        test::waitTask(storage().flushAll());
        QVERIFY(m_writer->attempts.isEmpty());
        QCOMPARE(storedOnDisk(record.id), QString());
    }

    // A pending save is dropped when the stored layout was replaced by
    // another writer while it waited: only the epochs decide, and only when
    // both are known.
    void staleSaveTest_data()
    {
        QTest::addColumn<qint64>("baselineEpoch");
        QTest::addColumn<QString>("replacedBy");
        QTest::addColumn<bool>("written");
        const QString tail = QStringLiteral("{\"name\":\"outside\",\"lastModifiedEpochMs\":%1}");
        QTest::newRow("another epoch") << qint64(1000) << tail.arg(2000) << false;
        QTest::newRow("the same epoch") << qint64(1000) << tail.arg(1000) << true;
        QTest::newRow("stored epoch 0") << qint64(1000) << tail.arg(0) << true;
        QTest::newRow("baseline epoch 0") << qint64(0) << tail.arg(2000) << true;
        // The stored text says 2000, but 80 letters follow the key, so its epoch reads as 0. That
        // counts as unknown, and the save is written as in the row with epoch 0.
        QTest::newRow("epoch too far from the end")
            << qint64(1000)
            << QStringLiteral("{\"lastModifiedEpochMs\":2000,\"name\":\"%1\"}").arg(QString(80, QLatin1Char('o')))
            << true;
    }
    void staleSaveTest()
    {
        QFETCH(qint64, baselineEpoch);
        QFETCH(QString, replacedBy);
        QFETCH(bool, written);
        test::LogCapture log;
        const DeviceItem record =
            addLayoutDevices({QStringLiteral("{\"name\":\"before\",\"lastModifiedEpochMs\":%1}").arg(baselineEpoch)})
                .first();
        // The order is the point: the save is queued while the record still has the baseline text,
        // and only then is the text replaced.
        storage().saveLayout(record, layoutNamed("runtime"));
        DeviceItem replaced = record;
        replaced.layoutData = replacedBy;
        // Goes to the device store directly and not through the storage, so the storage is not
        // told of it and the recording writer does not count it. The attempts below are therefore
        // the pending save alone: 1 if it was written, 0 if it was dropped.
        QVERIFY(test::waitTask(devices().updateDevice(replaced, false)));
        m_clock->advance(800);
        QTRY_VERIFY(!storage().hasPendingSaves());
        test::waitTask(storage().flushAll());
        QCOMPARE(m_writer->attempts.size(), written ? 1 : 0);
        QCOMPARE(nameOnDisk(record.id), written ? QStringLiteral("runtime") : QStringLiteral("outside"));
        // The message must appear exactly when the save is dropped. The fixed 2000 at its end fits
        // because the one row that expects it replaces the text with that epoch.
        QCOMPARE(log.contains(QStringLiteral("LayoutStorage: skipping stale pending save for device %1 (stored blob "
                                             "changed while the save was queued: epoch %2 -> 2000")
                                  .arg(record.id.get())
                                  .arg(baselineEpoch)),
                 !written);
    }

    // A save queued while this storage's own write is in flight is measured
    // against the text that write stores, not taken for another writer's;
    // one queued while the model is still encoded is not taken over by it.
    void saveQueuedDuringOwnWriteLands_data()
    {
        QTest::addColumn<bool>("immediateFirst");
        QTest::addColumn<bool>("whileEncoding");
        QTest::newRow("behind a debounced write") << false << false;
        QTest::newRow("behind an immediate write") << true << false;
        QTest::newRow("while an immediate write encodes") << true << true;
    }
    void saveQueuedDuringOwnWriteLands()
    {
        QFETCH(bool, immediateFirst);
        QFETCH(bool, whileEncoding);
        test::LogCapture log;
        const DeviceItem record = addLayoutDevices({textOfLayout(*layoutNamed("stored", 1000))}).first();
        m_writer->gate = std::make_shared<SignalLatch>();
        // Optional because only the immediate rows have a task to wait for; the debounced write
        // reports to no caller and is followed through the disk instead.
        std::optional<QCoro::Task<bool>> immediate;
        if (immediateFirst) {
            immediate.emplace(storage().saveLayoutImmediate(record, layoutNamed("first")));
        } else {
            storage().saveLayout(record, layoutNamed("first"));
            m_clock->advance(800);
        }
        // Waits until the first write stands at the gate, so the second save surely arrives during
        // it. The encoding row skips the wait on purpose, to queue the second save before the
        // writer is known to have been reached.
        if (!whileEncoding)
            QTRY_COMPARE(m_writer->entered, 1);
        // The disk still holds the text with epoch 1000 here, because the first write is held.
        // Once that write lands the stored text differs, and this save must not be dropped as if
        // someone else had replaced it.
        storage().saveLayout(record, layoutNamed("second"));
        m_writer->gate->release();
        if (immediate)
            QVERIFY(test::waitTask(std::move(*immediate)));
        // The first layout must be seen on disk before the clock moves on. Otherwise the second
        // could land first and the intermediate state would be missed.
        QTRY_COMPARE(nameOnDisk(record.id), QStringLiteral("first"));
        m_clock->advance(800);
        QTRY_COMPARE(nameOnDisk(record.id), QStringLiteral("second"));
        QTRY_VERIFY(!storage().hasPendingSaves());
        QCOMPARE(m_writer->namesFor(record.id), (QStringList{"first", "second"}));
        QVERIFY(!log.contains(QStringLiteral("skipping stale pending save")));
    }

    // Saves made while a write is in flight wait behind it; only the newest
    // of them is written next, and every caller learns the outcome.
    void immediateSavesCoalesceBehindTheWriteInFlight()
    {
        const DeviceItem record = addLayoutDevices({textOfLayout(*layoutNamed("stored"))}).first();
        m_writer->gate = std::make_shared<SignalLatch>();
        QCoro::Task<bool> first = storage().saveLayoutImmediate(record, layoutNamed("one"));
        // A write already in flight does not count as a pending save. The answer turns true below
        // only because the second and third layouts wait behind it.
        QVERIFY(!storage().hasPendingSaves());
        QCoro::Task<bool> second = storage().saveLayoutImmediate(record, layoutNamed("two"));
        QCoro::Task<bool> third = storage().saveLayoutImmediate(record, layoutNamed("three"));
        QVERIFY(storage().hasPendingSaves());
        m_writer->gate->release();
        QVERIFY(test::waitTask(std::move(first)));
        // The caller of "two" is told of success although that text was never written: it shares
        // the outcome of "three", which took its place.
        QVERIFY(test::waitTask(std::move(second)));
        QVERIFY(test::waitTask(std::move(third)));
        QCOMPARE(m_writer->namesFor(record.id), (QStringList{"one", "three"}));
        QCOMPARE(nameOnDisk(record.id), QStringLiteral("three"));
        QCOMPARE(listed(record.id).layoutData.get(), storedOnDisk(record.id));
        // The version counts outside writes only, so the program's own saves leave it at 0.
        QCOMPARE(storage().externalLayoutWriteVersion.value(), 0);
    }

    // An outside writer's text replaces a model queued before it, and open
    // pages hear that the device's layout was written from outside.
    void outsideTextReplacesQueuedModelAndIsAnnounced()
    {
        const QList<DeviceItem> records = addLayoutDevices({textOfLayout(*layoutNamed("stored")), QString()});
        const DeviceItem &record = records[0];
        QSignalSpy announced(&storage(), &LayoutStorage::externalLayoutWritten);
        m_writer->gate = std::make_shared<SignalLatch>();
        // This write is held at the gate, so the next model has to queue. The outside text then
        // takes that queued place, which leaves "edit" and "agent" as the only two writes, while
        // the caller of the queued edit still hears success.
        QCoro::Task<bool> edit = storage().saveLayoutImmediate(record, layoutNamed("edit"));
        QCoro::Task<bool> queuedEdit = storage().saveLayoutImmediate(record, layoutNamed("queued edit"));
        const QString outside = textOfLayout(*layoutNamed("agent", 42));
        QCoro::Task<bool> agent = storage().saveLayoutJsonCoalesced(record, outside);
        m_writer->gate->release();
        QVERIFY(test::waitTask(std::move(edit)));
        QVERIFY(test::waitTask(std::move(queuedEdit)));
        QVERIFY(test::waitTask(std::move(agent)));
        QCOMPARE(m_writer->namesFor(record.id), (QStringList{"edit", "agent"}));
        // The outside text is stored byte for byte as it was handed over, not read and encoded
        // again.
        QCOMPARE(storedOnDisk(record.id), outside);
        // Two writes reached the store but one announcement is expected, since only the second
        // came from outside. Its argument is the id of the device written.
        QCOMPARE(announced.size(), 1);
        QCOMPARE(storage().externalLayoutWriteVersion.value(), 1);
        QCOMPARE(announced.first().first().toLongLong(), record.id.get());
    }

    // A runtime save queued before an outside write never overwrites it,
    // also when the debounce fires while that write is still in flight and
    // the list still holds the old text with the same epoch.
    void outsideWriteSupersedesEarlierDebouncedSave()
    {
        const DeviceItem record = addLayoutDevices({textOfLayout(*layoutNamed("stored", 1000))}).first();
        storage().saveLayout(record, layoutNamed("runtime"));
        m_writer->gate = std::make_shared<SignalLatch>();
        // The epoch is again 1000, equal to the stored one, so comparing epochs could not reveal
        // that the runtime save is out of date. It has to be superseded by the outside write
        // itself.
        QCoro::Task<bool> agent =
            storage().saveLayoutJsonCoalesced(record, textOfLayout(*layoutNamed("agent", 1000)));
        m_clock->advance(800);
        // Checked while the gate is still closed: the runtime save must be gone before the outside
        // write has finished, not merely be found stale afterwards.
        QTRY_VERIFY(!storage().hasPendingSaves());
        m_writer->gate->release();
        QVERIFY(test::waitTask(std::move(agent)));
        test::waitTask(storage().flushAll());
        QCOMPARE(m_writer->namesFor(record.id), QStringList{"agent"});
        QCOMPARE(nameOnDisk(record.id), QStringLiteral("agent"));
    }

    // The list never shows a layout that is not on disk: a failed outside
    // write leaves the previous text in the record, is not retried, and a
    // later update of the record does not store it by the way.
    void failedOutsideWriteKeepsThePreviousText()
    {
        const QString before = textOfLayout(*layoutNamed("stored"));
        const DeviceItem record = addLayoutDevices({before}).first();
        // Only the first attempt fails, so a retry would succeed and show as a second attempt;
        // that is why the flush below is followed by a count of 1.
        m_writer->failures = 1;
        QVERIFY(!test::waitTask(storage().saveLayoutJsonCoalesced(record, textOfLayout(*layoutNamed("agent")))));
        QCOMPARE(listed(record.id).layoutData.get(), before);
        QCOMPARE(storage().externalLayoutWriteVersion.value(), 0);
        test::waitTask(storage().flushAll());
        QCOMPARE(m_writer->attempts.size(), 1);

        // Takes the record from the list, changes another field and stores it directly. Had the
        // list kept the refused text, this update would carry it to disk.
        DeviceItem renamed = listed(record.id);
        renamed.tag = QStringLiteral("renamed");
        QVERIFY(test::waitTask(devices().updateDevice(renamed)));
        QCOMPARE(storedOnDisk(record.id), before);
    }

    // A failed debounced write keeps its save for the next flush; no timer
    // retries it on its own.
    void failedDebouncedWriteStaysPending()
    {
        test::LogCapture log;
        const DeviceItem record = addLayoutDevices({textOfLayout(*layoutNamed("stored"))}).first();
        m_writer->failures = 1;
        storage().saveLayout(record, layoutNamed("runtime"));
        m_clock->advance(800);
        // The attempt is recorded before the writer answers, so it does not yet prove that the
        // storage has dealt with the failure. The log line does, and the state is checked only
        // after it.
        QTRY_COMPARE(m_writer->attempts.size(), 1);
        QTRY_VERIFY(log.contains(QStringLiteral("LayoutStorage: updateDevice failed for device %1, keeping layout "
                                                "queued for retry")
                                     .arg(record.id.get())));
        QVERIFY(storage().hasPendingSaves());
        QVERIFY(!m_clock->isActive());
        QCOMPARE(nameOnDisk(record.id), QStringLiteral("stored"));
        // The writer has used up its one failure, so this explicit flush stores the save that was
        // kept.
        test::waitTask(storage().flushAll());
        QCOMPARE(nameOnDisk(record.id), QStringLiteral("runtime"));
        QVERIFY(!storage().hasPendingSaves());
    }

    void flushAllAndClearing()
    {
        const QList<DeviceItem> records =
            addLayoutDevices({textOfLayout(*layoutNamed("a")), textOfLayout(*layoutNamed("b"))});
        storage().saveLayout(records[0], layoutNamed("a runtime"));
        storage().saveLayout(records[1], layoutNamed("b runtime"));
        storage().clearPendingForDevice(records[1].id);
        // Clearing one device leaves the clock running, because the other device's save still
        // depends on it.
        QVERIFY(m_clock->isActive());
        test::waitTask(storage().flushAll());
        QVERIFY(!storage().hasPendingSaves());
        QCOMPARE(nameOnDisk(records[0].id), QStringLiteral("a runtime"));
        QCOMPARE(nameOnDisk(records[1].id), QStringLiteral("b"));

        storage().saveLayout(records[1], layoutNamed("b again"));
        storage().clearPendingForDevice(records[1].id);
        // With the last pending save cleared nothing is left to flush, so the clock stops too.
        QVERIFY(!m_clock->isActive());
        m_clock->advance(800);
        test::waitTask(storage().flushAll());
        QCOMPARE(nameOnDisk(records[1].id), QStringLiteral("b"));
    }

    void loadOutcome_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hadStoredLayout");
        QTest::addColumn<bool>("usedLenientReader");
        QTest::addColumn<bool>("storedJsonInvalid");
        QTest::addColumn<QString>("layoutName");
        QTest::addColumn<QStringList>("issuePrefixes");
        const QString good = textOfLayout(*layoutNamed("good", 7));
        QTest::newRow("nothing stored") << QString() << false << false << false << "New Layout" << QStringList();
        // Valid JSON that is not an object is reported in the same way as text that does not
        // parse, and the lenient reader is not tried for either.
        QTest::newRow("not an object") << "[]" << true << false << true << "New Layout"
                                       << QStringList{"Stored layout is not valid JSON: "};
        QTest::newRow("not JSON") << "{\"name\":" << true << false << true << "New Layout"
                                  << QStringList{"Stored layout is not valid JSON: "};
        QTest::newRow("readable") << good << true << false << false << "good" << QStringList();
        // The variable's id is a number, so the strict reader refuses the layout. The lenient one
        // keeps the name and the page and leaves out the variable, which gives two issues: the
        // strict refusal first, then the skipped entry.
        QTest::newRow("one bad variable")
            << "{\"name\":\"damaged\",\"pages\":[{\"id\":\"p\",\"name\":\"Main\"}],\"variables\":[{\"id\":3}]}"
            << true << true << false << "damaged"
            << QStringList{"Layout did not pass strict validation (", "Skipped invalid variable: "};
        QTest::newRow("unsupported version")
            << "{\"version\":\"2.0.0\",\"name\":\"future\"}" << true << true << false << "New Layout"
            << QStringList{"Layout did not pass strict validation (Unsupported layout version: 2.0.0)",
                           "Could not recover any pages from the stored layout. Original data was preserved for "
                           "recovery."};
        // Neither page can be read, so there are four issues in order: the strict refusal, one for
        // each page, and the failed recovery. The name stays that of a new layout, not the stored
        // "broken".
        QTest::newRow("every page broken")
            << "{\"name\":\"broken\",\"pages\":[{\"id\":1},{\"name\":[]}]}" << true << true << false << "New Layout"
            << QStringList{"Layout did not pass strict validation (", "Skipped a page that failed to load: ",
                           "Skipped a page that failed to load: ", "Could not recover any pages"};
    }
    void loadOutcome()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hadStoredLayout);
        QFETCH(bool, usedLenientReader);
        QFETCH(bool, storedJsonInvalid);
        QFETCH(QString, layoutName);
        QFETCH(QStringList, issuePrefixes);
        const DeviceItem record = addLayoutDevices({stored}).first();
        const LayoutLoadOutcome outcome = storage().loadLayoutWithOutcome(record);
        QCOMPARE(outcome.hadStoredLayout, hadStoredLayout);
        QCOMPARE(outcome.usedLenientReader, usedLenientReader);
        // The strict reader's error is present exactly when the lenient reader had to step in;
        // text that is not valid JSON sets storedJsonInvalid instead.
        QCOMPARE(outcome.strictErrorText.has_value(), usedLenientReader);
        QCOMPARE(outcome.storedJsonInvalid, storedJsonInvalid);
        QCOMPARE(outcome.storedJsonText, hadStoredLayout ? std::optional(stored) : std::nullopt);
        QCOMPARE(outcome.model->name.value_or(QString()), layoutName);
        // The counts must agree before the loop, since it indexes the issues by the expected
        // prefixes; a mismatch ends the test here.
        QCOMPARE(outcome.issues.size(), issuePrefixes.size());
        for (qsizetype i = 0; i < issuePrefixes.size(); ++i)
            QVERIFY2(outcome.issues[i].message.startsWith(issuePrefixes[i]), qPrintable(outcome.issues[i].message));
        // Something stored always loads as some layout, even from broken text; only a device with
        // nothing stored gives none.
        QCOMPARE(bool(storage().loadLayout(record)), hadStoredLayout);
        // Loading must not write its repairs back: the damaged text stays as it was, on disk and
        // in the list.
        QCOMPARE(storedOnDisk(record.id), stored);
        QCOMPARE(listed(record.id).layoutData.get(), stored);
    }

    // A save stores the text the model writes, which is the strict encoding
    // of its JSON byte for byte, on the first write after a read and on
    // the next, whose unchanged entries take the text kept from the first.
    void savedTextIsTheEncodedLayout_data()
    {
        QTest::addColumn<QByteArray>("layout");
        qsizetype readable = 0;
        for (const auto &[name, layout] : test::layoutFixtureFiles()) {
            if (!layout.is_object())
                continue;
            // Tries each fixture once so that only readable ones become rows; a file that even the
            // lenient reader refuses is left out instead of failing.
            try {
                LayoutModel model = deserializeStrictThenLenient(layout);
                model.dispose();
            } catch (const std::exception &) {
                continue;
            }
            QTest::newRow(qPrintable(name)) << toJsonBytes(layout);
            ++readable;
        }
        // Guards against passing on nothing: if the fixtures were not found or stopped being
        // readable, the rows would silently vanish.
        QVERIFY(readable >= 20);
    }
    void savedTextIsTheEncodedLayout()
    {
        QFETCH(QByteArray, layout);
        LayoutModel model = deserializeStrictThenLenient(parseJson(layout));
        // Encoded through the JSON tree, apart from the text writer under test. The model is not
        // changed between the two calls below, so this one text serves for both.
        const QString encoded = jsonEncode(model.toJson());
        QCOMPARE(test::waitTask(LayoutStorage::serializeLayoutToJsonString(model)), encoded);
        QCOMPARE(test::waitTask(LayoutStorage::serializeLayoutToJsonString(model)), encoded);
        model.dispose();
    }

    // JSON has no form for a number that is not finite: a layout holding one
    // anywhere, in a field the model reads or among the keys it keeps
    // unread, is not stored, and the stored text stays.
    void layoutWithNonFiniteNumberIsRefused_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("component field") << "field";
        QTest::newRow("kept unknown key") << "kept";
        QTest::newRow("kept unknown key, written before") << "kept written";
        QTest::newRow("metadata") << "metadata";
    }
    void layoutWithNonFiniteNumberIsRefused()
    {
        QFETCH(QString, where);
        test::LogCapture log;
        const QString before = textOfLayout(*layoutNamed("stored"));
        const DeviceItem record = addLayoutDevices({before}).first();
        Json object = parseJson(R"({"name":"odd","pages":[{"id":"p","name":"Main","components":[
            {"id":"b","type":"button","text":"Go","x":1,"y":2,"width":90,"height":40}]}]})");
        // Covers both "kept" rows. The infinity is put into the tree because no JSON text could
        // carry it, under a key the component does not read, so it travels among the unread ones.
        if (where.startsWith(QLatin1String("kept")))
            object["pages"][0]["components"][0]["extra"] = Json::array({1, std::numeric_limits<double>::infinity()});
        auto model = std::make_shared<LayoutModel>(LayoutModel::fromJson(std::move(object)));
        // Set on the model after reading, so the number sits in a real field and not in the kept
        // source.
        if (where == QLatin1String("field"))
            model->pages[0]->components[0]->x = std::numeric_limits<double>::quiet_NaN();
        if (where == QLatin1String("metadata"))
            model->metadata = Json{{"zoom", -std::numeric_limits<double>::infinity()}};
        // Writing once first lets the component's text be kept for reuse. The later save must
        // refuse the infinity even when it would take that kept text instead of walking the value
        // again.
        if (where == QLatin1String("kept written"))
            QVERIFY(!model->toText().empty());

        const QString refusal = QStringLiteral("Failed to encode JSON: a number that is not finite has no JSON form");
        QString message;
        // If nothing is thrown the message stays empty and the comparison below fails, so a silent
        // success cannot pass.
        try {
            test::waitTask(LayoutStorage::serializeLayoutToJsonString(*model));
        } catch (const KelzoException &error) {
            message = error.message();
        }
        QCOMPARE(message, refusal);
        // Encoding on its own throws, but a save answers false and logs the reason, so its caller
        // needs no handler for this case.
        QVERIFY(!test::waitTask(storage().saveLayoutImmediate(record, model)));
        QVERIFY(log.contains(refusal));
        QCOMPARE(storedOnDisk(record.id), before);
        QCOMPARE(listed(record.id).layoutData.get(), before);
        model->dispose();
    }
};

// Runs the tests with a core application and no GUI, which supplies the event loop that the
// coroutines and the QTRY checks need.
QTEST_GUILESS_MAIN(TestLayoutStorage)
#include "tst_layout_storage.moc"
