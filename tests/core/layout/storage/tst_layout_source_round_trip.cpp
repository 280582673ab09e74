// A stored layout read into the model and written back is the text it was,
// byte for byte: the design fixtures and the fuzz corpus that read whole, and
// a layout the program wrote, also with its keys in another order, keys a
// later version added and whole numbers where the model keeps reals. An edit
// changes only what it edits; what the program adds is written as ever, and
// an object that lacks keys is completed, keeping what no reader knows.
#include "core/layout/model/button_component.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/text_component.h"
#include "core/layout/storage/layout_serializer.h"
#include "layout_fixture_files.h"

#include <QtTest>
#include <cmath>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// A layout as the program writes it: a page of buttons, a text and a slider,
// with a variable, a command, a macro and a group.
Json programWrittenLayout()
{
    LayoutModel model = LayoutModel::empty();
    model.name = QStringLiteral("Hall");
    auto button = std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral("Go"), 10, 20, 100, 40);
    button->commandId = QStringLiteral("c1");
    button->borderRadius = 8;
    model.pages.first()->components.append(button);
    model.pages.first()->components.append(std::make_shared<TextComponent>(QStringLiteral("t1"), QStringLiteral("Hall"), 0, 100, 200, 40));
    model.pages.first()->canvasWidth = 1280;
    model.commands.append(LayoutCommand::custom(QStringLiteral("c1"), QStringLiteral("Ping"), Protocol::tcp,
                                                QStringLiteral("PING"), PayloadFormat::string,
                                                QStringLiteral("10.0.0.1"), 23));
    model.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v1"), QStringLiteral("Level"),
                                                            VariableType::number, Json(5)));
    model.macros.append(LayoutMacro::fromJson(parseJson(R"({"id":"m1","name":"Start","steps":[]})")));
    ButtonGroup group;
    group.id = QStringLiteral("notes");
    group.name = QStringLiteral("Notes");
    group.componentIds = {QStringLiteral("t1")};
    model.addGroup(group);
    model.lastModifiedEpochMs = 1700000000123;
    Json tree = model.toJson();
    model.dispose();
    return tree;
}

// Whole reals as integers, the keys of every object in reverse order and a
// key no reader knows in the middle, as another writer might leave them.
Json reshapedSourceJson(const Json &value, int depth = 0)
{
    if (value.is_number_float() && value.get<double>() == std::trunc(value.get<double>()))
        return Json(qint64(value.get<double>()));
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json &entry : value)
            list.push_back(reshapedSourceJson(entry, depth + 1));
        return list;
    }
    if (!value.is_object() || depth > 3)
        return value;
    Json object = Json::object();
    const auto &members = value.get_ref<const Json::object_t &>();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        object[it->first] = reshapedSourceJson(it->second, depth + 1);
        if (object.size() == members.size() / 2)
            object["laterVersionKey"] = Json{{"depth", depth}, {"list", Json::array({1, 2.5, "x"})}};
    }
    return object;
}

// The layout the agent's client tests store: one the program wrote, with a
// text component and a group added by hand as an agent adds them.
Json agentClientLayout()
{
    LayoutModel model = LayoutModel::empty();
    model.name = QStringLiteral("Hall");
    auto button = std::make_shared<ButtonComponent>(QStringLiteral("btn-scene"), QStringLiteral("Scene"), 0, 0, 120, 48);
    button->commandId = QStringLiteral("scene");
    model.pages.first()->components.append(button);
    Json tree = model.toJson();
    model.dispose();
    tree["pages"][0]["components"].push_back(
        Json{{"id", "note"}, {"type", "text"}, {"text", "Hall"}, {"x", 0}, {"y", 100}, {"width", 200}, {"height", 40}});
    tree["buttonGroups"] = Json::array({Json{{"id", "notes"}, {"name", "Notes"}, {"componentIds", Json::array({"note"})},
                                             {"commandTemplate", ""}, {"indexMappings", Json::array()}}});
    return tree;
}

QList<QPair<QString, Json>> fixtureSourceLayouts()
{
    QList<QPair<QString, Json>> layouts{{QStringLiteral("program-written"), programWrittenLayout()},
                                        {QStringLiteral("reshaped"), reshapedSourceJson(programWrittenLayout())}};
    layouts += test::layoutFixtureFiles();
    return layouts;
}

