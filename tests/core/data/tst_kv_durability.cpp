/*
 * Puts real database files through hard cases and checks what a KvStore box gives back: a writer
 * killed mid-stream, a wrong or absent key, malformed stored text, writes that bypass the box, and
 * reads on another thread. Each test body makes its own TestRoot and opens its boxes in the
 * documents folder under it, so no test depends on another's files. Outside writers (a child
 * process, a second SQLite connection, the sqlite3 tool) change the file behind the box, whose
 * answers are then compared with what was committed.
 */
#include "core/crypto/aes_gcm.h"
#include "core/data/kv_store.h"
#include "store_child.h"
#include "support/test_env.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>
#include <future>

using namespace kelzo;

class TestKvDurability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A writer killed in the middle of a stream of writes loses none that it
    // had reported complete, and leaves no unreadable value behind.
    void killedWriterLosesNoCompletedWrite()
    {
        test::TestRoot root;
        const QByteArray key = crypto::aesGcmNewKey();
        QProcess writer;
        QVERIFY(test::startStoreChild(writer, QStringLiteral("write"), root.path(), key));
        QByteArray out;
        // Every full line is one id the writer reports as written, so this gathers at least 200 of
        // them before the kill. The state check ends the loop if the writer stops early.
        while (out.count('\n') < 200 && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(5000);
            out += writer.readAllStandardOutput();
        }
        // SIGKILL cannot be caught, so the writer gets no chance to flush, commit or close
        // anything.
        QCOMPARE(::kill(pid_t(writer.processId()), SIGKILL), 0);
        QVERIFY(writer.waitForFinished(10000));
        // Ids printed between the last read and the kill are still in the pipe. They were reported
        // complete too, so they must be checked as well.
        out += writer.readAllStandardOutput();
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QList<qint64> acknowledged;
        const QList<QByteArray> lines = out.split('\n');
        // With "7\n8\n12" the pieces are 7, 8 and 12, and 12 is dropped because it may be the
        // start of 125. Output that ends in a newline leaves an empty last piece, which is dropped
        // the same way. So 200 newlines give 201 pieces and 200 ids.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) // the last piece may be cut short
            acknowledged << lines[i].toLongLong();
        QVERIFY(acknowledged.size() >= 200);

        KvStore store;
        store.init(AppPaths(root.path()).documents());
        auto box = store.openBox(QStringLiteral("devices"), key);
        for (qint64 id : acknowledged) {
            const auto value = box->get(id);
            QVERIFY2(value.has_value(), qPrintable(QString::number(id)));
            QCOMPARE(*value, test::childRecord(id));
        }
        // The file may also hold writes that were committed but not yet reported. Those are
        // allowed, but each entry must still decode.
        for (const KvEntry &entry : box->entries())
            QVERIFY2(entry.value.has_value(), qPrintable(entry.error));
        store.closeAll();
    }

    // A wrong key and no key are both refused when the box is opened, and so is a name that leads
    // out of the store's folder.
    void sealedValuesNeedTheirKey()
    {
        test::TestRoot root;
        const QByteArray key = crypto::aesGcmNewKey();
        KvStore store;
        store.init(AppPaths(root.path()).documents());
        store.openBox(QStringLiteral("devices"), key)->put(QStringLiteral("a"), Json{{"x", 1}});
        store.closeAll();
        QVERIFY_THROWS_EXCEPTION(KvStoreError, store.openBox(QStringLiteral("devices"), crypto::aesGcmNewKey()));
        QVERIFY_THROWS_EXCEPTION(KvStoreError, store.openBox(QStringLiteral("devices")));
        QVERIFY_THROWS_EXCEPTION(KvStoreError, store.openBox(QStringLiteral("../devices")));
        // The refused openings must leave the data readable with the right key. The extra
        // parentheses keep the preprocessor from splitting the macro argument at the comma inside
        // the braces.
        QCOMPARE(store.openBox(QStringLiteral("devices"), key)->get(QStringLiteral("a")), (Json{{"x", 1}}));
        store.closeAll();
    }

    // Stored texts read as the JSON parser reads them, malformed ones refused.
    void storedTextsReadAsParsed_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("plain") << QByteArray("\"remote_hub\"");
        QTest::newRow("empty text") << QByteArray("\"\"");
        QTest::newRow("escaped quote") << QByteArray("\"a\\\"b\"");
        QTest::newRow("escape") << QByteArray("\"a\\nb\\u00e9\"");
        QTest::newRow("utf-8") << QByteArray("\"\xc3\xa9\"");
        QTest::newRow("delete char") << QByteArray("\"a\x7f\"");
        QTest::newRow("spaces around") << QByteArray(" \"x\" ");
        QTest::newRow("number") << QByteArray("30");
        // JSON demands that characters below 0x20 be escaped, so a raw tab is refused, while 0x7f
        // in the row above is allowed.
        QTest::newRow("raw control char") << QByteArray("\"a\tb\"");
        QTest::newRow("bad utf-8") << QByteArray("\"\xff\"");
        // One byte is both the first and the last quote here, so a check of the two ends alone
        // would take it for a whole string.
        QTest::newRow("lone quote") << QByteArray("\"");
        QTest::newRow("quote inside") << QByteArray("\"a\"b\"");
        // The stored bytes are "a\" and the backslash escapes the last quote, so the string is
        // never closed.
        QTest::newRow("trailing backslash") << QByteArray("\"a\\\"");
    }
    void storedTextsReadAsParsed()
    {
        QFETCH(QByteArray, stored);
        test::TestRoot root;
        KvStore store;
        store.init(AppPaths(root.path()).documents());
        const KvDecoder decode = store.openBox(QStringLiteral("settings"))->decoder();
        const KvKey key = QStringLiteral("k");
        // The JSON parser decides what is expected, so a new row needs only its bytes. The box is
        // opened without a key, so the decoder gets plain text, and nothing has to be stored
        // first.
        if (Json::accept(stored.constBegin(), stored.constEnd()))
            QCOMPARE(decode(key, stored), Json::parse(stored.constBegin(), stored.constEnd()));
        else
            QVERIFY_THROWS_EXCEPTION(KelzoException, decode(key, stored));
        store.closeAll();
    }

    // A read of many keys never answers with values the file no longer
    // holds: not after writes through the box, nor after another
    // connection's write to the same file.
    void readOfManySeesEveryWrite()
    {
        test::TestRoot root;
        KvStore store;
        store.init(AppPaths(root.path()).documents());
        auto box = store.openBox(QStringLiteral("settings"));
        const std::vector<KvKey> keys{QStringLiteral("a"), QStringLiteral("b")};
        // Asks for both keys every time, so each check repeats the same read and an answer kept
        // from an earlier one would show.
        const auto valueOf = [&](const QString &key) -> std::optional<Json> {
            for (const KvEntry &entry : box->getMany(keys))
                if (entry.key == KvKey(key))
                    return entry.value;
            return std::nullopt;
        };
        box->put(QStringLiteral("a"), Json("1"));
        QCOMPARE(valueOf(QStringLiteral("a")), std::optional<Json>(Json("1")));
        // Reading "b" while it is absent matters: the next put must not be hidden by a remembered
        // absence.
        QCOMPARE(valueOf(QStringLiteral("b")), std::nullopt);
        box->put(QStringLiteral("b"), Json("2"));
        QCOMPARE(valueOf(QStringLiteral("b")), std::optional<Json>(Json("2")));
        box->putAll({{QStringLiteral("a"), Json("3")}});
        QCOMPARE(valueOf(QStringLiteral("a")), std::optional<Json>(Json("3")));
        box->remove(QStringLiteral("a"));
        QCOMPARE(valueOf(QStringLiteral("a")), std::nullopt);
        box->replaceAll({{QStringLiteral("a"), Json("4")}});
        QCOMPARE(valueOf(QStringLiteral("a")), std::optional<Json>(Json("4")));
        QCOMPARE(valueOf(QStringLiteral("b")), std::nullopt);
        {
            // The inner scope destroys the query and the connection object before removeDatabase,
            // which Qt requires to be called with neither in use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
            other.setDatabaseName(KvStore::dataFilePath(store.folder(), QStringLiteral("settings")));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES (?, ?)")));
            q.addBindValue(QStringLiteral("a"));
            // This box has no key, so its values are plain JSON text and the quotes are part of
            // the stored value.
            q.addBindValue(QByteArray("\"outside\""));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outside"));
        QCOMPARE(valueOf(QStringLiteral("a")), std::optional<Json>(Json("outside")));
        store.closeAll();
    }

    // A read of many keys that answers from what it last read still sees a
    // commit by another process at once: the same key again and again with
    // values of one length, after the other process emptied the log, and a
    // removal.
    void readOfManySeesCommitsOfAnotherProcess()
    {
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite.isEmpty())
            QSKIP("the sqlite3 tool is not installed (Debian package sqlite3)");
        test::TestRoot root;
        KvStore store;
        store.init(AppPaths(root.path()).documents());
        auto box = store.openBox(QStringLiteral("settings"));
        const std::vector<KvKey> keys{QStringLiteral("a"), QStringLiteral("b")};
        const auto valueOfA = [&]() -> std::optional<Json> {
            for (const KvEntry &entry : box->getMany(keys))
                if (entry.key == KvKey(QStringLiteral("a")))
                    return entry.value;
            return std::nullopt;
        };
        // True only if the tool ran to a normal end with exit code 0 within 30 seconds, so failed
        // SQL fails the test at once.
        const auto outside = [&](const QString &sql) {
            QProcess tool;
            tool.start(sqlite, {KvStore::dataFilePath(store.folder(), QStringLiteral("settings")), sql});
            return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        };
        const auto write = [](const char *value) {
            return QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES ('a', '\"%1\"');")
                .arg(QLatin1String(value));
        };
        box->put(QStringLiteral("a"), Json("v0"));
        QCOMPARE(valueOfA(), std::optional<Json>(Json("v0")));
        // The repeated read gives the box the chance to answer from what it last read, which the
        // outside writes below must then override.
        QCOMPARE(valueOfA(), std::optional<Json>(Json("v0")));
        QVERIFY(outside(write("v1")));
        QCOMPARE(valueOfA(), std::optional<Json>(Json("v1")));
        QVERIFY(outside(write("v2")));
        QCOMPARE(valueOfA(), std::optional<Json>(Json("v2")));
        // The checkpoint moves the log into the database file and cuts it to zero bytes, and the
        // write then starts it anew. After v3 and after v4 the log can have the same length, so
        // its size alone does not show the change.
        QVERIFY(outside(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);") + write("v3")));
        QCOMPARE(valueOfA(), std::optional<Json>(Json("v3")));
        QVERIFY(outside(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);") + write("v4")));
        QCOMPARE(valueOfA(), std::optional<Json>(Json("v4")));
        QVERIFY(outside(QStringLiteral("DELETE FROM entries WHERE key = 'a';")));
        QCOMPARE(valueOfA(), std::nullopt);
        box->put(QStringLiteral("a"), Json("v5"));
        QCOMPARE(valueOfA(), std::optional<Json>(Json("v5")));
        store.closeAll();
    }

    // A reader made for another thread reads through a connection of its own:
    // it sees what the box wrote before it ran, in key order and sealed as
    // stored, and a file it cannot open is its error, not an empty list.
    void storedReaderReadsOnAnyThread()
    {
        test::TestRoot root;
        const QByteArray key = crypto::aesGcmNewKey();
        KvStore store;
        store.init(AppPaths(root.path()).documents());
        auto box = store.openBox(QStringLiteral("devices"), key);
        // Put in the order 2, "t", 1 but expected as 1, 2, "t", so a reader that kept insertion
        // order would fail.
        box->put(qint64(2), Json{{"x", 2}});
        box->put(QStringLiteral("t"), Json{{"x", 3}});
        box->put(qint64(1), Json{{"x", 1}});
        const KvStoredReader read = box->storedReader();
        // The async policy forces a new thread, where a deferred call would run on this one. A Qt
        // SQL connection may be used only in the thread that made it, hence the reader's own.
        const std::vector<KvStoredEntry> entries = std::async(std::launch::async, read).get();
        QCOMPARE(entries.size(), size_t(3));
        const KvDecoder decode = box->decoder();
        const std::vector<std::pair<KvKey, Json>> expected{
            {qint64(1), Json{{"x", 1}}}, {qint64(2), Json{{"x", 2}}}, {QStringLiteral("t"), Json{{"x", 3}}}};
        for (size_t i = 0; i < expected.size(); ++i) {
            QVERIFY(entries[i].key == expected[i].first);
            // The reader hands over the bytes still sealed, so they must differ from the plain
            // JSON. Only the box's decoder turns them back.
            QVERIFY(entries[i].stored != toJsonBytes(expected[i].second));
            QCOMPARE(decode(entries[i].key, entries[i].stored), expected[i].second);
        }

        // SQLite by default creates a missing file when it opens one, which would look like an
        // empty list. The reader must throw instead, and get() passes its exception on to this
        // thread.
        QVERIFY(QFile::remove(KvStore::dataFilePath(store.folder(), QStringLiteral("devices"))));
        QVERIFY_THROWS_EXCEPTION(KvStoreError, std::async(std::launch::async, read).get());
        store.closeAll();
    }
};

STORE_CHILD_MAIN(TestKvDurability)
#include "tst_kv_durability.moc"
