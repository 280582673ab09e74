// Placeholder resolution of layout commands: group index values with their
// operations and expressions, custom values, layout variables, and the word
// placeholders that macro steps bind.
#include "core/layout/exec/macros/macro_command_resolution.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/exec/templates/template_resolver.h"
#include "core/layout/model/variable_manager.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

Json parsed(const QString &text)
{
    return text.isEmpty() ? Json() : Json::parse(text.toStdString());
}

// Builds mappings from short JSON by laying each object over a set of defaults, so "[{}]" is one
// direct mapping of placeholder n to index i with its own value 0. An empty text gives no
// mappings.
QList<IndexMapping> mappingsFrom(const QString &text)
{
    QList<IndexMapping> mappings;
    for (const Json &object : parsed(text.isEmpty() ? QStringLiteral("[]") : text)) {
        Json full = {{"placeholderName", "n"}, {"indexName", "i"}, {"indexValue", 0}, {"operationType", "direct"}};
        // Keys given in the row replace the defaults and further keys such as "offset" are added,
        // so a row states just what differs.
        for (auto it = object.begin(); it != object.end(); ++it)
            full[it.key()] = it.value();
        mappings << IndexMapping::fromJson(full);
    }
    return mappings;
}

// An empty text and "{}" are different inputs: the first gives no index values at all, the second
// a set that lacks the key. The rows "own value 0, key absent" and "own value without key" use one
// each.
std::optional<ComponentIndexValues> indexValuesFrom(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    ComponentIndexValues values;
    const Json object = parsed(text);
    for (auto it = object.begin(); it != object.end(); ++it)
        values.insert(QString::fromStdString(it.key()), it.value().get<qint64>());
    return values;
}

} // namespace

// The variable manager is filled once in initTestCase() and shared by all tests, which pass it to
// the resolvers as a source of values. A test that changed it would affect the ones that run after
// it.
class TestCommandTemplateResolver : public QObject
{
    Q_OBJECT

    VariableManager m_vars;

    // The id doubles as the name, so a "{{var:...}}" in these tests reads the same whichever of
    // the two is meant.
    void addVariable(const char *id, VariableType type, const Json &value)
    {
        m_vars.addVariable(std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id), type, value));
    }