// Whether the object holds every key of the one written for it.
bool holdsWrittenKeys(const Json &source, const Json &written)
{
    for (auto it = written.begin(); it != written.end(); ++it)
        if (!source.contains(it.key()))
            return false;
    return true;
}

// Whether every part of the layout reads as it stands, and nothing is added
// to it: the strict reader takes it, invents no page for it and fills in no
// key of the layout, a page or a component.
bool readsWhole(const Json &layout)
{
    if (!layout.is_object() || !layout.value("pages", Json()).is_array() || layout["pages"].empty())
        return false;
    try {
        LayoutModel model = LayoutSerializer::deserialize(layout);
        const Json written = model.toJson();
        model.dispose();
        bool whole = holdsWrittenKeys(layout, written) && layout["pages"].size() == written["pages"].size();
        for (size_t p = 0; whole && p < written["pages"].size(); ++p) {
            const Json &page = layout["pages"][p];
            whole = holdsWrittenKeys(page, written["pages"][p]);
            for (size_t c = 0; whole && c < written["pages"][p]["components"].size(); ++c)
                whole = holdsWrittenKeys(page["components"][c], written["pages"][p]["components"][c]);
        }
        return whole;
    } catch (const std::exception &) {
        return false;
    }
}

QString writtenAfterRead(const Json &layout, bool lenient, int indent)
{
    LayoutModel model = lenient ? deserializeStrictThenLenient(layout) : LayoutSerializer::deserialize(layout);
    const QString text = indent < 0 ? toJsonText(model.toJson()) : LayoutSerializer::exportToJsonString(model);
    model.dispose();
    return text;
}

// Layouts whose text a writer could get wrong while the tree is right: odd
// keys and texts, number forms, nested keys no reader knows, lists in
// another order with unknown keys between them, and empty lists.
QList<QPair<QString, QByteArray>> textWriterSources()
{
    const QByteArray component = "{\"id\":\"b1\",\"type\":\"button\",\"text\":\"Go\","
                                 "\"x\":10,\"y\":20,\"width\":100,\"height\":40";
    return {
        {QStringLiteral("escapes"),
         "{\"version\":\"1.0.0\",\"name\":\"a\\\"b\\\\c\\n\\t\\u0001\\u001f/\","
         "\"pages\":[{\"id\":\"p\\\"1\",\"name\":\"tab\\there\",\"components\":["
             + component + ",\"we\\\"ird\\\\key\":\"\\r\\b\\f\"}]}]}"},
        {QStringLiteral("non-ascii"),
         "{\"version\":\"1.0.0\",\"name\":\"Salle été ✓ 𝄞\","
         "\"pages\":[{\"id\":\"p1\",\"name\":\"Ünter\",\"components\":["
             + component + ",\"note\":\"日本語 \\u00e9\\ud834\\udd1e\"}]}],\"ключ\":\"значение\"}"},
        {QStringLiteral("number forms"),
         "{\"version\":\"1.0.0\",\"pages\":[{\"id\":\"p1\",\"name\":\"P\",\"canvasWidth\":1e3,\"components\":["
             + component
             + ",\"a\":-0,\"b\":-0.0,\"c\":0.1,\"d\":18446744073709551615,\"e\":-9223372036854775808,"
               "\"f\":1.5e300,\"g\":1E-7}]}],\"lastModifiedEpochMs\":1700000000123,\"canvasHeight\":720}"},
        {QStringLiteral("nested unknown keys"),
         "{\"version\":\"1.0.0\",\"extra\":{\"a\":[{\"b\":{\"c\":[1,{\"d\":null}]}}]},"
         "\"pages\":[{\"id\":\"p1\",\"name\":\"P\",\"later\":{\"x\":[[],{}]},\"components\":["
             + component
             + ",\"style\":{\"k\":{\"l\":[true,false]}},\"more\":[{\"z\":1}]}]}],"
               "\"variables\":[{\"id\":\"v1\",\"name\":\"Level\",\"type\":\"number\",\"value\":5,"
               "\"unit\":{\"si\":\"dB\"}}]}"},
        {QStringLiteral("lists out of order"),
         "{\"commandFolders\":[],\"buttonGroups\":[],\"between\":1,"
         "\"macros\":[{\"id\":\"m1\",\"name\":\"Start\",\"steps\":[]}],\"pages\":[{\"components\":["
             + component
             + "}],\"name\":\"P\",\"id\":\"p1\",\"tail\":\"t\"}],\"variables\":[],\"version\":\"1.0.0\","
               "\"commands\":[]}"},
        {QStringLiteral("empty lists"),
         QByteArray("{\"version\":\"1.0.0\",\"name\":null,\"pages\":[{\"id\":\"p1\",\"name\":\"P\",\"components\":[]}],"
                    "\"variables\":[],\"commands\":[],\"macros\":[],\"buttonGroups\":[],\"commandFolders\":[],"
                    "\"commandOrder\":[],\"metadata\":{}}")},
    };
}

