// User-written regular expressions against node's RegExp on a table of
// patterns and inputs, a pathological pattern that must fail instead of
// holding the loop, and the response rules that read replies with them.
#include "core/layout/exec/templates/regex_js.h"
#include "core/layout/exec/macros/response_parser.h"
#include "core/layout/model/variable_manager.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Both texts are zero-terminated UTF-16, because QString::fromUtf16 without a length reads up to
// the first zero unit. A case can therefore hold U+2028 or U+00A0, but not a NUL character.
struct Case
{
    const char16_t *pattern;
    const char16_t *input;
};

// Patterns as users write them, and texts where JavaScript's meaning differs
// from other engines' defaults.
const Case kCases[] = {
    {u"VOL=(\\d+)", u"VOL=35"},
    {u"power=(\\w+)", u"x power=on\r\n"},
    {u"(on)", u"ON"},
    {u"^(.*)$", u"line1\nline2"},
    {u"^(.*)$", u"abc\n"},
    {u"([a-f]+)$", u"abc\n"},
    {u"a(.)c", u"a\rc"},
    {u"a(.)c", u"a\u2028c"},
    {u"a(.)c", u"a\tc"},
    {u"(\\s+)", u"x\u00a0\u2003y"},
    {u"^\\s*(\\S+)\\s*$", u" \u00a0token\t"},
    {u"([^]+)", u"a\nb"},
    {u"a[]", u"a"},
    {u"\\u0041(\\d)", u"A1"},
    {u"\\x41(\\d)", u"A1"},
    {u"\\x4g", u"x4g"},
    {u"\\p{L}", u"p{L}"},
    {u"(a)|(b)", u"b"},
    {u"(?<v>\\d+)%", u"at 45%"},
    {u"\\{\\{(\\w+)\\}\\}", u"X {{my-name}} {{name}}"},
    {u"\\{\\{var:([^}]+)\\}\\}", u"{{var: x }}"},
    {u"[[:alpha:]]", u"a]"},
    {u"a{1", u"a{1"},
    {u"(\\d+)\\.(\\d+)", u"v1.25"},
    {u"\\bON\\b", u"TURN ON NOW"},
    {u"x\\vy", u"x\u000by"},
    {u"(", u"("},
    {u"\\", u"\\"},
    {u"STATUS:\\s*(\\w+)", u"\u001b[0mSTATUS:  ready\r\n> "},
};

// Puts our result into the shape that the node script prints, so that both sides compare as plain
// JSON. No match is null, and a match is an array with the whole match first and null for a group
// that took no part: (a)|(b) on "b" gives ["b",null,"b"]. RegexError becomes "invalid" whether the
// constructor or exec throws it.
Json jsResult(const QString &pattern, const QString &input)
{
    try {
        const auto groups = JsRegExp(pattern).exec(input);
        if (!groups)
            return Json();
        Json list = Json::array();
        for (const auto &group : *groups)
            list.push_back(group ? Json(*group) : Json());
        return list;
    } catch (const RegexError &) {
        return Json("invalid");
    }
}

// The id also serves as the name. The caller keeps a pointer to the variable that the manager
// holds, which is how a test reads the value after the parser has run.
std::shared_ptr<LayoutVariable> variable(VariableManager &vars, const char *id, VariableType type)
{
    auto v = std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id), type);
    vars.addVariable(v);
    return v;
}

} // namespace

