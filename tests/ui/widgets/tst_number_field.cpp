// The one reader of numbers typed into fields, over the locales users live
// in: each locale's own writing of a number reads back as that number
// (German points between thousands, French narrow blanks, Swiss
// apostrophes, the Swedish minus, Arabic digits and direction marks), the C
// form reads everywhere without its group signs, and a text that the two
// ways of writing numbers read differently is taken as the user's locale
// reads it, with its other meaning beside it.
#include "ui/widgets/number_field.h"

#include <QLineEdit>
#include <QTest>
#include <cmath>

using namespace kelzo;

namespace {

const QStringList kLocales{QStringLiteral("C"),     QStringLiteral("en_US"), QStringLiteral("de_DE"),
                           QStringLiteral("fr_FR"), QStringLiteral("de_CH"), QStringLiteral("sv_SE"),
                           QStringLiteral("ar_EG")};

QLocale localeNamed(const QString &name)
{
    return name == u"C" ? QLocale::c() : QLocale(name);
}

} // namespace

class NumberFieldTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachLocaleReadsItsOwnWriting_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("grouped");
        // A German thousand is the one own writing that a writer of the C
        // form reads otherwise.
        const QList<std::pair<const char *, double>> values{{"0.125", 0.125}, {"0.25", 0.25}, {"1.5", 1.5},
                                                             {"1000", 1000},   {"1280", 1280}, {"-0.5", -0.5},
                                                             {"1e3", 1e3}};
        for (const QString &name : kLocales)
            for (const auto &[label, value] : values)
                QTest::addRow("%s %s", qPrintable(name), label) << name << value << true;
        for (const QString &name : kLocales)
            for (const double value : {1000.0, 1280.0})
                QTest::addRow("%s %g without groups", qPrintable(name), value) << name << value << false;
    }
    void eachLocaleReadsItsOwnWriting()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(bool, grouped);
        const QLocale writer = localeNamed(locale);
        const QString text = grouped ? writer.toString(value) : shownNumber(value, writer);
        const std::optional<TypedNumber> read = readTypedNumber(text, writer);
        QVERIFY2(read, qPrintable(text));
        QCOMPARE(read->value, value);
        const bool twoWays = locale == u"de_DE" && grouped && std::abs(value) >= 1000;
        QCOMPARE(read->otherMeaning.has_value(), twoWays);
        if (twoWays)
            QCOMPARE(*read->otherMeaning, value / 1000);
        // What the program writes reads back unmarked, and whole.
        const std::optional<TypedNumber> shown = readTypedNumber(shownNumber(value, writer), writer);
        QVERIFY(shown && shown->value == value && !shown->otherMeaning);
        if (value == std::trunc(value))
            QCOMPARE(typedWholeNumber(shownNumber(value, writer), writer), std::optional<qint64>(qint64(value)));
    }

    // What the program writes into a field is plain digits in the user's
    // writing, however large or small the number: no exponent a user would
    // not write.
    void shownAsTheLocaleWrites_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("de_DE -0.5") << "de_DE" << -0.5 << "-0,5";
        QTest::newRow("de_DE 1280") << "de_DE" << 1280.0 << "1280";
        QTest::newRow("de_DE 100000") << "de_DE" << 100000.0 << "100000";
        QTest::newRow("de_DE 2500000") << "de_DE" << 2500000.0 << "2500000";
        QTest::newRow("de_DE 0.0001") << "de_DE" << 0.0001 << "0,0001";
        QTest::newRow("C 100000") << "C" << 100000.0 << "100000";
        QTest::newRow("C 0.00005") << "C" << 0.00005 << "0.00005";
        QTest::newRow("en_US 1000000") << "en_US" << 1000000.0 << "1000000";
    }
    void shownAsTheLocaleWrites()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, shown);
        const QLocale writer = localeNamed(locale);
        QCOMPARE(shownNumber(value, writer), shown);
        const std::optional<TypedNumber> read = readTypedNumber(shown, writer);
        QVERIFY(read && read->value == value && !read->otherMeaning);
    }

    void textsReadTwoWays_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("taken");
        QTest::addColumn<std::optional<double>>("other");
        const std::optional<double> none;
        const auto row = [](const char *locale, const char *text, std::optional<double> taken,
                            std::optional<double> other) {
            QTest::addRow("%s %s", locale, text) << QString::fromLatin1(locale) << QString::fromUtf8(text) << taken
                                                 << other;
        };
        // The C form refuses its group signs; a point locale's group signs
        // are its own.
        row("C", "1,500", none, none);
        row("C", "0,250", none, none);
        row("C", "1.280", 1.28, none);
        row("C", "1e3", 1000, none);
        row("en_US", "1,500", 1500, none);
        row("en_US", "1.280", 1.28, none);
        row("en_US", "0,250", none, none);
        row("de_CH", "1,500", none, none);
        row("de_CH", "1.280", 1.28, none);
        row("de_CH", "1'280", 1280, none);
        // A comma locale: a point or comma before exactly three digits
        // reads two ways, and the locale's way is taken.
        row("de_DE", "1,500", 1.5, 1500);
        row("de_DE", "1.280", 1280, 1.28);
        row("de_DE", "1.000", 1000, 1);
        row("de_DE", "-1,500", -1.5, -1500);
        row("de_DE", "12.345", 12345, 12.345);
        row("fr_FR", "1,500", 1.5, 1500);
        row("fr_FR", "1.280", 1.28, 1280);
        row("sv_SE", "1.280", 1.28, 1280);
        row("ar_EG", "1.280", 1.28, 1280);
        // One way only: a leading 0 groups nothing, four decimals are no
        // group, and both signs together say which is which.
        row("de_DE", "0,250", 0.25, none);
        row("de_DE", "0,125", 0.125, none);
        row("de_DE", "0.125", 0.125, none);
        row("de_DE", "1,2500", 1.25, none);
        row("de_DE", "1.5", 1.5, none);
        row("de_DE", "1.000,5", 1000.5, none);
        row("de_DE", "1.280.000", 1280000, none);
        row("de_DE", "1e3", 1000, none);
        row("de_DE", "\u22120,5", -0.5, none);
        row("fr_FR", "1 280", 1280, none);
        row("fr_FR", "1\u00A0280", 1280, none);
        row("sv_SE", "1e3", 1000, none);
        row("ar_EG", "1.5", 1.5, none);
        // Groups that group nothing, and no numbers.
        row("de_DE", "1.2.3", none, none);
        row("de_DE", "01.280", 1.28, none);
        row("de_DE", "1,5x", none, none);
        row("de_DE", "", none, none);
        row("C", "inf", none, none);
    }
    void textsReadTwoWays()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(std::optional<double>, taken);
        QFETCH(std::optional<double>, other);
        const std::optional<TypedNumber> read = readTypedNumber(text, localeNamed(locale));
        QCOMPARE(read.has_value(), taken.has_value());
        if (!read)
            return;
        QCOMPARE(read->value, *taken);
        QCOMPARE(read->otherMeaning, other);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("taken");
        QTest::addColumn<QString>("mark");
        const std::optional<qint64> none;
        QTest::newRow("de_DE 8.080") << "de_DE" << "8.080" << std::optional<qint64>(8080) << "";
        QTest::newRow("C 8.080") << "C" << "8.080" << none << "Write a whole number from 1 to 65535";
        QTest::newRow("de_DE 1,500") << "de_DE" << "1,500" << none
                                     << "Write a whole number from 1 to 65535. If you meant 1500, write 1500.";
        QTest::newRow("C 1,500") << "C" << "1,500" << none << "Write a whole number from 1 to 65535";
        QTest::newRow("C 99999") << "C" << "99999" << none << "Write a whole number from 1 to 65535";
        QTest::newRow("de_DE 0") << "de_DE" << "0" << none << "Write a whole number from 1 to 65535";
        QTest::newRow("C 1e3") << "C" << "1e3" << std::optional<qint64>(1000) << "";
        QTest::newRow("C 8080") << "C" << "8080" << std::optional<qint64>(8080) << "";
        QTest::newRow("de_DE 65.535") << "de_DE" << "65.535" << std::optional<qint64>(65535) << "";
    }
    void wholeNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, taken);
        QFETCH(QString, mark);
        QLocale::setDefault(localeNamed(locale));
        QLineEdit field;
        field.setText(text);
        QCOMPARE(readWholeNumberField(&field, 1, 65535), taken);
        QCOMPARE(refusalOf(&field), mark);
        QLocale::setDefault(QLocale::c());
    }

    // A form that takes its fields once holds on the first press that
    // meets a number with two meanings, says what the next press takes,
    // and takes it on the second; a new text is looked at anew.
    void aOneShotFormAsksOnce()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QLineEdit width;
        QLineEdit height;
        width.setText(QStringLiteral("1.280"));
        height.setText(QStringLiteral("720"));
        QCOMPARE(readNumberField(&width, NumberRule::positive), 1280.0);
        QCOMPARE(readNumberField(&height, NumberRule::positive), 720.0);
        QCOMPARE(refusalOf(&width), QStringLiteral("Taken as 1280. If you meant 1,28, write 1,28."));
        QVERIFY(holdsForASecondLook({&width, &height}, QStringLiteral("OK")));
        QCOMPARE(refusalOf(&width), QStringLiteral("OK again takes this as 1280. If you meant 1,28, write 1,28."));
        QVERIFY(refusalOf(&height).isEmpty());
        QCOMPARE(readNumberField(&width, NumberRule::positive), 1280.0);
        QVERIFY(!holdsForASecondLook({&width, &height}, QStringLiteral("OK")));
        width.setText(QStringLiteral("1.920"));
        QCOMPARE(readNumberField(&width, NumberRule::positive), 1920.0);
        QVERIFY(holdsForASecondLook({&width, &height}, QStringLiteral("OK")));
        width.setText(QStringLiteral("1920"));
        QCOMPARE(readNumberField(&width, NumberRule::positive), 1920.0);
        QVERIFY(refusalOf(&width).isEmpty());
        QVERIFY(!holdsForASecondLook({&width, &height}, QStringLiteral("OK")));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(NumberFieldTest)
#include "tst_number_field.moc"
