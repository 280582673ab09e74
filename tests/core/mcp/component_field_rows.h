/*
 * Supplies QtTest data tables for turning loosely written component JSON into the stored field
 * names and value types, and for accepting or refusing a component. Each function declares its
 * columns and then appends rows, so it has to run inside a test's data function, and the column
 * order must match the order of the streamed values. Components, fields and notes are held as JSON
 * text. A note is a pair of key and message, and the expected lists follow the order in which the
 * steps report, so reordering steps changes the tables even where the resulting fields stay the
 * same.
 */
#pragma once

// The rows of tst_mcp_component_fields, kept out of the test file: the
// meta-object compiler reads raw strings as plain ones.
#include "core/common/json.h"

#include <QtTest>
#include <utility>

namespace kelzo::test {

// Colours are 32-bit ARGB values held in 64 bits, so an opaque colour stays positive and -1 is
// free to mean that no colour was read. Short forms double each digit: "#1234" becomes 0x11223344,
// and "#123", having no alpha digit, becomes 0xFF112233.
inline void argbColours_dataRows()
{
    QTest::addColumn<QByteArray>("input");  // JSON
    QTest::addColumn<qint64>("expected");   // -1: absent
    const qint64 absent = -1;
    QTest::newRow("#RRGGBB") << QByteArray(R"("#3366CC")") << qint64(0xFF3366CC);
    QTest::newRow("0xAARRGGBB") << QByteArray(R"("0x803366CC")") << qint64(0x803366CC);
    QTest::newRow("#RGB") << QByteArray(R"("#123")") << qint64(0xFF112233);
    QTest::newRow("#ARGB") << QByteArray(R"("#1234")") << qint64(0x11223344);
    // Without a prefix the reading depends on the digits and their count. "abc" can only be hex
    // and is expanded, "112233" has six digits and is taken as hex, but "123" stays decimal 123.
    QTest::newRow("bare hex letters") << QByteArray(R"("abc")") << qint64(0xFFAABBCC);
    QTest::newRow("bare six digits") << QByteArray(R"("112233")") << qint64(0xFF112233);
    QTest::newRow("three decimal digits") << QByteArray(R"("123")") << qint64(123);
    QTest::newRow("decimal") << QByteArray(R"("4294967295")") << qint64(4294967295LL);
    // A negative decimal is kept as it is and not folded into the unsigned 32-bit range.
    QTest::newRow("signed decimal") << QByteArray(R"("-16777216")") << qint64(-16777216);
    QTest::newRow("padded short") << QByteArray(R"("  #FFF  ")") << qint64(0xFFFFFFFF);
    QTest::newRow("integer stays") << QByteArray("16711680") << qint64(16711680);
    QTest::newRow("real cut") << QByteArray("4278190080.0") << qint64(4278190080LL);
    // Wrong digit counts, colour names, a lone "#", booleans, null and a text that is not a number
    // all give no colour. The JSON text doubles as the row name.
    for (const char *bad : {R"("ff")", R"("#12345")", R"("red")", R"("#")", "true", "null", R"("NaN")"})
        QTest::newRow(bad) << QByteArray(bad) << absent;
}

// Each row gives the fields sent in, the fields expected back and the notes expected on the way.
// An empty knownType marks a whole component that carries its own type; otherwise the row is a
// patch, whose kind is given beside the fields.
inline void normaliser_dataRows()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("knownType");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("notes");
    // For whole components. An expected notes text of "[]" means the input must pass without any
    // remark. Notes that contain a closing bracket followed by a quote need the R"J( delimiter,
    // because that pair would end a plain raw string early.
    auto add = [](const char *name, const char *fields, const char *expected, const char *notes) {
        QTest::newRow(name) << QByteArray(fields) << QString() << QByteArray(expected) << QByteArray(notes);
    };
    // For patches, where neither the fields nor the result hold a type, so the rules that depend
    // on the kind must take it from this argument.
    auto patch = [](const char *name, const char *kind, const char *fields, const char *expected, const char *notes) {
        QTest::newRow(name) << QByteArray(fields) << QString::fromLatin1(kind) << QByteArray(expected) << QByteArray(notes);
    };
    // Alias rows.
    add("A1 stateLabels to labels", R"({"type":"toggleGroup","stateLabels":["x","y"]})",
        R"({"type":"toggleGroup","labels":["x","y"]})", R"J([["stateLabels","aliased to labels (toggleGroup segment titles)"]])J");
    // A value already under the proper key wins over its alias: "b" stays, "a" is discarded, and
    // the note says so.
    add("A1 labels already set", R"({"type":"toggleGroup","stateLabels":["a"],"labels":["b"]})",
        R"({"type":"toggleGroup","labels":["b"]})", R"J([["stateLabels","dropped — toggleGroup uses labels (already set)"]])J");
    patch("A1 as patch", "toggleGroup", R"({"stateLabels":["x"]})", R"({"labels":["x"]})",
          R"J([["stateLabels","aliased to labels (toggleGroup segment titles)"]])J");
    add("A2 labels to stateLabels", R"({"type":"toggleButton","labels":["Off","On"]})",
        R"({"type":"toggleButton","stateLabels":["Off","On"]})", R"J([["labels","aliased to stateLabels (toggleButton)"]])J");
    add("A3 edges to selectCommandIds", R"({"type":"toggleGroup","commandIdsOnEdge":["c1",null]})",
        R"({"type":"toggleGroup","selectCommandIds":["c1",null]})",
        R"J([["commandIdsOnEdge","aliased to selectCommandIds (toggleGroup)"]])J");
    // The text is split before the key is renamed, which is why the note names selectCommandIds,
    // the key as sent. "none" becomes null and keeps its slot.
    patch("A4 text slots then alias", "toggleButton", R"({"selectCommandIds":"a|none"})", R"({"commandIdsOnEdge":["a",null]})",
          R"([["selectCommandIds","coerced string to nullable id list"]])");
    add("A5 pageId", R"({"type":"pageJumpButton","pageId":"p2"})", R"({"type":"pageJumpButton","targetPageId":"p2"})",
        R"J([["pageId","aliased to targetPageId (pageJumpButton)"]])J");
    // Here the rename comes first and the conversion second, so the second note uses the new key.
    add("A6 deviceId then int", R"({"type":"devicePanelButton","deviceId":"12"})",
        R"({"type":"devicePanelButton","targetDeviceId":12})",
        R"J([["deviceId","aliased to targetDeviceId (devicePanelButton)"],["targetDeviceId","coerced string to int"]])J");
    // In a patch the renamed value keeps its text: "12" is not turned into 12 as it is in the
    // whole component above.
    patch("A6 as patch leaves the canonical key", "devicePanelButton", R"({"deviceId":"12"})", R"({"targetDeviceId":"12"})",
          R"J([["deviceId","aliased to targetDeviceId (devicePanelButton)"]])J");
    // The six-digit colour gains full alpha, 0xFF3366CC, which is 4281558732 in decimal. The patch
    // below renames the key but leaves the colour text alone.
    add("A7 foregroundColor on a button", R"({"type":"button","foregroundColor":"#3366CC"})",
        R"({"type":"button","textColor":4281558732})",
        R"J([["foregroundColor","aliased to textColor (button has no foregroundColor)"],["textColor","coerced color string to ARGB int"]])J");
    patch("A7 as patch", "button", R"({"foregroundColor":"#3366CC"})", R"({"textColor":"#3366CC"})",
          R"J([["foregroundColor","aliased to textColor (button has no foregroundColor)"]])J");
    add("A8 color on a popup menu", R"({"type":"popupMenu","color":4278190080})",
        R"({"type":"popupMenu","textColor":4278190080})", R"J([["color","aliased to textColor (popupMenu foreground field)"]])J");
    // Two aliases compete for one key. textColor is taken first and fills color, so
    // foregroundColor is dropped even though its value is already an integer; only then is "#FFF"
    // converted to 4294967295.
    add("A9 text foreground", R"({"type":"text","text":"","textColor":"#FFF","foregroundColor":5})",
        R"({"type":"text","text":"","color":4294967295})",
        R"J([["textColor","aliased to color (text foreground field)"],["foregroundColor","dropped — use color (already set)"],["color","coerced color string to ARGB int"]])J");
    add("A10 text to label", R"({"type":"slider","text":"Vol"})", R"({"type":"slider","label":"Vol"})",
        R"J([["text","aliased to label (slider title field)"]])J");
    add("A11 title on a slider", R"({"type":"slider","title":"Volume"})", R"({"type":"slider","label":"Volume"})",
        R"([["title","aliased to label"]])");
    // title is tried before name, so when both are present name finds text already filled.
    add("A11 title wins over name", R"({"type":"text","title":"A","name":"B"})", R"({"type":"text","text":"A"})",
        R"J([["title","aliased to text"],["name","dropped — use text (already set)"]])J");
    add("A11 title on a toggle button", R"({"type":"toggleButton","title":"X"})", R"({"type":"toggleButton"})",
        R"([["title","not honored for type \"toggleButton\""]])");
    // The target of title depends on the kind (label for a slider, text for a text), so without a
    // type there is nowhere to move it and it is dropped.
    add("A11 title without a type", R"({"title":"X"})", R"({})",
        R"J([["title","dropped — set type before title (aliases to text/label)"]])J");
    add("A12 suffix", R"({"type":"slider","suffix":"dB"})", R"({"type":"slider","valueSuffix":"dB"})",
        R"([["suffix","aliased to valueSuffix"]])");
    add("A13 displayLabel wrapped", R"({"type":"dropdown","options":["1"],"displayLabel":"One"})",
        R"({"type":"dropdown","options":["1"],"displayLabels":["One"]})", R"([["displayLabel","aliased to displayLabels"]])");
    // The word is matched without regard to case and turned into the flag of the kind: vertical
    // for a slider, horizontal for a radio group. Other kinds lose the key.
    add("A14 slider portrait", R"({"type":"slider","orientation":"Portrait"})", R"({"type":"slider","vertical":true})",
        R"([["orientation","aliased to vertical:true"]])");
    add("A14 radio row", R"({"type":"radioGroup","orientation":"row"})", R"({"type":"radioGroup","horizontal":true})",
        R"([["orientation","aliased to horizontal:true"]])");
    add("A14 elsewhere", R"({"type":"button","orientation":"vertical"})", R"({"type":"button"})",
        R"J([["orientation","dropped — use vertical (slider) or horizontal (radioGroup)"]])J");
    add("A15 gray", R"({"type":"image","gray":"yes"})", R"({"type":"image","grayscale":true})",
        R"([["gray","aliased to grayscale"]])");
    add("A15 grey elsewhere", R"({"type":"button","grey":true})", R"({"type":"button"})", R"([["grey","dropped — use grayscale"]])");
    add("A16 bg", R"({"type":"button","bg":"#000"})", R"({"type":"button","backgroundColor":4278190080})",
        R"([["bg","aliased to backgroundColor"],["backgroundColor","coerced color string to ARGB int"]])");
    add("A17 label colour", R"({"type":"dropdownWithLabel","textColor":"#fff","color":7})",
        R"({"type":"dropdownWithLabel","labelColor":4294967295})",
        R"J([["textColor","aliased to labelColor (dropdownWithLabel)"],["color","dropped — use labelColor (already set)"],["labelColor","coerced color string to ARGB int"]])J");
    // A single address becomes the entry for value "0" in the map. If a map is already set, as in
    // the next row, the address is dropped and not merged.
    add("A18 url", R"({"type":"rtsp","url":"rtsp://cam/1"})", R"({"type":"rtsp","streamUrlByValue":{"0":"rtsp://cam/1"}})",
        R"([["url","aliased to streamUrlByValue{\"0\": url}"]])");
    add("A18 map already set", R"({"type":"rtsp","streamUrlByValue":{"0":"a"},"streamUrl":"b"})",
        R"({"type":"rtsp","streamUrlByValue":{"0":"a"}})", R"J([["streamUrl","dropped — use streamUrlByValue (already set)"]])J");
    // A lone action is wrapped in a list, and the number 5 inside it becomes the text "5" without
    // a note of its own.
    add("A19 actions", R"({"type":"rtsp","actions":{"commandId":5}})", R"({"type":"rtsp","tapActions":[{"commandId":"5"}]})",
        R"J([["actions","aliased to tapActions (rtsp)"],["tapActions","coerced single action map to list"]])J");
    // Step groups.
    add("style hoisted", R"({"type":"button","style":{"fontSize":18,"elevation":2}})",
        R"({"type":"button","style":{"elevation":2},"fontSize":18})",
        R"J([["style.fontSize","hoisted to top-level fontSize (MCP colors/style are top-level)"]])J");
    // Compare the row above, where elevation stays behind and keeps the style object alive. Here
    // nothing is left in style, so the object itself goes, and the top-level false is not
    // overwritten.
    add("style under a set key", R"({"type":"button","bold":false,"style":{"bold":true}})", R"({"type":"button","bold":false})",
        R"([["style.bold","dropped from style — top-level bold already set"]])");
    add("font weight", R"({"type":"button","fontWeight":700})", R"({"type":"button","bold":true})",
        R"J([["fontWeight","aliased to bold (true)"]])J");
    // An unknown weight is dropped rather than read as false, so bold stays unset.
    add("font weight unknown", R"({"type":"button","fontWeight":"semibold"})", R"({"type":"button"})",
        R"J([["fontWeight","dropped — use bold bool (got semibold)"]])J");
    add("scalars to text", R"({"type":"button","commandId":12,"text":true})",
        R"({"type":"button","commandId":"12","text":"true"})", R"([["commandId","coerced to string"],["text","coerced to string"]])");
    // Each map entry becomes one key=value line, joined by a newline.
    add("mpv options map", R"({"type":"rtsp","mpvOptions":{"a":1,"b":"x"}})", R"({"type":"rtsp","mpvOptions":"a=1\nb=x"})",
        R"([["mpvOptions","coerced map to mpv options string"]])");
    // Blank pieces between commas vanish, so three pieces give two options. Slot texts differ:
    // there "none" must survive as null, since the position in the list says which state the
    // command belongs to.
    add("options text", R"({"type":"radioGroup","options":"a, ,b"})", R"({"type":"radioGroup","options":["a","b"]})",
        R"J([["options","coerced string to list (comma/pipe-separated or single value)"]])J");
    // Numbers become text, but a null element is kept as null.
    add("options elements", R"({"type":"radioGroup","options":[1,"b",null]})",
        R"({"type":"radioGroup","options":["1","b",null]})", R"([["options","coerced list elements to strings"]])");
    add("edge slots text", R"({"type":"toggleButton","commandIdsOnEdge":"cmd_a | none | cmd_b"})",
        R"({"type":"toggleButton","commandIdsOnEdge":["cmd_a",null,"cmd_b"]})",
        R"([["commandIdsOnEdge","coerced string to nullable id list"]])");
    // A blank inside a real list is left alone and draws no note; only text input is split and
    // reinterpreted.
    add("edge slots blank stays", R"({"type":"toggleButton","commandIdsOnEdge":["cmd_a",""]})",
        R"({"type":"toggleButton","commandIdsOnEdge":["cmd_a",""]})", "[]");
    add("textAlign on text", R"({"type":"text","text":"","textAlign":"Start"})", R"({"type":"text","text":"","alignment":"left"})",
        R"J([["textAlign","aliased to alignment (left|center|right)"],["alignment","normalized \"Start\" → \"left\""]])J");
    add("textAlign elsewhere", R"({"type":"button","textAlign":"left"})", R"({"type":"button"})",
        R"([["textAlign","not honored for type \"button\" — alignment alias is text-only"]])");
    // imageSource is filled in from the path without a note: an https address gives online, a
    // well-formed local reference gives local.
    add("image url", R"({"type":"image","url":"https://x/y.png"})",
        R"({"type":"image","imagePath":"https://x/y.png","imageSource":"online"})", R"J([["url","aliased to imagePath (image)"]])J");
    add("image local path", R"({"type":"image","path":"kv2local:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"})",
        R"({"type":"image","imagePath":"kv2local:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad","imageSource":"local"})",
        R"J([["path","aliased to imagePath (image)"]])J");
    // The prefix alone does not make a reference local. With "../x.png" after it the path is
    // treated as an ordinary asset.
    add("image path that only looks local", R"({"type":"image","path":"kv2local:../x.png"})",
        R"({"type":"image","imagePath":"kv2local:../x.png","imageSource":"asset"})",
        R"J([["path","aliased to imagePath (image)"]])J");
    // The word "left" means different things by kind: a text keeps "left", while an image needs
    // "centerLeft".
    add("image words", R"({"type":"image","alignment":"left","fit":"aspectFit","imageSource":"network"})",
        R"({"type":"image","alignment":"centerLeft","fit":"contain","imageSource":"online"})",
        R"J([["alignment","normalized \"left\" → \"centerLeft\" (image alignment; not text left|center|right)"],["fit","normalized \"aspectFit\" → \"contain\" (image fit)"],["imageSource","normalized \"network\" → \"online\""]])J");
    // Missing crop parts are filled so that the rectangle reaches the far edge: x 0.25 leaves a
    // width of 1 - 0.25 = 0.75, with y 0 and height 1.
    add("flat crop", R"({"type":"image","cropX":"0.25"})",
        R"({"type":"image","crop":{"x":0.25,"y":0.0,"width":0.75,"height":1.0}})", R"([["cropX","aliased to crop.x"]])");
    add("full-frame crop", R"({"type":"image","crop":{"x":0,"y":0,"width":1,"height":1}})", R"({"type":"image"})",
        R"([["crop","omitted — full-frame crop is default"]])");
    // A width of 0.00001 already counts as empty, so the test is against a small tolerance and not
    // against exact zero.
    add("empty crop", R"({"type":"image","crop":{"x":0.5,"width":0.00001}})", R"({"type":"image"})",
        R"([["crop","dropped — empty crop rect"]])");
    add("button words", R"({"type":"button","shape":"rounded","buttonType":"flat"})",
        R"({"type":"button","shape":"roundedRectangle","buttonType":"text"})",
        R"([["shape","normalized \"rounded\" → \"roundedRectangle\""],["buttonType","normalized \"flat\" → \"text\""]])");
    add("slider words", R"({"type":"slider","valueMode":"Steps","curveType":"sqrt"})",
        R"({"type":"slider","valueMode":"discrete","curveType":"squareRoot"})",
        R"([["valueMode","normalized \"Steps\" → \"discrete\""],["curveType","normalized \"sqrt\" → \"squareRoot\""]])");
    // Spaces around the digits are ignored. A name such as "home" in the next row cannot be
    // converted and the icon is dropped.
    add("icon text", R"({"type":"button","icon":" 62 "})", R"({"type":"button","icon":62})",
        R"([["icon","coerced string codePoint to int"]])");
    add("icon name", R"({"type":"button","icon":"home"})", R"({"type":"button"})",
        R"J([["icon","dropped — icon must be int codePoint (not a Material name)"]])J");
    add("opacity percent", R"({"type":"image","opacity":"50%"})", R"({"type":"image","opacity":0.5})",
        R"([["opacity","coerced percent string to 0–1"]])");
    add("opacity scale", R"({"type":"image","opacity":50})", R"({"type":"image","opacity":0.5})",
        R"([["opacity","coerced 0–100 scale to 0–1"]])");
    // Text without a percent sign is only turned into a number: "50" gives 50, while the number 50
    // in the row above is scaled to 0.5.
    add("opacity text", R"({"type":"image","opacity":"50"})", R"({"type":"image","opacity":50})",
        R"([["opacity","coerced string to number"]])");
    // The fraction of zIndex is cut, not rounded, so 2.7 gives 2. Its note comes before those for
    // x and width although x was sent first: notes follow the steps, not the input.
    add("numbers", R"({"type":"button","x":"10","zIndex":2.7,"width":"wide"})", R"({"type":"button","x":10,"zIndex":2})",
        R"([["zIndex","coerced to int"],["x","coerced string to number"],["width","dropped — width must be a number"]])");
    add("colours", R"({"type":"button","backgroundColor":4278190080.0,"textColor":"red"})",
        R"({"type":"button","backgroundColor":4278190080})",
        R"J([["backgroundColor","coerced to int ARGB"],["textColor","dropped — textColor must be ARGB int (or #RRGGBB / 0xAARRGGBB string)"]])J");
    // State colours are one entry per state, so a single value is wrapped in a list after
    // conversion; "#FF0000" becomes 0xFFFF0000, or 4294901760.
    add("state colours", R"({"type":"toggleButton","stateBackgroundArgb":"#FF0000"})",
        R"({"type":"toggleButton","stateBackgroundArgb":[4294901760]})",
        R"J([["stateBackgroundArgb","coerced to List<int?> of ARGB ints or nulls (hex strings converted, single value wrapped)"]])J");
    add("index values", R"({"type":"button","groupIndexValues":{"port":"3","row":2}})",
        R"({"type":"button","groupIndexValues":{"port":3,"row":2}})", R"([["groupIndexValues","coerced map values to int"]])");
    // A null index is valid and stays, with no note, while the text "3" above is converted.
    add("index values with a null", R"({"type":"button","groupIndexValues":{"row":2,"col":null}})",
        R"({"type":"button","groupIndexValues":{"row":2,"col":null}})", "[]");
    // Blank addresses are skipped, so only "a" gets an entry.
    add("stream list", R"({"type":"rtsp","streamUrls":["a",""]})", R"({"type":"rtsp","streamUrlByValue":{"0":"a"}})",
        R"([["streamUrls","aliased to streamUrlByValue"]])");
    add("booleans", R"({"type":"text","text":"","bold":"yes","italic":"maybe"})", R"({"type":"text","text":"","bold":true})",
        R"([["bold","coerced to bool"],["italic","dropped — italic must be a boolean"]])");
    // A text component must have text, so an empty one is added with a note. Other rows for this
    // kind send "text":"" so that this note does not appear among theirs.
    add("text defaulted", R"({"type":"text"})", R"({"type":"text","text":""})",
        R"J([["text","defaulted to empty string (text requires text)"]])J");
    add("unhonoured key", R"({"type":"button","foo":1})", R"({"type":"button"})",
        R"J([["foo","not honored for type \"button\" (see kelzo://kv2/layout-fields)"]])J");
    add("toggle button text", R"({"type":"toggleButton","text":"Go"})", R"({"type":"toggleButton"})",
        R"J([["text","toggleButton has no text — set stateLabels (default A/B/C)"]])J");
    patch("patch filters its own keys only", "button", R"({"foo":1,"x":5})", R"({"x":5})",
          R"J([["foo","not honored for type \"button\" (see kelzo://kv2/layout-fields)"]])J");
    // For a kind that is not known, foo is kept without a note, whereas a button loses it.
    // textAlign is still removed, because its alias applies to text alone.
    add("unknown kind", R"({"type":"fancy","textAlign":"left","foo":1})", R"({"type":"fancy","foo":1})",
        R"([["textAlign","not honored for type \"fancy\" — alignment alias is text-only"]])");
    // Texts that name no finite number never reach the layout.
    add("non-finite texts",
        R"({"type":"image","x":"NaN","y":"Infinity","width":"1e999","zIndex":"-Infinity","opacity":"1e999%","cropX":"NaN"})",
        R"({"type":"image"})",
        R"([["cropX","aliased to crop.x"],["opacity","dropped — opacity must be a number"],["zIndex","dropped — zIndex must be a number"],["x","dropped — x must be a number"],["y","dropped — y must be a number"],["width","dropped — width must be a number"]])");
    // A patch does convert values sent under their proper key: "0.5" becomes 0.5. "1e999" is too
    // large for a double and is dropped like "NaN".
    patch("non-finite texts as patch", "slider", R"({"min":"NaN","max":"1e999","step":"0.5"})", R"({"step":0.5})",
          R"([["min","dropped — min must be a number"],["max","dropped — max must be a number"],["step","coerced string to number"]])");
}

