// The layout image store: local images by the hash of their bytes, extensions
// kept inside the folder, an index rebuilt from the folder when damaged, and
// online images downloaded once each against a loopback web server.
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "peers/http_peer.h"
#include "peers/tls_peer.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;

namespace {

// Returns exactly size bytes: the 8-byte PNG signature, then fill. A size of 300 gives 8 + 292
// bytes. A size below 8 cuts the signature short, and 0 gives an empty array. Changing size or
// fill changes the hash, which is how the tests get distinct images.
QByteArray pngLike(int size, char fill = 'x')
{
    QByteArray bytes("\x89PNG\r\n\x1a\n");
    bytes += QByteArray(qMax(0, size - bytes.size()), fill);
    return bytes.left(size);
}

// A file that cannot be opened reads as empty, so comparing the result with a non-empty body also
// proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so no row
// sees files or entries left by another. A slot ending in _data fills the table for the slot of
// the same name without that ending.
class TestLayoutImageStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestRoot> m_root;
    // Declared after m_root, so it is destroyed first and the store does not outlive the folder it
    // works in.
    std::unique_ptr<LayoutImageStore> m_store;

    LayoutImageStore &store() { return *m_store; }
    // Must match the folder the store itself uses: some tests write index.json or stray files
    // there directly, and others compare complete file paths with it.
    QString folder() const { return m_root->path() + QStringLiteral("/kv2_layout_images"); }
    // Puts a new store object on the same root, as a restart would, so that state held in the old
    // object is gone and the files on disk have to supply it. The new store is constructed before
    // the assignment destroys the old one.
    void reopen() { m_store = std::make_unique<LayoutImageStore>(m_root->path()); }

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<test::TestRoot>();
        reopen();
    }
    // The store goes before its root folder, the reverse of init().
    void cleanup()
    {
        m_store.reset();
        m_root.reset();
    }

    // Checks three independent answers for one text: whether it has the form of a store key,
    // whether it is a URL worth downloading, and which local hash it names. An empty localHash
    // stands for no hash.
    void keyForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("storeKey");
        QTest::addColumn<bool>("cacheable");
        QTest::addColumn<QString>("localHash");
        const QString hash = sha256Hex("abc");
        QTest::newRow("padded local") << "  kv2local:" + hash + "  " << true << false << hash;
        QTest::newRow("short hash") << "kv2local:abc" << false << false << "";
        QTest::newRow("upper-case hash") << "kv2local:" + hash.toUpper() << false << false << "";
        // Three characters of "../" plus 61 of the hash make 64, the right length for a hash, so
        // this row is refused for its characters and not for its length.
        QTest::newRow("path after the prefix") << "kv2local:../" + hash.left(61) << false << false << "";
        QTest::newRow("bare prefix") << "kv2local:" << false << false << "";
        QTest::newRow("upper-case prefix") << "KV2LOCAL:abc" << false << false << "";
        QTest::newRow("https png") << "https://h/a.png" << true << true << "";
        // An SVG URL is still a store key but is not cacheable. The ending is matched without
        // regard to case and with the query cut off, which is why the next row, with .svg in its
        // query alone, stays cacheable.
        QTest::newRow("svg path") << "https://h/a.SVG?x=1" << true << false << "";
        QTest::newRow("svg only in query") << "https://h/a.png?f=b.svg" << true << true << "";
        QTest::newRow("bare file name") << "a.png" << false << false << "";
    }
    void keyForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, storeKey);
        QFETCH(bool, cacheable);
        QFETCH(QString, localHash);
        QCOMPARE(isLayoutImageStoreKey(text), storeKey);
        QCOMPARE(isCacheableOnlineLayoutImageUrl(text), cacheable);
        // A missing result becomes an empty string here, so that it compares equal to the empty
        // column.
        QCOMPARE(localLayoutImageSha256(text).value_or(QString()), localHash);
    }

    // The content type is matched without regard to case and without its parameters, and the URL
    // path is the fallback. Here .svg is an ordinary result; refusing SVG is a separate step,
    // covered by the putLocalBytes and download rows.
    void extensionsAndTypes_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("jpeg type") << "image/JPEG" << "" << ".jpg";
        QTest::newRow("svg with charset") << "image/svg+xml; charset=utf-8" << "" << ".svg";
        // A null QString, unlike the empty one in the rows above, marks a reply without a content
        // type. The query is ignored and .jpeg becomes .jpg.
        QTest::newRow("no type, .jpeg path") << QString() << "https://h/p/x.jpeg?q=1" << ".jpg";
        QTest::newRow("unknown type, no known path") << "text/html" << "https://h/x" << ".bin";
    }
    void extensionsAndTypes()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, url);
        QFETCH(QString, extension);
        // Turns the null string of the table into nullopt; an empty but non-null string would
        // still be passed on as a type.
        const std::optional<QString> type = contentType.isNull() ? std::nullopt : std::optional<QString>(contentType);
        QCOMPARE(layoutImageExtensionFrom(type, url), extension);
    }

    void magicBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        // Two bytes are not enough to recognise a JPEG; the next row adds the third, which settles
        // it.
        QTest::newRow("two jpeg bytes") << QByteArray("\xFF\xD8") << "application/octet-stream";
        QTest::newRow("three jpeg bytes") << QByteArray("\xFF\xD8\xFF") << "image/jpeg";
        // The four bytes after RIFF are a length field in that format. They are non-zero here
        // because a QByteArray built from a literal stops at the first zero byte, which would cut
        // off WEBP.
        QTest::newRow("webp") << QByteArray("RIFF\1\2\3\4WEBP") << "image/webp";
        // Shares the RIFF start with WebP and differs from byte 8 on, so checking the first four
        // bytes alone would take a sound file for an image.
        QTest::newRow("wave") << QByteArray("RIFF\1\2\3\4WAVE") << "application/octet-stream";
        QTest::newRow("short png") << QByteArray("\x89PNG\r\n") << "application/octet-stream";
    }
    void magicBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QCOMPARE(mediaTypeFromMagicBytes(bytes), type);
    }

    // Sizes at the limit and extensions: only a short run of letters and
    // digits ever reaches a file name.
    void putLocalBytes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("storedExtension"); // empty: refused
        QTest::newRow("empty") << 0 << "png" << "";
        // The limit is inclusive: 2097152 bytes are stored by the next row, while the 2097153 of
        // this one are refused.
        QTest::newRow("one over") << int(kMaxLayoutImageBytes + 1) << "png" << "";
        QTest::newRow("at the limit") << int(kMaxLayoutImageBytes) << "png" << ".png";
        // The extension is trimmed, lower-cased and normalised from jpeg to jpg before it becomes
        // part of a file name.
        QTest::newRow("JPEG") << 100 << " JPEG " << ".jpg";
        QTest::newRow("no extension") << 100 << "" << ".png";
        QTest::newRow("svg") << 100 << ".SVG" << "";
        // Appended to a file name in the store folder, this would resolve to a file called escape
        // directly in the test root, which is where putLocalBytes() looks for stray files.
        QTest::newRow("parent folder") << 100 << "/../../escape" << "";
        QTest::newRow("slash") << 100 << "png/x" << "";
        QTest::newRow("dots") << 100 << ".." << "";
        QTest::newRow("too long") << 100 << ".abcdefghij" << "";
    }
    void putLocalBytes()
    {
        QFETCH(int, size);
        QFETCH(QString, extension);
        QFETCH(QString, storedExtension);
        test::LogCapture log;
        const QByteArray bytes = pngLike(size);
        const std::optional<QString> ref = store().putLocalBytes(bytes, extension);
        // A refusal has to leave no trace: no reference, no entry in the index and no file
        // directly in the root.
        if (storedExtension.isEmpty()) {
            QVERIFY(!ref);
            QVERIFY(store().listEntries().isEmpty());
            QCOMPARE(QDir(m_root->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        QVERIFY(ref);
        const QString hash = sha256Hex(bytes);
        QCOMPARE(*ref, QStringLiteral("kv2local:") + hash);
        // The file is named by the hash of its content plus the stored extension, so the path can
        // be predicted from the bytes alone.
        QCOMPARE(store().getCachedFilePath(*ref), folder() + QLatin1Char('/') + hash + storedExtension);
        // Reading back works with spaces around the reference, the same tolerance that keyForms()
        // checks for keys.
        QCOMPARE(store().getLocalBytes(QStringLiteral("  ") + *ref + QStringLiteral(" ")), bytes);
    }

    // The key depends on the bytes alone, so the second call finds the entry of the first and
    // returns the same reference. Its "png" is ignored; a second file would leave two copies under
    // one key.
    void sameBytesKeepTheFirstFile()
    {
        const QByteArray bytes = pngLike(64);
        const auto first = store().putLocalBytes(bytes, "gif");
        const auto second = store().putLocalBytes(bytes, "png");
        QCOMPARE(first, second);
        QVERIFY(store().getCachedFilePath(*first)->endsWith(QStringLiteral(".gif")));
        QCOMPARE(store().listEntries().size(), 1);
    }

    // A damaged index loses no image: the folder's files that hash to their
    // names come back under their references.
    void damagedIndexIsRebuiltFromTheFolder_data()
    {
        QTest::addColumn<QByteArray>("indexText");
        QTest::newRow("truncated") << QByteArray("{\"entries\":{\"kv2loc");
        QTest::newRow("array") << QByteArray("[]");
        // This row is valid JSON with a byte size of the wrong type, which is enough to count the
        // index as damaged and have it rebuilt from the folder.
        QTest::newRow("size as text") << QByteArray("{\"entries\":{\"kv2local:x\":{\"fileName\":\"x.png\",\"byteSize\":\"1\"}}}");
    }
    void damagedIndexIsRebuiltFromTheFolder()
    {
        QFETCH(QByteArray, indexText);
        const auto a = store().putLocalBytes(pngLike(50, 'a'), "png");
        const auto b = store().putLocalBytes(pngLike(60, 'b'), "jpg");
        // The name has the form of a hash, 64 digits and .png, but the content does not hash to
        // it. A rebuild that trusted names would bring it back as a fourth key and fail the
        // comparison at the end.
        QFile stray(folder() + QStringLiteral("/") + QString(64, QLatin1Char('0')) + QStringLiteral(".png"));
        QVERIFY(stray.open(QIODevice::WriteOnly) && stray.write("not its hash") > 0);
        stray.close();
        QFile index(folder() + QStringLiteral("/index.json"));
        QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write(indexText);
        index.close();

        // The store that wrote the images may still hold their entries in memory, so a new one is
        // needed to make the damaged index count.
        reopen();
        test::LogCapture log;
        QCOMPARE(store().getLocalBytes(*a), pngLike(50, 'a'));
        QCOMPARE(store().getLocalBytes(*b), pngLike(60, 'b'));
        // The next write keeps both.
        QVERIFY(store().putLocalBytes(pngLike(70, 'c'), "png"));
        // Opened once more so that the keys come from what the last write left on disk and not
        // from the memory of the store that did the rebuild.
        reopen();
        QStringList keys;
        for (const LayoutImageStoreEntry &e : store().listEntries())
            keys.append(e.key);
        // Both lists are sorted because the test does not depend on the order of listEntries().
        keys.sort();
        QStringList expected{*a, *b, QStringLiteral("kv2local:") + sha256Hex(pngLike(70, 'c'))};
        expected.sort();
        QCOMPARE(keys, expected);
    }

    // A file name read from the index is a bare name: one that climbs out of
    // the folder is never used, so removing its key deletes nothing outside.
    void indexFileNamesStayInTheFolder()
    {
        const QString outside = m_root->path() + QStringLiteral("/precious.txt");
        QFile precious(outside);
        QVERIFY(precious.open(QIODevice::WriteOnly) && precious.write("keep me") > 0);
        precious.close();
        // Nothing has been stored yet, so the folder may not exist and the index could not be
        // opened for writing.
        QVERIFY(QDir().mkpath(folder()));
        QFile index(folder() + QStringLiteral("/index.json"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // Seen from the store folder, ../precious.txt is the file just written, and byteSize 7 is
        // the true length of "keep me". The size therefore gives no reason to reject the entry,
        // and the file name has to.
        index.write("{\"entries\":{\"kv2local:evil\":{\"fileName\":\"../precious.txt\",\"fetchedAtMs\":1,\"byteSize\":7}}}");
        index.close();

        QVERIFY(!store().getCachedFilePath(QStringLiteral("kv2local:evil")));
        store().remove(QStringLiteral("kv2local:evil"));
        QVERIFY(QFile::exists(outside));
        QVERIFY(store().listEntries().isEmpty());
    }

    // Deletes a file behind the store's back. Listing has to notice this, leave the entry out and
    // also write the shortened index, which the last line checks on disk.
    void entriesWhoseFilesAreGoneAreDropped()
    {
        const auto a = store().putLocalBytes(pngLike(20, 'a'), "png");
        const auto b = store().putLocalBytes(pngLike(30, 'b'), "png");
        QVERIFY(QFile::remove(*store().getCachedFilePath(*a)));
        const QList<LayoutImageStoreEntry> left = store().listEntries();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().key, *b);
        QVERIFY(!readFile(folder() + QStringLiteral("/index.json")).contains(a->toUtf8()));
    }

    // One download per answer of the server; what each answer leaves in the store.
    void download_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<HttpPeerReply>("reply");
        QTest::addColumn<QString>("storedExtension"); // empty: nothing stored
        QTest::addColumn<QString>("logged");

        HttpPeerReply png = HttpPeerReply::text(200, pngLike(300), "image/png");
        // The path has no extension, so .png can come from the content type alone.
        QTest::newRow("200 png") << "/a/pic" << png << ".png" << "";
        HttpPeerReply notModified = HttpPeerReply::text(304, {}, "image/png");
        QTest::newRow("304") << "/a.png" << notModified << "" << "LayoutImageStore: HTTP 304 for";
        QTest::newRow("404") << "/a.png" << HttpPeerReply::text(404, "gone") << "" << "LayoutImageStore: HTTP 404 for";
        // The path promises a PNG, but the type of the reply decides, and its charset parameter
        // does not hide the SVG.
        QTest::newRow("svg with parameters") << "/a.png" << HttpPeerReply::text(200, "<svg/>", "image/svg+xml; charset=utf-8")
                                             << "" << "LayoutImageStore: rejected SVG content for";
        HttpPeerReply untyped;
        untyped.body = pngLike(100);
        QTest::newRow("no content type, .jpeg path") << "/p/x.jpeg" << untyped << ".jpg" << "";
        // The body starts with a PNG signature and is still stored as .bin, so the extension
        // follows the type and the path, not the bytes.
        QTest::newRow("no content type, unknown path") << "/p/x" << untyped << ".bin" << "";
        QTest::newRow("one byte over the limit")
            << "/big.png" << HttpPeerReply::text(200, pngLike(int(kMaxLayoutImageBytes + 1)), "image/png") << ""
            << "LayoutImageStore: rejected 2097153 bytes (> 2097152) for";
        // The headers arrive and the body does not, so the time limit has to cover the whole
        // transfer and not just the wait for an answer.
        QTest::newRow("body slower than the limit") << "/slow.png" << HttpPeerReply::stallAfterHeaders() << ""
                                                    << "LayoutImageStore: fetch failed for";
    }
    void download()
    {
        QFETCH(QString, path);
        QFETCH(HttpPeerReply, reply);
        QFETCH(QString, storedExtension);
        QFETCH(QString, logged);
        HttpPeer peer;
        QVERIFY(peer.listen());
        peer.setDefaultReply(reply);
        // Set before the fetch and kept short, so that the stalled row ends after about 400 ms.
        store().setDownloadTimeout(std::chrono::milliseconds(400));
        test::LogCapture log;

        const QString url = peer.url(path);
        const std::optional<QString> file = test::waitTask(store().fetchAndCache(url));
        // Exactly one request, for failures too: an error answer is not retried within the call.
        QCOMPARE(peer.requests().size(), 1);
        if (storedExtension.isEmpty()) {
            QVERIFY(!file);
            QVERIFY(store().listEntries().isEmpty());
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join(QLatin1Char(10))));
            return;
        }
        // An online image is named by the cache key of its URL, unlike a local one, which is named
        // by the hash of its bytes.
        QCOMPARE(*file, folder() + QLatin1Char('/') + layoutImageCacheKey(url) + storedExtension);
        QCOMPARE(readFile(*file), reply.body);
        // Found on disk the second time.
        QCOMPARE(test::waitTask(store().fetchAndCache(QStringLiteral(" ") + url)), file);
        QCOMPARE(peer.requests().size(), 1);
    }

    // A body sent without its length, past the limit: the download stops
    // there (the server cannot send the rest) and nothing is stored.
    void unannouncedBodyOverTheLimitStops()
    {
        // 16 MiB is eight times the 2 MiB limit. The margin is needed because socket buffers on
        // both sides accept data the client has not counted yet, so the server can get past the
        // limit before it is cut off.
        constexpr qint64 offered = 16 * 1024 * 1024;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        qint64 written = 0;
        bool cutOff = false;
        QPointer<QTcpSocket> client;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            client = server.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [&] {
                // Waits for the blank line that ends the request headers. A written count above
                // zero means the answer has begun, so it is not sent twice.
                if (!client->readAll().contains("\r\n\r\n") || written > 0)
                    return;
                // Without a Content-Length the end of the body is the end of the connection, so
                // the client cannot refuse the size in advance and has to count as it reads.
                client->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
                written = 1;
                client->write(pngLike(64 * 1024));
            });
            connect(client, &QTcpSocket::bytesWritten, client, [&](qint64 n) {
                written += n;
                // The next 64 KiB are queued once the previous ones have left the socket's own
                // buffer, so written follows what was really passed on and stops growing when the
                // client stops taking data.
                if (written < offered && client->bytesToWrite() == 0)
                    client->write(QByteArray(64 * 1024, 'x'));
            });
            connect(client, &QTcpSocket::errorOccurred, client, [&] { cutOff = true; });
            connect(client, &QTcpSocket::disconnected, client, [&] { cutOff = true; });
        });
        test::LogCapture log;
        const QString url = QStringLiteral("http://127.0.0.1:%1/stream.png").arg(server.serverPort());
        QVERIFY(!test::waitTask(store().fetchAndCache(url)));
        QVERIFY2(log.contains(QStringLiteral("(> 2097152) for ") + url), qPrintable(log.lines().join(QLatin1Char(10))));
        QVERIFY(store().listEntries().isEmpty());
        // The server side learns of the cut through its event loop, possibly after the fetch has
        // returned, so the flag is polled.
        QTRY_VERIFY(cutOff);
        QVERIFY2(written < offered, qPrintable(QString::number(written)));
    }

    // An HTTPS server whose certificate nothing vouches for gives no image.
    void unknownCertificateRefused()
    {
        test::TlsPeer tls;
        QVERIFY(tls.addFile(QStringLiteral("pic.png"), pngLike(300)));
        if (!tls.start())
            QSKIP(qPrintable(tls.error()));
        test::LogCapture log;
        const QString url = tls.url(QStringLiteral("/pic.png"));
        QVERIFY(!test::waitTask(store().fetchAndCache(url)));
        QVERIFY2(log.contains(QStringLiteral("LayoutImageStore: fetch failed for ") + url), qPrintable(log.lines().join(QLatin1Char(10))));
        QVERIFY(store().listEntries().isEmpty());
        // The connection has to fail during the handshake, before the request, and with it the URL
        // path, is sent.
        QVERIFY(!tls.output().contains("GET /pic.png"));
    }

    void twoViewsShareOneDownload()
    {
        HttpPeer peer;
        QVERIFY(peer.listen());
        const QByteArray body = pngLike(500);
        // The 150 ms delay keeps the first download in progress while the second call is made.
        // Without it the second could be served from the finished file and sharing would go
        // untested.
        peer.setDefaultReply(HttpPeerReply::after(150, [body] { return HttpPeerReply::text(200, body, "image/png"); }));
        const QString url = peer.url(QStringLiteral("/shared.png"));
        auto first = store().fetchAndCache(url);
        auto second = store().fetchAndCache(url + QStringLiteral("  "));
        const std::optional<QString> a = test::waitTask(std::move(first));
        const std::optional<QString> b = test::waitTask(std::move(second));
        QVERIFY(a);
        QVERIFY(b);
        QCOMPARE(*a, *b);
        QCOMPARE(peer.requests().size(), 1);
    }

    // Cached again with another type, only the new file is left.
    void recachedWithAnotherTypeLeavesOneFile()
    {
        HttpPeer peer;
        QVERIFY(peer.listen());
        const QString url = peer.url(QStringLiteral("/changing"));
        peer.enqueue(HttpPeerReply::text(200, pngLike(40), "image/png"));
        const auto png = test::waitTask(store().fetchAndCache(url));
        QVERIFY(png);
        // Drops the entry so that the next fetch asks the server again. The two files differ in
        // extension, so the JPEG would not overwrite the PNG, and the old file has to be deleted
        // here.
        store().remove(url);
        peer.enqueue(HttpPeerReply::text(200, QByteArray("\xFF\xD8\xFF") + QByteArray(40, 'j'), "image/jpeg"));
        const auto jpg = test::waitTask(store().fetchAndCache(url));
        QVERIFY(jpg && jpg->endsWith(QStringLiteral(".jpg")));
        QVERIFY(!QFile::exists(*png));
        QCOMPARE(store().listEntries().size(), 1);
    }
};

// Runs on a QCoreApplication, which gives the sockets an event loop without needing a display.
QTEST_GUILESS_MAIN(TestLayoutImageStore)
#include "tst_layout_image_store.moc"