// The layout as a load reads it, damaged entries and all; an empty one for
// a layout that does not read.
LayoutModel readForWriting(const Json &layout)
{
    try {
        return deserializeStrictThenLenient(layout);
    } catch (const std::exception &) {
        return LayoutModel::empty();
    }
}

QString treeDumped(const LayoutModel &model)
{
    return QString::fromStdString(model.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The value changed as an edit might change it; null when there is no
// plain change to make.
Json editedValue(const Json &value)
{
    if (value.is_string())
        return value.get<std::string>() + "x";
    if (value.is_boolean())
        return !value.get<bool>();
    if (value.is_number_integer())
        return value.get<qint64>() + 1;
    if (value.is_number_float())
        return value.get<double>() + 0.5;
    return Json();
}

} // namespace

class TestLayoutSourceRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readAndWrittenIsTheInput_data()
    {
        QTest::addColumn<Json>("layout");
        int rows = 0;
        for (const auto &[name, layout] : fixtureSourceLayouts()) {
            if (!readsWhole(layout))
                continue;
            QTest::newRow(qPrintable(name)) << layout;
            ++rows;
        }
        QVERIFY(rows >= 2);
    }
    void readAndWrittenIsTheInput()
    {
        QFETCH(Json, layout);
        const QString compact = toJsonText(layout);
        QCOMPARE(writtenAfterRead(layout, false, -1), compact);
        QCOMPARE(writtenAfterRead(layout, true, -1), compact);
        QCOMPARE(writtenAfterRead(layout, false, 2), toJsonText(layout, 2));
        // A model read from the model's copy writes the same.
        LayoutModel model = LayoutSerializer::deserialize(layout);
        LayoutModel copy = LayoutSerializer::deserialize(model.toJson());
        QCOMPARE(toJsonText(copy.toJson()), compact);
        copy.dispose();
        model.dispose();
    }

    // What an edit changes is written as the model writes it; everything
    // else keeps its place and form.
    void editChangesOnlyWhatItEdits()
    {
        const Json source = reshapedSourceJson(programWrittenLayout());
        LayoutModel model = LayoutSerializer::deserialize(source);
        auto &button = dynamic_cast<ButtonComponent &>(*model.pages[0]->components[0]);
        button.text = QStringLiteral("Stop");
        button.x = 12.5;
        button.bold = true;
        button.borderRadius = 4;
        model.pages[0]->name = QStringLiteral("Front");
        model.commands[0].name = QStringLiteral("Ping all");
        model.buttonGroups[0].commandTemplate = QStringLiteral("NOTE {{in}}");
        auto added = std::make_shared<TextComponent>(QStringLiteral("t2"), QStringLiteral("New"));
        model.pages[0]->components.append(added);

        Json expected = source;
        Json &buttonJson = expected["pages"][0]["components"][0];
        buttonJson["text"] = "Stop";
        buttonJson["x"] = 12.5;
        buttonJson["borderRadius"] = 4.0;
        buttonJson["bold"] = true;
        expected["pages"][0]["name"] = "Front";
        expected["pages"][0]["components"].push_back(added->toJson());
        expected["commands"][0]["name"] = "Ping all";
        expected["buttonGroups"][0]["commandTemplate"] = "NOTE {{in}}";
        QCOMPARE(toJsonText(model.toJson()), toJsonText(expected));
        model.dispose();
    }

    // An object that lacks keys the model writes is completed as the model
    // writes it, and what no reader knows follows.
    void incompleteObjectIsCompletedKeepingUnknownKeys()
    {
        Json source = agentClientLayout();
        Json &note = source["pages"][0]["components"][1];
        note["wrap"] = "soft";
        LayoutModel model = LayoutSerializer::deserialize(source);
        Json expected = createComponentFromJson(note)->toJson();
        expected["wrap"] = "soft";
        QCOMPARE(toJsonText(model.toJson()["pages"][0]["components"][1]), toJsonText(expected));
        // The rest is the text it was.
        Json rest = model.toJson();
        rest["pages"][0]["components"][1] = note;
        QCOMPARE(toJsonText(rest["pages"]), toJsonText(source["pages"]));
        model.dispose();
    }
    // The text writer writes the tree's text, for layouts as read, edited
    // and completed.
    void textIsTheTreeDumped_data()
    {
        QTest::addColumn<Json>("layout");
        for (const auto &[name, layout] : fixtureSourceLayouts())
            if (layout.is_object())
                QTest::newRow(qPrintable(name)) << layout;
        QTest::newRow("reshaped agent layout") << reshapedSourceJson(agentClientLayout());
        for (const auto &[name, text] : textWriterSources())
            QTest::newRow(qPrintable(name)) << parseJson(text);
    }
    void textIsTheTreeDumped()
    {
        QFETCH(Json, layout);
        LayoutModel model = readForWriting(layout);
        QCOMPARE(QString::fromStdString(model.toText()), treeDumped(model));
        for (const PagePtr &page : model.pages) {
            page->name += QStringLiteral(" é\"");
            if (!page->components.isEmpty())
                page->components.first()->x += 0.5;
            page->components.append(std::make_shared<TextComponent>(QStringLiteral("t-new"), QStringLiteral("New")));
        }
        model.name = QStringLiteral("Edited");
        model.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v-new"), QStringLiteral("Added"),
                                                                VariableType::number, Json(-0.0)));
        QCOMPARE(QString::fromStdString(model.toText()), treeDumped(model));
        model.dispose();
    }
    // A text written once and written again after an edit of any one value
    // of a component, a variable, a command or a group shows the edit.
    void textFollowsEachEdit_data()
    {
        QTest::addColumn<Json>("layout");
        for (const auto &[name, layout] : fixtureSourceLayouts())
            if (layout.is_object())
                QTest::newRow(qPrintable(name)) << layout;
        QTest::newRow("reshaped agent layout") << reshapedSourceJson(agentClientLayout());
    }
    void textFollowsEachEdit()
    {
        QFETCH(Json, layout);
        LayoutModel model = readForWriting(layout);
        const std::string unedited = model.toText();
        QCOMPARE(QString::fromStdString(model.toText()), treeDumped(model));
        int edits = 0;
        for (const PagePtr &page : model.pages) {
            for (ComponentPtr &component : page->components) {
                const Json object = component->toJson();
                for (auto it = object.begin(); it != object.end(); ++it) {
                    const Json changed = editedValue(*it);
                    if (changed.is_null() || it.key() == "type")
                        continue;
                    Json editedObject = object;
                    editedObject[it.key()] = changed;
                    ComponentPtr edited;
                    try {
                        edited = createComponentFromJson(editedObject);
                    } catch (const std::exception &) {
                        continue;
                    }
                    // The same object edited: it keeps what it was read from.
                    edited->origin = component->origin;
                    const ComponentPtr kept = std::exchange(component, edited);
                    QCOMPARE(QString::fromStdString(model.toText()), treeDumped(model));
                    component = kept;
                    ++edits;
                }
            }
        }
        QCOMPARE(QString::fromStdString(model.toText()), QString::fromStdString(unedited));
        for (const auto &variable : model.variables) {
            variable->setValue(Json("edited"));
            variable->name += QStringLiteral(" edited");
            ++edits;
        }
        for (LayoutCommand &command : model.commands) {
            command.name += QStringLiteral(" edited");
            ++edits;
        }
        for (ButtonGroup &group : model.buttonGroups) {
            group.commandTemplate += QStringLiteral(" edited");
            ++edits;
        }
        for (const PagePtr &page : model.pages) {
            page->canvasWidth += 1;
            ++edits;
        }
        QCOMPARE(QString::fromStdString(model.toText()), treeDumped(model));
        QVERIFY(edits > 0);
        model.dispose();
    }
};

QTEST_GUILESS_MAIN(TestLayoutSourceRoundTrip)
#include "tst_layout_source_round_trip.moc"