// Rows for settings that are well formed one by one but do not work together. The component column
// is a whole component, and the rows cover toggle buttons, with a plain button as the contrast.
inline void footguns_dataRows()
{
    QTest::addColumn<QByteArray>("component");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("notes");
    // Press and hold has two states, released and pressed, so the third label is cut with a note.
    // The missing values and command slots are then filled to the same length, "0" and "1" and two
    // nulls, without notes.
    QTest::newRow("press and hold truncates")
        << QByteArray(R"({"type":"toggleButton","pressAndHold":true,"stateLabels":["Off","On","Auto"]})")
        << QByteArray(R"({"type":"toggleButton","pressAndHold":true,"stateLabels":["Off","On"],"stateValues":["0","1"],"commandIdsOnEdge":[null,null]})")
        << QByteArray(R"([["stateLabels","pressAndHold requires exactly 2 states — truncated extras"]])");
    // Short lists are padded and long ones cut to two entries. The one label gains "Moving", the
    // one value gains "1", and the three foreground colours lose their last; none of this is
    // noted.
    QTest::newRow("press and hold pads")
        << QByteArray(R"({"type":"toggleButton","pressAndHold":true,"stateLabels":["Off"],"stateValues":["a"],"stateForegroundArgb":[1,2,3]})")
        << QByteArray(R"({"type":"toggleButton","pressAndHold":true,"stateLabels":["Off","Moving"],"stateValues":["a","1"],"stateForegroundArgb":[1,2],"commandIdsOnEdge":[null,null]})")
        << QByteArray("[]");
    // Only a boolean true switches press and hold on. With the text "true" the three labels stay,
    // but text and textColor are still removed, since that rule does not depend on the flag.
    QTest::newRow("text press and hold is no flag")
        << QByteArray(R"({"type":"toggleButton","pressAndHold":"true","text":"x","textColor":1,"stateLabels":["a","b","c"]})")
        << QByteArray(R"({"type":"toggleButton","pressAndHold":"true","stateLabels":["a","b","c"]})")
        << QByteArray(R"J([["text","toggleButton has no text — set stateLabels (default A/B/C)"],["textColor","toggleButton has no textColor — use foregroundColor / stateForegroundArgb"]])J");
    QTest::newRow("a button keeps its text")
        << QByteArray(R"({"type":"button","text":"x","textColor":1})") << QByteArray(R"({"type":"button","text":"x","textColor":1})")
        << QByteArray("[]");
}

