#include "core/common/json_read.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace kelzo;

Q_DECLARE_METATYPE(Json)

namespace {
constexpr qint64 kFallback = 7;
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr int kMax32 = std::numeric_limits<int>::max();
constexpr int kMin32 = std::numeric_limits<int>::min();
} // namespace

// Numbers a device or anything answering in its place may send: every reading
// is defined, and a number past a range never wraps into it.
class TestJsonRead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void integerReads_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<qint64>("asInt64");   // toInt, fallback 7
        QTest::addColumn<int>("asInt32");      // toInt32, fallback 7
        QTest::addColumn<qint64>("inRange");   // toIntIn 0..100, fallback 7
        QTest::addColumn<qint64>("clamped");   // toIntIn 0..100, clamped
        QTest::addColumn<qint64>("integer");   // integerMember, 7 when none
        const double inf = std::numeric_limits<double>::infinity();
        const double twoTo63 = 9223372036854775808.0;
        QTest::newRow("1e300") << Json(1e300) << kFallback << 7 << kFallback << qint64(100) << kFallback;
        QTest::newRow("-1e300") << Json(-1e300) << kFallback << 7 << kFallback << qint64(0) << kFallback;
        QTest::newRow("NaN") << Json(std::nan("")) << kFallback << 7 << kFallback << kFallback << kFallback;
        QTest::newRow("+inf") << Json(inf) << kFallback << 7 << kFallback << qint64(100) << kFallback;
        QTest::newRow("-inf") << Json(-inf) << kFallback << 7 << kFallback << qint64(0) << kFallback;
        QTest::newRow("2^63 real") << Json(twoTo63) << kFallback << 7 << kFallback << qint64(100) << kFallback;
        QTest::newRow("-2^63 real") << Json(-twoTo63) << kMin64 << 7 << kFallback << qint64(0) << kFallback;
        QTest::newRow("int64 max") << Json(kMax64) << kMax64 << 7 << kFallback << qint64(100) << kMax64;
        QTest::newRow("int64 min") << Json(kMin64) << kMin64 << 7 << kFallback << qint64(0) << kMin64;
        QTest::newRow("uint64 max") << Json(std::numeric_limits<quint64>::max()) << kFallback << 7 << kFallback
                                    << qint64(100) << kFallback;
        QTest::newRow("int max") << Json(kMax32) << qint64(kMax32) << kMax32 << kFallback << qint64(100) << qint64(kMax32);
        QTest::newRow("int max + 1") << Json(qint64(kMax32) + 1) << qint64(kMax32) + 1 << 7 << kFallback
                                     << qint64(100) << qint64(kMax32) + 1;
        QTest::newRow("int min") << Json(kMin32) << qint64(kMin32) << kMin32 << kFallback << qint64(0) << qint64(kMin32);
        QTest::newRow("int min - 1") << Json(qint64(kMin32) - 1) << qint64(kMin32) - 1 << 7 << kFallback << qint64(0) << qint64(kMin32) - 1;
        QTest::newRow("zero") << Json(0) << qint64(0) << 0 << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("real cut toward zero") << Json(-3.9) << qint64(-3) << -3 << kFallback << qint64(0) << kFallback;
        QTest::newRow("real in range") << Json(99.99) << qint64(99) << 99 << qint64(99) << qint64(99) << kFallback;
        QTest::newRow("28 digits as read") << Json::parse("1111111111111111111111111111") << kFallback << 7
                                           << kFallback << qint64(100) << kFallback;
        QTest::newRow("28 digits text") << Json("1111111111111111111111111111") << kFallback << 7 << kFallback
                                        << qint64(100) << kFallback;
        QTest::newRow("-28 digits text") << Json("-1111111111111111111111111111") << kFallback << 7 << kFallback
                                         << qint64(0) << kFallback;
        QTest::newRow("decimal text") << Json(" 42 ") << qint64(42) << 42 << qint64(42) << qint64(42) << kFallback;
        QTest::newRow("text not a number") << Json("4x") << kFallback << 7 << kFallback << kFallback << kFallback;
        QTest::newRow("real text") << Json("1e300") << kFallback << 7 << kFallback << kFallback << kFallback;
        QTest::newRow("null") << Json() << kFallback << 7 << kFallback << kFallback << kFallback;
        QTest::newRow("true") << Json(true) << kFallback << 7 << kFallback << kFallback << kFallback;
    }
    void integerReads()
    {
        QFETCH(Json, value);
        QFETCH(qint64, asInt64);
        QFETCH(int, asInt32);
        QFETCH(qint64, inRange);
        QFETCH(qint64, clamped);
        QFETCH(qint64, integer);
        QCOMPARE(json::toInt(value, kFallback), asInt64);
        QCOMPARE(json::toInt32(value, int(kFallback)), asInt32);
        QCOMPARE(json::toIntIn(value, 0, 100, kFallback), inRange);
        QCOMPARE(json::toIntIn(value, 0, 100, kFallback, json::Beyond::clamp), clamped);
        QCOMPARE(json::memberInt(Json{{"n", value}}, "n", kFallback), asInt64);
        const std::optional<int> whole = json::int32Of(value);
        QCOMPARE(whole.value_or(int(kFallback)), asInt32);
        QCOMPARE(json::integerMember(Json{{"n", value}}, "n").value_or(kFallback), integer);
    }
};

QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"
