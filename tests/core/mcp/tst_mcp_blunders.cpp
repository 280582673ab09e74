// The binding blunder scan over one small layout that has every kind of
// wiring mistake once or twice: what is found, in which order, how the
// findings are summarised (hints cut, ids capped) and when a save is refused.
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/mcp_protocol.h"

#include <QtTest>

using namespace kelzo;

namespace {

// Two groups and five commands on two pages. Group "g1" (a two-column grid
// on page "p1") shares "c_grid", whose text has a placeholder nothing maps
// and which differs from the group's template; its second member fires
// another command. Group "g2" (page "p2") shares a command that does not
// exist and its member fires another that does not either; both groups
// share the variable "v1". Button "b_sel" sends {{selectedValue}} alone.
Json fixture()
{
    return parseJson(R"({
      "commands":[
        {"id":"c_tcp","name":"Amp","protocol":"tcp","target":"test"},
        {"id":"c_wol","name":"Wake","protocol":"wol","parameters":{"mac":"AA:BB:CC:DD:EE"}},
        {"id":"c_sel","name":"Source","protocol":"http","target":"10.0.0.5","payloadString":"IN {{selectedValue}}"},
        {"id":"c_grid","name":"Route","protocol":"tcp","target":"10.0.0.5","port":23,"payload":"534554207B7B726F777D7D207B7B636F6C7D7D207B7B7A6F6E657D7D"},
        {"id":"c_other","name":"Other","protocol":"http","target":"10.0.0.6","payloadString":"X"}],
      "pages":[
        {"id":"p1","components":[
          {"id":"m1","type":"button","commandId":"c_grid"},
          {"id":"m2","type":"button","commandId":"c_other"},
          {"id":"b_sel","type":"button","commandId":"c_sel"}]},
        {"id":"p2","components":[{"id":"m3","type":"dropdown","commandId":"nowhere"}]}],
      "buttonGroups":[
        {"id":"g1","componentIds":["m1","m2"],"sharedCommandId":"c_grid","commandTemplate":"SET {{row}}","gridColumns":2,
         "sharedVariableId":"v1",
         "indexMappings":[{"placeholderName":"row","indexName":"row"},{"placeholderName":"col","indexName":"col"}]},
        {"id":"g2","componentIds":["m3"],"sharedCommandId":"ghost","sharedVariableId":"v1"}]})");
}

QString hitText(const BlunderHit &hit)
{
    return QStringLiteral("%1|%2|%3|%4").arg(hit.code, hit.blocking ? QStringLiteral("blocking") : QStringLiteral("warning"),
                                             hit.subjectId, hit.message);
}

QList<BlunderHit> hitsOf(const char *code, const QStringList &subjects, const QString &message, bool blocking)
{
    QList<BlunderHit> hits;
    for (const QString &subject : subjects)
        hits.append(BlunderHit{QString::fromLatin1(code), blocking, subject, message});
    return hits;
}

} // namespace

