// How the design review writes numbers: whole numbers, decimal numbers with
// their point, one-decimal rounding of proposed sizes, and the texts that
// read as numbers.
#include "core/layout/design/design_number_text.h"
#include "core/layout/design/design_review_support.h"

#include <QtTest>
#include <limits>

using namespace kelzo::layout;

// Pins how the design review turns numbers into text and text back into numbers. Qt Test runs the
// slot ending in _data first, then calls its partner once per row, where QFETCH and QTEST read the
// columns by name, so a column's name and type must match in both. The expected texts follow
// JavaScript's style of writing numbers, including NaN, Infinity and the switch to an exponent at
// 1e21. No state passes between the slots.
class TestDesignAnalyzerNumbers : public QObject
{
    Q_OBJECT

private slots:
    void wholeText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1920.0 << "1920";
        QTest::newRow("down") << 80.4 << "80";
        QTest::newRow("half away from zero") << 2.5 << "3";
        // Halves go away from zero on both sides. Taking the floor of value + 0.5 would give -2
        // here, not -3.
        QTest::newRow("negative half") << -2.5 << "-3";
        QTest::newRow("half of one") << 0.5 << "1";
        // The largest double below 0.5. Adding 0.5 to it already rounds to 1.0 in floating point,
        // so a floor after that addition would wrongly give 1.
        QTest::newRow("just below a half") << 0.49999999999999994 << "0";
        // A value that rounds to zero from below loses its sign: the text is "0", not "-0".
        QTest::newRow("negative near zero") << -0.2 << "0";
        QTest::newRow("negative") << -10.0 << "-10";
        QTest::newRow("share of a canvas") << 99.03549382716049 << "99";
        // Larger than a 64-bit integer can hold (about 9.2e18), so the digits can't come from a
        // cast to one.
        QTest::newRow("large") << 1e21 << "1000000000000000000000";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }

    void wholeText()
    {
        QFETCH(double, value);
        QTEST(designWholeText(value), "text");
    }

    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Unlike wholeText, a whole value keeps its point and one zero, so 1920 reads "1920.0".
        QTest::newRow("canvas width") << 1920.0 << "1920.0";
        QTest::newRow("negative") << -10.0 << "-10.0";
        QTest::newRow("font size") << 14.0 << "14.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("fraction") << 0.64 << "0.64";
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        // Plain digits reach down to 0.000001; the next row, 1e-7, changes to an exponent without
        // zero padding.
        QTest::newRow("small") << 0.000001 << "0.000001";
        QTest::newRow("smaller") << 1e-7 << "1e-7";
        QTest::newRow("below 1e21") << 1e20 << "100000000000000000000.0";
        // From 1e21 up the exponent form takes over, with a plus sign and no ".0" added.
        QTest::newRow("1e21") << 1e21 << "1e+21";
        QTest::newRow("digits and exponent") << 1.5e300 << "1.5e+300";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
    }

    void decimalText()
    {
        QFETCH(double, value);
        QTEST(designDecimalText(value), "text");
    }

    void rounded_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        // 9 * 7.7 + 12 is about 81.3, but binary products carry tiny errors. QTEST compares
        // doubles fuzzily, so an error in the last bits doesn't fail the row.
        QTest::newRow("label width") << 9 * 7.7 + 12 << 1 << 81.3;
        QTest::newRow("page name width") << 12 + 24 + 11 * 6.6 << 1 << 108.6;
        QTest::newRow("font") << 0.85 * 14 << 1 << 11.9;
        // 50 / 77.9 is 0.6418..., which two decimals cut to 0.64.
        QTest::newRow("scale") << 50 / 77.9 << 2 << 0.64;
        QTest::newRow("half up") << 0.25 << 1 << 0.3;
        QTest::newRow("negative half") << -0.25 << 1 << -0.3;
        QTest::newRow("whole") << 1820.0 << 1 << 1820.0;
    }

    void rounded()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QTEST(designRounded(value, decimals), "rounded");
    }

    void numberFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "12" << true << 12.0;
        QTest::newRow("trimmed decimal") << "  -3.5 " << true << -3.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        // Out-of-range numbers still count as read: too large becomes infinity, too small becomes
        // 0. Only the written words NaN and Infinity are refused below.
        QTest::newRow("overflow") << "1e999" << true << std::numeric_limits<double>::infinity();
        QTest::newRow("underflow") << "1e-999" << true << 0.0;
        QTest::newRow("word") << "Low" << false << 0.0;
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("Infinity") << "Infinity" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("two numbers") << "1 2" << false << 0.0;
    }

    void numberFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        const std::optional<double> value = design_review::numberFromText(text);
        QCOMPARE(value.has_value(), reads);
        // Rows that don't read carry a filler 0.0 in "value", which is skipped here.
        if (value)
            QTEST(*value, "value");
    }

    // JSON values as texts, as ids and options are compared and shown.
    void valueText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << R"("Low")" << "Low";
        QTest::newRow("integer") << "5" << "5";
        // An integer and a real stay apart: 5 gives "5" while 5.0 keeps its point.
        QTest::newRow("real") << "5.0" << "5.0";
        QTest::newRow("true") << "true" << "true";
        QTest::newRow("null") << "null" << "null";
        // Texts lose their quotes inside lists and maps too, and map keys are written bare.
        QTest::newRow("list") << R"([1, "a", null])" << "[1, a, null]";
        QTest::newRow("map") << R"({"a": 1, "b": [true]})" << "{a: 1, b: [true]}";
    }

    void valueText()
    {
        QFETCH(QString, json);
        QTEST(design_review::valueText(kelzo::parseJson(json.toUtf8())), "text");
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestDesignAnalyzerNumbers)
#include "tst_design_analyzer_numbers.moc"