private Q_SLOTS:
    // Qt Test calls this slot once before the first test function, so the variables exist for each
    // data row.
    void initTestCase()
    {
        addVariable("ip", VariableType::string, "10.0.0.5");
        addVariable("mac", VariableType::string, "AA:BB:CC:DD:EE:FF");
        addVariable("names", VariableType::list, Json::array({"a", "b", "c"}));
        // A variable that exists but holds null, as opposed to an id that does not exist at all.
        addVariable("unset", VariableType::string, Json());
        // The slash and the question mark have a meaning in a URL, which makes this value show
        // where percent-encoding happens and where it does not.
        addVariable("path", VariableType::string, "a/b?c");
    }

    void resolveTemplate_data()
    {
        QTest::addColumn<QString>("mappings");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("indexValues");
        QTest::addColumn<QString>("expected");
        const QString idx3 = QStringLiteral("{\"i\":3}");
        // Wraps an expression into a one-mapping JSON text. The text goes in unescaped, so an
        // expression with quotes or backslashes would break the JSON.
        const auto expr = [](const char *e) { return QStringLiteral("[{\"operationType\":\"expression\",\"expression\":\"%1\"}]").arg(QLatin1String(e)); };
        QTest::newRow("no braces") << expr("index*2") << "PWR ON" << "" << idx3 << "PWR ON";
        QTest::newRow("token twice") << "[{}]" << "{{n}}-{{n}}" << "" << "{\"i\":2}" << "2-2";
        // Both the mapping and a custom value could fill n, but the token with blanks inside the
        // braces matches neither and stays.
        QTest::newRow("blanks inside braces") << "[{}]" << "{{ n }}" << "{\"n\":\"x\"}" << idx3 << "{{ n }}";
        // An own value of 0 with no matching key counts as nothing to insert, so the token stays.
        // In the next row the key is present, and its 0 is a real value.
        QTest::newRow("own value 0, key absent") << "[{}]" << "{{n}}" << "" << "{}" << "{{n}}";
        QTest::newRow("key present with 0") << "[{}]" << "{{n}}" << "" << "{\"i\":0}" << "0";
        // With no index values given, the mapping's own value 4 is used.
        QTest::newRow("own value without key") << "[{\"indexValue\":4}]" << "{{n}}" << "" << "" << "4";
        QTest::newRow("list 0") << "[{\"operationType\":\"listLookup\",\"listValues\":\"A|B|C\"}]" << "{{n}}" << "" << "{\"i\":0}" << "A";
        // Index 3 is past the end of a list with positions 0 to 2. The token is replaced by
        // nothing rather than left standing, and the negative index below does the same.
        QTest::newRow("list past end") << "[{\"operationType\":\"listLookup\",\"listValues\":\"A|B|C\"}]" << "<{{n}}>" << "" << idx3 << "<>";
        QTest::newRow("list negative") << "[{\"operationType\":\"listLookup\",\"listValues\":\"A|B|C\"}]" << "<{{n}}>" << "" << "{\"i\":-1}" << "<>";
        // Entries are split at the bar and not trimmed, so position 1 is " B " with its blanks.
        QTest::newRow("list keeps blanks") << "[{\"operationType\":\"listLookup\",\"listValues\":\"A | B |C\"}]" << "<{{n}}>" << "" << "{\"i\":1}" << "< B >";
        // The offset loses its fraction before it is added: 1.9 becomes 1, and 2 + 1 = 3.
        QTest::newRow("offset 1.9") << "[{\"operationType\":\"offset\",\"offset\":1.9}]" << "{{n}}" << "" << "{\"i\":2}" << "3";
        // Shows the order of steps: -1.5 is cut to -1 and 2 - 1 = 1. Cutting the sum 0.5 instead
        // would give 0.
        QTest::newRow("offset -1.5") << "[{\"operationType\":\"offset\",\"offset\":-1.5}]" << "{{n}}" << "" << "{\"i\":2}" << "1";
        // Here the product is cut, not the factor: 3 * 1.5 = 4.5 gives 4, while a factor cut to 1
        // would give 3.
        QTest::newRow("multiply 1.5") << "[{\"operationType\":\"multiply\",\"multiplier\":1.5}]" << "{{n}}" << "" << idx3 << "4";
        // 3 * -0.5 = -1.5 becomes -1, so the cut goes towards zero and not down to -2.
        QTest::newRow("multiply -0.5") << "[{\"operationType\":\"multiply\",\"multiplier\":-0.5}]" << "{{n}}" << "" << idx3 << "-1";
        QTest::newRow("lookup in list") << "[{\"operationType\":\"lookup\",\"lookupVariableId\":\"names\"}]" << "{{n}}" << "" << "{\"i\":1}" << "b";
        // The list has three entries, so index 5 finds none and the index itself is inserted,
        // unlike listLookup, which inserts nothing.
        QTest::newRow("lookup past end") << "[{\"operationType\":\"lookup\",\"lookupVariableId\":\"names\"}]" << "{{n}}" << "" << "{\"i\":5}" << "5";
        // When the variable is missing, the offset is added to the index as a real number, 3 + 1,
        // and the text keeps its decimal: "4.0" and not "4".
        QTest::newRow("lookup missing, offset") << "[{\"operationType\":\"lookup\",\"lookupVariableId\":\"nope\",\"offset\":1}]" << "{{n}}" << "" << idx3 << "4.0";
        QTest::newRow("index*2") << expr("index*2") << "{{n}}" << "" << idx3 << "6";
        // An expression may give a fraction, which is kept: 3 / 2 = 1.5. The row below divides to
        // a whole number and prints "1" without a decimal.
        QTest::newRow("index/2") << expr("index/2") << "{{n}}" << "" << idx3 << "1.5";
        QTest::newRow("index/3") << expr("index/3") << "{{n}}" << "" << idx3 << "1";
        QTest::newRow("(index+1)*2") << expr("(index + 1) * 2") << "{{n}}" << "" << idx3 << "8";
        QTest::newRow("10-index") << expr("10-index") << "{{n}}" << "" << idx3 << "7";
        // Multiplication binds tighter: 2 - 12 = -10. Working from left to right would give (2 -
        // 3) * 4 = -4.
        QTest::newRow("2-3*4") << expr("2-3*4") << "{{n}}" << "" << idx3 << "-10";
        // A minus straight after an operator is a sign, so this is 3 * (-2) = -6.
        QTest::newRow("index*-2") << expr("index*-2") << "{{n}}" << "" << idx3 << "-6";
        // The bracket gives -4 and 2 - (-4) = 6, so a negative intermediate result must not be
        // mistaken for a second operator.
        QTest::newRow("2-(1-5)") << expr("2-(1-5)") << "{{n}}" << "" << idx3 << "6";
        // Subtraction groups from the left: (0 - 1) - 1 = -2. Grouping from the right would give 0
        // - (1 - 1) = 0.
        QTest::newRow("index-1-1 at 0") << expr("index-1-1") << "{{n}}" << "" << "{\"i\":0}" << "-2";
        // An expression that cannot be worked out falls back to the plain index, here 3. The rows
        // down to "indexes" cover a division by zero, an open bracket, a missing operand, a stray
        // bracket and an unknown word.
        QTest::newRow("index/0 gives index") << expr("index/0") << "{{n}}" << "" << idx3 << "3";
        QTest::newRow("open bracket gives index") << expr("(index+1") << "{{n}}" << "" << idx3 << "3";
        QTest::newRow("missing operand gives index") << expr("index+") << "{{n}}" << "" << idx3 << "3";
        QTest::newRow("stray close gives index") << expr("index)+1") << "{{n}}" << "" << idx3 << "3";
        QTest::newRow("indexes is no index") << expr("indexes") << "{{n}}" << "" << idx3 << "3";
        // Values are written by their JSON type: the real 5.0 keeps its decimal, null becomes the
        // word, and a list gets brackets with ", " between its entries.
        QTest::newRow("custom values typed") << "" << "{{a}} {{b}} {{c}} {{d}}" << "{\"a\":\"x\",\"b\":5.0,\"c\":null,\"d\":[1,2.5]}" << "" << "x 5.0 null [1, 2.5]";
        // Variables are resolved after custom values, so a variable placeholder brought in by a
        // custom value is still replaced.
        QTest::newRow("custom value holds var") << "" << "{{c}}" << "{\"c\":\"{{var:ip}}\"}" << "" << "10.0.0.5";
        // Index mappings come before custom values: list entry 0 puts "{{c}}" into the text, and
        // the custom value then turns it into "Z".
        QTest::newRow("index result holds custom") << "[{\"operationType\":\"listLookup\",\"listValues\":\"{{c}}|x\"}]" << "{{n}}" << "{\"c\":\"Z\"}" << "{\"i\":0}" << "Z";
        QTest::newRow("var trimmed") << "" << "{{var: ip }}" << "" << "" << "10.0.0.5";
        // A variable that is unknown and one that holds null both become empty text, so no raw
        // placeholder is left in the command.
        QTest::newRow("var unknown or unset") << "" << "<{{var:nope}}|{{var:unset}}>" << "" << "" << "<|>";
        // Blanks alone name no variable, so the token is left as it is instead of becoming empty.
        QTest::newRow("var only blanks") << "" << "{{var:  }}" << "" << "" << "{{var:  }}";
        QTest::newRow("unknown kind stays") << "" << "{{other}} {{var:ip}}" << "" << "" << "{{other}} 10.0.0.5";
    }

    void resolveTemplate()
    {
        QFETCH(QString, mappings);
        QFETCH(QString, templateText);
        QFETCH(QString, custom);
        QFETCH(QString, indexValues);
        QFETCH(QString, expected);
        const CommandTemplateResolver resolver(&m_vars);
        // An empty column becomes an empty object here, because parsed() would turn it into null.
        const Json customValues = custom.isEmpty() ? Json::object() : parsed(custom);
        QCOMPARE(resolver.resolveTemplate(mappingsFrom(mappings), templateText, customValues, indexValuesFrom(indexValues)),
                 expected);
    }

    void withoutVariablesVarFormsStay()
    {
        // A resolver without a variable manager leaves the variable token in place, whereas one
        // that has a manager but does not know the name inserts empty text.
        QCOMPARE(CommandTemplateResolver().resolveTemplate({}, QStringLiteral("{{var:ip}}")), QStringLiteral("{{var:ip}}"));
        // The label preview fills the index value but takes no variable manager, so the variable
        // token stays readable in the label.
        QCOMPARE(resolveLabelTemplatePreview({{QStringLiteral("i"), 2}}, Json::object(), mappingsFrom(QStringLiteral("[{}]")),
                                             QStringLiteral("In {{n}} {{var:ip}}")),
                 QStringLiteral("In 2 {{var:ip}}"));
    }

    void layoutCommandCopies()
    {
        const LayoutCommand plain = LayoutCommand::custom(QStringLiteral("c"), QStringLiteral("C"), Protocol::tcp,
                                                          QStringLiteral("PWR"), PayloadFormat::string, QStringLiteral("h"), 23);
        // A command with nothing to replace comes back equal to the one passed in, and so does the
        // next one, whose placeholder has no value.
        QCOMPARE(applyLayoutCommandPlaceholderResolution(plain, Json::object(), {}, &m_vars), plain);
        LayoutCommand unresolved = plain;
        unresolved.payloadString = QStringLiteral("{{nothing}}");
        QCOMPARE(applyLayoutCommandPlaceholderResolution(unresolved, Json::object(), {}, &m_vars), unresolved);

        LayoutCommand templ = plain;
        templ.payloadString = QStringLiteral("IN {{selectedValue}}");
        templ.target = QStringLiteral("{{var:ip}}");
        const LayoutCommand resolved = resolveLayoutCommandForSelectedValue(templ, Json(4), &m_vars, Json::object());
        QCOMPARE(resolved.payloadString, QStringLiteral("IN 4"));
        // The hex payload is rebuilt together with the text; if it were not, the two forms of the
        // same command would disagree.
        QCOMPARE(resolved.payload, LayoutCommand::stringToHex(QStringLiteral("IN 4")));
        QCOMPARE(resolved.target, QStringLiteral("10.0.0.5"));
        // The template must keep its placeholder, since it is resolved again for the next selected
        // value.
        QCOMPARE(templ.payloadString, QStringLiteral("IN {{selectedValue}}"));

        LayoutCommand wol = LayoutCommand::custom(QStringLiteral("w"), QStringLiteral("W"), Protocol::wol, QString(),
                                                  PayloadFormat::string, std::nullopt, std::nullopt);
        wol.parameters = Json{{"mac", " {{var:mac}} "}};
        // The blanks around the placeholder are gone from the result, so the address is trimmed
        // after it has been filled in.
        QCOMPARE(applyLayoutCommandPlaceholderResolution(wol, Json::object(), {}, &m_vars).parameters,
                 std::optional<Json>(Json{{"mac", "AA:BB:CC:DD:EE:FF"}}));
        wol.parameters = Json{{"mac", "{{var:nope}}"}};
        // An unknown variable leaves the address empty, and the parameters are then dropped as a
        // whole instead of carrying an empty address.
        QCOMPARE(applyLayoutCommandPlaceholderResolution(wol, Json::object(), {}, &m_vars).parameters, std::nullopt);
    }

    void groupIndexValues()
    {
        ButtonGroup group;
        group.componentIds = {"a", "b", "c", "d", "e", "f"};
        group.gridColumns = 3;
        // Two mappings make the group a grid: with three columns the fifth member "e", at position
        // 4, gets row 4 / 3 = 1 and column 4 % 3 = 1.
        group.indexMappings = mappingsFrom(QStringLiteral("[{\"indexName\":\"row\"},{\"indexName\":\"col\"}]"));
        QList<qint64> rows, cols;
        for (const QString &id : group.componentIds) {
            const auto values = computeGroupComponentIndexValues(id, group, std::nullopt);
            rows << values.value(QStringLiteral("row"));
            cols << values.value(QStringLiteral("col"));
            // The row is also given under the fixed name rowIndex, whatever name the mapping chose
            // for it.
            QCOMPARE(values.value(QStringLiteral("rowIndex")), values.value(QStringLiteral("row")));
        }
        QCOMPARE(rows, (QList<qint64>{0, 0, 0, 1, 1, 1}));
        QCOMPARE(cols, (QList<qint64>{0, 1, 2, 0, 1, 2}));

        // With a single mapping the group counts straight through, so "e" gets its position 4 even
        // though gridColumns is still 3, and the row and column stay 0.
        group.indexMappings = mappingsFrom(QStringLiteral("[{\"indexName\":\"pos\"}]"));
        const auto single = computeGroupComponentIndexValues(QStringLiteral("e"), group, std::nullopt);
        QCOMPARE(single.value(QStringLiteral("pos")), 4);
        QCOMPARE(single.value(QStringLiteral("rowIndex")), 0);
        QCOMPARE(single.value(QStringLiteral("colIndex")), 0);
        // A stored value wins for its own name only: pos becomes 9, while index still tells the
        // computed position 4.
        const auto stored = computeGroupComponentIndexValues(QStringLiteral("e"), group, ComponentIndexValues{{"pos", 9}});
        QCOMPARE(stored.value(QStringLiteral("pos")), 9);
        QCOMPARE(stored.value(QStringLiteral("index")), 4);
    }

    void groupDropdownCommand()
    {
        ButtonGroup group;
        group.protocol = Protocol::http;
        LayoutCommand own = LayoutCommand::custom(QStringLiteral("c"), QStringLiteral("Own"), Protocol::http, QString(),
                                                  PayloadFormat::string, std::nullopt, 8080);
        own.payloadString = QString();
        own.httpAdvancedRequest = QStringLiteral("GET /x");
        const auto command = buildGroupDropdownLayoutCommand(QStringLiteral("dd"), QStringLiteral("Dropdown command"), group,
                                                             own, QStringLiteral("GET /in/2"), QStringLiteral("h"), 77);
        QVERIFY(command);
        // The id is made of the dropdown's id and the number passed last, so it differs from the
        // id of the command it was built from.
        QCOMPARE(command->id, QStringLiteral("dd_resolved_77"));
        // The resolved request replaces the one in the command's own settings, "GET /x".
        QCOMPARE(command->httpAdvancedRequest, QStringLiteral("GET /in/2"));
        QCOMPARE(command->payloadString.value_or(QString()), QString());
        // The same call with an empty target gives no command, so the caller has to check the
        // result before using it.
        QVERIFY(!buildGroupDropdownLayoutCommand(QStringLiteral("dd"), QStringLiteral("D"), group, own, QStringLiteral("x"),
                                                 QString(), 1));
    }

    // In an HTTP command a value stays in the part of the URL it stands in,
    // from a control and from a macro alike.
    void httpValuesStayInTheirPart()
    {
        LayoutCommand http = LayoutCommand::custom(QStringLiteral("h"), QStringLiteral("H"), Protocol::http, QString(),
                                                   PayloadFormat::string, QStringLiteral("http://{{var:ip}}:8080/set/{{var:path}}"), std::nullopt);
        // The slash and question mark of the value are encoded, so it remains one path segment,
        // while the template's own slashes stay as they are.
        QCOMPARE(applyLayoutCommandPlaceholderResolution(http, Json::object(), {}, &m_vars).target,
                 QStringLiteral("http://10.0.0.5:8080/set/a%2Fb%3Fc"));

        http.target = QStringLiteral("http://{{host}}/set?level={{level}}");
        // The macro goes through two steps: the placeholder name leads to a local's id, and that
        // id leads to the value in locals.
        const MacroPlaceholderMap placeholders{{"host", "v2"}, {"level", "v1"}};
        const MacroLocals locals{{"v1", Json("1&admin=1")}, {"v2", Json("192.168.1.9")}};
        const MacroBindings bindings = buildEffectiveMacroBindings(MacroTemplateFields::of(http), placeholders, std::nullopt);
        const auto overrides = resolveMacroCommandTemplateOverrides(http, bindings, locals, &m_vars);
        QVERIFY(overrides);
        // The value "1&admin=1" has its "&" and "=" encoded, so it stays the value of level and
        // does not become a second query parameter.
        QCOMPARE((*overrides)["target"], Json("http://192.168.1.9/set?level=1%26admin%3D1"));
    }

    // A regular HTTP command that sends no body builds its URL from the
    // payload: a value there is percent-encoded, so it stays one path segment
    // or query value; a body keeps its values as they are.
    void httpPayloadValuesByMethod_data()
    {
        QTest::addColumn<int>("method"); // -1: none given
        QTest::addColumn<QString>("payload");
        // Only the inserted values are encoded. The "/", "?" and "&" written in the payload itself
        // keep their meaning as URL syntax.
        QTest::newRow("GET by default") << -1 << "set/a%2Fb%3Fc?x=a%2Fb%3Fc&ip=10.0.0.5";
        QTest::newRow("DELETE") << int(HttpMethod::delete_) << "set/a%2Fb%3Fc?x=a%2Fb%3Fc&ip=10.0.0.5";
        // As a body the same payload is sent with its values untouched, because nothing there is
        // read as a URL.
        QTest::newRow("POST body") << int(HttpMethod::post) << "set/a/b?c?x=a/b?c&ip=10.0.0.5";
        QTest::newRow("PUT body") << int(HttpMethod::put) << "set/a/b?c?x=a/b?c&ip=10.0.0.5";
    }
    void httpPayloadValuesByMethod()
    {
        QFETCH(int, method);
        CustomCommandOptions options;
        // For -1 the option is left unset, so the row tests the behaviour of a command that names
        // no method, which is expected to match GET.
        if (method >= 0)
            options.httpMethod = HttpMethod(method);
        const LayoutCommand http = LayoutCommand::custom(QStringLiteral("h"), QStringLiteral("H"), Protocol::http,
                                                         QStringLiteral("set/{{var:path}}?x={{var:path}}&ip={{var:ip}}"),
                                                         PayloadFormat::string, QStringLiteral("10.0.0.5"), 80, options);
        const LayoutCommand resolved = applyLayoutCommandPlaceholderResolution(http, Json::object(), {}, &m_vars);
        QTEST(resolved.payloadString.value_or(QString()), "payload");
        // The hex form has to decode to the resolved text, whichever way the values were written.
        QCOMPARE(LayoutCommand::hexToString(resolved.payload), resolved.payloadString.value_or(QString()));
        // The same for a macro's placeholders.
        const LayoutCommand level = LayoutCommand::custom(QStringLiteral("m"), QStringLiteral("M"), Protocol::http,
                                                          QStringLiteral("set?level={{level}}"), PayloadFormat::string,
                                                          QStringLiteral("10.0.0.5"), 80, options);
        const MacroPlaceholderMap placeholders{{"level", "v1"}};
        const MacroLocals locals{{"v1", Json("1&admin=1")}};
        const MacroBindings bindings = buildEffectiveMacroBindings(MacroTemplateFields::of(level), placeholders, std::nullopt);
        const auto overrides = resolveMacroCommandTemplateOverrides(level, bindings, locals, &m_vars);
        QVERIFY(overrides);
        // Has to agree with the rows above: a new row for another method that sends a body needs
        // an entry here too, or the macro half expects the encoded form.
        const bool body = method == int(HttpMethod::post) || method == int(HttpMethod::put);
        QCOMPARE((*overrides)["payloadString"], Json(body ? "set?level=1&admin=1" : "set?level=1%26admin%3D1"));
        // Other transports take the value as it is.
        LayoutCommand tcp = http;
        // Differs from the HTTP command in its protocol alone, so the protocol decides whether the
        // values are encoded.
        tcp.protocol = Protocol::tcp;
        QCOMPARE(applyLayoutCommandPlaceholderResolution(tcp, Json::object(), {}, &m_vars).payloadString,
                 QStringLiteral("set/a/b?c?x=a/b?c&ip=10.0.0.5"));
    }

    void macroOverrides_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("stepOverrides");
        QTest::addColumn<QString>("expected");
        // The local is the real number 3.0 but goes out as "3", unlike a custom value in
        // resolveTemplate, where 5.0 keeps its decimal. The hex ends in 33, the character "3".
        QTest::newRow("macro var real 3.0") << "PWR {{level}}" << "h" << "" << "{\"payloadString\":\"PWR 3\",\"payload\":\"50 57 52 20 33\"}";
        // The step's own binding is used ahead of the macro's placeholder map, so "on" replaces
        // the 3 from v1.
        QTest::newRow("literal override wins") << "PWR {{level}}" << "h" << "{\"level\":{\"type\":\"literal\",\"value\":\"on\"}}" << "{\"payloadString\":\"PWR on\",\"payload\":\"50 57 52 20 6F 6E\"}";
        // A binding to a layout variable that does not exist inserts empty text. The blank before
        // it stays, which is why the hex still ends in 20.
        QTest::newRow("missing layout var") << "PWR {{level}}" << "h" << "{\"level\":{\"type\":\"layoutVar\",\"variableId\":\"nope\"}}" << "{\"payloadString\":\"PWR \",\"payload\":\"50 57 52 20\"}";
        // The word x is bound nowhere and stays, while the variable beside it is resolved. One
        // open placeholder does not stop the others.
        QTest::newRow("unbound stays, var resolved") << "A {{x}} {{var:ip}}" << "h" << "" << "{\"payloadString\":\"A {{x}} 10.0.0.5\",\"payload\":\"" + LayoutCommand::stringToHex(QStringLiteral("A {{x}} 10.0.0.5")) + "\"}";
        // my-level is bound both in the step and in the macro's map, yet a name with a hyphen is
        // not recognised as a placeholder, so nothing changes.
        QTest::newRow("hyphen is no word") << "A {{my-level}}" << "h" << "{\"my-level\":{\"type\":\"literal\",\"value\":\"x\"}}" << "none";
        QTest::newRow("nothing to resolve") << "PWR ON" << "h" << "" << "none";
        // The result lists changed fields only: the payload has no placeholder, so neither of its
        // two forms appears.
        QTest::newRow("target only") << "PWR ON" << "{{host}}" << "" << "{\"target\":\"192.168.1.9\"}";
    }

    void macroOverrides()
    {
        QFETCH(QString, payload);
        QFETCH(QString, target);
        QFETCH(QString, stepOverrides);
        QFETCH(QString, expected);
        LayoutCommand command = LayoutCommand::custom(QStringLiteral("c"), QStringLiteral("C"), Protocol::tcp, payload,
                                                      PayloadFormat::string, target, 23);
        const MacroPlaceholderMap placeholders{{"level", "v1"}, {"host", "v2"}, {"my-level", "v1"}};
        const MacroLocals locals{{"v1", Json(3.0)}, {"v2", Json("192.168.1.9")}};
        std::optional<StepOverrides> overrides;
        // An empty column leaves the overrides unset, which is the case of a step that has none of
        // its own.
        if (!stepOverrides.isEmpty()) {
            overrides = StepOverrides();
            const Json object = parsed(stepOverrides);
            for (auto it = object.begin(); it != object.end(); ++it) {
                PlaceholderBinding binding;
                // A binding without a type counts as a literal.
                binding.type = QString::fromStdString(it.value().value("type", std::string("literal")));
                if (it.value().contains("variableId"))
                    binding.variableId = QString::fromStdString(it.value()["variableId"].get<std::string>());
                if (it.value().contains("value"))
                    binding.value = it.value()["value"];
                overrides->append({QString::fromStdString(it.key()), binding});
            }
        }
        const MacroBindings bindings = buildEffectiveMacroBindings(MacroTemplateFields::of(command), placeholders, overrides);
        const auto result = resolveMacroCommandTemplateOverrides(command, bindings, locals, &m_vars);
        // "none" stands for an empty result. Otherwise both sides go through toJsonText, so the
        // spacing in the expected column does not matter.
        QCOMPARE(result ? toJsonText(*result) : QStringLiteral("none"), expected == "none" ? expected : toJsonText(parsed(expected)));
    }
};

QTEST_GUILESS_MAIN(TestCommandTemplateResolver)
#include "tst_command_template_resolver.moc"
