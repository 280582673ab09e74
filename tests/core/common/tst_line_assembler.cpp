#include "core/common/line_assembler.h"

#include <QtTest>

using namespace kelzo;

class TestLineAssembler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void feed_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("pending");

        QTest::newRow("line cut across two reads")
            << QList<QByteArray>{"#button 15 c0a8", "2b98,ec3d\nOK\n"} << QStringList{"#button 15 c0a82b98,ec3d", "OK"}
            << QString();
        QTest::newRow("several lines in one read, a tail left")
            << QList<QByteArray>{"a\nb\n\nc"} << QStringList{"a", "b", ""} << QStringLiteral("c");
        QTest::newRow("character cut between its bytes")
            << QList<QByteArray>{"Caf\xc3", "\xa9 Bar\n"} << QStringList{QStringLiteral("Caf\u00e9 Bar")} << QString();
        QTest::newRow("four-byte character over three reads")
            << QList<QByteArray>{"x\xf0\x9f", "\x98", "\x80y\n"} << QStringList{QStringLiteral("x\U0001F600y")}
            << QString();
        QTest::newRow("carriage return stays") << QList<QByteArray>{"OK\r\n"} << QStringList{"OK\r"} << QString();
        QTest::newRow("bytes that are not UTF-8")
            << QList<QByteArray>{"a\xff", "b\n"} << QStringList{QStringLiteral("a\uFFFDb")} << QString();
    }
    void feed()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QFETCH(QString, pending);
        LineAssembler assembler;
        QStringList got;
        for (const QByteArray &chunk : chunks)
            got += assembler.feed(chunk);
        QCOMPARE(got, lines);
        QCOMPARE(assembler.pending(), pending);
    }

    // A read that ends right after a byte that is not UTF-8 must not change
    // the next read: the lines are the same wherever the stream is cut.
    void sameLinesWhereverTheStreamIsCut_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Latin-1 letters before line ends")
            << QByteArray("Caf\xe9\nna\xefve\n\xe9\n")
            << QStringList{QStringLiteral("Caf\uFFFD"), QStringLiteral("na\uFFFDve"), QStringLiteral("\uFFFD")};
        QTest::newRow("characters cut short before line ends")
            << QByteArray("\xe2\x82\nok\xc3\r\n")
            << QStringList{QStringLiteral("\uFFFD\uFFFD"), QStringLiteral("ok\uFFFD\r")};
        QTest::newRow("UTF-8 beside bytes that are not")
            << QByteArray("\xc3\xa9t\xe9\n\xf0\x9f\x98\x80\xff\n")
            << QStringList{QStringLiteral("\u00e9t\uFFFD"), QStringLiteral("\U0001F600\uFFFD")};
    }
    void sameLinesWhereverTheStreamIsCut()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, lines);
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            LineAssembler assembler;
            QStringList got = assembler.feed(stream.first(cut));
            got += assembler.feed(stream.sliced(cut));
            QVERIFY2(got == lines, qPrintable(QStringLiteral("cut after byte %1: ").arg(cut) + got.join(u'|')));
            QVERIFY(!assembler.hasPending());
        }
        LineAssembler byteByByte;
        QStringList got;
        for (const char byte : stream)
            got += byteByByte.feed(QByteArrayView(&byte, 1));
        QCOMPARE(got, lines);
    }

    void finishHandsOverTheTailAndStartsAfresh()
    {
        LineAssembler assembler;
        QCOMPARE(assembler.feed("one\ntw"), QStringList{"one"});
        QCOMPARE(assembler.finish(), std::optional<QString>(QStringLiteral("tw")));
        QCOMPARE(assembler.finish(), std::nullopt);
        // A character left half-read by the last stream does not leak into the next.
        QVERIFY(assembler.feed("\xc3").isEmpty());
        assembler.reset();
        QCOMPARE(assembler.feed("ok\n"), QStringList{"ok"});
    }
};

QTEST_GUILESS_MAIN(TestLineAssembler)
#include "tst_line_assembler.moc"