class TestMcpBlunders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCodeOnce()
    {
        QStringList found;
        for (const BlunderHit &hit : collectBlunders(fixture()).hits)
            found << hitText(hit);
        const QStringList expected{
            R"(tcp_missing_port|warning|c_tcp|tcp command "Amp" has no port)",
            R"(suspicious_target|warning|c_tcp|Command target is hostname "test" (unlikely to send))",
            R"(wol_bad_mac|warning|c_wol|WoL command "Wake" has invalid MAC "AA:BB:CC:DD:EE")",
            R"(selected_value_on_button|blocking|b_sel|button "b_sel" bound to payload with {{selectedValue}} but no static selectedValue fill — use dropdown or index tokens)",
            R"(template_payload_mismatch|warning|g1|Group commandTemplate differs from command payloadString (runtime uses payload))",
            R"(missing_placeholder_mapping|warning|g1|Payload uses {{zone}} with no index/custom mapping)",
            R"(unresolved_placeholders|warning|m1|Resolved payload still has placeholders: SET 0 0 {{zone}})",
            R"(command_id_drift|warning|m2|Cell commandId "c_other" differs from group sharedCommandId "c_grid")",
            R"(unresolved_placeholders|warning|m2|Resolved payload still has placeholders: SET 0 1 {{zone}})",
            R"(ghost_command_id|blocking|g2|Group sharedCommandId "ghost" not in commands[])",
            R"(ghost_command_id|blocking|m3|Cell commandId "nowhere" not in commands[])",
            R"(command_id_drift|warning|m3|Cell commandId "nowhere" differs from group sharedCommandId "ghost")",
            R"(shared_var_crosstalk|warning|v1|sharedVariableId "v1" used by 2 groups (g1, g2))",
        };
        QCOMPARE(found.join(u'\n'), expected.join(u'\n'));
    }

    void scopeAndCodeFilter_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QStringList>("onlyCodes");
        QTest::addColumn<QStringList>("subjects");
        // Commands and shared variables always count; a group is examined
        // only with members on the page.
        QTest::newRow("page p2") << "p2" << QStringList() << QStringList{"c_tcp", "c_tcp", "c_wol", "g2", "m3", "m3", "v1"};
        QTest::newRow("page p1") << "p1" << QStringList()
                                 << QStringList{"c_tcp", "c_tcp", "c_wol", "b_sel", "g1", "g1", "m1", "m2", "m2", "v1"};
        QTest::newRow("only bad MACs") << QString() << QStringList{"wol_bad_mac"} << QStringList{"c_wol"};
        QTest::newRow("empty page id: all") << "" << QStringList() << QStringList{"c_tcp", "c_tcp", "c_wol", "b_sel", "g1", "g1",
                                                                            "m1", "m2", "m2", "g2", "m3", "m3", "v1"};
    }
    void scopeAndCodeFilter()
    {
        QFETCH(QString, pageId);
        QFETCH(QStringList, onlyCodes);
        QFETCH(QStringList, subjects);
        const std::optional<QString> page = pageId.isNull() ? std::nullopt : std::optional(pageId);
        QStringList found;
        for (const BlunderHit &hit : collectBlunders(fixture(), page, QSet<QString>(onlyCodes.begin(), onlyCodes.end())).hits)
            found << hit.subjectId;
        QCOMPARE(found.join(u' '), subjects.join(u' '));
    }

    void resolutionEdges_data()
    {
        QTest::addColumn<QByteArray>("group");   // shares "c" with member "m" (a button)
        QTest::addColumn<QString>("text");       // the shared command's payloadString
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("spaced index: no mapping hit, unresolved")
            << QByteArray(R"({"id":"g","componentIds":["m"],"sharedCommandId":"c"})") << "CH {{ index }}"
            << QStringList{"unresolved_placeholders"};
        QTest::newRow("row outside a grid") << QByteArray(R"({"id":"g","componentIds":["m"],"sharedCommandId":"c"})") << "R {{rowIndex}}"
                                            << QStringList{"unresolved_placeholders"};
        QTest::newRow("variable token") << QByteArray(R"({"id":"g","componentIds":["m"],"sharedCommandId":"c"})") << "V {{var:vol}}"
                                        << QStringList{"unresolved_placeholders"};
        QTest::newRow("offset and multiplier")
            << QByteArray(R"({"id":"g","componentIds":["m"],"sharedCommandId":"c","customValueMappings":{"zone":"A"},
                 "indexMappings":[{"placeholderName":"o","indexName":"index","operationType":"offset","offset":1},
                                  {"placeholderName":"k","indexName":"index","operationType":" Multiplier","multiplier":1.0}]})")
            << "{{o}}{{k}}{{zone}}" << QStringList();
        QTest::newRow("a custom selectedValue fills it")
            << QByteArray(R"({"id":"g","componentIds":["m"],"sharedCommandId":"c","customValueMappings":{"selectedValue":"1"}})")
            << "IN {{selectedValue}}" << QStringList();
        QTest::newRow("override keeps drift away")
            << QByteArray(R"({"id":"g","componentIds":["m"],"sharedCommandId":"c","commandTemplate":"{{index}}"})") << "{{index}}"
            << QStringList();
    }
    void resolutionEdges()
    {
        QFETCH(QByteArray, group);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        Json tree{{"commands", Json::array({Json{{"id", "c"}, {"name", "C"}, {"protocol", "http"}, {"target", "10.0.0.1"},
                                                  {"payloadString", text}},
                                             Json{{"id", "d"}, {"name", "D"}, {"protocol", "http"}, {"target", "10.0.0.1"}}})},
                  {"pages", Json::array({Json{{"id", "p"},
                                              {"components", Json::array({Json{{"id", "m"}, {"type", "button"}, {"commandId", "d"},
                                                                               {"overrideCommandId", ""}}})}}})},
                  {"buttonGroups", Json::array({parseJson(group)})}};
        QStringList found;
        for (const BlunderHit &hit : collectBlunders(tree).hits)
            found << hit.code;
        QCOMPARE(found, codes);
    }

    void cheapResolution()
    {
        const Json mappings = parseJson(R"([{"placeholderName":"k","indexName":"index","operationType":"multiply","multiplier":1.0},
                                            {"placeholderName":"o","indexValue":"x","operationType":"offset","offset":2}])");
        QCOMPARE(cheapResolvePlaceholders(QStringLiteral("{{k}}/{{o}}/{{n}}/{{index}}"), Json{{"n", nullptr}}, mappings, Json{{"index", 2}}),
                 QStringLiteral("2.0/2/null/2"));
        QCOMPARE(hexPayloadToText(QStringLiteral("0x41, 0x42 43")), std::optional<QString>(QStringLiteral("ABC")));
        QCOMPARE(hexPayloadToText(QStringLiteral("414")), std::nullopt);
        QCOMPARE(commandTemplateText(Json{{"payloadString", ""}, {"httpAdvancedRequest", "GET /"}}), QStringLiteral("GET /"));
        QCOMPARE(blunderPlaceholderNames(QStringLiteral("{{ a }} {{b}} {{a}} {{ }}")), (QStringList{"a", "b"}));
    }

    void compactHints_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<int>("hintLength");  // -1: no hint
        QTest::newRow("80 stays whole") << 80 << true << 80;
        QTest::newRow("81 is cut") << 81 << true << 80;
        QTest::newRow("warnings get none") << 200 << false << -1;
    }
    void compactHints()
    {
        QFETCH(int, length);
        QFETCH(bool, blocking);
        QFETCH(int, hintLength);
        const QString message(length, u'x');
        QList<BlunderHit> hits = hitsOf("ghost_command_id", {"a", "b", "c", "d", "e", "f", "a"}, message, blocking);
        const Json entries = compactBlunderEntries(hits)["entries"];
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0]["n"], 7);
        QCOMPARE(entries[0]["sampleIds"], Json::array({"a", "b", "c", "d", "e"}));
        QCOMPARE(entries[0].contains("hint"), hintLength >= 0);
        if (hintLength >= 0) {
            const QString hint = jsonText(entries[0], "hint");
            QCOMPARE(hint.size(), hintLength);
            QCOMPARE(hint, length > 80 ? QString(77, u'x') + QStringLiteral("...") : message);
        }
    }

    void detailedCapsIds()
    {
        QStringList subjects;
        for (int i = 40; i >= 0; --i)
            subjects << QStringLiteral("id%1").arg(i, 2, 10, QLatin1Char('0'));
        subjects << QStringLiteral("id07");  // a repeat: counted, not listed twice
        QList<BlunderHit> hits = hitsOf("unresolved_placeholders", subjects, QStringLiteral("first"), false);
        hits.prepend(BlunderHit{QStringLiteral("command_id_drift"), false, QStringLiteral("m"), QStringLiteral("drift")});
        const Json entries = detailedBlunderEntries(hits);
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[0]["code"], "command_id_drift");  // sorted by code
        QVERIFY(!entries[0].contains("idsTruncated"));
        const Json &capped = entries[1];
        QCOMPARE(capped["n"], 42);
        QCOMPARE(capped["ids"].size(), size_t(40));
        QCOMPARE(capped["ids"][0], "id00");
        QCOMPARE(capped["ids"][39], "id39");
        QCOMPARE(capped["idsTruncated"], 1);
        QCOMPARE(capped["blocking"], false);
        QCOMPARE(capped["suggestedTools"], Json::array({"kv2_update_command", "kv2_update_group", "kv2_execute_group_command"}));
        QCOMPARE(suggestedToolsForBlunder(QStringLiteral("other")), QStringList{QStringLiteral("kv2_verify_layout")});
    }

    void attachmentOfTheFixture()
    {
        const Json attached = attachBlunders(Json{{"saved", true}, {"before_done", "x"}}, fixture(), QStringLiteral("41"));
        const Json &blunders = attached["blunders"];
        QCOMPARE(blunders["blocking"].size(), size_t(2));
        QCOMPARE(blunders["blocking"][0], (Json{{"code", "ghost_command_id"}, {"n", 2}, {"sampleIds", Json::array({"g2", "m3"})},
                                                {"hint", "Group sharedCommandId \"ghost\" not in commands[]"}}));
        QCOMPARE(jsonText(blunders["blocking"][1], "hint"),
                 QStringLiteral("button \"b_sel\" bound to payload with {{selectedValue}} but no static selected..."));
        QCOMPARE(blunders["warnings"].size(), size_t(8));
        QCOMPARE(blunders["expandArgs"]["codes"].size(), size_t(10));
        QCOMPARE(blunders["expandArgs"]["codes"][0], "command_id_drift");
        QVERIFY(!blunders["expandArgs"].contains("page_id"));
        QCOMPARE(attached["before_done"], "Clear blunders.blocking, then kv2_verify_layout with codes.");
        QCOMPARE(attached["saved"], true);

        const Json clean{{"commands", Json::array()}};
        const Json body{{"saved", true}};
        QCOMPARE(attachBlunders(body, clean, QStringLiteral("41")), body);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<bool>("refuseMissingPort");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("beforeDone");
        const QByteArray portless = R"({"commands":[{"id":"a","name":"A","protocol":"udp","target":"10.0.0.1"}]})";
        QTest::newRow("blocking") << QByteArray() << false << false << true << true;
        QTest::newRow("blocking, dry run") << QByteArray() << true << false << false << false;
        QTest::newRow("missing port, warning only") << portless << false << false << false << false;
        QTest::newRow("missing port refused for a save") << portless << false << true << true << false;
        QTest::newRow("nothing") << QByteArray("{}") << false << true << false << false;
    }
    void refusals()
    {
        QFETCH(QByteArray, layout);
        QFETCH(bool, dryRun);
        QFETCH(bool, refuseMissingPort);
        QFETCH(bool, refused);
        QFETCH(bool, beforeDone);
        const Json tree = layout.isEmpty() ? fixture() : parseJson(layout);
        const QSet<QString> extra = refuseMissingPort ? QSet<QString>{QStringLiteral("tcp_missing_port")} : QSet<QString>();
        try {
            refuseBlockingBlunders(tree, QStringLiteral("41"), dryRun, extra, QStringLiteral("p1"));
            QVERIFY(!refused);
        } catch (const McpToolException &error) {
            QVERIFY(refused);
            QCOMPARE(error.code(), std::optional<QString>(QStringLiteral("binding_blunders")));
            QCOMPARE(error.message(), QStringLiteral("layout has blocking binding blunders — fix before persist (see blunders; "
                                                     "expand via kv2_verify_layout codes)"));
            QCOMPARE(error.details()["blunders"]["expandArgs"]["page_id"], "p1");
            QCOMPARE(error.details().contains("before_done"), beforeDone);
        }
    }

    void mistypedPartsFail()
    {
        Json tree = fixture();
        tree["buttonGroups"][0]["customValueMappings"] = Json::array();
        QVERIFY_THROWS_EXCEPTION(KelzoException, collectBlunders(tree));
        tree = fixture();
        tree["buttonGroups"][0]["indexMappings"] = "row";
        QVERIFY_THROWS_EXCEPTION(KelzoException, collectBlunders(tree));
    }
};

QTEST_GUILESS_MAIN(TestMcpBlunders)
#include "tst_mcp_blunders.moc"
