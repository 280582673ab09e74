/*
 * Checks, row by row, the wording of two sync texts: the sentence built from the counts in a
 * reply, and the receiving page's text for a result applied there. Both tests are plain tables of
 * input and expected text, with no pages or store involved.
 */
#include "ui/settings/sync_result_text.h"

#include "core/sync/sync_merge.h"

#include <QtTest>

using namespace kelzo;

class TestSyncResultText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAsASentence_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("sentence");
        // Counts of zero are left out of the sentence.
        QTest::newRow("added") << "Sync applied (upsert_keep_others): inserted=5, updated=0, skipped=0, failed=0"
                               << "5 devices added";
        // The word "device" follows only the first count that is not zero, and its number sets
        // singular or plural.
        QTest::newRow("one of each") << "Sync applied (replace_all): inserted=1, updated=1, skipped=1, failed=1"
                                     << "1 device added, 1 updated, 1 skipped, 1 failed";
        QTest::newRow("only updated") << "Sync applied (upsert_keep_others): inserted=0, updated=3, skipped=0, failed=0"
                                      << "3 devices updated";
        QTest::newRow("nothing") << "Sync applied (upsert_keep_others): inserted=0, updated=0, skipped=0, failed=0"
                                 << "No devices changed";
        // A reply without counts must give no sentence. The null string stands for that, though
        // QCOMPARE would also accept an empty one.
        QTest::newRow("no counts") << "Cancelled by receiver" << QString();
    }
    void readsAsASentence()
    {
        QFETCH(QString, reply);
        QFETCH(QString, sentence);
        QCOMPARE(syncResultSentence(reply).value_or(QString()), sentence);
    }

    // The receiving page's words for an apply: a replace whose layouts could
    // not be stored says that the list was replaced and which devices kept
    // their layouts.
    void appliedSyncReadsWhatWasApplied_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("updated");
        QTest::addColumn<QList<qint64>>("kept");
        QTest::addColumn<QString>("text");
        QTest::newRow("added") << false << 2 << 0 << QList<qint64>{} << "Sync applied: 2 devices added.";
        // The total of 2 comes from the failed count, as nothing is inserted or updated: both
        // devices were replaced but kept their layouts.
        QTest::newRow("replace, layouts kept")
            << true << 0 << 0 << QList<qint64>{3, 4}
            << "Sync applied: the device list was replaced with 2 devices. Devices 3, 4 kept the layouts stored here: "
               "the new layouts could not be stored.";
        // One kept layout switches the second sentence to the singular: "Device 7" and "the
        // layout".
        QTest::newRow("update, one layout kept")
            << false << 0 << 1 << QList<qint64>{7}
            << "Sync applied: 1 device updated, 1 failed. Device 7 kept the layout stored here: the new layout could "
               "not be stored.";
    }
    void appliedSyncReadsWhatWasApplied()
    {
        QFETCH(bool, replaced);
        QFETCH(int, inserted);
        QFETCH(int, updated);
        QFETCH(QList<qint64>, kept);
        QFETCH(QString, text);
        SyncApplyResult result;
        result.replaced = replaced;
        result.inserted = inserted;
        result.updated = updated;
        // Derived from the kept list, so in these rows a layout that could not be stored is the
        // sole cause of failure.
        result.failed = int(kept.size());
        result.layoutsKept = kept;
        QCOMPARE(appliedSyncText(result), text);
    }
};

QTEST_MAIN(TestSyncResultText)
#include "tst_sync_result_text.moc"
