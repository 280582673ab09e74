// Agent input for layout components: the loose forms taken for colours,
// flags, font weights and lists; the field normaliser as a whole component
// and as an update patch that only treats its own keys; the check that turns
// away broken controls; and the honoured-field table with its catalogue.
#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/honored_fields.h"
#include "component_field_rows.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::test;

namespace {

// Builds the literal through parseJson, the parser that also reads the inputs, so both sides of a
// comparison come from the same reading of numbers and text.
Json json(const char *text)
{
    return parseJson(QByteArray(text));
}

// Key order is not part of what the normaliser promises.
nlohmann::json unordered(const Json &value)
{
    // The trip through text rebuilds the value as nlohmann::json, which keeps object keys sorted,
    // so maps with the same entries compare equal whatever order they were filled in. The order
    // inside arrays still counts.
    return nlohmann::json::parse(value.dump());
}

} // namespace

// QtTest runs a slot that has a partner ending in _data once per row of that partner's table, and
// a slot without one, such as dedupedNotes, a single time.
class TestMcpComponentFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argbColours_data()
    {
        // The helper has to declare the columns input (QByteArray) and expected (qint64), because
        // QFETCH in argbColours looks them up by name and type.
        argbColours_dataRows();
    }
    void argbColours()
    {
        QFETCH(QByteArray, input);
        QFETCH(qint64, expected);
        const std::optional<qint64> argb = fieldCoerceArgb(parseJson(input));
        // A colour that is not accepted comes back absent and is folded to -1. The 64-bit type
        // matters: opaque black, 0xFF000000, stays the positive number 4278190080, so no 32-bit
        // colour can be mistaken for the refusal mark.
        QCOMPARE(argb.value_or(-1), expected);
    }

    void looseScalars_data()
    {
        QTest::addColumn<QString>("kind");  // bool | weight
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");  // true | false | absent
        // Words are matched without regard to case or outer spaces. Of the numbers only 0 and 1
        // count: 2 is absent rather than true, so this is not a test for non-zero.
        const std::pair<const char *, const char *> booleans[] = {{"\" YES \"", "true"}, {"\"no\"", "false"}, {"1.0", "true"},
                                                                  {"0", "false"}, {"2", "absent"}, {"\"maybe\"", "absent"},
                                                                  {"null", "absent"}, {"[1]", "absent"}};
        for (const auto &[input, expected] : booleans)
            QTest::addRow("bool %s", input) << "bool" << QByteArray(input) << expected;
        // Bold starts at exactly 600, without rounding: 599.9 is false and 600 is true. An
        // unlisted word such as semibold is absent, which keeps "not understood" apart from "not
        // bold".
        const std::pair<const char *, const char *> weights[] = {{"600", "true"}, {"599.9", "false"}, {"\"W700\"", "true"},
                                                                 {"\"600\"", "true"}, {"\"regular\"", "false"},
                                                                 {"\"semibold\"", "absent"}};
        for (const auto &[input, expected] : weights)
            QTest::addRow("weight %s", input) << "weight" << QByteArray(input) << expected;
    }
    void looseScalars()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        const Json value = parseJson(input);
        // Any kind other than bool goes to the font weight reader, so a mistyped kind in a new row
        // would silently test the wrong function.
        const std::optional<bool> got = kind == QLatin1String("bool") ? fieldCoerceBoolish(value) : fieldFontWeightToBold(value);
        // Spelling the optional out as three words keeps an absent result from passing as false.
        QCOMPARE(got ? (*got ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("absent"), expected);
    }

    void stringLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropEmpty");
        QTest::addColumn<bool>("nullable");
        QTest::addColumn<QByteArray>("expected");
        // The text splits into three pieces and the middle one is blank once trimmed; dropEmpty
        // decides whether it goes or stays as an empty entry, as the next row shows.
        QTest::newRow("drop empty") << "a, ,b" << true << false << QByteArray(R"(["a","b"])");
        QTest::newRow("keep empty") << "a, ,b" << false << false << QByteArray(R"(["a","","b"])");
        // One pipe anywhere makes it the sole separator, so the comma stays inside the first entry
        // and the result has two entries, not three.
        QTest::newRow("pipe wins over comma") << "a,b|c" << false << false << QByteArray(R"(["a,b","c"])");
        // The word null and the slot after the trailing pipe both become JSON null, so the list
        // keeps three positions and later entries would not shift.
        QTest::newRow("nullable slots") << "x|null|" << false << true << QByteArray(R"(["x",null,null])");
        QTest::newRow("blank") << "   " << true << false << QByteArray("[]");
    }
    void stringLists()
    {
        QFETCH(QString, text);
        QFETCH(bool, dropEmpty);
        QFETCH(bool, nullable);
        QFETCH(QByteArray, expected);
        // The braces fill StringListSplit by position, dropEmpty first and nullable second. Both
        // are bool, so swapping them would still compile.
        QCOMPARE(fieldSplitAgentStringList(text, StringListSplit{dropEmpty, nullable}), parseJson(expected));
    }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");  // JSON, "null" when it does not parse
        QTest::newRow("integer") << "-42" << QByteArray("-42");
        // Hex text is read as an integer: 1 * 16 + 15 gives 31.
        QTest::newRow("hex") << "0x1F" << QByteArray("31");
        QTest::newRow("real") << "2.50" << QByteArray("2.5");
        QTest::newRow("exponent") << "1e3" << QByteArray("1000.0");
        QTest::newRow("leading dot") << ".5" << QByteArray("0.5");
        // NaN and the infinities have no JSON number form, 1e999 is beyond the range of a double,
        // and 12px has text left over after the digits. They are refused rather than clamped or
        // cut short.
        for (const char *bad : {"NaN", "Infinity", "-Infinity", "1e999", "-1e999", "12px", ""})
            QTest::addRow("refused %s", bad) << bad << QByteArray("null");
    }
    void numberTexts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const std::optional<Json> number = fieldParseNumberText(text);
        // An absent number becomes a default Json, which is null and so matches the refused rows.
        // The library compares integers and reals by value, so 1000 and 1000.0 count as equal
        // here.
        QCOMPARE(number.value_or(Json()), parseJson(expected));
    }

    // Each row: the fields, the patch's known kind (empty: a whole new
    // component), what the map becomes and the notes as [key, reason] pairs.
    void normaliser_data()
    {
        normaliser_dataRows();
    }
    void normaliser()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, knownType);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, notes);
        Json map = parseJson(fields);
        // An absent list means a whole new component. For a patch it names the keys the agent
        // gave, gathered before the call because the normaliser rewrites the map in place.
        std::optional<QStringList> onlyKeys;
        if (!knownType.isEmpty()) {
            onlyKeys = QStringList();
            for (const auto &[key, value] : map.items())
                *onlyKeys << QString::fromStdString(key);
        }
        // The known kind and the key list are passed together or not at all. The map holds the
        // result afterwards, and the return value holds the notes about it.
        const Json got = prepareComponentFields(map, knownType.isEmpty() ? std::nullopt : std::optional(knownType), onlyKeys);
        QCOMPARE(unordered(map), unordered(parseJson(expected)));
        Json pairs = Json::array();
        // Only key and reason are compared, in the order the notes were made; other members of a
        // note are ignored. Reading through a const Json requires the key to exist, so a note must
        // carry both.
        for (const Json &note : got)
            pairs.push_back(Json::array({note["key"], note["reason"]}));
        QCOMPARE(pairs, parseJson(notes));
    }

    void footguns_data()
    {
        footguns_dataRows();
    }
    void footguns()
    {
        QFETCH(QByteArray, component);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, notes);
        Json map = parseJson(component);
        // The map is changed in place, so the test checks two results: what is left of the
        // component and the notes explaining what happened to it.
        const Json got = fieldStripComponentFootguns(map);
        QCOMPARE(unordered(map), unordered(parseJson(expected)));
        Json pairs = Json::array();
        for (const Json &note : got)
            pairs.push_back(Json::array({note["key"], note["reason"]}));
        QCOMPARE(pairs, parseJson(notes));
    }

    void dedupedNotes()
    {
        // Two notes are duplicates when both key and componentId match, and the first one wins. Of
        // the six, reason 2 repeats a, reason 3 has no key, and reason 6 repeats b for c1. Reason
        // 5 stays because its component is c2.
        const Json notes = json(R"([{"key":"a","reason":"1"},{"key":"a","reason":"2"},{"key":"","reason":"3"},
            {"key":"b","reason":"4","componentId":"c1"},{"key":"b","reason":"5","componentId":"c2"},{"key":"b","reason":"6","componentId":"c1"}])");
        QCOMPARE(fieldDedupeIgnoredKeys(notes), json(R"([{"key":"a","reason":"1"},{"key":"b","reason":"4","componentId":"c1"},
            {"key":"b","reason":"5","componentId":"c2"}])"));
    }

    void validation_data()
    {
        validation_dataRows();
    }
    void validation()
    {
        QFETCH(QByteArray, component);
        QFETCH(QString, message);
        Json map = parseJson(component);
        // The check returns a message only when it turns a component away, so a row for an
        // accepted component expects an empty message.
        QCOMPARE(validateComponentJson(map).value_or(QString()), message);
    }

    void honoredFieldLengths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("length");
        // The numbers are full list lengths, with the common fields and the position fields
        // counted in. Adding or removing an honoured field for a kind means changing its number
        // here too.
        const std::pair<const char *, int> lengths[] = {
            {"button", 31}, {"dropdown", 16}, {"dropdownWithLabel", 28}, {"radioGroup", 20}, {"toggleButton", 26},
            {"toggleGroup", 17}, {"text", 24}, {"image", 30}, {"rtsp", 24}, {"slider", 34}, {"pageJumpButton", 28},
            {"pageJumpDropdown", 16}, {"popupMenu", 24}, {"devicePanelButton", 28}, {"placeholder", 17}};
        for (const auto &[kind, length] : lengths)
            QTest::newRow(kind) << QString::fromLatin1(kind) << length;
    }
    void honoredFieldLengths()
    {
        QFETCH(QString, kind);
        QFETCH(int, length);
        // The entry is copied out of the catalogue, so it does not depend on how long the returned
        // catalogue lives.
        const Json entry = layoutHonoredFieldsCatalog()["byType"][kind.toStdString()];
        const QStringList honored = entry["honored"].get<QStringList>();
        QCOMPARE(honored.size(), length);
        for (const QString &common : layoutCommonHonoredFields())
            QVERIFY2(honored.contains(common), qPrintable(common));
        // The list must end with the position fields in this order, after whatever is specific to
        // the kind.
        QCOMPARE(honored.mid(honored.size() - 3), (QStringList{"x", "y", "zIndex"}));
        QStringList keys;
        for (const auto &[key, value] : entry.items())
            keys << QString::fromStdString(key);
        // Json gives its keys back in stored order, so this pins the order as well as the set. The
        // toggle button explains itself through two keys of its own, the placeholder has none, and
        // the other kinds carry notes.
        const QStringList expectedKeys = kind == QLatin1String("toggleButton") ? QStringList{"honored", "notHonored", "stateArgbNote"}
                                         : kind == QLatin1String("placeholder") ? QStringList{"honored"}
                                                                                : QStringList{"honored", "notes"};
        QCOMPARE(keys, expectedKeys);
    }

    void fieldCatalogue()
    {
        // An unknown kind gives no list at all, which is why the lines below dereference the
        // result only for known kinds.
        QVERIFY(!layoutHonoredFields(QStringLiteral("knob")));
        QVERIFY(!layoutHonoredFields(QStringLiteral("toggleButton"))->contains(QStringLiteral("text")));
        QVERIFY(layoutHonoredFields(QStringLiteral("text"))->contains(QStringLiteral("strikethrough")));
        QVERIFY(!layoutHonoredFields(QStringLiteral("button"))->contains(QStringLiteral("strikethrough")));
        const Json catalog = layoutHonoredFieldsCatalog();
        QCOMPARE(catalog["aliases"].size(), size_t(42));
        QVERIFY(catalog["common"].get<QStringList>().contains(QStringLiteral("style")));
        const QStringList dropdownWithLabel = catalog["byType"]["dropdownWithLabel"]["honored"].get<QStringList>();
        // The outline colour has to come directly after the outline flag. If both were missing,
        // indexOf would give -1 twice and 0 would not equal -1, so the check also proves that
        // labelOutline is there.
        QVERIFY(dropdownWithLabel.indexOf(QStringLiteral("labelOutline")) + 1 == dropdownWithLabel.indexOf(QStringLiteral("labelOutlineColor")));

        const QString text = layoutFieldsDocumentText();
        // A second call must give the same text, so the document cannot depend on anything that
        // varies between calls.
        QCOMPARE(text, layoutFieldsDocumentText());
        // The text is a single line, and the arrow is written as itself rather than as an escape
        // sequence.
        QVERIFY(!text.contains(QLatin1Char('\n')) && text.contains(QStringLiteral("→")));
        const Json doc = parseJson(text.toUtf8());
        QStringList keys;
        for (const auto &[key, value] : doc.items())
            keys << QString::fromStdString(key);
        // The order of the sections is part of the expectation, so a new section needs a place in
        // this list.
        QCOMPARE(keys, (QStringList{"convention", "related", "layout", "page", "command", "component", "variable", "buttonGroup", "macro"}));
        const Json component = doc["component"];
        QVERIFY(!component["common"].get<QStringList>().contains(QStringLiteral("style")));
        // One fewer than the 42 aliases of the catalogue: the curveType entry is left out of this
        // shorter map, as the next line checks.
        QCOMPARE(component["aliases"].size(), size_t(41));
        QVERIFY(!component["aliases"].contains("curveType(log|sqrt|…)"));
        QCOMPARE(component["aliases"]["stateLabels"], "labels (toggleGroup)");
        QCOMPARE(component["aliases"]["alignment(left|right|top|bottom)"], "centerLeft|centerRight|topCenter|bottomCenter (image)");
        // The full catalogue is still embedded here unchanged, so the style field and the
        // curveType alias missing from the shorter lists above can be found under this key.
        QCOMPARE(component["honoredFields"], catalog);
        QCOMPARE(doc["layout"]["keys"].size(), size_t(14));
        QCOMPARE(doc["command"]["keys"].size(), size_t(16));
        QCOMPARE(doc["buttonGroup"]["keys"].size(), size_t(16));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include that
// follows is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMcpComponentFields)
#include "tst_mcp_component_fields.moc"