class TestRegexJs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends the whole table through one node process and compares by index, so the script must
    // return exactly one entry per case, in the same order. Without node the test is skipped, not
    // failed.
    void matchesLikeNode()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            QSKIP("node is not installed (package nodejs)");
        // Must stay in scope until node has finished, since its destructor deletes both files.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Json cases = Json::array();
        for (const Case &c : kCases)
            cases.push_back(Json::array({QString::fromUtf16(c.pattern), QString::fromUtf16(c.input)}));
        QFile input(dir.filePath(QStringLiteral("cases.json")));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(toJsonBytes(cases));
        // Closing flushes the buffered bytes to disk; node opens the file by name and would
        // otherwise read a short or empty one.
        input.close();
        QFile script(dir.filePath(QStringLiteral("match.js")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // process.argv[2] is the case file, after node itself and the script. The pattern is
        // compiled without flags, so the non-Unicode rules hold: \p{L} stands for the plain text
        // "p{L}". A group that took no part is undefined in JavaScript and is mapped to null, as
        // jsResult does.
        script.write("const cases = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));\n"
                     "const out = cases.map(([p, s]) => {\n"
                     "  let re;\n"
                     "  try { re = new RegExp(p); } catch (e) { return 'invalid'; }\n"
                     "  const m = re.exec(s);\n"
                     "  return m ? Array.from(m, g => g === undefined ? null : g) : null;\n"
                     "});\n"
                     "process.stdout.write(JSON.stringify(out));\n");
        script.close();

        QProcess process;
        process.start(node, {script.fileName(), input.fileName()});
        // Also false when node could not be started. The exit code means something only once the
        // process has finished.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const Json expected = parseJson(process.readAllStandardOutput());
        // Guards the indexing below: a short or wrongly shaped answer stops here.
        QCOMPARE(expected.size(), std::size(kCases));
        for (size_t i = 0; i < std::size(kCases); ++i) {
            const QString pattern = QString::fromUtf16(kCases[i].pattern);
            const Json ours = jsResult(pattern, QString::fromUtf16(kCases[i].input));
            // QFAIL returns from the slot, so the first differing case ends the run and later ones
            // are not reported.
            if (ours != expected[i])
                QFAIL(qPrintable(QStringLiteral("/%1/ on case %2: ours %3, node %4")
                                     .arg(pattern)
                                     .arg(i)
                                     .arg(toJsonText(ours), toJsonText(expected[i]))));
        }
    }

    // A pattern that backtracks without end must surface as RegexError, and inside a rule set it
    // may cost only its own variable.
    void pathologicalPatternFailsTheRule()
    {
        // The 40 letters can be split between the inner and outer repeat in 2^39 ways, and the
        // final "!" makes each of them miss the end anchor. An engine that tries them all would
        // not return in useful time.
        const QString text = QString(40, QLatin1Char('a')) + QLatin1Char('!');
        QVERIFY_THROWS_EXCEPTION(RegexError, JsRegExp(QStringLiteral("(a+)+$")).exec(text));

        VariableManager vars;
        auto slow = variable(vars, "slow", VariableType::string);
        auto fine = variable(vars, "fine", VariableType::string);
        const Json rules = {{"slow", {{"pattern", "(a+)+$"}}}, {"fine", {{"pattern", "(a{3})"}}}};
        // Each failure reads "id: reason". The failing rule leaves its variable null, while the
        // other rule still captures "aaa" from the same reply.
        const QStringList failures = ResponseParser(&vars).parseAndUpdate(text, rules);
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().startsWith(QStringLiteral("slow: ")));
        QVERIFY(slow->value().is_null());
        QCOMPARE(fine->value(), Json("aaa"));
    }

    // Each row gives a reply, a rule set and the values of t, n, b and l afterwards. A null means
    // that the variable was never set. Backslashes are escaped once for C++ and once for JSON, so
    // \\\\d in a plain literal reaches the regex as \d.
    void responseRules_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("expected"); // text, number, boolean, list variables afterwards
        // QString::arg replaces every %1 at once, so a single rule is given to all four variables
        // and the row shows how each type converts the same value.
        const QString all = QStringLiteral("{\"t\":%1,\"n\":%1,\"b\":%1,\"l\":%1}");
        // The text "on" becomes 0 for a number and false for a boolean, and a list variable wraps
        // it as one element.
        QTest::newRow("json path") << "{\"status\":{\"power\":\"on\"}}" << all.arg("{\"jsonPath\":\"status.power\"}")
                                   << "[\"on\",0,false,[\"on\"]]";
        // The variable l has no rule here and stays null. A JSON number 35 makes the boolean true,
        // whereas the text "35" captured in the "pattern" row makes it false.
        QTest::newRow("json path reaches a number")
            << "{\"a\":{\"vol\":35}}" << "{\"t\":{\"jsonPath\":\"a.vol\"},\"n\":{\"jsonPath\":\"a.vol\"},\"b\":{\"jsonPath\":\"a.vol\"}}"
            << "[\"35\",35,true,null]";
        // The segment "0" does not index into an array, so the path finds nothing and the
        // variables stay unset.
        QTest::newRow("path through a list") << "{\"a\":[{\"b\":1}]}" << all.arg("{\"jsonPath\":\"a.0.b\"}")
                                             << "[null,null,null,null]";
        QTest::newRow("reply not json") << "VOL=35" << all.arg("{\"jsonPath\":\"a\"}") << "[null,null,null,null]";
        QTest::newRow("pattern") << "VOL=35" << all.arg("{\"pattern\":\"VOL=(\\\\d+)\"}") << "[\"35\",35,false,[\"35\"]]";
        // The pattern alone would capture "{", the first character of the reply, so the "1" can
        // only come from the path.
        QTest::newRow("json path wins over pattern")
            << "{\"p\":\"1\"}" << "{\"t\":{\"jsonPath\":\"p\",\"pattern\":\"(.)\"}}" << "[\"1\",null,null,null]";
        // The pattern matches, but a rule takes its value from group 1; without that group nothing
        // is set.
        QTest::newRow("no group 1") << "VOL=35" << all.arg("{\"pattern\":\"VOL=\\\\d+\"}") << "[null,null,null,null]";
        // The rule for t comes before the faulty one and keeps its effect; the rule for b comes
        // after it and is not applied.
        QTest::newRow("rule not a map ends parsing")
            << "VOL=35" << "{\"t\":{\"pattern\":\"(\\\\d+)\"},\"n\":5,\"b\":{\"pattern\":\"(\\\\d+)\"}}"
            << "[\"35\",null,null,null]";
        QTest::newRow("local ids ignored") << "VOL=35" << "{\"local\":{\"pattern\":\"(\\\\d+)\"}}" << "[null,null,null,null]";
    }

    // The manager is built anew for each row, so a value from an earlier row cannot hide a rule
    // that set nothing.
    void responseRules()
    {
        QFETCH(QString, reply);
        QFETCH(QString, rules);
        QFETCH(QString, expected);
        VariableManager vars;
        // The order here is the order of the values in the "expected" column.
        const QList<std::shared_ptr<LayoutVariable>> targets = {
            variable(vars, "t", VariableType::string), variable(vars, "n", VariableType::number),
            variable(vars, "b", VariableType::boolean), variable(vars, "l", VariableType::list)};
        ResponseParser(&vars).parseAndUpdate(reply, parseJson(rules.toUtf8()));
        Json values = Json::array();
        for (const auto &target : targets)
            values.push_back(target->value());
        // The expected text is parsed and written again, so its spacing does not matter and a
        // failure prints both sides as text.
        QCOMPARE(toJsonText(values), toJsonText(parseJson(expected.toUtf8())));
    }
};

// Provides a QCoreApplication without a display.
QTEST_GUILESS_MAIN(TestRegexJs)
#include "tst_regex_js.moc"
