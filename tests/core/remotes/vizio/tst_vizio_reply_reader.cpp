// Reading a Vizio TV's HTTPS reply as it streams in, cut into reads of every
// size: a body by its length, in chunks or up to the close; a reply that
// cannot be read, or one past what a TV sends, is refused with a reason.
#include "core/remotes/remote_error.h"
#include "core/remotes/vizio/vizio_reply_reader.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::vizio;

// Checks that the outcome of parsing a reply does not depend on where the reads split it. Each row
// of replies_data() gives the raw bytes, whether the connection closes after them, and either the
// expected body or the expected refusal text. replies() feeds every row to a fresh
// VizioReplyReader once per read size, asking after each append whether the reply is complete. A
// thrown RemoteError becomes text, so good and refused replies go through the same comparisons.
class TestVizioReplyReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("body");   // of a reply that reads
        QTest::addColumn<QString>("refusal");   // of one that does not
        QTest::newRow("by length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n{}{}") << false << QByteArray("{}{}") << QString();
        // The chunk extension ";x=1" must not reach the body: size 2 gives "{}", size 1 gives a
        // space, and size 0 ends it, so three bytes remain.
        QTest::newRow("in chunks")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=1\r\n{}\r\n1\r\n \r\n0\r\n\r\n") << false
            << QByteArray("{} ") << QString();
        // With neither a length nor chunking, only complete(true) can tell the reader that the
        // body has ended.
        QTest::newRow("up to the close") << QByteArray("HTTP/1.1 200 OK\r\n\r\n{\"a\":1}") << true
                                         << QByteArray("{\"a\":1}") << QString();
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0\r\n\r\n") << false << QByteArray()
                                  << QStringLiteral("Bad state: Vizio reply is not HTTP");
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n{}") << false
                                         << QByteArray() << QStringLiteral("Bad state: Vizio reply has a bad length");
        QTest::newRow("length past any reply")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n") << false << QByteArray()
            << QStringLiteral("Bad state: Vizio reply too long");
        // The size is the largest signed 64-bit number, so adding even 1 to it in that type would
        // overflow.
        QTest::newRow("chunk past any reply")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\nabc") << false
            << QByteArray() << QStringLiteral("Bad state: Vizio reply too long");
        QTest::newRow("chunk size not hexadecimal")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false << QByteArray()
            << QStringLiteral("Bad state: Vizio reply has a bad chunk");
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closes);
        QFETCH(QByteArray, body);
        QFETCH(QString, refusal);
        // For the 42-byte "by length" reply, step 1 makes 42 appends, step 41 leaves one byte for
        // a second, and step 42 sends everything at once.
        for (qsizetype step = 1; step <= reply.size(); ++step) {
            VizioReplyReader reader;
            QString refused;
            bool complete = false;
            try {
                for (qsizetype at = 0; at < reply.size() && !complete; at += step) {
                    reader.append(reply.mid(at, step));
                    complete = reader.complete(false);
                }
                if (!complete && closes)
                    complete = reader.complete(true);
            } catch (const RemoteError &error) {
                refused = remoteErrorTextForm(error);
            }
            QCOMPARE(refused, refusal);
            // Also fails a row that neither completes nor throws, which the comparison above would
            // let through.
            QCOMPARE(complete, refusal.isEmpty());
            if (complete)
                QCOMPARE(reader.reply().body, body);
        }
    }
};

QTEST_GUILESS_MAIN(TestVizioReplyReader)
#include "tst_vizio_reply_reader.moc"
