// The agent's component patch through the editor's typed edits: what the
// typed edit reports is written exactly as the component read from the
// patched object is, whatever the stored object held (number forms, keys no
// reader knows), and the kinds and keys it does not take are left to the
// patched object.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/operation_page.h"
#include "core/mcp/layout/component_edits.h"
#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/component_fields_typed.h"

#include <QtTest>

using namespace kelzo;

namespace {

// Stands in for the editor and records what a typed edit reports. Only single-component updates
// are accepted; the other two calls return false and leave no trace, so an edit sent that way
// would fail the size check in the test.
class TypedPatchCapture final : public layout::EditSink
{
public:
    // Keeps the reported pointers themselves, not copies, so the test can compare their identity
    // with the stored component.
    QList<layout::ComponentPtr> reported;
    bool componentUpdated(layout::ComponentPtr component) override
    {
        reported << component;
        return true;
    }
    bool componentsUpdated(QList<layout::ComponentPtr>) override { return false; }
    bool groupUpdated(layout::ButtonGroup) override { return false; }
};

// The stored component as a layout read gives it: it remembers the object.
layout::ComponentPtr typedCaseStored(const QByteArray &text)
{
    // The document is held by a shared_ptr because the origin set below refers to an object inside
    // it and is used after this function returns.
    const auto document = std::make_shared<const Json>(parseJson(text));
    layout::ComponentPtr component = layout::createComponentFromJson(*document);
    component->origin = layout::JsonOrigin(document, *document);
    return component;
}

// Fills the table of stored object, agent patch and whether the patch is expected to be taken as a
// typed edit. Rows with false must be refused without reporting anything. The expected object is
// not listed, because the test works it out from the patch.
void typedPatchRows()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<bool>("typed");
    // The style and the custom values give later patches something to merge into. The row does not
    // spell out what becomes of legacyKey; the typed edit simply has to treat it as the patched
    // object does.
    const QByteArray button = R"({"id":"b","type":"button","x":0,"y":0,"width":90,"height":50,"text":"In 1",
        "commandId":"c1","customValueMappings":{"a":"1"},"style":{"elevation":1},"legacyKey":7,"bold":true})";
    QTest::newRow("button moved") << button << QByteArray(R"({"x":40})") << true;
    // Mixes number forms on purpose: text, integer and real. The final comparison is of text, so a
    // number written in another form would show up.
    QTest::newRow("button placed and stacked") << button << QByteArray(R"({"y":"12","width":120,"height":60.5,"zIndex":3})") << true;
    // This row and the next give the same key an object and then null, so adding to the stored
    // elevation and clearing the style are both covered.
    QTest::newRow("button style merged") << button << QByteArray(R"({"style":{"shadow":true}})") << true;
    QTest::newRow("button style cleared") << button << QByteArray(R"({"style":null})") << true;
    QTest::newRow("button label and look")
        << button << QByteArray(R"({"text":"Go","backgroundColor":"#112233","textColor":null,"fontSize":18,"bold":false,
                                   "italic":true,"labelOutline":true,"labelOutlineColor":4278190080})") << true;
    QTest::newRow("button bindings")
        << button << QByteArray(R"({"commandId":null,"macroId":"m1","variableId":"v1","selectionValue":3,
                                   "overrideCommandId":"c2","activeValue":"on","variableShowSelected":false})") << true;
    QTest::newRow("button shape, type, icon")
        << button << QByteArray(R"({"shape":"round","buttonType":"flat","icon":"58000","borderRadius":null,
                                   "activeColor":"#ff0000"})") << true;
    QTest::newRow("button text and font cleared") << button << QByteArray(R"({"text":null,"fontSize":null})") << true;
    QTest::newRow("button custom values merged") << button << QByteArray(R"({"customValueMappings":{"b":"2"}})") << true;
    // A single key that the typed edit does not take is enough to leave the patch to the patched
    // object.
    QTest::newRow("button group index") << button << QByteArray(R"({"groupIndexValues":{"index":2}})") << false;
    // The stored colour is a plain integer, 4281558732, which is 0xFF3366CC, while the patch below
    // gives its colour as hex text.
    const QByteArray text = R"({"id":"t","type":"text","x":10,"y":10,"width":200,"height":30,"text":"Hello",
        "color":4281558732,"alignment":"left","fontSize":14})";
    QTest::newRow("text look")
        << text << QByteArray(R"({"text":"Hi","color":"#336699","alignment":"middle","fontSize":null,"strikethrough":true,
                                 "borderColor":4278190080,"backgroundColor":null,"underline":true})") << true;
    QTest::newRow("text binding") << text << QByteArray(R"({"variableId":"v2","bold":true,"italic":true})") << true;
    // Later rows pick entries by index, for example 0 for the slider and 8 for the page jump
    // dropdown. Add new kinds at the end, or those rows will pair a patch with the wrong object.
    const std::pair<const char *, const char *> placedOnly[] = {
        {"slider", R"({"id":"s","type":"slider","x":0,"y":0,"width":300,"height":40,"min":0,"max":10,"label":"Vol"})"},
        {"dropdown", R"({"id":"d","type":"dropdown","x":0,"y":0,"width":200,"height":40,"options":["1","2"],"displayLabels":["One","Two"]})"},
        {"dropdownWithLabel", R"({"id":"dl","type":"dropdownWithLabel","x":0,"y":0,"width":200,"height":40,"label":"In","options":["1"]})"},
        {"radioGroup", R"({"id":"r","type":"radioGroup","x":0,"y":0,"width":200,"height":90,"options":["A","B","C"],"variableId":"r"})"},
        {"toggleGroup", R"({"id":"tg","type":"toggleGroup","x":0,"y":0,"width":200,"height":40,"labels":["A"]})"},
        {"popupMenu", R"({"id":"pm","type":"popupMenu","x":0,"y":0,"width":120,"height":40,"label":"More",
                          "items":[{"label":"One","commandId":"c1"}]})"},
        {"pageJumpButton", R"({"id":"pj","type":"pageJumpButton","x":0,"y":0,"width":120,"height":40,"targetPageId":"p2"})"},
        {"devicePanelButton", R"({"id":"dp","type":"devicePanelButton","x":0,"y":0,"width":120,"height":40,"targetDeviceId":4})"},
        {"pageJumpDropdown", R"({"id":"pd","type":"pageJumpDropdown","x":0,"y":0,"width":120,"height":40,"pageIds":["p1"]})"},
    };
    // Every kind in the list gets the same small move, with y and width left out, so the values
    // not given must come from the stored object.
    for (const auto &[kind, object] : placedOnly)
        QTest::addRow("%s moved", kind) << QByteArray(object) << QByteArray(R"({"x":25,"height":44})") << true;
    QTest::newRow("page jump target and look")
        << QByteArray(placedOnly[6].second)
        << QByteArray(R"({"targetPageId":null,"macroId":"m2","text":"Next","icon":58001,"buttonType":"outlined","shape":"rect",
                         "borderRadius":9,"textColor":"#00ff00","bold":true,"fontSize":"20"})") << true;
    QTest::newRow("device panel target and look")
        << QByteArray(placedOnly[7].second)
        << QByteArray(R"({"targetDeviceId":"7","text":null,"backgroundColor":null,"labelOutline":true,"underline":true})") << true;
    QTest::newRow("device panel cleared") << QByteArray(placedOnly[7].second) << QByteArray(R"({"targetDeviceId":null})") << true;
    // The choices grow from two to three while the stored labels are cleared in the same patch, so
    // the labels cannot simply be carried over from the old choices.
    QTest::newRow("dropdown choices and bindings")
        << QByteArray(placedOnly[1].second)
        << QByteArray(R"({"options":"a|b|c","displayLabels":null,"commandId":"c3","variableId":null,
                         "customValueMappings":{"port":"2"},"overrideCommandId":"c4"})") << true;
    QTest::newRow("labelled dropdown choices and look")
        << QByteArray(placedOnly[2].second)
        << QByteArray(R"({"label":"Out","options":["1","2"],"displayLabels":["One","Two"],"labelColor":"#fff","valueColor":null,
                         "backgroundColor":4278190080,"shape":"roundRect","borderRadius":6,"fontSize":16,"bold":true,
                         "labelOutline":true,"labelOutlineColor":4278190080,"macroId":"m1","commandId":null})") << true;
    // The stored group has one segment, and these patches give lists whose lengths disagree with
    // it or with each other, such as two labels with three values. Both paths must settle the
    // segment count alike. The last one uses stateLabels, which stands for labels on this kind.
    const char *toggleSegments[][2] = {{"one label", R"({"labels":["Only"]})"},
                                       {"more values than labels", R"({"labels":"L|R","stateValues":["a","b","c"]})"},
                                       {"commands and binding", R"({"selectCommandIds":["c1",null,"none"],"variableId":null,
                                                                   "customValueMappings":{"x":"1"}})"},
                                       {"segments from the other kind's key", R"({"stateLabels":["A","B","C","D"]})"}};
    for (const auto &[name, given] : toggleSegments)
        QTest::addRow("toggle group %s", name) << QByteArray(placedOnly[4].second) << QByteArray(given) << true;
    QTest::newRow("pop-up menu items and look")
        << QByteArray(placedOnly[5].second)
        << QByteArray(R"({"items":[{"label":"Two","commandId":"c2"}],"label":null,
                         "backgroundColor":"#202020","textColor":"#ffffff","fontSize":13,"italic":true,"labelOutline":true})") << true;
    // The patch says title where the stored object says label, so it relies on the keys being read
    // after normalising.
    QTest::newRow("pop-up menu relabelled") << QByteArray(placedOnly[5].second) << QByteArray(R"({"title":"Extras"})") << true;
    QTest::newRow("radio choices and look")
        << QByteArray(placedOnly[3].second)
        << QByteArray(R"({"options":["A","B"],"shape":"circle","backgroundColor":"#123456","borderRadius":2,"orientation":"vertical",
                         "commandId":"c1","macroId":null,"customValueMappings":{"k":"v"}})") << true;
    // Four options arrive with a single value, so the lists differ in length and the typed edit
    // must fill or leave the gap as the reader does.
    QTest::newRow("radio values") << QByteArray(placedOnly[3].second)
                                  << QByteArray(R"({"options":"x|y|z|w","optionValues":["1"],"variableId":"r2"})") << true;
    QTest::newRow("page jump dropdown pages and label")
        << QByteArray(placedOnly[8].second) << QByteArray(R"({"pageIds":[],"label":null,"macroId":"m1"})") << true;
    QTest::newRow("page jump dropdown relabelled")
        << QByteArray(placedOnly[8].second) << QByteArray(R"({"pageIds":"p1,p2","title":"Go to"})") << true;
    // Covers a maximum given as text, levels given as a comma list and a cleared label, next to
    // plain values. Here vertical is false, which is taken.
    QTest::newRow("slider range and look")
        << QByteArray(placedOnly[0].second)
        << QByteArray(R"({"min":2,"max":"50","step":0.5,"label":null,"suffix":" dB","valueDecimals":1,"showValue":false,
                         "liveCommandDebounceMs":20,"valueMode":"steps","levels":"a,b","curveType":"sqrt","thumbColor":"#ff00ff",
                         "labelColor":null,"borderRadius":3,"vertical":false,"commandId":"c1","commandOnDragEnd":false})") << true;
    QTest::newRow("slider label") << QByteArray(placedOnly[0].second) << QByteArray(R"({"label":"Level"})") << true;
    // The same key with the value true is not taken, so whether a slider patch is typed can depend
    // on the value and not just on the key.
    QTest::newRow("slider turned") << QByteArray(placedOnly[0].second) << QByteArray(R"({"vertical":true})") << false;
    QTest::newRow("slider label emptied") << QByteArray(placedOnly[0].second) << QByteArray(R"({"label":""})") << false;
    // For this kind even a plain move is left to the patched object, unlike the same sort of patch
    // for the kinds above.
    QTest::newRow("toggle button moved")
        << QByteArray(R"({"id":"tb","type":"toggleButton","x":0,"y":0,"width":100,"height":40,"stateLabels":["Off","On"]})")
        << QByteArray(R"({"x":5})") << false;
    // Pictures and streams are taken for placement and style only. Two of them store
    // lockAspectRatio, so a patch that gives a width without a height also checks that both paths
    // leave the same height.
    const char *pictures[][2] = {
        {"image", R"({"id":"i","type":"image","x":0,"y":0,"width":100,"height":100,"imagePath":"logo.png"})"},
        {"local image", R"({"id":"i","type":"image","x":0,"y":0,"width":100,"height":100,"imagePath":"kv2local:ab12",
                            "imageSource":"asset","lockAspectRatio":true,"aspectRatio":2})"},
        {"online image", R"({"id":"i","type":"image","x":0,"y":0,"width":100,"height":100,"imagePath":"https:\/\/x.test/a.png",
                             "imageSource":"online","style":{"radius":4}})"},
        {"stream", R"({"id":"v","type":"rtsp","x":0,"y":0,"width":320,"height":180,"streamUrlByValue":{"0":"rtsp:\/\/cam/1"},
                       "lockAspectRatio":true})"}};
    for (const auto &[name, object] : pictures)
        QTest::addRow("%s placed", name) << QByteArray(object) << QByteArray(R"({"x":5,"width":"150","style":{"k":1}})") << true;
    // A field that belongs to the image itself falls outside that, so the patch is refused.
    QTest::newRow("image own field") << QByteArray(pictures[0][1]) << QByteArray(R"({"fit":"stretch"})") << false;
}

} // namespace

