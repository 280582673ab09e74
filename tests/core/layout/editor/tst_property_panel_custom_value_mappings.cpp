// Custom value mapping tables: the names a table takes, the row operations,
// and what a renamed placeholder rewrites in the commands and groups of a
// layout (and what it must leave alone because something else uses it).
#include "core/layout/editor/custom_value_mapping_helpers.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/rtsp_component.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

Json mappingTable(const QStringList &keys)
{
    // Gives each key the value "<key>-value", so a value can be traced back to its first key after
    // a rename. The tests rely on Json keeping insertion order: value1, value2, other must read
    // back that way and not sorted.
    Json t = Json::object();
    for (const QString &key : keys)
        t[key.toStdString()] = (key + QStringLiteral("-value")).toStdString();
    return t;
}

QStringList mappingKeysOf(const Json &t)
{
    // Returns the keys in stored order. Many checks are about where a key stands, so the list must
    // not be sorted.
    QStringList keys;
    for (auto it = t.begin(); it != t.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

LayoutCommand renameTcpCommand(const QString &id, const QString &payloadText, std::optional<QString> target = QStringLiteral("10.0.0.9"))
{
    // The id also serves as the name. A string payload is kept as typed text next to its bytes,
    // and both have to follow a rename.
    return LayoutCommand::custom(id, id, Protocol::tcp, payloadText, PayloadFormat::string, std::move(target), 4000);
}

std::shared_ptr<ButtonComponent> renameButton(const QString &id, std::optional<QString> commandId,
                                        std::optional<QString> overrideId = std::nullopt)
{
    // An id left at std::nullopt means not bound, which is different from an empty id.
    auto b = std::make_shared<ButtonComponent>(id, id, 0, 0, 100, 40);
    b->commandId = std::move(commandId);
    b->overrideCommandId = std::move(overrideId);
    return b;
}

// Page p1 with b1 bound to c1 and b2 bound to nothing unless a row says so,
// the group g of both, and the commands c1 and c2 holding {{zone}}.
struct RenameFixture
{
    // The empty model must come with a page, since the constructor adds the buttons to
    // pages.first().
    LayoutModel model = LayoutModel::empty();
    std::shared_ptr<ButtonComponent> b1 = renameButton(QStringLiteral("b1"), QStringLiteral("c1"));
    std::shared_ptr<ButtonComponent> b2 = renameButton(QStringLiteral("b2"), std::nullopt);
    ButtonGroup group;

    RenameFixture()
    {
        // The page shares the button objects, so a test that later sets an id through b1 or b2
        // changes what the model sees.
        model.pages.first()->components << b1 << b2;
        // Both commands hold {{zone}}, so either would change if the rename reached it. c2 starts
        // with nobody using it, and a row binds it as needed.
        model.commands << renameTcpCommand(QStringLiteral("c1"), QStringLiteral("SET {{zone}} ON"))
                       << renameTcpCommand(QStringLiteral("c2"), QStringLiteral("ALL {{zone}}"));
        group.id = QStringLiteral("g");
        group.componentIds = {QStringLiteral("b1"), QStringLiteral("b2")};
        model.addGroup(group);
    }
    // Looks the group up in the model, so that a change made through the reference is seen by the
    // code under test. The group must exist, as the pointer is dereferenced directly.
    ButtonGroup &storedGroup() { return *model.getGroupById(QStringLiteral("g")); }
};

} // namespace

// The slots climb from single names and tables over text, commands and groups to a whole layout.
// The last level decides which commands a rename may touch: a command changes when the edited
// component or group is its sole user, and otherwise it is left and reported. The tests share no
// state; those that need a layout build their own RenameFixture.
class PropertyPanelCustomValueMappingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameErrors_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QString>("error");
        // One message covers every malformed name: a blank inside, a leading digit, a hyphen.
        const QString pattern = QStringLiteral("Use letters, numbers, underscore; start with a letter or _");
        QTest::newRow("valid") << "zone" << true << "";
        QTest::newRow("blank inside") << "my zone" << true << pattern;
        QTest::newRow("leading digit") << "1zone" << true << pattern;
        QTest::newRow("hyphen") << "zone-a" << true << pattern;
        QTest::newRow("empty") << "" << true << "Name is required";
        // Blanks are trimmed before the name is judged, so three blanks count as a missing name
        // and not as a malformed one.
        QTest::newRow("only blanks") << "   " << true << "Name is required";
        QTest::newRow("duplicate") << "other" << true << "That name is already in use";
        // The table holds value1, but it is the key being renamed and so does not clash with
        // itself. The next row shows that the trimmed text is what gets compared.
        QTest::newRow("own key") << "value1" << true << "";
        QTest::newRow("own key with blanks") << "  value1 " << false << "";
        QTest::newRow("surrounding blanks") << "  zone  " << true << "";
        QTest::newRow("selectedValue allowed") << "selectedValue" << true << "";
        // The same name passes or fails depending on the allow flag, so the caller decides whether
        // selectedValue may be used in this table.
        QTest::newRow("selectedValue reserved")
            << "selectedValue" << false << "That name is reserved (filled live by dropdowns/sliders)";
        QTest::newRow("underscore first") << "_z9" << false << "";
    }
    void nameErrors()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allow);
        QFETCH(QString, error);
        const auto found = customValuePlaceholderNameError(typed, allow, QStringLiteral("value1"),
                                                           mappingTable({"value1", "other"}));
        // No error comes back as std::nullopt, which the rows write as an empty text.
        QCOMPARE(found.value_or(QString()), error);
    }

    void renameMovesTheKeyToTheEnd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QStringList>("keys");
        // value1 is taken out and its new name is added last, so the first of three keys becomes
        // the third.
        QTest::newRow("renamed to the end") << "zone" << true << QStringList{"value2", "other", "zone"};
        QTest::newRow("blanks trimmed") << "  zone " << true << QStringList{"value2", "other", "zone"};
        // An empty key list stands for no result. After trimming, " value1 " is the old name
        // again, so there is nothing to rename, just as with a refused name.
        QTest::newRow("only blanks changed") << " value1 " << true << QStringList{};
        QTest::newRow("taken") << "other" << true << QStringList{};
        QTest::newRow("invalid") << "a b" << true << QStringList{};
        QTest::newRow("reserved") << "selectedValue" << false << QStringList{};
        QTest::newRow("selectedValue allowed") << "selectedValue" << true
                                               << QStringList{"value2", "other", "selectedValue"};
    }
    void renameMovesTheKeyToTheEnd()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allow);
        QFETCH(QStringList, keys);
        const Json before = mappingTable({"value1", "value2", "other"});
        const std::optional<Json> after = renameCustomValueMappingKey(before, QStringLiteral("value1"), typed, allow);
        // Settles the refused rows completely; the code below needs a table to look at.
        QCOMPARE(after.has_value(), !keys.isEmpty());
        if (!after)
            return;
        QCOMPARE(mappingKeysOf(*after), keys);
        // The value goes along; the given table stays as it was.
        QCOMPARE(after->back(), Json("value1-value"));
        QCOMPARE(mappingKeysOf(before), (QStringList{"value1", "value2", "other"}));
    }

    void nextKeys()
    {
        // Starting from an empty table, the free names are handed out as value1, then value2, each
        // with an empty text as value.
        Json t = Json::object();
        t = withNextCustomValueMapping(t);
        t = withNextCustomValueMapping(t);
        QCOMPARE(mappingKeysOf(t), (QStringList{"value1", "value2"}));
        QCOMPARE(t["value1"], Json(""));
        // Removing value1 frees its number. The next mapping takes it again but is added at the
        // end, so the order becomes value2, value1.
        t = withoutCustomValueMapping(t, QStringLiteral("value1"));
        t = withNextCustomValueMapping(t);
        QCOMPARE(mappingKeysOf(t), (QStringList{"value2", "value1"}));

        // The lowest free number wins: with value1 and value3 present it is value2, and once that
        // is filled the next is value4.
        const Json gaps = mappingTable({"value1", "value3"});
        QCOMPARE(nextCustomValueMappingKey(gaps), QStringLiteral("value2"));
        QCOMPARE(nextCustomValueMappingKey(withNextCustomValueMapping(gaps)), QStringLiteral("value4"));
        // A null Json is treated like an empty table, so a component without any mappings needs no
        // special case.
        QCOMPARE(nextCustomValueMappingKey(Json()), QStringLiteral("value1"));
        // Setting a value keeps the key's place; an absent key goes last; an
        // emptied value stays a mapping.
        Json set = withCustomValueMapping(mappingTable({"a", "b"}), QStringLiteral("a"), QString());
        QCOMPARE(mappingKeysOf(set), (QStringList{"a", "b"}));
        QCOMPARE(set["a"], Json(""));
        QCOMPARE(mappingKeysOf(withCustomValueMapping(set, QStringLiteral("c"), QStringLiteral("1"))),
                 (QStringList{"a", "b", "c"}));
        // A stored value need not be a string; numbers and booleans are turned into the text to
        // show.
        QCOMPARE(customValueMappingText(Json(3)), QStringLiteral("3"));
        QCOMPARE(customValueMappingText(Json(true)), QStringLiteral("true"));
    }

    void textRewrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("expected");
        // A match is the exact text {{zone}} with its braces. {{zone2}} is a longer name and {{
        // zone }} has blanks inside, so both stay, while each of the two exact matches is
        // replaced.
        QTest::newRow("twice, longer names and blanks untouched")
            << "A {{zone}} B {{zone}} {{zone2}} {{ zone }}" << "zone" << "A {{room}} B {{room}} {{zone2}} {{ zone }}";
        QTest::newRow("case sensitive") << "{{Zone}}" << "zone" << "{{Zone}}";
        // Here the old and the new name are both room, and the text must come back unchanged.
        QTest::newRow("same name") << "{{room}}" << "room" << "{{room}}";
        QTest::newRow("empty") << "" << "zone" << "";
    }
    void textRewrite()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, expected);
        QCOMPARE(rewriteCustomValuePlaceholderInText(text, from, QStringLiteral("room")), expected);
    }

    void commandRewrite()
    {
        // A typed payload: its kept text and its bytes follow the new name.
        const LayoutCommand typed = renameTcpCommand(QStringLiteral("c"), QStringLiteral("{{zone}}=1\\r\\n{{zone}} {{zone2}}"));
        const LayoutCommand renamed = rewriteLayoutCommandCustomValuePlaceholder(typed, QStringLiteral("zone"),
                                                                                QStringLiteral("room"));
        QCOMPARE(renamed.payloadString, QStringLiteral("{{room}}=1\r\n{{room}} {{zone2}}"));
        // The bytes must be derived from the new text. If payload kept the old bytes, the two
        // fields would describe different messages.
        QCOMPARE(renamed.payload, LayoutCommand::stringToHex(*renamed.payloadString));
        // Id and port stand for the fields a rename has no business with; the id above all, since
        // buttons and groups refer to the command by it.
        QCOMPARE(renamed.id, typed.id);
        QCOMPARE(renamed.port, typed.port);

        // Only the target holds it: the payload fields stay as they were.
        LayoutCommand http = LayoutCommand::custom(QStringLiteral("h"), QStringLiteral("H"), Protocol::http,
                                                   QStringLiteral("x"), PayloadFormat::string,
                                                   QStringLiteral("http://10.0.0.1/{{zone}}"), 80);
        // The advanced request is a text field of its own and is rewritten like the target. The
        // headers set below also contain {{zone}} and are expected back unchanged.
        http.httpAdvancedRequest = QStringLiteral("GET /{{zone}} HTTP/1.1");
        http.httpHeaders = Json{{"X-Zone", "{{zone}}"}};
        const LayoutCommand httpRenamed = rewriteLayoutCommandCustomValuePlaceholder(http, QStringLiteral("zone"),
                                                                                    QStringLiteral("room"));
        QCOMPARE(httpRenamed.target, QStringLiteral("http://10.0.0.1/{{room}}"));
        QCOMPARE(httpRenamed.httpAdvancedRequest, QStringLiteral("GET /{{room}} HTTP/1.1"));
        // The payload "x" has no placeholder, so its bytes and its text must be exactly those of
        // the original command.
        QCOMPARE(httpRenamed.payload, http.payload);
        QCOMPARE(httpRenamed.payloadString, http.payloadString);
        QCOMPARE(httpRenamed.httpHeaders, http.httpHeaders);

        // Bytes only: 0x80-0xFF and a literal backslash-n stay byte for byte.
        LayoutCommand binary;
        binary.id = QStringLiteral("bin");
        binary.payloadFormat = PayloadFormat::hex;
        // The explicit length counts 3 high bytes, 2 for the backslash and n, 8 for {{zone}} and 1
        // for the last byte: 14. {{room}} is equally long, so the expected array has 14 bytes too.
        QByteArray bytes("\x80\xFF\xC3\\n{{zone}}\x01", 14);
        // Stores the bytes as upper case hex pairs with blanks between them, starting "80 FF C3 5C
        // 6E 7B 7B". The placeholder is not readable in this form and is found by its bytes.
        binary.payload = QString::fromLatin1(bytes.toHex(' ').toUpper());
        const LayoutCommand binaryRenamed = rewriteLayoutCommandCustomValuePlaceholder(binary, QStringLiteral("zone"),
                                                                                      QStringLiteral("room"));
        // A command that had bytes only must not gain a text. 0x80 and 0xFF are not valid UTF-8,
        // so a round trip through text could alter them.
        QCOMPARE(binaryRenamed.payloadString, std::nullopt);
        QCOMPARE(LayoutCommand::hexStringToBytes(binaryRenamed.payload), QByteArray("\x80\xFF\xC3\\n{{room}}\x01", 14));

        // Nothing to rename: the same command.
        QCOMPARE(rewriteLayoutCommandCustomValuePlaceholder(binary, QStringLiteral("other"), QStringLiteral("x")), binary);
        // Old and new name are equal, so the command must compare equal as a whole, even though it
        // contains the placeholder.
        QCOMPARE(rewriteLayoutCommandCustomValuePlaceholder(typed, QStringLiteral("zone"), QStringLiteral("zone")), typed);
    }

    void groupRewrite()
    {
        ButtonGroup group;
        group.id = QStringLiteral("g");
        // {{index}} stands next to {{zone}} to show that other placeholders in the same template
        // survive.
        group.commandTemplate = QStringLiteral("IN {{zone}} {{index}}");
        group.labelTemplate = QStringLiteral("Zone {{zone}}");
        group.target = QStringLiteral("10.0.0.{{zone}}");
        const ButtonGroup renamed = rewriteGroupCustomValuePlaceholder(group, QStringLiteral("zone"), QStringLiteral("room"));
        QCOMPARE(renamed.commandTemplate, QStringLiteral("IN {{room}} {{index}}"));
        QCOMPARE(renamed.labelTemplate, QStringLiteral("Zone {{room}}"));
        QCOMPARE(renamed.target, QStringLiteral("10.0.0.{{room}}"));
        // A group without a target must stay without one; the rewrite may not turn std::nullopt
        // into an empty text.
        group.target.reset();
        QCOMPARE(rewriteGroupCustomValuePlaceholder(group, QStringLiteral("zone"), QStringLiteral("room")).target,
                 std::nullopt);
    }

    // Which bound commands a rename rewrites, by who else uses them.
    void boundCommandRewrite_data()
    {
        // The setup lists steps separated by ", " that add users of c1 or c2 to the fixture. The
        // from column says who renames: the button b1, the group g, or b1 with c2 passed as an
        // explicit id.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("rewritten");
        QTest::addColumn<bool>("shared");
        // Without further setup b1 is the sole user of c1, so c1 is rewritten and nothing is
        // reported as left.
        QTest::newRow("used by this button only") << "" << "button" << QStringList{"c1"} << false;
        QTest::newRow("second button") << "b2 command c1" << "button" << QStringList{} << true;
        // b1 is bound to both commands and b2 uses both as well, so neither may change. The single
        // flag covers any number of commands left alone.
        QTest::newRow("second button, two shared commands")
            << "b2 command c1, b1 override c2, b2 override c2" << "button" << QStringList{} << true;
        // b1 is a member of g, so its override to the same c2 does not count as a foreign use when
        // the group itself is edited.
        QTest::newRow("group shares it, member override: from the group")
            << "group c2, b1 override c2" << "group" << QStringList{"c2"} << false;
        // Seen from b1 the same setup splits: c1 belongs to b1 alone and is rewritten, while c2
        // also serves the group and stays. One call can thus both rewrite and report a command
        // left.
        QTest::newRow("group shares it, member override: from the member")
            << "group c2, b1 override c2" << "button" << QStringList{"c1"} << true;
        QTest::newRow("only the edited group shares it") << "group c2" << "group" << QStringList{"c2"} << false;
        QTest::newRow("a group shares it, seen from a component")
            << "group c2, b1 override c2" << "button ids c2" << QStringList{} << true;
        // b1 does not refer to c2 here. Having no other user is not enough: the edited component
        // must use the command itself, or it is left and reported.
        QTest::newRow("nothing refers to it, from a component") << "" << "button ids c2" << QStringList{} << true;
        QTest::newRow("used by a macro step") << "macro c1" << "button" << QStringList{} << true;
        QTest::newRow("used by a popup item") << "popup c1" << "button" << QStringList{} << true;
        QTest::newRow("used by a tap action") << "tap c1" << "button" << QStringList{} << true;
        QTest::newRow("another command's re-authentication") << "reauth c1" << "button" << QStringList{} << true;
        // The group is the one being edited, but the macro is a further user of c2, so the command
        // stays.
        QTest::newRow("a group's macro step") << "group c2, macro c2" << "group" << QStringList{} << true;
    }
    void boundCommandRewrite()
    {
        QFETCH(QString, setup);
        QFETCH(QString, from);
        QFETCH(QStringList, rewritten);
        QFETCH(bool, shared);
        RenameFixture l;
        for (const QString &step : setup.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            // The first word picks the user to set up. Steps for a button have three words with
            // the command id last ("b1 override c2"); the others have two ("group c2").
            const QStringList w = step.split(u' ');
            if (w[0] == u"b2" && w[1] == u"command")
                l.b2->commandId = w[2];
            else if (w[1] == u"override")
                (w[0] == u"b1" ? l.b1 : l.b2)->overrideCommandId = w[2];
            else if (w[0] == u"group")
                l.storedGroup().sharedCommandId = w[1];
            else if (w[0] == u"macro") {
                LayoutMacro macro;
                macro.id = QStringLiteral("m");
                MacroStep loop;
                MacroStep inner;
                inner.commandId = w[1];
                // The command sits in the body of an outer step that has no command itself, so the
                // search for users has to descend into nested steps.
                loop.bodySteps = QList<MacroStep>{inner};
                macro.steps << loop;
                l.model.macros << macro;
            } else if (w[0] == u"popup") {
                auto menu = std::make_shared<PopupMenuComponent>(QStringLiteral("pm"), QStringLiteral("Menu"), 0, 0, 80, 40);
                LayoutActionItem item(QStringLiteral("One"));
                // Popup items and tap actions both hold their command in a LayoutActionItem, one
                // reached through a menu, the other through a stream component.
                item.commandId = w[1];
                menu->items = {item};
                l.model.pages.first()->components << menu;
            } else if (w[0] == u"tap") {
                auto stream = std::make_shared<RTSPComponent>(QStringLiteral("st"), StreamUrlMap{}, 0, 0, 160, 90);
                LayoutActionItem item(QStringLiteral("Tap"));
                item.commandId = w[1];
                stream->tapActions = {item};
                l.model.pages.first()->components << stream;
            } else if (w[0] == u"reauth") {
                LayoutCommand login = renameTcpCommand(QStringLiteral("c9"), QStringLiteral("x"));
                // c9 has the payload "x" without a placeholder, so its reference to c1 for
                // re-authentication is all that ties the two together.
                login.reauthCommandId = w[1];
                l.model.commands << login;
            }
        }
        // Copied after the setup steps have run, so that it carries the shared command id a
        // "group" step may have set.
        const ButtonGroup group = l.storedGroup();
        // Either the component or the group is passed and the other is null. With std::nullopt for
        // the ids, the commands are taken from whoever is edited; an explicit list replaces them,
        // so in the c2 case b1's own c1 is not considered.
        PlaceholderRenameRewrite result;
        if (from == u"group")
            result = rewriteBoundCommandsOnPlaceholderRename(l.model, QStringLiteral("zone"), QStringLiteral("room"),
                                                             std::nullopt, nullptr, &group);
        else if (from == u"button ids c2")
            result = rewriteBoundCommandsOnPlaceholderRename(l.model, QStringLiteral("zone"), QStringLiteral("room"),
                                                             OptionalTexts{QStringLiteral("c2")}, l.b1.get(), nullptr);
        else
            result = rewriteBoundCommandsOnPlaceholderRename(l.model, QStringLiteral("zone"), QStringLiteral("room"),
                                                             std::nullopt, l.b1.get(), nullptr);
        QStringList ids;
        for (const LayoutCommand &c : result.commands) {
            ids << c.id;
            // Being listed is not enough; the returned command must really hold the new name in
            // its text.
            QVERIFY(c.payloadString->contains(QStringLiteral("{{room}}")));
        }
        QCOMPARE(ids, rewritten);
        QCOMPARE(result.sharedCommandLeft, shared);
    }

    void referencesAndBindings()
    {
        auto b = renameButton(QStringLiteral("b"), QStringLiteral("c1"), QStringLiteral("c2"));
        QVERIFY(componentReferencesCommand(*b, QStringLiteral("c2")));
        QVERIFY(!componentReferencesCommand(*b, QStringLiteral("c3")));
        // An empty id refers to nothing, so it cannot match a component by accident.
        QVERIFY(!componentReferencesCommand(*b, QString()));
        // The command comes first, the override second, and both are candidates for a rewrite.
        QCOMPARE(boundCommandIdsForCustomValueRename(*b), (OptionalTexts{QStringLiteral("c1"), QStringLiteral("c2")}));
        // A toggle has one command slot per state. The first is unset here, so the search must go
        // past an empty slot to find c5.
        ToggleButtonComponent toggle(QStringLiteral("t"), {"A", "B"}, {"a", "b"},
                                     OptionalTexts{std::nullopt, QStringLiteral("c5")});
        QVERIFY(componentReferencesCommand(toggle, QStringLiteral("c5")));
        PopupMenuComponent menu(QStringLiteral("pm"), QStringLiteral("Menu"), 0, 0, 10, 10);
        // A popup menu has no command of its own to offer here, so a rename that starts from it
        // finds nothing to rewrite.
        QVERIFY(boundCommandIdsForCustomValueRename(menu).isEmpty());
        RenameFixture l;
        // The three checks cover an empty id, which is refused; c1 asked for by its sole user b1,
        // which is allowed; and c1 asked for by b2, which is refused because b1 uses it and b2
        // does not.
        QVERIFY(!canSafelyRewriteLayoutCommand(l.model, QString(), l.b1.get(), nullptr));
        QVERIFY(canSafelyRewriteLayoutCommand(l.model, QStringLiteral("c1"), l.b1.get(), nullptr));
        QVERIFY(!canSafelyRewriteLayoutCommand(l.model, QStringLiteral("c1"), l.b2.get(), nullptr));
        // Same names: nothing at all.
        const auto same = rewriteBoundCommandsOnPlaceholderRename(l.model, QStringLiteral("zone"), QStringLiteral("zone"),
                                                                  std::nullopt, l.b1.get(), nullptr);
        // Equal names end the call early in effect: no command is returned, and the flag stays
        // false because nothing had to be left behind.
        QVERIFY(same.commands.isEmpty());
        QVERIFY(!same.sharedCommandLeft);
    }
};

// No GUI application is started, although the tests build components; they are used as plain data.
QTEST_GUILESS_MAIN(PropertyPanelCustomValueMappingsTest)
#include "tst_property_panel_custom_value_mappings.moc"
