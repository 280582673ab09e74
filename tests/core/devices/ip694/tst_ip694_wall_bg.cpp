// Wall backgrounds: picture to 1920×1080 RGBA to NV12, the upload frames, the
// acknowledgement reader, and a whole upload to a fake decoder on TCP 11003.
#include "core/devices/ip694/ip694_image_rgba.h"
#include "core/devices/ip694/ip694_nv12.h"
#include "core/devices/ip694/ip694_schd_ack_reader.h"
#include "core/devices/ip694/ip694_wall_bg.h"
#include "core/devices/ip694/ip694_wall_bg_frames.h"
#include "platform/kelzo_exception.h"
#include "support/wait_task.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::ip694;
using namespace std::chrono_literals;

namespace {

// Builds a 14-byte acknowledgement: seven fixed bytes, the type at offset 7, a little-endian
// length at offset 8 and the FE FE trailer. The length 0x0e counts the whole frame, head and
// trailer included.
QByteArray ack(quint8 type)
{
    return QByteArray::fromHex("ffff5343484401") + char(type) + QByteArray::fromHex("0e000000fefe");
}

QByteArray solid(quint8 r, quint8 g, quint8 b)
{
    // The buffer starts uninitialized, so the loop must write all four bytes of each pixel, alpha
    // too.
    QByteArray rgba(Ip694Nv12::kRgbaBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < rgba.size(); i += 4) {
        rgba[i] = char(r);
        rgba[i + 1] = char(g);
        rgba[i + 2] = char(b);
        rgba[i + 3] = char(255);
    }
    return rgba;
}

// A decoder's upload port: frames what arrives, acknowledges each request
// frame, and in the second pass acknowledges awkwardly (split, after a stray
// byte, after a foreign acknowledgement, with an overlong length field).
class FakeWallUnit : public QObject
{
public:
    enum class Mode { normal, closeAfterOpen };

    explicit FakeWallUnit(Mode mode) : m_mode(mode)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            ++connections;
            connect(m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        });
        // The port is fixed, so two units cannot listen at once. A test checks listening first,
        // since a port already in use would otherwise show up as a puzzling upload failure.
        listening = m_server.listen(QHostAddress::LocalHost, 11003);
    }

    bool listening = false;
    int connections = 0;
    // Type and length of each request frame, in order.
    QStringList frames;
    QByteArray lastData;

private:
    // TCP keeps no frame borders, so bytes gather in m_buffer and the loop takes out as many whole
    // frames as have arrived. Twelve bytes are the least that hold the length field at offsets 8
    // to 11; an unfinished frame stays buffered for the next readyRead.
    void read()
    {
        m_buffer += m_socket->readAll();
        while (m_buffer.size() >= 12) {
            const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + 8);
            if (m_buffer.size() < qsizetype(length))
                return;
            const QByteArray frame = m_buffer.left(length);
            m_buffer.remove(0, length);
            const quint8 type = quint8(frame.at(7));
            // The type is two hex digits and the length is decimal, so an 18-byte frame of type
            // 0x01 is noted as "01:18".
            frames << QStringLiteral("%1:%2").arg(type, 2, 16, QLatin1Char('0')).arg(length);
            // Twenty bytes of header and two of trailer surround the picture: 3110422 - 22 =
            // 3110400. A second upload pass overwrites what the first one left here.
            if (type == 0x04)
                lastData = frame.mid(20, frame.size() - 22);
            answer(type);
        }
    }

    void answer(quint8 type)
    {
        // A reply carries the request's type with the top bit set, so 0x01 is answered by 0x81.
        const quint8 reply = type | 0x80;
        // The frame was noted before this call, so the test still sees the opening frame although
        // it gets no acknowledgement.
        if (m_mode == Mode::closeAfterOpen) {
            m_socket->disconnectFromHost();
            return;
        }
        // A pass is four frames and the current one is already in the list, so a size of 5 marks
        // the opening frame of the second pass.
        const bool second = frames.size() > 4;
        if (!second) {
            m_socket->write(ack(reply));
        } else if (type == 0x01) {
            // The cut after five bytes falls inside the fixed start of the frame. Flushing and
            // then waiting 50 ms makes the halves likely to arrive in separate reads; with the
            // socket as context, the timer does nothing once the socket is destroyed.
            const QByteArray a = ack(reply);
            m_socket->write(a.left(5));
            m_socket->flush();
            QTimer::singleShot(50, m_socket, [s = m_socket, rest = a.mid(5)] { s->write(rest); });
        } else if (type == 0x03) {
            // The explicit size 2 is needed because the literal begins with a zero byte. The stray
            // FF sits directly before the real FF FF, so a reader that mistakes it for the start
            // must still find the frame one byte later.
            m_socket->write(QByteArray("\x00\xFF", 2) + ack(reply));
        } else if (type == 0x04) {
            // The reply to 0x03 comes again ahead of the awaited 0x84, so the uploader has to skip
            // a valid frame of the wrong type.
            m_socket->write(ack(0x83) + ack(reply));
        } else {
            // The length field says 0x1000, or 4096, but only 16 bytes are sent. A reader waiting
            // for the stated length would never finish; it has to stop at FE FE.
            m_socket->write(QByteArray::fromHex("ffff5343484401") + char(reply) + QByteArray::fromHex("00100000abcdfefe"));
        }
    }

    Mode m_mode;
    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_buffer;
};

} // namespace

