/*
 * Takes layout values from JSON to typed form and back: common component keys, colors, font sizes,
 * lists, typography, icons, and variables with their coercion and matching. Many checks compare
 * the exact text written back, so key order and the difference between 1 and 1.0 count. A slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once for each row. The
 * last tests work on live variables and a manager and count signals with QSignalSpy, so there each
 * count depends on the calls made before it.
 */
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_icons.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/ui_component.h"
#include "core/layout/model/variable_manager.h"
#include "core/layout/model/variable_values.h"
#include "support/quoted_json.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::j;

namespace {

// The smallest kind: the common keys only.
class BareComponent : public UIComponent
{
public:
    // The kind given here is what commonKeys sees written as "type"; its input has no such key.
    BareComponent() : UIComponent(QStringLiteral("text")) {}
    static BareComponent fromJson(const Json &object)
    {
        // readCommonJson fills an object that already exists, so keys missing from the input can
        // keep the member defaults. If it throws, the exception passes through and the caller gets
        // no component.
        BareComponent component;
        component.readCommonJson(object);
        return component;
    }
    Json toJson() const override { return commonJson(); }
};

} // namespace

class TestLayoutValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commonKeys()
    {
        // The integer 1 comes back as 1.0 because coordinates are held as reals. A missing zIndex
        // gives 0, and a style that is text rather than an object is dropped without an error.
        const auto component = BareComponent::fromJson(j(R"({"id":"a","x":1,"y":2.5,"width":10,"height":20,"style":"bold"})"));
        QCOMPARE(component.zIndex, 0);
        QVERIFY(!component.style);
        QCOMPARE(toJsonText(component.toJson()),
                 QStringLiteral(R"({"id":"a","type":"text","x":1.0,"y":2.5,"width":10.0,"height":20.0,"zIndex":0,"style":null})"));
        // Unlike the style above, these keys are strict: a number given as text, a missing id and
        // a fractional zIndex all throw.
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, BareComponent::fromJson(j(R"({"id":"a","x":"1","y":2,"width":1,"height":1})")));
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, BareComponent::fromJson(j(R"({"x":1,"y":2,"width":1,"height":1})")));
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError,
                                 BareComponent::fromJson(j(R"({"id":"a","x":1,"y":2,"width":1,"height":1,"zIndex":1.5})")));
    }

    void colors_data()
    {
        QTest::addColumn<QString>("input");
        // The column is 64 bits wide so that 0xffffffff stays positive. As a 32-bit int it would
        // equal -1 and be taken for the error marker.
        QTest::addColumn<qint64>("argb"); // -1: format error
        QTest::newRow("integer") << "255" << qint64(0xff);
        QTest::newRow("text") << "\"255\"" << qint64(0xff);
        QTest::newRow("hex text") << "\"0xff\"" << qint64(0xff);
        QTest::newRow("opaque red") << "4294901760" << qint64(0xffff0000);
        // Just the low 32 bits are kept: 4294967551 is 4294967296 + 255, which leaves 0xff. By the
        // same rule -1 in the next row becomes 0xffffffff, opaque white.
        QTest::newRow("above 32 bits") << "4294967551" << qint64(0xff);
        QTest::newRow("negative") << "-1" << qint64(0xffffffff);
        QTest::newRow("word") << "\"blue\"" << qint64(-1);
        QTest::newRow("real") << "2.5" << qint64(-1);
        QTest::newRow("boolean") << "true" << qint64(-1);
    }
    void colors()
    {
        QFETCH(QString, input);
        QFETCH(qint64, argb);
        const Json value = Json::parse(input.toStdString());
        if (argb < 0) {
            QVERIFY_THROWS_EXCEPTION(LayoutFormatError, _colorFromJson(value));
            return;
        }
        const auto color = _colorFromJson(value);
        QVERIFY(color);
        QCOMPARE(qint64(argbOf(*color)), argb);
        // JSON null means "no color" and gives an empty optional, whereas a value that cannot be
        // read as a color throws.
        QVERIFY(!_colorFromJson(Json()));
    }

    void fontSizesAndLists()
    {
        QCOMPARE(*_fontSizeFromJson(Json("14")), 14.0);
        QCOMPARE(*_fontSizeFromJson(Json(12)), 12.0);
        QVERIFY(!_fontSizeFromJson(Json()));
        QVERIFY_THROWS_EXCEPTION(LayoutFormatError, _fontSizeFromJson(Json("big")));

        const Json mixed = j(R"([null, 3, "x", 2.5, true])");
        // Items of any kind here become text, and null becomes an empty string. The nullable
        // reader below keeps null as an empty optional, so its callers can tell a missing item
        // from an empty one.
        QCOMPARE(_parseStringList(mixed), QStringList({"", "3", "x", "2.5", "true"}));
        const auto nullable = _parseNullableStringList(mixed);
        QCOMPARE(nullable.size(), 5);
        QVERIFY(!nullable[0]);
        QCOMPARE(*nullable[1], QStringLiteral("3"));
        // Something other than an array gives an empty list, not an exception.
        QVERIFY(_parseStringList(j(R"({"a":1})")).isEmpty());
        QVERIFY(_parseNullableStringList(j(R"({"a":1})")).isEmpty());
        // An item that is not a number leaves an empty place instead of being skipped, so
        // positions still match the input: 7 stays at index 2 and "8" at index 3.
        const auto argb = _parseNullableArgbList(j(R"(["x", null, 7, "8"])"));
        QCOMPARE(argb.size(), 4);
        QVERIFY(!argb[0] && !argb[1]);
        QCOMPARE(*argb[2], 7);
        QCOMPARE(*argb[3], 8);

        // The first list sets the length, three here. The short list is filled with "1" and "2",
        // which equal the zero-based positions of the new items, and the five extras are cut to
        // three.
        QStringList values{"v"};
        QList<std::optional<QString>> extras(5, QStringLiteral("e"));
        _alignTripleLists({"a", "b", "c"}, values, extras);
        QCOMPARE(values, QStringList({"v", "1", "2"}));
        QCOMPARE(extras.size(), 3);
    }

    void typography()
    {
        Json object = Json::object();
        // The flag passed as false leaves no key at all, so an absent key has to be read as false.
        // Colors are written as unsigned ARGB numbers: 0xff000000 becomes 4278190080.
        _putTypographyJson(object, true, 14.0, false, true, true, QColor::fromRgba(0xff000000), QColor::fromRgba(0xffffffff));
        QCOMPARE(toJsonText(object),
                 QStringLiteral(R"({"fontSize":14.0,"bold":true,"underline":true,"labelOutline":true,"labelOutlineColor":4278190080,"textColor":4294967295})"));
        Json plain = Json::object();
        // With nothing set, no key is added, so plain text carries no typography in its JSON.
        _putTypographyJson(plain, false, std::nullopt, false, false);
        QVERIFY(plain.empty());
    }

    void icons()
    {
        const auto &icons = layoutIconConstants();
        // The count and the first entry are fixed here, so adding an icon or changing the order at
        // the front of the table means changing this test too.
        QCOMPARE(icons.size(), 24);
        QCOMPARE(icons.first().name, QStringLiteral("radio_button_checked"));
        QCOMPARE(iconFromCodePoint(0xf0561)->name, QStringLiteral("route"));
        QCOMPARE(iconFromCodePoint(0xe37c)->name, QStringLiteral("lightbulb_outline"));
        // An unknown code point gives a fallback icon, while a missing one gives none. The last
        // check uses 0x0561, the low 16 bits of 0xf0561: if code points were cut, it would find
        // "route" instead of the fallback.
        QCOMPARE(iconFromCodePoint(0x1234)->codePoint, 0xe503u);
        QVERIFY(!iconFromCodePoint(std::nullopt));
        // A code point above U+FFFF must not be cut to 16 bits.
        QCOMPARE(iconFromCodePoint(0x0561)->name, QStringLiteral("radio_button_checked"));
    }

    void variableReading_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        // "NUMBER" is not a known type name, so the variable is read as a string and "7" stays
        // text. An unknown name is tolerated, but a missing type throws, as variableReadErrors
        // shows.
        QTest::newRow("type names are case-sensitive")
            << R"({"id":"v","name":"V","type":"NUMBER","value":"7"})" << R"({"id":"v","name":"V","type":"string","value":"7"})";
        QTest::newRow("list from text") << R"({"id":"v","name":"V","type":"list","value":"a, b ,c"})"
                                        << R"({"id":"v","name":"V","type":"list","value":["a","b","c"]})";
        // Text is split at each comma and empty items are kept, so two commas give three items.
        QTest::newRow("list from empty items") << R"({"id":"v","name":"V","type":"list","value":",,"})"
                                                << R"({"id":"v","name":"V","type":"list","value":["","",""]})";
        // Reading and coercion follow different rules for lists. A number read from JSON gives [],
        // while coercion_data turns 42 into ["42"]; null stays null here but becomes [""] there.
        QTest::newRow("list from number") << R"({"id":"v","name":"V","type":"list","value":5})"
                                          << R"({"id":"v","name":"V","type":"list","value":[]})";
        QTest::newRow("list null stays") << R"({"id":"v","name":"V","type":"list","value":null})"
                                         << R"({"id":"v","name":"V","type":"list","value":null})";
        // An absent value is written as null, whereas pageId and componentId are written just when
        // they are set, as the other rows show.
        QTest::newRow("absent value, page and component")
            << R"({"id":"v","name":"V","type":"number","pageId":"p","componentId":"c"})"
            << R"({"id":"v","name":"V","type":"number","value":null,"pageId":"p","componentId":"c"})";
        QTest::newRow("real stays real") << R"({"id":"v","name":"V","type":"number","value":2.0})"
                                         << R"({"id":"v","name":"V","type":"number","value":2.0})";
    }
    void variableReading()
    {
        QFETCH(QString, input);
        QFETCH(QString, written);
        QCOMPARE(toJsonText(LayoutVariable::fromJson(Json::parse(input.toStdString()))->toJson()), written);
    }

    void variableReadErrors()
    {
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, LayoutVariable::fromJson(j(R"({"id":"v","name":"V"})")));
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, LayoutVariable::fromJson(j(R"({"id":"v","name":"V","type":"string","pageId":3})")));
    }

    void coercion_data()
    {
        // The enum travels through the table as an int and is cast back in coercion().
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const int s = int(VariableType::string), n = int(VariableType::number), b = int(VariableType::boolean),
                  l = int(VariableType::list);
        QTest::newRow("number from text") << n << R"("12")" << "12";
        // Text is trimmed before it is parsed. What cannot be read as a number gives 0, and that
        // includes true, which does not become 1.
        QTest::newRow("number from padded decimal") << n << R"(" 1.5 ")" << "1.5";
        QTest::newRow("number from letters") << n << R"("abc")" << "0";
        QTest::newRow("number from boolean") << n << "true" << "0";
        QTest::newRow("number from null") << n << "null" << "0";
        QTest::newRow("decimal stays decimal") << n << "3.0" << "3.0";
        // Case is ignored in boolean text but padding is not, so "TRUE" is true and " true" is
        // false. For numbers, anything but zero is true.
        QTest::newRow("boolean TRUE") << b << R"("TRUE")" << "true";
        QTest::newRow("boolean 1") << b << R"("1")" << "true";
        QTest::newRow("boolean padded") << b << R"(" true")" << "false";
        QTest::newRow("boolean 0 text") << b << R"("0")" << "false";
        QTest::newRow("boolean 2") << b << "2" << "true";
        QTest::newRow("boolean 0.0") << b << "0.0" << "false";
        QTest::newRow("string null") << s << "null" << R"("")";
        QTest::newRow("string decimal") << s << "1.0" << R"("1.0")";
        QTest::newRow("string false") << s << "false" << R"("false")";
        // A list becomes one text with ", " between the items and no quotes around them, which is
        // not JSON.
        QTest::newRow("string list") << s << R"(["a",1])" << R"("[a, 1]")";
        QTest::newRow("list empty text") << l << R"("")" << R"([""])";
        QTest::newRow("list number") << l << "42" << R"(["42"])";
        QTest::newRow("list null") << l << "null" << R"([""])";
        QTest::newRow("list text") << l << R"(" a ,b")" << R"(["a","b"])";
    }
    void coercion()
    {
        QFETCH(int, type);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(toJsonText(coerceValueForVariableType(VariableType(type), Json::parse(input.toStdString()))), expected);
    }

    void optionMatching()
    {
        // With the number type, "2" and " 2.0 " are compared as numbers, and the option is
        // returned as spelled, padding included. With the string type the same pair does not
        // match.
        QCOMPARE(matchVariableValueToOptionString(QStringLiteral("2"), {"1.0", " 2.0 "}, VariableType::number),
                 std::optional<QString>(" 2.0 "));
        QVERIFY(!matchVariableValueToOptionString(QStringLiteral("2"), {"1.0", " 2.0 "}, VariableType::string));
        QVERIFY(!matchVariableValueToOptionString(std::nullopt, {"a"}, VariableType::string));
        QVERIFY(variableValueMatchesString(Json(2), QStringLiteral("2.0"), VariableType::number));
        QVERIFY(!variableValueMatchesString(Json(2), QStringLiteral("2.0"), VariableType::string));
        // Text that is not a number can still match under the number type, by plain comparison.
        QVERIFY(variableValueMatchesString(Json("auto"), QStringLiteral("auto"), VariableType::number));
        QVERIFY(!variableValueMatchesString(Json("x"), QString(), VariableType::string));
        QCOMPARE(matchVariableValueToOptionIndex(Json(), {"a"}, VariableType::string), -1);
        // The first match wins: "3.0" at index 1 equals 3 as a number, so the identical text at
        // index 2 is not reached.
        QCOMPARE(matchVariableValueToOptionIndex(Json("3"), {"1", "3.0", "3"}, VariableType::number), 1);
    }

    void managerNotifications()
    {
        VariableManager manager;
        // This signal follows changes to the set of variables. Setting a value must not raise it,
        // which the unchanged count of 1 further down confirms.
        QSignalSpy membership(&manager, &VariableManager::changed);
        auto number = std::make_shared<LayoutVariable>("n", "N", VariableType::number, Json(1));
        // Taken before the add, this list must stay empty afterwards, so a caller can hold it
        // while the manager changes.
        const auto before = manager.variables();
        manager.addVariable(number);
        QCOMPARE(membership.size(), 1);
        QVERIFY(before.isEmpty());

        QSignalSpy published(&number->observableValue(), &ObservableValue::changed);
        // An unknown id is ignored: no exception, no new variable and no signal.
        manager.setVariableValue("missing", Json(3));
        // The text is coerced to the variable's type before it is stored, and it becomes the
        // integer 5, not 5.0.
        manager.setVariableValue("n", Json("5"));
        QCOMPARE(number->value(), Json(5));
        QVERIFY(number->value().is_number_integer());
        QCOMPARE(published.size(), 1);
        // Setting an equal number publishes nothing, so the count stays at 1.
        manager.setVariableValue("n", Json(5));
        QCOMPARE(published.size(), 1);
        QCOMPARE(membership.size(), 1);

        // A value published by a control through the notifier reaches the variable.
        number->observableValue().setValue(Json(9));
        QCOMPARE(manager.getVariableValue("n"), Json(9));

        auto list = std::make_shared<LayoutVariable>("l", "L", VariableType::list, Json::array({"a"}));
        QSignalSpy listPublished(&list->observableValue(), &ObservableValue::changed);
        // A list is published even when its contents are equal, unlike the number above.
        list->setValue(Json::array({"a"}));
        QCOMPARE(listPublished.size(), 1);

        // Replacing under the same id keeps the place.
        manager.addVariable(list);
        manager.addVariable(std::make_shared<LayoutVariable>("n", "N2", VariableType::string));
        QCOMPARE(manager.variables().first().second->name, QStringLiteral("N2"));
        manager.removeVariable("l");
        // Four changes so far: adding "n", adding "l", replacing "n" and removing "l".
        QCOMPARE(membership.size(), 4);
        QVERIFY(manager.getVariableValue("l").is_null());
        // Disposing raises the signal one last time; adding a variable after that raises nothing.
        manager.dispose();
        QCOMPARE(membership.size(), 5);
        manager.addVariable(list);
        QCOMPARE(membership.size(), 5);
    }

    void disposal()
    {
        LayoutVariable variable("v", "V", VariableType::string, Json("a"));
        QSignalSpy published(&variable.observableValue(), &ObservableValue::changed);
        variable.dispose();
        // A second dispose must do no harm. Afterwards a new value is still stored, but it is no
        // longer published.
        variable.dispose();
        QVERIFY(variable.disposed());
        variable.setValue(Json("b"));
        QCOMPARE(variable.value(), Json("b"));
        QCOMPARE(published.size(), 0);
    }
};

// Runs the tests on a core application, with no window system. The .moc include is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLayoutValues)
#include "tst_layout_values.moc"
