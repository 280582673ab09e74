#include "ui/settings/sync_result_text.h"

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
        QTest::newRow("added") << "Sync applied (upsert_keep_others): inserted=5, updated=0, skipped=0, failed=0"
                               << "5 devices added";
        QTest::newRow("one of each") << "Sync applied (replace_all): inserted=1, updated=1, skipped=1, failed=1"
                                     << "1 device added, 1 updated, 1 skipped, 1 failed";
        QTest::newRow("only updated") << "Sync applied (upsert_keep_others): inserted=0, updated=3, skipped=0, failed=0"
                                      << "3 devices updated";
        QTest::newRow("nothing") << "Sync applied (upsert_keep_others): inserted=0, updated=0, skipped=0, failed=0"
                                 << "No devices changed";
        QTest::newRow("no counts") << "Cancelled by receiver" << QString();
    }
    void readsAsASentence()
    {
        QFETCH(QString, reply);
        QFETCH(QString, sentence);
        QCOMPARE(syncResultSentence(reply).value_or(QString()), sentence);
    }
};

QTEST_MAIN(TestSyncResultText)
#include "tst_sync_result_text.moc"