class TestMcpComponentFieldsTyped : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedPatchWritesAsThePatchedObject_data() { typedPatchRows(); }
    void typedPatchWritesAsThePatchedObject()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, patch);
        QFETCH(bool, typed);
        const layout::ComponentPtr current = typedCaseStored(stored);
        // Kept as text before anything runs, because the stored component is shared by pointer and
        // a later change to it would otherwise go unseen.
        const std::string before = current->toJson().dump();
        // The patched object as the update tool makes and checks it.
        Json given = parseJson(patch);
        // These are the keys as the agent wrote them; the normaliser uses them to limit itself to
        // what was given.
        QStringList keys;
        for (const auto &[key, value] : given.items())
            keys << QString::fromStdString(key);
        prepareComponentFields(given, current->type, keys);
        // The patch goes onto a fresh Json written from the component, so building the expected
        // result does not touch the stored one.
        Json patched = current->toJson();
        applyComponentPatch(patched, given);
        // A returned message would mean the row describes a component the update tool turns away,
        // and comparing the two paths would then prove nothing.
        QVERIFY(!validateComponentJson(patched));
        QStringList patchedKeys;
        // Read again because the normaliser may have renamed, added or dropped keys. The typed
        // edit needs the names as they now stand in the patched object.
        for (const auto &[key, value] : given.items())
            patchedKeys << QString::fromStdString(key);
        // Going through the factory and back gives the form a reader would write. Comparing dumps
        // is stricter than comparing values: 1 and 1.0 are equal as Json but differ as text.
        const std::string expected = layout::createComponentFromJson(patched)->toJson().dump();

        TypedPatchCapture sink;
        // The values come from the whole patched object, while patchedKeys tells the typed edit
        // which of them the agent changed.
        QCOMPARE(reportTypedComponentPatch(current, patched, patchedKeys, sink), typed);
        if (!typed) {
            // A refusal has to come before any report; otherwise the caller would apply the patch
            // on top of a half-made edit.
            QVERIFY(sink.reported.isEmpty());
            return;
        }
        // A patch with many keys must still arrive as one update, not as one report per key.
        QCOMPARE(sink.reported.size(), 1);
        // Pointer identity is what counts here: the edit must report a new object, since other
        // holders share the stored one.
        QVERIFY(sink.reported.first() != current);
        // Uses the page's own writer rather than toJson, so the check covers what would be written
        // with the page.
        QCOMPARE(layout::OperationPage::writtenComponentJson(*sink.reported.first()).dump(), expected);
        // The stored component is left as it was.
        QCOMPARE(current->toJson().dump(), before);
    }
};

QTEST_GUILESS_MAIN(TestMcpComponentFieldsTyped)
#include "tst_mcp_component_fields_typed.moc"
