// Every component kind read and written back byte for byte, with its unset
// values, earlier key forms and lenient readings; what fails to read; and the
// operations that copy, replace and unbind components.
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "support/quoted_json.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;
using kelzo::test::q;

namespace {

// A component object as written: the eight common keys, then `rest`.
QString written(const char *type, const QString &rest)
{
    // The two-argument arg fills both markers in one pass, so a percent marker inside `rest` would
    // not be expanded again. The comma is added only when `rest` has content: an empty popup menu
    // ends right after 'style':null. Reals carry their .0 because the result is compared as text.
    return QStringLiteral("{'id':'c1','type':'%1','x':1.0,'y':2.0,'width':100.0,'height':40.0,'zIndex':0,'style':null%2}")
        .arg(QLatin1String(type), rest.isEmpty() ? QString() : QLatin1Char(',') + rest);
}

// A component object as a person or an older build may have stored it.
QString stored(const char *type, const QString &rest)
{
    // Whole-number geometry and the absent zIndex and style are deliberate: a reading has to turn
    // 1 into 1.0 and supply zIndex 0 and a null style before the result can equal what written()
    // builds. A row that needs its own style passes it in `rest`.
    return QStringLiteral("{'id':'c1','type':'%1','x':1,'y':2,'width':100,'height':40%2}")
        .arg(QLatin1String(type), rest.isEmpty() ? QString() : QLatin1Char(',') + rest);
}

// One full pass: text to component to text. Comparing text rather than parsed JSON makes key
// order, number spelling and the difference between a null key and an absent one part of the
// check.
QString rewrite(const QString &text)
{
    // The component lives just for this expression; the returned string is all that outlasts it.
    return toJsonText(createComponentFromJson(Json::parse(q(text).toStdString()))->toJson());
}

// Keys stand in the order they are written, so a new key has to go in at its exact place. Rows
// that differ in a few values copy this constant and call replace, which changes every match; the
// fragment they name must therefore occur once. Keys such as fontSize are missing here because an
// unset one is not written at all.
const QString buttonDefaults = QStringLiteral(
    "'text':null,'icon':null,'commandId':null,'macroId':null,'variableId':null,'selectionValue':null,'buttonType':'elevated','backgroundColor':null,'shape':'roundedRectangle','borderRadius':4.0,'customValueMappings':{},'groupIndexValues':null,'overrideCommandId':null,'variableShowSelected':true,'activeValue':null,'activeColor':null");
// Rows insert optional keys by replacing the key that follows them: liveCommandDebounceMs goes in
// before 'vertical', and levels before 'curveType'. Moving either key here changes what those rows
// expect.
const QString sliderDefaults = QStringLiteral(
    "'min':0.0,'max':100.0,'step':1.0,'variableId':null,'commandId':null,'macroId':null,'customValueMappings':{},'showValue':true,'commandOnDragEnd':true,'vertical':false,'valueMode':'linear','curveType':'logarithmic'");
// The required text key is left out, so rows put their own 'text' in front of this constant.
const QString textDefaults = QStringLiteral(
    "'variableId':null,'fontSize':null,'color':null,'alignment':'left','borderColor':null,'backgroundColor':null,'bold':false,'italic':false,'underline':false,'strikethrough':false");

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot without that ending, which then runs once per row. Rows are built from written() and
// stored() and pushed through rewrite(), or through createComponentFromJson directly where an
// error or the component itself is examined. No state is kept between tests, so they can run alone
// or in another order.
class TestLayoutComponents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs an input with the text it must be rewritten to. Rows built with written() on
    // both sides of the trip prove that nothing is lost; rows that start from stored() show what a
    // lenient reading makes of missing, odd or older values.
    void roundTrip_data()
    {
        // Columns have to be declared before the first row, and the values streamed into a row
        // must match them in number, type and order.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: the input itself

        // Common keys.
        QTest::newRow("common keys: no zIndex, style text")
            << stored("text", "'style':'bold','text':'T'") << written("text", "'text':'T'," + textDefaults);
        // An empty second column means the input must come back unchanged. The nested null and the
        // list inside style show that style is carried as free JSON, without dropping empty
        // entries.
        QTest::newRow("common keys: style kept") << written("text", "'text':'T'," + textDefaults).replace(
            "'style':null", "'style':{'pad':[1,2],'k':{'a':null}}") << QString();

        // Buttons.
        QTest::newRow("button: unset values") << stored("button", "") << written("button", buttonDefaults);
        // The larger colours exceed 2147483647, so they would not survive storage in a signed
        // 32-bit integer. The empty groupIndexValues object must stay {} and not collapse to null,
        // since null is how the unset value is written.
        QTest::newRow("button: every value")
            << written("button", "'text':'Go','icon':58627,'commandId':'c','macroId':'m','variableId':'v','selectionValue':'1','buttonType':'text','backgroundColor':4294901760,'shape':'circle','borderRadius':12.5,'customValueMappings':{'zone':'2','n':3},'groupIndexValues':{},'overrideCommandId':'o','variableShowSelected':false,'activeValue':'1','activeColor':4278190335,'fontSize':18.0,'bold':true,'italic':true,'underline':true,'labelOutline':true,'labelOutlineColor':4278190080,'textColor':4294967295")
            << QString();
        // Leniency differs by key. 'Text' and 'Circle' miss the case-sensitive names and fall back
        // to elevated and roundedRectangle; the icon 1 comes back as 58627; the texts '255' and
        // '14' are read as numbers; a list given as mappings becomes {}. Among the index values
        // 2.9 is cut to 2, the text '1' is dropped and 3 stays. A null flag takes its default,
        // true.
        QTest::newRow("button: lenient values")
            << stored("button", "'icon':1,'buttonType':'Text','shape':'Circle','backgroundColor':'255','customValueMappings':[1],'groupIndexValues':{'rowIndex':2.9,'colIndex':'1','index':3},'variableShowSelected':null,'fontSize':'14'")
            << written("button", QString(buttonDefaults)
                                     .replace("'icon':null", "'icon':58627")
                                     .replace("'backgroundColor':null", "'backgroundColor':255")
                                     .replace("'groupIndexValues':null", "'groupIndexValues':{'rowIndex':2,'index':3}")
                                 + ",'fontSize':14.0");
        // A button type outside the accepted names falls back to elevated without an error, while
        // the shape 'square' is accepted. Just the shape therefore differs from the defaults.
        QTest::newRow("button: outlined and square")
            << stored("button", "'buttonType':'outlined','shape':'square'")
            << written("button", QString(buttonDefaults).replace("roundedRectangle", "square"));

        // Toggle buttons.
        QTest::newRow("toggle: unset values")
            << stored("toggleButton", "")
            << written("toggleButton", "'stateLabels':['A','B','C'],'stateValues':['0','1','2'],'commandIdsOnEdge':[null,null,null],'variableId':null,'customValueMappings':{}");
        // The label count sets the length of the other two lists. With three labels, the values 1
        // and true become the texts '1' and 'true' and the gap at index 2 is filled with '2'. The
        // command 2 becomes '2', null stays null, and the fourth entry is cut. A null label
        // becomes empty text, so its position is not lost.
        QTest::newRow("toggle: lists aligned to the labels")
            << stored("toggleButton", "'stateLabels':['On',null,'Off'],'stateValues':[1,true],'commandIdsOnEdge':['c1',2,null,'c4']")
            << written("toggleButton", "'stateLabels':['On','','Off'],'stateValues':['1','true','2'],'commandIdsOnEdge':['c1','2',null],'variableId':null,'customValueMappings':{}");
        // One label leaves room for one value and one command; the first entries win.
        QTest::newRow("toggle: surplus values cut")
            << stored("toggleButton", "'stateLabels':['Only'],'stateValues':['x','y','z'],'commandIdsOnEdge':['c1','c2']")
            << written("toggleButton", "'stateLabels':['Only'],'stateValues':['x'],'commandIdsOnEdge':['c1'],'variableId':null,'customValueMappings':{}");
        // Unlike values and commands, a colour list is not cut to the label count here: four
        // entries remain beside one label. Entries that cannot be read turn into null to hold
        // their positions, so [255,'x',null,'16'] gives [255,null,null,16]. A list holding nothing
        // but nulls is not written, and the text '0x10' is read as hexadecimal, 16.
        QTest::newRow("toggle: colour lists")
            << stored("toggleButton", "'stateLabels':['a'],'stateBackgroundArgb':[255,'x',null,'16'],'stateForegroundArgb':[null,null],'backgroundColor':'0x10','bold':true")
            << written("toggleButton", "'stateLabels':['a'],'stateValues':['0'],'commandIdsOnEdge':[null],'variableId':null,'customValueMappings':{},'backgroundColor':16,'stateBackgroundArgb':[255,null,null,16],'bold':true");
        // Press and hold works with exactly two states, so the third label goes and takes its
        // value, command and background colour with it. This is the case in which the colour list
        // is shortened as well.
        QTest::newRow("toggle: press and hold keeps two states")
            << stored("toggleButton", "'pressAndHold':true,'stateLabels':['Up','Stop','Down'],'stateValues':['u','s','d'],'commandIdsOnEdge':['a','b','c'],'stateBackgroundArgb':[1,2,3]")
            << written("toggleButton", "'stateLabels':['Up','Stop'],'stateValues':['u','s'],'commandIdsOnEdge':['a','b'],'variableId':null,'customValueMappings':{},'pressAndHold':true,'stateBackgroundArgb':[1,2]");
        // The missing second state is made up with the label 'Moving', the value '1' from its
        // index and no command. The foreground list has nothing but a null in it and so disappears
        // from the output.
        QTest::newRow("toggle: press and hold fills a second state")
            << stored("toggleButton", "'pressAndHold':true,'stateLabels':['Only'],'stateForegroundArgb':[null]")
            << written("toggleButton", "'stateLabels':['Only','Moving'],'stateValues':['0','1'],'commandIdsOnEdge':[null,null],'variableId':null,'customValueMappings':{},'pressAndHold':true");

        // Page-jump, device-panel and popup-menu buttons.
        const QString jumpDefaults = QStringLiteral(
            "'text':null,'icon':null,'targetPageId':null,'macroId':null,'buttonType':'elevated','backgroundColor':null,'shape':'roundedRectangle','borderRadius':4.0");
        QTest::newRow("page jump: unset values") << stored("pageJumpButton", "") << written("pageJumpButton", jumpDefaults);
        // A radius of 0.0 is a real value and has to be written, not mistaken for an unset one.
        // The optional textColor comes last.
        QTest::newRow("page jump: every value")
            << written("pageJumpButton", "'text':'Next','icon':61703,'targetPageId':'p2','macroId':'m','buttonType':'text','backgroundColor':1,'shape':'rectangle','borderRadius':0.0,'textColor':2")
            << QString();
        const QString panelDefaults = QStringLiteral(
            "'text':null,'icon':null,'targetDeviceId':%1,'buttonType':'elevated','backgroundColor':null,'shape':'roundedRectangle','borderRadius':4.0");
        // The id marker in the defaults is filled before the text reaches written(), whose own arg
        // call would leave it alone. Cutting goes toward zero: 7.9 gives 7.
        QTest::newRow("device panel: real id cut") << stored("devicePanelButton", "'targetDeviceId':7.9")
                                                   << written("devicePanelButton", panelDefaults.arg("7"));
        QTest::newRow("device panel: id as text") << stored("devicePanelButton", "'targetDeviceId':'12'")
                                                  << written("devicePanelButton", panelDefaults.arg("12"));
        // Text that does not form a number leaves the button without a target, written as null,
        // instead of making the whole component unreadable.
        QTest::newRow("device panel: text that is no id") << stored("devicePanelButton", "'targetDeviceId':'tv'")
                                                          << written("devicePanelButton", panelDefaults.arg("null"));
        // A negative id is kept on this button, while the openDeviceId of a tap action drops one;
        // the two readings must not be merged without minding that.
        QTest::newRow("device panel: negative id kept") << stored("devicePanelButton", "'targetDeviceId':-1")
                                                        << written("devicePanelButton", panelDefaults.arg("-1"));
        // Both keys are left out when empty, so the object ends after the eight common keys. This
        // is the case that needs written() to cope with an empty `rest`.
        QTest::newRow("popup: empty label and items not written")
            << stored("popupMenu", "'label':'','items':[]") << written("popupMenu", "");
        // Entries of another kind are skipped one by one, so one bad entry does not cost the user
        // the rest of the menu.
        QTest::newRow("popup: entries that are no objects skipped")
            << stored("popupMenu", "'label':'Menu','items':['x',1,null,{'label':'Go','targetPageId':'p2'}],'backgroundColor':5")
            << written("popupMenu", "'label':'Menu','items':[{'label':'Go','targetPageId':'p2'}],'backgroundColor':5");
        // A single object is not taken for a list of one; the menu is simply read as empty.
        QTest::newRow("popup: items that are no list") << stored("popupMenu", "'items':{'label':'x'}")
                                                       << written("popupMenu", "");

        // Tap action items, inside a popup menu.
        QTest::newRow("action: empty object") << stored("popupMenu", "'items':[{}]")
                                              << written("popupMenu", "'items':[{'label':'Action'}]");
        // A number as label is turned into text, while null counts as missing and gives 'Action'.
        // Device ids accept digits as text and cut 2.5 to 2, but -3 is discarded together with its
        // key.
        QTest::newRow("action: label forms and device ids")
            << stored("popupMenu", "'items':[{'label':5,'openDeviceId':'12'},{'label':null,'openDeviceId':2.5},{'openDeviceId':-3}]")
            << written("popupMenu", "'items':[{'label':'5','openDeviceId':12},{'label':'Action','openDeviceId':2},{'label':'Action'}]");
        // The value to set must be tested for null and not for truth: 0 and false are proper
        // values and stay, null is dropped. It is also kept without a setVariableId, as the second
        // item shows. An empty commandId and overrides given as a list both vanish.
        QTest::newRow("action: empty and falsy values")
            << stored("popupMenu", "'items':[{'label':'a','commandId':'','parameterOverrides':[1],'setVariableId':'v','setVariableValue':0},{'label':'b','setVariableValue':false},{'label':'c','setVariableValue':null}]")
            << written("popupMenu", "'items':[{'label':'a','setVariableId':'v','setVariableValue':0},{'label':'b','setVariableValue':false},{'label':'c'}]");
        // Overrides and the variable's value may hold nested JSON, which has to come back as it
        // was, including the list inside the overrides.
        QTest::newRow("action: every effect")
            << written("popupMenu", "'items':[{'label':'All','commandId':'c','macroId':'m','targetPageId':'p','openDeviceId':4,'parameterOverrides':{'target':'10.0.0.9','x':[1]},'setVariableId':'v','setVariableValue':{'k':'v'}}]")
            << QString();

        // Stream previews.
        QTest::newRow("stream: earliest address form")
            << stored("rtsp", "'rtspUrl':'rtsp://cam/1'") << written("rtsp", "'streamUrlByValue':{'0':'rtsp://cam/1'}");
        // List positions become the keys. The null in the middle yields an empty address under '1'
        // so that the third address keeps key '2'.
        QTest::newRow("stream: earlier list form")
            << stored("rtsp", "'streamUrls':['rtsp://a',null,'rtsp://b']")
            << written("rtsp", "'streamUrlByValue':{'0':'rtsp://a','1':'','2':'rtsp://b'}");
        // The presence of the newer key decides which form is read, not whether its content is
        // usable. Falling back to rtspUrl here would bring an old address back to life.
        QTest::newRow("stream: map of another kind hides older keys")
            << stored("rtsp", "'streamUrlByValue':['x'],'rtspUrl':'rtsp://cam'") << written("rtsp", "'streamUrlByValue':{}");
        // The same precedence holds one step earlier: an unusable streamUrls still shuts out
        // rtspUrl.
        QTest::newRow("stream: list of another kind hides older keys")
            << stored("rtsp", "'streamUrls':'rtsp://a','rtspUrl':'rtsp://cam'") << written("rtsp", "'streamUrlByValue':{}");
        // Addresses are forced to text, 5 to '5' and null to ''. The remaining keys hold their
        // default or, for the options, nothing but blanks, and are left out on writing.
        QTest::newRow("stream: values as text, defaults not written")
            << stored("rtsp", "'streamUrlByValue':{'1':5,'2':null},'tapTrigger':'fullArea','mpvOptions':'   ','fit':'cover','lockAspectRatio':false,'locked':false")
            << written("rtsp", "'streamUrlByValue':{'1':'5','2':''}");
        // The blanks around the options must survive: they are looked at to decide whether there
        // is anything to write, but not trimmed from what is written.
        QTest::newRow("stream: every value")
            << written("rtsp", "'streamUrlByValue':{'a':'rtsp://a'},'variableId':'v','tapActions':[{'label':'Full','macroId':'m'}],'tapTrigger':'corner','mpvOptions':' --no-audio ','fit':'contain','lockAspectRatio':true,'aspectRatio':1.7777,'locked':true,'sourceWidth':1920.0,'sourceHeight':1080.0")
            << QString();
        // An unknown fit falls back to the default, which is not written. Compare the alignment of
        // a text component, where an unknown word is preserved.
        QTest::newRow("stream: fit outside the list")
            << stored("rtsp", "'streamUrlByValue':{},'fit':'stretch'") << written("rtsp", "'streamUrlByValue':{}");

        // Sliders.
        QTest::newRow("slider: unset values") << stored("slider", "") << written("slider", sliderDefaults);
        // The interval is held between 100 and 5000 on reading, so 40 becomes 100. With no
        // interval stored the key stays absent, as the unset row shows; the clamp does not invent
        // one.
        QTest::newRow("slider: debounce clamped low") << stored("slider", "'liveCommandDebounceMs':40")
                                                      << written("slider", QString(sliderDefaults).replace("'vertical'", "'liveCommandDebounceMs':100,'vertical'"));
        QTest::newRow("slider: debounce clamped high") << stored("slider", "'liveCommandDebounceMs':9000")
                                                       << written("slider", QString(sliderDefaults).replace("'vertical'", "'liveCommandDebounceMs':5000,'vertical'"));
        // The fraction is cut, not rounded: 250.9 gives 250 and not 251.
        QTest::newRow("slider: debounce cut") << stored("slider", "'liveCommandDebounceMs':250.9")
                                              << written("slider", QString(sliderDefaults).replace("'vertical'", "'liveCommandDebounceMs':250,'vertical'"));
        // 'Discrete' with a capital is not a known mode and gives linear. Empty levels are dropped
        // and the number 20 becomes '20', so ['10','',20] shrinks to two entries. An empty label
        // and a radius of 4 leave no key behind, while the next full row shows a radius of 4.5
        // being written.
        QTest::newRow("slider: lenient mode, levels and mappings")
            << stored("slider", "'valueMode':'Discrete','levels':['10','',20],'customValueMappings':[1],'label':'','borderRadius':4")
            << written("slider", QString(sliderDefaults).replace("'curveType'", "'levels':['10','20'],'curveType'"));
        // Pipe-separated text is not split here; levels have to arrive as a list.
        QTest::newRow("slider: levels that are no list") << stored("slider", "'levels':'10|20'") << written("slider", sliderDefaults);
        // A range whose minimum lies above its maximum, here 10 down to 0, is kept as given and
        // not swapped. Levels are also kept while the mode is curved, so switching modes does not
        // throw them away.
        QTest::newRow("slider: every value")
            << written("slider", "'min':10.0,'max':0.0,'step':0.5,'label':'Vol','variableId':'v','commandId':'c','macroId':'m','customValueMappings':{'ch':1},'showValue':false,'commandOnDragEnd':false,'liveCommandDebounceMs':250,'vertical':true,'valueMode':'curved','levels':['a'],'curveType':'squareRoot','valueSuffix':' dB','valueDecimals':1,'backgroundColor':1,'activeTrackColor':2,'inactiveTrackColor':3,'thumbColor':4,'labelColor':5,'valueColor':6,'borderRadius':4.5")
            << QString();

        // Dropdowns.
        QTest::newRow("dropdown: labels kept, index values of another kind")
            << stored("dropdown", "'options':['a','b'],'displayLabels':[],'groupIndexValues':[1]")
            << written("dropdown", "'options':['a','b'],'displayLabels':[],'variableId':null,'commandId':null,'groupIndexValues':null,'customValueMappings':{},'overrideCommandId':null");
        // Entries are judged singly: 1.9 is cut to 1, the text under 'name' is dropped, and the
        // rest of the object stays. Without displayLabels in the input there is no such key in the
        // output.
        QTest::newRow("dropdown: index values read leniently")
            << stored("dropdown", "'options':[],'groupIndexValues':{'row':2,'col':1.9,'name':'x'}")
            << written("dropdown", "'options':[],'variableId':null,'commandId':null,'groupIndexValues':{'row':2,'col':1},'customValueMappings':{},'overrideCommandId':null");
        // Written out in full because stored() would supply a width and height, and this row is
        // about their absence: they become 100 and 50. This kind also fills in its caption and
        // options, where a plain dropdown without options is refused.
        QTest::newRow("labelled dropdown: size, caption and options by default")
            << "{'id':'c1','type':'dropdownWithLabel','x':1,'y':2,'shape':'oval'}"
            << "{'id':'c1','type':'dropdownWithLabel','x':1.0,'y':2.0,'width':100.0,'height':50.0,'zIndex':0,'style':null,'label':'Label','options':[],'variableId':null,'commandId':null,'macroId':null,'groupIndexValues':null,'customValueMappings':{},'overrideCommandId':null,'labelColor':null,'backgroundColor':null,'valueColor':null,'shape':'roundedRectangle','borderRadius':4.0}";
        // The empty second display label must stay, since dropping it would shift the labels
        // against the options.
        QTest::newRow("labelled dropdown: every value")
            << written("dropdownWithLabel", "'label':'Input','options':['1','2'],'displayLabels':['One',''],'variableId':'v','commandId':'c','macroId':'m','groupIndexValues':{'index':0},'customValueMappings':{'a':'b'},'overrideCommandId':'o','labelColor':1,'backgroundColor':2,'valueColor':3,'shape':'circle','borderRadius':8.0,'fontSize':12.0,'bold':true,'labelOutline':true,'labelOutlineColor':4")
            << QString();
        // Empty page ids are removed, unlike empty labels elsewhere, because no other list has to
        // line up with them.
        QTest::newRow("page-jump dropdown: empty ids dropped")
            << stored("pageJumpDropdown", "'label':'Pages','pageIds':['p1','','p2']")
            << written("pageJumpDropdown", "'label':'Pages','macroId':null,'pageIds':['p1','p2']");
        // With an empty caption and no page ids, the null macroId is the sole key left after the
        // common ones.
        QTest::newRow("page-jump dropdown: every page") << stored("pageJumpDropdown", "'label':'','pageIds':[]")
                                                        << written("pageJumpDropdown", "'macroId':null");

        // Radio and toggle groups.
        const QString radioTail = QStringLiteral(
            "'variableId':'v','shape':'roundedRectangle','borderRadius':4.0,'horizontal':true,'commandId':null,'macroId':null,'customValueMappings':{}");
        // Missing values are taken from the option's position, counted from zero, so the third
        // option gets '2'.
        QTest::newRow("radio: values numbered") << stored("radioGroup", "'options':['a','b','c'],'variableId':'v'")
                                                << written("radioGroup", "'options':['a','b','c'],'optionValues':['0','1','2']," + radioTail);
        // Padding continues from the position and not from the start: 'x' is kept at index 0 and
        // the gaps get '1' and '2'. A null horizontal flag means the default, true.
        QTest::newRow("radio: short values padded")
            << stored("radioGroup", "'options':['a','b','c'],'optionValues':['x'],'variableId':'v','horizontal':null")
            << written("radioGroup", "'options':['a','b','c'],'optionValues':['x','1','2']," + radioTail);
        // Surplus values are cut from the end, leaving one value for each of the two options.
        QTest::newRow("radio: long values cut")
            << stored("radioGroup", "'options':['a','b'],'optionValues':['1','2','3','4','5'],'variableId':'v'")
            << written("radioGroup", "'options':['a','b'],'optionValues':['1','2']," + radioTail);
        QTest::newRow("radio: every value")
            << written("radioGroup", "'options':['a'],'optionValues':['9'],'variableId':'v','shape':'square','backgroundColor':7,'borderRadius':2.0,'horizontal':false,'commandId':'c','macroId':'m','customValueMappings':{'k':1}")
            << QString();
        // Labels made up by the component count from one and its values from zero, so the label
        // '1' stands for the value '0'.
        QTest::newRow("toggle group: no labels")
            << stored("toggleGroup", "")
            << written("toggleGroup", "'labels':['1','2','3'],'stateValues':['0','1','2'],'selectCommandIds':[null,null,null],'variableId':null,'customValueMappings':{}");
        // A group needs at least two segments. The added label is '2', its number in the row, and
        // its value is '1', its index.
        QTest::newRow("toggle group: one label gets a second segment")
            << stored("toggleGroup", "'labels':['x']")
            << written("toggleGroup", "'labels':['x','2'],'stateValues':['0','1'],'selectCommandIds':[null,null],'variableId':null,'customValueMappings':{}");
        // The number 1 becomes a text label and null an empty one. With two labels the third value
        // is cut and the command list is padded with null.
        QTest::newRow("toggle group: lists aligned")
            << stored("toggleGroup", "'labels':[1,null],'stateValues':['a','b','c'],'selectCommandIds':['c1']")
            << written("toggleGroup", "'labels':['1',''],'stateValues':['a','b'],'selectCommandIds':['c1',null],'variableId':null,'customValueMappings':{}");

        // Images.
        QTest::newRow("image: unset values") << stored("image", "") << written("image", "'imagePath':'','imageSource':'online','fit':'cover'");
        // The start is kept and the size gives way: from x 0.5 there is 1 - 0.5 = 0.5 left, so the
        // width 0.8 becomes 0.5. The height of 1 fits because y is 0.
        QTest::newRow("image: crop clamped into the picture")
            << stored("image", "'crop':{'x':0.5,'y':0,'width':0.8,'height':1}")
            << written("image", "'imagePath':'','imageSource':'online','fit':'cover','crop':{'x':0.5,'y':0.0,'width':0.5,'height':1.0}");
        // A crop this narrow is dropped altogether, and the picture is shown as if none had been
        // stored.
        QTest::newRow("image: crop too thin") << stored("image", "'crop':{'width':0.00005}")
                                              << written("image", "'imagePath':'','imageSource':'online','fit':'cover'");
        // A crop covering the whole picture equals no crop, so the output has no key for it.
        QTest::newRow("image: whole crop not written") << stored("image", "'crop':{'x':0,'y':0,'width':1,'height':1}")
                                                       << written("image", "'imagePath':'','imageSource':'online','fit':'cover'");
        // Flat keys are gathered into the nested object. The ones not given take the full extent,
        // y 0 and height 1, and the result is in the newer form from then on.
        QTest::newRow("image: flat crop keys")
            << stored("image", "'cropX':0.2,'cropWidth':0.5")
            << written("image", "'imagePath':'','imageSource':'online','fit':'cover','crop':{'x':0.2,'y':0.0,'width':0.5,'height':1.0}");
        // The path is tested without regard to leading blanks or letter case, and outweighs the
        // stored source, here 'asset'. The path itself is written back untouched, blanks included.
        // A centred alignment is the default and leaves no key.
        QTest::newRow("image: network path decides the source")
            << stored("image", "'imagePath':'  HTTPS://example.com/a.png','imageSource':'asset','alignment':'center'")
            << written("image", "'imagePath':'  HTTPS://example.com/a.png','imageSource':'online','fit':'cover'");
        // With nothing after the prefix the path does not settle the source, so the stored 'local'
        // stands. The next row has the same path without a stored source and comes out as 'asset'.
        QTest::newRow("image: bare local prefix is no reference")
            << stored("image", "'imagePath':'kv2local:','imageSource':'local'")
            << written("image", "'imagePath':'kv2local:','imageSource':'local','fit':'cover'");
        QTest::newRow("image: asset by its path") << stored("image", "'imagePath':'kv2local:'")
                                                  << written("image", "'imagePath':'kv2local:','imageSource':'asset','fit':'cover'");
        // A stored 'asset' is respected for an empty path, though an image with neither key is
        // written as online.
        QTest::newRow("image: empty path named asset") << stored("image", "'imageSource':'asset'")
                                                       << written("image", "'imagePath':'','imageSource':'asset','fit':'cover'");
        // A colour name is ignored here, whereas a button refuses one as an invalid colour. Zero
        // strength and zero radius mean no effect and are left out. The opacity 1.7 lies above 1
        // and still passes through unclamped.
        QTest::newRow("image: tint forms")
            << stored("image", "'tintColor':'red','tintStrength':0,'borderRadius':0,'opacity':1.7")
            << written("image", "'imagePath':'','imageSource':'online','fit':'cover','opacity':1.7");
        // A fractional tint is cut to 255; a button's colour with a fraction is an error. The two
        // colour readers are not interchangeable.
        QTest::newRow("image: real tint cut") << stored("image", "'tintColor':255.7")
                                              << written("image", "'imagePath':'','imageSource':'online','fit':'cover','tintColor':255");
        QTest::newRow("image: every value")
            << written("image", "'imagePath':'kv2local:abc','imageSource':'local','fit':'none','alignment':'bottomRight','scale':2.0,'focalX':0.25,'focalY':0.75,'crop':{'x':0.1,'y':0.2,'width':0.3,'height':0.4},'opacity':0.5,'grayscale':true,'tintColor':4278190335,'tintStrength':0.3,'borderRadius':6.0,'lockAspectRatio':true,'aspectRatio':1.5,'locked':true")
            << QString();

        // Text.
        QTest::newRow("text: empty text") << stored("text", "'text':''") << written("text", "'text':''," + textDefaults);
        // The integer 18 is written as a real, and the unknown alignment is kept word for word. A
        // lock given as the text 'true' does not count as locked and raises no error, so no locked
        // key appears.
        QTest::newRow("text: integer size, unknown alignment, locked as text")
            << stored("text", "'text':'A','fontSize':18,'alignment':'justify','locked':'true'")
            << written("text", QStringLiteral("'text':'A',") + QString(textDefaults).replace("'fontSize':null", "'fontSize':18.0").replace("'left'", "'justify'"));
        QTest::newRow("text: every value")
            << written("text", "'text':'Hi','variableId':'v','fontSize':12.5,'color':4294901760,'alignment':'center','borderColor':1,'backgroundColor':2,'bold':true,'italic':true,'underline':true,'strikethrough':true,'locked':true")
            << QString();
        // A group member of a kind with no place of its own for index values
        // keeps them last, read as leniently as a button's.
        QTest::newRow("text: group index values kept")
            << stored("text", "'groupIndexValues':{'row':1.9,'name':'x','index':{}},'text':'T'")
            << written("text", "'text':'T'," + textDefaults + ",'groupIndexValues':{'row':1}");
        // For these kinds an unreadable groupIndexValues leaves no key at all, where a button
        // would write null.
        QTest::newRow("text: group index values that are no object")
            << stored("text", "'text':'T','groupIndexValues':[1]") << written("text", "'text':'T'," + textDefaults);
        // Empty is still present: {} has to be told apart from no index values, or a group member
        // would lose the key on saving.
        QTest::newRow("slider: empty group index values kept")
            << stored("slider", "'groupIndexValues':{}") << written("slider", sliderDefaults + ",'groupIndexValues':{}");

        // Placeholders.
        QTest::newRow("placeholder: raw object kept")
            << written("placeholder", "'placeholderOriginalType':'knob','placeholderParseError':'Unknown component type: knob','placeholderRaw':{'id':'c1','type':'knob','turns':[1,2.5,null]}")
            << QString();
        // Empty text is treated like a missing one and not written, but the raw object always has
        // a key, {} when what was stored is not an object.
        QTest::newRow("placeholder: empty texts and raw of another kind")
            << stored("placeholder", "'placeholderOriginalType':'','placeholderRaw':'x'")
            << written("placeholder", "'placeholderRaw':{}");
    }
    void roundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Written once from the row's input, then fed in again below.
        const QString once = rewrite(input);
        QCOMPARE(once, q(expected.isEmpty() ? input : expected));
        // A second pass must change nothing. This catches defaults that are read back differently
        // from how they were written, which the first comparison alone would miss.
        QCOMPARE(rewrite(once), once);
    }

    // The counterpart of the lenient rows: wrong kinds of value that must stop the reading. Most
    // fragments hold the key in double quotes, so that the error has to name the offending key and
    // not just contain the word.
    void refused_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message"); // a part of the error's text
        QTest::newRow("kind names are case-sensitive") << stored("Button", "") << "Unknown component type: Button";
        QTest::newRow("no type") << "{'id':'c1','x':0,'y':0,'width':1,'height':1}" << "\"type\"";
        // Width and height are missing too, yet the message has to name y.
        QTest::newRow("no geometry") << "{'id':'c1','type':'button','x':0}" << "\"y\"";
        QTest::newRow("button: number as command") << stored("button", "'commandId':5") << "\"commandId\"";
        QTest::newRow("button: text as icon") << stored("button", "'icon':'home'") << "\"icon\"";
        // The same button accepts its font size as text but not its radius, so the strictness
        // belongs to the key and not to the component.
        QTest::newRow("button: text as radius") << stored("button", "'borderRadius':'4'") << "\"borderRadius\"";
        QTest::newRow("button: colour text") << stored("button", "'backgroundColor':'blue'") << "Invalid colour";
        // A fraction is not cut for a button's colour, unlike for its index values.
        QTest::newRow("button: real colour") << stored("button", "'activeColor':2.5") << "Invalid colour";
        QTest::newRow("button: flag as text") << stored("button", "'variableShowSelected':'no'") << "\"variableShowSelected\"";
        QTest::newRow("toggle: mappings as list") << stored("toggleButton", "'customValueMappings':[]") << "customValueMappings";
        QTest::newRow("toggle: mode as text") << stored("toggleButton", "'pressAndHold':'yes'") << "\"pressAndHold\"";
        QTest::newRow("page jump: number as target") << stored("pageJumpButton", "'targetPageId':5") << "\"targetPageId\"";
        QTest::newRow("popup: item with number as command")
            << stored("popupMenu", "'items':[{'commandId':5}]") << "\"commandId\"";
        QTest::newRow("stream: earliest address as number") << stored("rtsp", "'rtspUrl':5") << "\"rtspUrl\"";
        QTest::newRow("stream: options as number") << stored("rtsp", "'mpvOptions':5") << "\"mpvOptions\"";
        QTest::newRow("stream: text as ratio") << stored("rtsp", "'aspectRatio':'1.5'") << "\"aspectRatio\"";
        QTest::newRow("slider: number as label") << stored("slider", "'label':5") << "\"label\"";
        QTest::newRow("slider: text as range") << stored("slider", "'min':'0'") << "\"min\"";
        // Options are required for this kind and have no default.
        QTest::newRow("dropdown: no options") << stored("dropdown", "") << "\"options\"";
        // Numbers among the options are refused, though the labels of a toggle turn them into
        // text.
        QTest::newRow("dropdown: option not text") << stored("dropdown", "'options':['a',1]") << "\"options\"";
        QTest::newRow("labelled dropdown: number as caption") << stored("dropdownWithLabel", "'label':3") << "\"label\"";
        QTest::newRow("labelled dropdown: text as flag") << stored("dropdownWithLabel", "'bold':'yes'") << "\"bold\"";
        // A radio group cannot exist without a variable. That is also why resetting its binding
        // puts another id in place instead of clearing it.
        QTest::newRow("radio: unbound") << stored("radioGroup", "'options':['a']") << "\"variableId\"";
        // Digits as text are accepted as a colour on a button but refused on a radio group.
        QTest::newRow("radio: colour as text")
            << stored("radioGroup", "'options':['a'],'variableId':'v','backgroundColor':'255'") << "\"backgroundColor\"";
        QTest::newRow("radio: mappings as list")
            << stored("radioGroup", "'options':['a'],'variableId':'v','customValueMappings':[]") << "customValueMappings";
        QTest::newRow("toggle group: mappings as list") << stored("toggleGroup", "'customValueMappings':[]") << "customValueMappings";
        // The key has to be there, but may be empty: the round trip includes a text component
        // whose text is ''.
        QTest::newRow("text: no text") << stored("text", "") << "\"text\"";
        QTest::newRow("text: hexadecimal colour") << stored("text", "'text':'','color':'ff0000'") << "\"color\"";
        QTest::newRow("text: flag as text") << stored("text", "'text':'','bold':'yes'") << "\"bold\"";
        QTest::newRow("image: scale as text") << stored("image", "'scale':'2'") << "\"scale\"";
        // The lock of an image must be a real flag, while a text component overlooks a lock of
        // another kind.
        QTest::newRow("image: lock as number") << stored("image", "'locked':1") << "\"locked\"";
        QTest::newRow("image: flat crop as text") << stored("image", "'cropX':'0.2'") << "\"cropX\"";
        QTest::newRow("image: crop key as text") << stored("image", "'crop':{'x':'0'}") << "\"x\"";
        QTest::newRow("placeholder: type as number") << stored("placeholder", "'placeholderOriginalType':1") << "placeholderOriginalType";
    }
    void refused()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        try {
            // The result is dropped, since what counts is that this call throws.
            createComponentFromJson(Json::parse(q(input).toStdString()));
            QFAIL("read without an error");
        } catch (const KelzoException &error) {
            // Only KelzoException is caught, so a different exception type makes the test fail
            // instead of passing for a refusal. The full message is printed on a mismatch.
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void placeholderOfAnUnreadableObject()
    {
        const Json raw = jq("{'label':'lost','zIndex':3.8,'style':{'a':1}}");
        // Builds a placeholder from an object that has neither id, type nor geometry, with no type
        // given by the caller either. It must still be usable: an id is made up, the position is 0
        // and the size 160 by 48.
        const PlaceholderComponent placeholder =
            PlaceholderComponent::fromParseFailure(raw, std::nullopt, QStringLiteral("boom"));
        QVERIFY(placeholder.id.startsWith("ph_"));
        QCOMPARE(placeholder.x, 0.0);
        QCOMPARE(placeholder.width, 160.0);
        QCOMPARE(placeholder.height, 48.0);
        // A fractional zIndex is cut, 3.8 to 3, even though the rest of the object could not be
        // read.
        QCOMPARE(placeholder.zIndex, qint64(3));
        QVERIFY(!placeholder.placeholderOriginalType);
        // The original object is kept whole, so what could not be understood is not lost on
        // saving.
        QVERIFY(placeholder.placeholderRaw == raw);
        const QString text = toJsonText(placeholder.toJson());
        // The made-up id is part of this text; a reading that made a new one would fail here.
        QCOMPARE(rewrite(text), text);

        // Usable keys are salvaged one at a time: the number 7 becomes the id '7', the type comes
        // from the raw object, and the width 20 is taken although the text under x falls back to
        // 0.
        const PlaceholderComponent typed = PlaceholderComponent::fromParseFailure(
            jq("{'id':7,'type':'knob','x':'a','width':20}"), std::nullopt, QStringLiteral("e"));
        QCOMPARE(typed.id, QStringLiteral("7"));
        QCOMPARE(typed.placeholderOriginalType.value_or(""), QStringLiteral("knob"));
        QCOMPARE(typed.x, 0.0);
        QCOMPARE(typed.width, 20.0);
    }

    void placeholderReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("content"); // keys of the new component's JSON, as written
        QTest::newRow("button") << "button" << "'text':'Button'";
        QTest::newRow("text") << "text" << "'text':'Text'";
        QTest::newRow("dropdown") << "dropdown" << "'options':['A','B']";
        QTest::newRow("labelled dropdown") << "dropdownWithLabel" << "'label':'Label','options':['A','B']";
        // The group needs a variable to be readable, so the new one is bound to the placeholder's
        // own id, 'ph'.
        QTest::newRow("radio group") << "radioGroup" << "'options':['A','B'],'optionValues':['0','1'],'variableId':'ph'";
        QTest::newRow("toggle") << "toggleButton" << "'stateLabels':['Off','On'],'stateValues':['0','1'],'commandIdsOnEdge':[null,null]";
        QTest::newRow("toggle group") << "toggleGroup" << "'labels':['A','B'],'stateValues':['0','1'],'selectCommandIds':[null,null]";
        QTest::newRow("image") << "image" << "'imagePath':'','imageSource':'online','fit':'cover','locked':true";
        QTest::newRow("stream") << "rtsp" << "'streamUrlByValue':{}";
        QTest::newRow("slider") << "slider" << "'min':0.0,'max':100.0";
        QTest::newRow("page jump") << "pageJumpButton" << "'text':'Go to page'";
        QTest::newRow("device panel") << "devicePanelButton" << "'text':'Remote'";
        QTest::newRow("page-jump dropdown") << "pageJumpDropdown" << "'label':'Pages'";
        QTest::newRow("popup menu") << "popupMenu" << "'label':'Menu'";
    }
    void placeholderReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(QString, content);
        // Values unlike the usual defaults, so that a replacement which falls back to its own
        // size, zIndex or style is noticed.
        PlaceholderComponent placeholder(QStringLiteral("ph"), 5, 6, 70, 80);
        placeholder.zIndex = 2;
        placeholder.style = jq("{'k':1}");
        const ComponentPtr component = materializePlaceholderAs(placeholder, kind);
        QCOMPARE(component->type, kind);
        const QString text = toJsonText(component->toJson());
        // The prefix covers all eight common keys and ends in a comma, which also demands that the
        // new component writes at least one key of its own.
        QVERIFY2(text.startsWith(q(QStringLiteral("{'id':'ph','type':'%1','x':5.0,'y':6.0,'width':70.0,'height':80.0,'zIndex':2,'style':{'k':1},").arg(kind))), qPrintable(text));
        QVERIFY2(text.contains(q(content)), qPrintable(text));
        // The starting content of a new component must itself be in written form, or its first
        // save and reload would alter it.
        QCOMPARE(rewrite(text), text);
    }
    // 'placeholder' is a kind that can be read but not chosen as a replacement; 'knob' is no kind
    // at all. Both have to end in the same error.
    void placeholderNotReplacedByItsOwnKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("placeholder") << "placeholder";
        QTest::newRow("unknown") << "knob";
    }
    void placeholderNotReplacedByItsOwnKind()
    {
        QFETCH(QString, kind);
        try {
            materializePlaceholderAs(PlaceholderComponent(QStringLiteral("ph")), kind);
            QFAIL("replaced");
        } catch (const LayoutArgumentError &error) {
            // Compared in full, not by fragment, with the kind repeated at the end of the message.
            QCOMPARE(error.message(), QStringLiteral("Unsupported replacement type: ") + kind);
        }
    }

    void copiesLoseTheirBinding_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("variableAfter"); // "-" for none
        QTest::newRow("slider") << stored("slider", "'variableId':'v'") << "-";
        QTest::newRow("button") << stored("button", "'variableId':'v'") << "-";
        QTest::newRow("stream") << stored("rtsp", "'variableId':'v'") << "-";
        QTest::newRow("text") << stored("text", "'text':'','variableId':'v'") << "-";
        QTest::newRow("toggle") << stored("toggleButton", "'variableId':'v'") << "-";
        QTest::newRow("toggle group") << stored("toggleGroup", "'variableId':'v'") << "-";
        QTest::newRow("dropdown") << stored("dropdown", "'options':[],'variableId':'v'") << "-";
        QTest::newRow("labelled dropdown") << stored("dropdownWithLabel", "'variableId':'v'") << "-";
        // A group without a variable could not be read again, so the reset binds it to its own id,
        // which is c1 in stored().
        QTest::newRow("radio group takes its own id") << stored("radioGroup", "'options':[],'variableId':'v'") << "c1";
    }
    void copiesLoseTheirBinding()
    {
        QFETCH(QString, input);
        QFETCH(QString, variableAfter);
        const ComponentPtr component = createComponentFromJson(Json::parse(q(input).toStdString()));
        // Changes the component in place. The '-' below stands for an empty optional, and no row
        // uses it as a variable name.
        resetComponentVariableBindings(*component);
        QCOMPARE(componentVariableId(*component).value_or("-"), variableAfter);

        // An image has no variable to lose, so the reset must accept it and leave its JSON exactly
        // as it was.
        const ComponentPtr image = createComponentFromJson(Json::parse(q(stored("image", "'imagePath':'a'")).toStdString()));
        const Json before = image->toJson();
        resetComponentVariableBindings(*image);
        QVERIFY(image->toJson() == before);
    }

    void copiesWithChanges()
    {
        ImageComponent image(QStringLiteral("i"), QStringLiteral("a.png"), 1, 2, 3, 4);
        image.crop = ImageCrop(0.1, 0.1, 0.5, 0.5);
        image.opacity = 0.5;
        // When a new value and its clear flag are both given, the flag wins. An empty optional in
        // the changes means "leave as is", so clearing needs a flag of its own.
        QVERIFY(!image.copyWithLayout({.crop = ImageCrop(0.2, 0.2, 0.2, 0.2), .clearCrop = true}).crop);
        // Fields not named in the changes keep the source's values, the id and the crop among
        // them.
        const ImageComponent moved = image.copyWithLayout({.x = 50});
        QCOMPARE(moved.x, 50.0);
        QCOMPARE(moved.id, image.id);
        QVERIFY(moved.crop == image.crop);
        QCOMPARE(moved.opacity, 0.5);
        QVERIFY(!image.copyWithLayout({.aspectRatio = 2.0, .clearAspectRatio = true}).aspectRatio);

        RTSPComponent stream(QStringLiteral("s"), {{"0", "rtsp://a"}});
        stream.variableId = QStringLiteral("v");
        stream.aspectRatio = 1.5;
        stream.tapActions.append(LayoutActionItem(QStringLiteral("Tap")));
        // For a stream's variable the flag says whether the given value applies: set with no value
        // it unbinds, while a value without the flag, 'w' on the next line, is ignored and 'v'
        // stays.
        QVERIFY(!stream.copyWithLayout({.setVariableId = true}).variableId);
        QCOMPARE(stream.copyWithLayout({.variableId = QStringLiteral("w")}).variableId.value_or(""), QStringLiteral("v"));
        QVERIFY(!stream.copyWithLayout({.aspectRatio = 2.0, .clearAspectRatio = true}).aspectRatio);
        RTSPComponent copy = stream.copyWithLayout();
        // Editing the copy's action must not reach the original; the two lists may not share their
        // items.
        copy.tapActions[0].label = QStringLiteral("Changed");
        QCOMPARE(stream.tapActions[0].label, QStringLiteral("Tap"));

        SliderComponent slider(QStringLiteral("sl"));
        slider.levels = {QStringLiteral("1")};
        slider.customValueMappings["a"] = 1;
        // The slider's copy takes its changes as plain arguments, the first being x, so their
        // order matters here.
        SliderComponent slid = slider.copyWithLayout(9);
        QCOMPARE(slid.id, slider.id);
        QCOMPARE(slid.x, 9.0);
        slid.levels.append(QStringLiteral("2"));
        slid.customValueMappings["b"] = 2;
        QCOMPARE(slider.levels.size(), 1);
        QCOMPARE(int(slider.customValueMappings.size()), 1);

        // Built in code, the debounce is kept as given and clamped where used.
        slider.liveCommandDebounceMs = 20;
        // The raw 20 is what gets written, while liveCommandDebounce() reports 100. After a save
        // and reload the field itself would be 100, because reading clamps it.
        QVERIFY(slider.toJson()["liveCommandDebounceMs"] == Json(20));
        QCOMPARE(slider.liveCommandDebounce(), qint64(100));

        const TextComponent text(QStringLiteral("t"), QStringLiteral("Hi"));
        // For a text component the single argument is the lock; the original is const and stays
        // unlocked.
        const TextComponent locked = text.copyWithLayout(true);
        QVERIFY(locked.toJson()["locked"] == Json(true));
        QVERIFY(!text.locked);

        LayoutActionItem item(QStringLiteral("a"));
        item.commandId = QStringLiteral("c");
        item.parameterOverrides["k"] = 1;
        QVERIFY(!item.copyWith({.commandId = QStringLiteral("d"), .clearCommandId = true}).commandId);
        QVERIFY(item.copyWith() == item);
        // A variable id made of blanks counts as none, so such an action sets nothing.
        item.setVariableId = QStringLiteral("  ");
        QVERIFY(!item.hasSetVariable());
    }

    void pipeSeparatedValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("aligned");
        QTest::addColumn<QString>("preview");
        // Two ways to split the same text. One drops blank segments, giving a and b; the other
        // keeps them as empty text so that positions hold, giving four entries, the last from the
        // trailing pipe. The preview is built from the position-keeping form, hence the bare
        // commas.
        QTest::newRow("padded, blank and empty segments")
            << " a | |b|" << QStringList{"a", "b"} << QStringList{"a", "", "b", ""} << "Values: a, , b, ";
        QTest::newRow("five segments") << "1|2|3|4|5" << QStringList{"1", "2", "3", "4", "5"}
                                       << QStringList{"1", "2", "3", "4", "5"} << "Values: 1, 2, 3, 4, 5";
        // Five segments are shown in full; the sixth is replaced by dots, so the cut starts above
        // five and not at it.
        QTest::newRow("six segments") << "1|2|3|4|5|6" << QStringList{"1", "2", "3", "4", "5", "6"}
                                      << QStringList{"1", "2", "3", "4", "5", "6"} << "Values: 1, 2, 3, 4, 5...";
        // Blank text still gives the aligned split one empty entry, not an empty list, and the
        // preview shows a dash in place of nothing.
        QTest::newRow("blanks") << "   " << QStringList{} << QStringList{""} << "Values: —";
        QTest::newRow("empty") << "" << QStringList{} << QStringList{""} << "Values: —";
    }
    void pipeSeparatedValues()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QStringList, aligned);
        QFETCH(QString, preview);
        QCOMPARE(parsePipeSeparatedValues(text), values);
        QCOMPARE(splitPipeTrimmed(text), aligned);
        QCOMPARE(previewPipeSeparatedHead(text), preview);
    }

    void cropAlignment_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("horizontal");
        QTest::addColumn<double>("vertical");
        // The expected factors follow the crop's place in the space it leaves free: 0.25 of 1 -
        // 0.5 is half, and 0.5 * 2 - 1 = 0, the middle. At y 0 the result is -1, the top edge. The
        // fractions are exact in binary, which matters because QCOMPARE's relative tolerance gives
        // no slack around zero.
        QTest::newRow("centred across") << 0.25 << 0.0 << 0.5 << 0.0 << -1.0;
        QTest::newRow("bottom right") << 0.5 << 0.5 << 0.5 << 1.0 << 1.0;
        QTest::newRow("top left") << 0.0 << 0.0 << 0.5 << -1.0 << -1.0;
    }
    void cropAlignment()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, size);
        QFETCH(double, horizontal);
        QFETCH(double, vertical);
        // One size serves as width and height, so the two factors differ only through x and y.
        const auto [h, v] = ImageCrop(x, y, size, size).alignForFactors();
        QCOMPARE(h, horizontal);
        QCOMPARE(v, vertical);
    }
};

// Runs without a GUI application object, so the tests need no display. The moc include that
// follows is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLayoutComponents)
#include "tst_layout_components.moc"