class TestIp694WallBg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nv12Colours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        // White at 255 and black at 0 show full-range luma, not 16 to 235. Grey tones have both
        // chroma values at the midpoint, 128.
        QTest::newRow("white") << QColor(255, 255, 255) << 255 << 128 << 128;
        QTest::newRow("red, V clamped") << QColor(255, 0, 0) << 76 << 85 << 255;
        QTest::newRow("blue, U clamped") << QColor(0, 0, 255) << 29 << 255 << 107;
        QTest::newRow("black") << QColor(0, 0, 0) << 0 << 128 << 128;
    }
    void nv12Colours()
    {
        QFETCH(QColor, colour);
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        const QByteArray nv12 = Ip694Nv12::fromRgba8888(solid(colour.red(), colour.green(), colour.blue()));
        // One luma byte per pixel plus one U and V pair per 2×2 block: 2073600 + 2 × 518400 =
        // 3110400.
        QCOMPARE(nv12.size(), 3110400);
        const qsizetype luma = 1920 * 1080;
        QCOMPARE(nv12.left(luma), QByteArray(luma, char(y)));
        QByteArray pair;
        pair.append(char(u)).append(char(v));
        // The order within the pair matters: U first, then V. Swapping them would exchange red and
        // blue tints.
        QCOMPARE(nv12.mid(luma), pair.repeated(960 * 540));
        if (colour == Qt::black)
            QCOMPARE(nv12, Ip694Nv12::black());
    }

    void chromaComesFromTheTopLeftPixel()
    {
        // Red on even rows and columns, blue elsewhere; 16 spare bytes at the end are ignored.
        QByteArray rgba = solid(0, 0, 255) + QByteArray(16, 'x');
        // Just the top-left pixel of each 2×2 block turns red, so one pixel in four decides the
        // chroma while the other three stay blue.
        for (int row = 0; row < 1080; row += 2)
            for (int col = 0; col < 1920; col += 2) {
                const qsizetype at = (qsizetype(row) * 1920 + col) * 4;
                rgba[at] = char(255);
                rgba[at + 2] = char(0);
            }
        const QByteArray nv12 = Ip694Nv12::fromRgba8888(rgba);
        // Luma is still taken per pixel: 0x4c is red's 76 and 0x1d is blue's 29, alternating on
        // row 0. Row 1, which starts at byte 1920, is blue throughout.
        QCOMPARE(nv12.left(3).toHex(), QByteArray("4c1d4c"));
        QCOMPARE(nv12.mid(1920, 2).toHex(), QByteArray("1d1d"));
        // These are pure red's values, U 85 and V 255. Averaging the block would pull both towards
        // blue.
        QCOMPARE(nv12.mid(1920 * 1080), QByteArray::fromHex("55ff").repeated(960 * 540));

        // One byte below 1920 × 1080 × 4 = 8294400 is the closest size that must be refused. The
        // macro checks the exception's type; the second call reads its message.
        QVERIFY_THROWS_EXCEPTION(KelzoException, Ip694Nv12::fromRgba8888(rgba.left(8294399)));
        try {
            Ip694Nv12::fromRgba8888(rgba.left(8294399));
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), QStringLiteral("RGBA buffer too short: 8294399 < 8294400"));
        }
    }

    void pictureIsStretchedToTheWall()
    {
        // A tall picture, red above and blue below, tells stretching from fitting: kept in
        // proportion at 1080 rows it would be 540 columns wide, and the outer columns would not
        // hold its colours.
        QImage portrait(10, 20, QImage::Format_RGB32);
        portrait.fill(Qt::red);
        for (int row = 10; row < 20; ++row)
            for (int col = 0; col < 10; ++col)
                portrait.setPixelColor(col, row, Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(portrait.save(&buffer, "PNG"));

        const QByteArray rgba = Ip694ImageRgba::decodeToWallRgba(png);
        QCOMPARE(rgba.size(), 8294400);
        const auto pixel = [&rgba](int x, int y) { return rgba.mid((qsizetype(y) * 1920 + x) * 4, 4).toHex(); };
        QCOMPARE(pixel(0, 0), QByteArray("ff0000ff"));
        QCOMPARE(pixel(1919, 0), QByteArray("ff0000ff")); // stretched, not letterboxed
        QCOMPARE(pixel(1919, 1079), QByteArray("0000ffff"));
        // The colour border at half height lands near row 540; rows 300 and 800 stay well clear of
        // any blending there.
        QCOMPARE(pixel(960, 300), QByteArray("ff0000ff"));
        QCOMPARE(pixel(960, 800), QByteArray("0000ffff"));

        QVERIFY_THROWS_EXCEPTION(KelzoException, Ip694ImageRgba::decodeToWallRgba("not a picture"));
    }

    void uploadFrames()
    {
        // The length field counts the complete frame, so 0x12 is 18 bytes here and 0x0e is 14 for
        // the end frame.
        QCOMPARE(Ip694WallBgFrames::open().toHex(), QByteArray("ffff534348440101120000000100" "0000fefe"));
        QCOMPARE(Ip694WallBgFrames::end().toHex(), QByteArray("ffff534348440102" "0e000000fefe"));
        const QByteArray announce = Ip694WallBgFrames::announce();
        // Twelve bytes of head, a 256-byte field (six bytes used, 250 zero), one byte, a four-byte
        // number and the trailer make 275. That number is 3110408, eight more than the picture's
        // bytes.
        QCOMPARE(announce.size(), 275);
        QCOMPARE(announce.left(18).toHex(), QByteArray("ffff534348440103130100006267" "2e706e67"));
        QCOMPARE(announce.mid(18, 250), QByteArray(250, '\0'));
        QCOMPARE(announce.mid(268).toHex(), QByteArray("0208762f00fefe"));
        // The length, 0x2f7616 or 3110422, already covers the picture and trailer that follow this
        // 20-byte header. The last two numbers are 1920 and 1080.
        QCOMPARE(Ip694WallBgFrames::dataHeader(3110400).toHex(),
                 QByteArray("ffff534348440104" "16762f00" "80070000" "38040000"));
        // An odd count of hex digits throws instead of being padded, while blanks and line breaks
        // between digits are skipped.
        QVERIFY_THROWS_EXCEPTION(KelzoException, Ip694WallBgFrames::fromHex("abc"));
        QCOMPARE(Ip694WallBgFrames::fromHex(" ab\ncd "), QByteArray("\xAB\xCD"));
    }

    void ackReader_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("then"); // "", "close" or an error text
        QTest::addColumn<int>("awaited");
        QTest::addColumn<QString>("outcome"); // empty: the acknowledgement came
        const QByteArray a81 = ack(0x81);
        QTest::newRow("whole") << QList<QByteArray>{a81} << "" << 0x81 << "";
        // The cuts fall after bytes 3 and 11, inside the fixed start and inside the length field,
        // so neither may be judged from a partial read.
        QTest::newRow("split in the magic") << QList<QByteArray>{a81.left(3), a81.mid(3, 8), a81.mid(11)} << "" << 0x81 << "";
        // The stray bytes include FF FE, a false start that must be given up without losing the
        // real frame behind it.
        QTest::newRow("after stray bytes") << QList<QByteArray>{QByteArray("\x01\xFF\xFE junk", 8) + a81} << "" << 0x81 << "";
        QTest::newRow("overlong length ends at FE FE")
            << QList<QByteArray>{QByteArray::fromHex("ffff53434844018400100000abcd"), QByteArray::fromHex("fefe")} << "" << 0x84 << "";
        QTest::newRow("another type first") << QList<QByteArray>{ack(0x83) + a81} << "" << 0x81 << "";
        QTest::newRow("only another type") << QList<QByteArray>{ack(0x83)} << "" << 0x81 << "SCHD ack 0x81 timed out";
        // The buffered 0x83 does not satisfy a wait for 0x81, and a stream already closed has to
        // fail with its own message, not a timeout.
        QTest::newRow("closed before the wait") << QList<QByteArray>{ack(0x83)} << "close" << 0x81
                                                << "SCHD socket closed before ack 0x81";
        QTest::newRow("stream error") << QList<QByteArray>{} << "Connection reset by peer" << 0x82 << "Connection reset by peer";
    }
    void ackReader()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, then);
        QFETCH(int, awaited);
        QFETCH(QString, outcome);
        Ip694SchdAckReader reader;
        for (const QByteArray &chunk : chunks)
            reader.add(chunk);
        if (then == QLatin1String("close"))
            reader.close();
        else if (!then.isEmpty())
            reader.addError(then);
        QString got;
        try {
            // Everything was added before the wait begins, so the reader must keep early input,
            // and a close or error, for a later wait. An empty text in got means the wait returned
            // normally.
            test::waitTask(reader.waitType(quint8(awaited), 100ms));
        } catch (const KelzoException &e) {
            got = e.message();
        }
        QCOMPARE(got, outcome);
    }

    void uploadInTwoPasses()
    {
        FakeWallUnit unit(FakeWallUnit::Mode::normal);
        QVERIFY(unit.listening);
        QByteArray nv12 = Ip694Nv12::black();
        // Marks near the start and on the last byte make a shifted or truncated picture differ
        // from plain black in the comparison of lastData.
        nv12[5] = 'A';
        nv12[nv12.size() - 1] = 'Z';
        QStringList progress;
        const std::function<void(const QString &)> onProgress = [&progress](const QString &t) { progress << t; };
        QCoro::Task<Ip694WallBgResult> upload =
            Ip694WallBg::pushNv12(QStringLiteral("127.0.0.1"), QStringLiteral(" 127.0.0.1 "), nv12, onProgress);
        const Ip694WallBgResult result = test::waitTask(std::move(upload));
        QVERIFY2(result.ok, qPrintable(result.message.value_or(QString())));
        QCOMPARE(result.message, std::nullopt);
        // Both passes send the same four frames, so the awkward replies of the second must cause
        // neither a resend nor a skipped step.
        const QStringList pass{"01:18", "03:275", "04:3110422", "02:14"};
        QCOMPARE(unit.frames, pass + pass);
        QCOMPARE(unit.lastData, nv12);
        QCOMPARE(progress, (QStringList{"Connecting to 127.0.0.1:11003…", "Uploading background 1/2…", "Committing flash…",
                                        "Uploading background 2/2…", "Background ready"}));
    }

    void uploadFailures()
    {
        FakeWallUnit unit(FakeWallUnit::Mode::closeAfterOpen);
        QVERIFY(unit.listening);
        const auto short1 = test::waitTask(Ip694WallBg::pushNv12(std::nullopt, QStringLiteral("127.0.0.1"),
                                                                 Ip694Nv12::black().chopped(1), {}));
        QCOMPARE(short1.ok, false);
        QCOMPARE(short1.message, QStringLiteral("NV12 size 3110399 ≠ 3110400"));
        const auto noAddress = test::waitTask(Ip694WallBg::pushNv12(std::nullopt, QStringLiteral(" "), Ip694Nv12::black(), {}));
        QCOMPARE(noAddress.message, QStringLiteral("Decoder IP required"));
        // This check has to stand before the next upload, which does connect. Bad size and blank
        // address are both refused without reaching the listening unit.
        QCOMPARE(unit.connections, 0);

        const auto closed = test::waitTask(Ip694WallBg::pushNv12(std::nullopt, QStringLiteral("127.0.0.1"), Ip694Nv12::black(), {}));
        QCOMPARE(closed.ok, false);
        QCOMPARE(closed.message, QStringLiteral("SCHD socket closed before ack"));
        // After the close nothing more is sent: no announcement, no data and no second pass.
        QCOMPARE(unit.frames, QStringList{"01:18"});
    }
};

QTEST_GUILESS_MAIN(TestIp694WallBg)
#include "tst_ip694_wall_bg.moc"
