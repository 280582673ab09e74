// The one reading of dotted IPv4 texts: the default form, the form a user
// gives for a device, a hand-typed field, and the bare shape.
#include "core/common/ipv4_text.h"

#include <QtTest>

using namespace kelzo;

namespace {

// Turns the form column into an Ipv4Form. Any other name, the empty one included, gives the
// default form, so a misspelt name in a row would quietly test that one.
Ipv4Form ipv4FormNamed(const QString &name)
{
    if (name == QLatin1String("device"))
        return Ipv4Form::deviceAddress();
    if (name == QLatin1String("typed"))
        return Ipv4Form::typed();
    return {};
}

} // namespace

class TestIpv4Text : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void forms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form");
        QTest::addColumn<qint64>("expected"); // -1: refused

        // The default form.
        QTest::newRow("plain") << "192.168.1.10" << "" << qint64(0xC0A8010A);
        // Zero is a valid result and must stay distinct from a refusal.
        QTest::newRow("all zero") << "0.0.0.0" << "" << qint64(0);
        QTest::newRow("all 255") << "255.255.255.255" << "" << qint64(0xFFFFFFFF);
        // 010 is ten here, not eight as an octal reading would give.
        QTest::newRow("leading zeros read as decimal") << "010.001.02.3" << "" << qint64(0x0A010203);
        // The number of digits is limited too: 0001 is refused although its value is only 1.
        QTest::newRow("four digits") << "0001.2.3.4" << "" << qint64(-1);
        QTest::newRow("above 255") << "256.1.1.1" << "" << qint64(-1);
        QTest::newRow("demo address") << "999.999.999.999" << "" << qint64(-1);
        QTest::newRow("three parts") << "1.2.3" << "" << qint64(-1);
        QTest::newRow("five parts") << "1.2.3.4.5" << "" << qint64(-1);
        QTest::newRow("trailing dot") << "1.2.3.4." << "" << qint64(-1);
        QTest::newRow("empty part") << "1..3.4" << "" << qint64(-1);
        QTest::newRow("empty") << "" << "" << qint64(-1);
        QTest::newRow("space around") << " 1.2.3.4" << "" << qint64(-1);
        QTest::newRow("space inside") << "1.2. 3.4" << "" << qint64(-1);
        QTest::newRow("sign") << "+1.2.3.4" << "" << qint64(-1);
        QTest::newRow("port") << "1.2.3.4:80" << "" << qint64(-1);
        QTest::newRow("host name") << "switch.local" << "" << qint64(-1);
        // An Arabic-Indic one. Unicode-aware digit tests accept it, so the parser has to insist on
        // ASCII digits; the full-width row checks the same.
        QTest::newRow("other script's digits") << QString::fromUtf8("\u0661.2.3.4") << "" << qint64(-1);
        QTest::newRow("full-width digits") << QString::fromUtf8("\uFF11.2.3.4") << "" << qint64(-1);

        // A device's address as a user gives it.
        QTest::newRow("device: plain") << "192.168.1.10" << "device" << qint64(0xC0A8010A);
        // Only the first part must not be zero in the device form; zeros in the later parts are
        // fine.
        QTest::newRow("device: 1.0.0.0") << "1.0.0.0" << "device" << qint64(0x01000000);
        QTest::newRow("device: first zero") << "0.1.2.3" << "device" << qint64(-1);
        QTest::newRow("device: leading zero first") << "01.2.3.4" << "device" << qint64(-1);
        // Unlike the default form, this one refuses leading zeros in any position, first or last.
        QTest::newRow("device: leading zero last") << "1.2.3.04" << "device" << qint64(-1);
        QTest::newRow("device: zeros") << "000.000.000.000" << "device" << qint64(-1);
        // The device form does not trim; of the forms tested here only the typed one does.
        QTest::newRow("device: trailing space") << "1.2.3.4 " << "device" << qint64(-1);
        QTest::newRow("device: sign") << "+1.2.3.4" << "device" << qint64(-1);
        QTest::newRow("device: all 255") << "255.255.255.255" << "device" << qint64(0xFFFFFFFF);
        QTest::newRow("device: above 255") << "256.1.1.1" << "device" << qint64(-1);
        QTest::newRow("device: three parts") << "1.2.3" << "device" << qint64(-1);
        QTest::newRow("device: demo") << "999.999.999.999" << "device" << qint64(-1);
        QTest::newRow("device: empty part") << "1..3.4" << "device" << qint64(-1);

        // A field typed by hand.
        QTest::newRow("typed: spaces around") << "  10.0.0.7 \t" << "typed" << qint64(0x0A000007);
        // Trimming touches the ends only, so a space between the parts is still refused.
        QTest::newRow("typed: space inside") << "10.0. 0.7" << "typed" << qint64(-1);
        // Nothing is left after trimming, which is refused like an empty text.
        QTest::newRow("typed: only spaces") << "   " << "typed" << qint64(-1);
    }
    void forms()
    {
        QFETCH(QString, text);
        QFETCH(QString, form);
        QFETCH(qint64, expected);
        const std::optional<quint32> value = parseIpv4(text, ipv4FormNamed(form));
        // A refusal becomes -1, so one column covers both outcomes.
        QCOMPARE(value ? qint64(*value) : qint64(-1), expected);
        QCOMPARE(isIpv4(text, ipv4FormNamed(form)), expected >= 0);
    }

    // Shape means four dotted groups of digits, whatever their value.
    void dottedQuadShape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shape");
        QTest::newRow("address") << "10.0.0.1" << true;
        QTest::newRow("part over 255") << "300.1.1.1" << true;
        // Has the shape although parseIpv4() refuses it, so the shape alone does not make an
        // address usable.
        QTest::newRow("demo address") << "999.999.999.999" << true;
        // The limit of three digits per group still applies.
        QTest::newRow("four digits") << "1000.1.1.1" << false;
        QTest::newRow("three parts") << "10.0.1" << false;
        QTest::newRow("host name") << "a.b.c.d" << false;
    }
    void dottedQuadShape()
    {
        QFETCH(QString, text);
        QFETCH(bool, shape);
        QCOMPARE(hasDottedQuadShape(text), shape);
    }
};

QTEST_GUILESS_MAIN(TestIpv4Text)
#include "tst_ipv4_text.moc"