// Each row expects the one message that is reported first, so rows with several mistakes also fix
// the order of the checks.
inline void validation_dataRows()
{
    QTest::addColumn<QByteArray>("component");
    QTest::addColumn<QString>("message");  // empty: passes
    // The messages list the kinds in exactly this order, so a kind added to the check must be
    // added here in the same place.
    const QString kinds = QStringLiteral("button, dropdown, dropdownWithLabel, radioGroup, toggleButton, toggleGroup, text, "
                                         "image, rtsp, slider, pageJumpButton, pageJumpDropdown, popupMenu, "
                                         "devicePanelButton, placeholder");
    const char *box = R"("x":0,"y":0,"width":10,"height":10)";
    // Adds a valid position and size to the given fields, so that a refusal can come only from the
    // fields under test. Rows about geometry write out the whole object instead.
    auto with = [&](const char *fields) { return "{" + QByteArray(fields) + "," + box + "}"; };
    QTest::newRow("numeric type") << with(R"("type":5)") << QStringLiteral("Component \"type\" must be one of: %1 (got: 5)").arg(kinds);
    QTest::newRow("no type") << QByteArray("{}") << QStringLiteral("Component \"type\" must be one of: %1 (got: null)").arg(kinds);
    // Both the kind and x are wrong, and only the kind is reported, so it must be checked before
    // the geometry.
    QTest::newRow("kind before geometry") << QByteArray(R"({"type":"knob","x":"1"})")
                                          << QStringLiteral("Component \"type\" must be one of: %1 (got: knob)").arg(kinds);
    // This kind is in the list of allowed names and yet is refused, with a message of its own.
    QTest::newRow("placeholder") << with(R"("type":"placeholder")")
                                 << QStringLiteral("type \"placeholder\" is rejected on add — it deserializes as an on-screen "
                                                   "Broken control. Use type \"text\" for static notes.");
    QTest::newRow("x as text") << QByteArray(R"({"type":"button","x":"10","y":0,"width":1,"height":1})")
                               << QStringLiteral("Component \"x\" must be a number (got: string)");
    // A missing field is reported as null, the same word a null value would give; text is reported
    // as string.
    QTest::newRow("no height") << QByteArray(R"({"type":"button","x":0,"y":0,"width":1})")
                               << QStringLiteral("Component \"height\" must be a number (got: null)");
    // Zero is a number and passes the type check, so this reaches the separate check for a
    // positive size.
    QTest::newRow("zero width") << QByteArray(R"({"type":"button","x":0,"y":0,"width":0,"height":1})")
                                << QStringLiteral("Component width/height must be > 0");
    QTest::newRow("no options") << with(R"("type":"dropdownWithLabel","options":[])")
                                << QStringLiteral("Dropdown \"dropdownWithLabel\" requires a non-empty \"options\" array "
                                                  "(wire/command values). Prefer parallel \"displayLabels\" of the same "
                                                  "length for friendly UI text.");
    QTest::newRow("labels not a list") << with(R"("type":"dropdown","options":["a"],"displayLabels":"A")")
                                       << QStringLiteral("Dropdown \"displayLabels\" must be an array parallel to options");
    QTest::newRow("labels short") << with(R"("type":"dropdown","options":["a","b"],"displayLabels":["A"])")
                                  << QStringLiteral("Dropdown \"displayLabels\" length (1) must match options (2)");
    // Null labels count as absent, so neither the list check nor the length check applies.
    QTest::newRow("null labels") << with(R"("type":"dropdown","options":["a"],"displayLabels":null)") << QString();
    // The demand for options covers the two dropdown kinds; a radio group passes without them.
    QTest::newRow("radio group without options") << with(R"("type":"radioGroup")") << QString();
    // The prefix with nothing after it is refused, because imageSource local needs a hash to find
    // the image by.
    QTest::newRow("local image without hash")
        << with(R"("type":"image","imagePath":"kv2local:","imageSource":"local")")
        << QStringLiteral("Image imageSource local requires imagePath \"kv2local:<hash>\" (bytes live in the app Media "
                          "library). Ferry bytes via kv2_transfer_layout_media / kv2_push_layout_media_to_peer / UI "
                          "portable export, or paste imageAssets into kv2_save_layout, or use imageSource online with an "
                          "https URL.");
    // The hash rule looks at imageSource and not at the path, so a local reference marked online
    // passes, as does an https address marked asset in the next row.
    QTest::newRow("local reference said online") << with(R"("type":"image","imagePath":"kv2local:ab12","imageSource":"online")")
                                                 << QString();
    QTest::newRow("https image") << with(R"("type":"image","imagePath":"https://x/y.png","imageSource":"asset")") << QString();
}

} // namespace kelzo::test
