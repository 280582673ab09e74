// The runtime controls without a device: the label colour rule, the button
// looks, the text label, the page-jump controls, keyboard focus and the
// pointer, and pictures of every control in its states.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/text_component.h"
#include "support/sandbox.h"
#include "support/ui/layout_page_host.h"
#include "ui/base/focus_ring.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/button_surface.h"
#include "ui/layout/runtime/label_text_style.h"
#include "ui/layout/runtime/layout_button.h"
#include "ui/layout/runtime/layout_page_jump.h"
#include "ui/layout/runtime/layout_text.h"
#include "ui/layout/runtime/layout_toggle_button.h"
#include "ui/layout/runtime/layout_toggle_group.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

using OptionalColor = std::optional<QColor>;

// Taking Json by value lets the callers below write the object as a nested brace list. The list
// becomes a JSON object because each of its elements is a pair that starts with a string; a list
// of plain strings such as {"p3", "p1"} becomes an array.
ComponentPtr component(Json object)
{
    return createComponentFromJson(object);
}

// Pages p1, p2, p3; p1 holds both page-jump controls and a text.
std::shared_ptr<LayoutModel> jumpLayout()
{
    auto layout = std::make_shared<LayoutModel>();
    layout->metadata = Json{{"showFeedbackBubbles", true}};
    // The macro has a single step that names the command "gone", while this layout is given no
    // commands. Running it therefore ends in a failure, which is the outcome the page-jump tests
    // look for when they check whether a macro's frame is shown.
    layout->macros << LayoutMacro::fromJson({{"id", "broken"}, {"name", "Broken"}, {"steps", {{{"commandId", "gone"}}}}});
    for (const char *id : {"p1", "p2", "p3"}) {
        // The title takes its digit from the second character of the id, so "p2" becomes "Page 2".
        // The dropdown test compares against these titles.
        auto page = std::make_shared<OperationPage>(QString::fromLatin1(id), QStringLiteral("Page ") + QChar(id[1]));
        page->canvasWidth = 600;
        page->canvasHeight = 200;
        layout->pages << page;
    }
    // The order matters twice. Tests fetch components by index (2 is "thenMacro", 3 is the
    // dropdown), and the focus test expects Tab to walk the controls in this order. New components
    // belong at the end, or those tests must change with them.
    layout->pages.first()->components = {
        component({{"type", "pageJumpButton"}, {"id", "toP2"}, {"x", 20}, {"y", 20}, {"width", 120}, {"height", 44},
                   {"text", "Page 2"}, {"targetPageId", " p2 "}}),
        component({{"type", "pageJumpButton"}, {"id", "blank"}, {"x", 160}, {"y", 20}, {"width", 120}, {"height", 44},
                   {"text", "Nowhere"}, {"targetPageId", "   "}}),
        component({{"type", "pageJumpButton"}, {"id", "thenMacro"}, {"x", 300}, {"y", 20}, {"width", 120}, {"height", 44},
                   {"text", "P3 + macro"}, {"targetPageId", "p3"}, {"macroId", "broken"}}),
        component({{"type", "pageJumpDropdown"}, {"id", "pages"}, {"x", 20}, {"y", 90}, {"width", 200}, {"height", 56},
                   {"label", "Go to"}, {"pageIds", {"p3", "p1"}}}),
        component({{"type", "text"}, {"id", "caption"}, {"x", 240}, {"y", 90}, {"width", 160}, {"height", 40},
                   {"text", "Caption"}}),
    };
    return layout;
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the anonymous
// namespace, with the type name fully qualified. It lets ButtonShape be used as a test data
// column.
Q_DECLARE_METATYPE(kelzo::layout::ButtonShape)

class TestLayoutControls : public QObject
{
    Q_OBJECT

    test::Sandbox m_sandbox;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // Runs before every test function and every data row. Feedback frames are reached through
    // static functions and could outlive the test that raised them, so clearing them here lets
    // each test count from zero.
    void init() { ButtonFeedback::dismissAll(); }

    void labelColours_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<OptionalColor>("explicitColor");
        QTest::addColumn<QColor>("label");
        // A data row must stream exactly the type its column was declared with, so "no colour"
        // needs a typed empty optional. For the same reason the colours are wrapped in QColor(...)
        // instead of passing Qt::white, which is an enum value.
        const OptionalColor none;
        QTest::newRow("white") << QColor(Qt::white) << none << QColor(Qt::black);
        QTest::newRow("dark grey") << QColor(0xFF424242u) << none << QColor(Qt::white);
        QTest::newRow("the default blue") << QColor(0xFF2196F3u) << none << QColor(Qt::white);
        QTest::newRow("yellow") << QColor(0xFFFFEB3Bu) << none << QColor(Qt::black);
        // This row and the next pin the threshold from both sides with neighbouring greys. The
        // luminance is computed on linearised sRGB: 0xBB is 187/255 = 0.733, which linearises to
        // about 0.497 and gets a white label, while 0xBC gives about 0.503 and gets a black one. A
        // plain average of the channels would put both greys well above one half.
        QTest::newRow("luminance 0.497") << QColor(0xFFBBBBBBu) << none << QColor(Qt::white);
        QTest::newRow("luminance 0.503") << QColor(0xFFBCBCBCu) << none << QColor(Qt::black);
        QTest::newRow("transparent white taken opaque") << QColor(0x00FFFFFFu) << none << QColor(Qt::black);
        QTest::newRow("explicit wins on white") << QColor(Qt::white) << OptionalColor(QColor(Qt::red)) << QColor(Qt::red);
        // An explicit colour is returned without any contrast check, even when it equals the
        // background.
        QTest::newRow("explicit wins on black") << QColor(Qt::black) << OptionalColor(QColor(Qt::black)) << QColor(Qt::black);
    }
    void labelColours()
    {
        QFETCH(QColor, background);
        QFETCH(OptionalColor, explicitColor);
        QFETCH(QColor, label);
        QCOMPARE(resolvedLabelColor(background, explicitColor), label);
    }

    void labelTextStyle()
    {
        // With neither a size nor a line height given, the style falls back to line height 1.1,
        // and a false bold flag maps to weight 400. The second call below passes the optional
        // sixth argument to replace the 1.1.
        const LabelTextStyle plain = buildLabelTextStyle(false, Qt::white, std::nullopt, false, false);
        QCOMPARE(plain.lineHeight, 1.1);
        QCOMPARE(plain.weight, 400);
        const LabelTextStyle strong = buildLabelTextStyle(true, Qt::red, 20.0, true, true, 1.4);
        const QFont font = strong.font(QFont());
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(font.italic() && font.underline());
        QCOMPARE(font.pixelSize(), 20);
        QCOMPARE(strong.lineHeight, 1.4);
    }

    // Fill and label of the surface: selected wins over active; the label
    // follows the final fill unless the component names its colour.
    void surfaceLooks_data()
    {
        QTest::addColumn<OptionalColor>("background");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("active");
        QTest::addColumn<OptionalColor>("activeColor");
        QTest::addColumn<OptionalColor>("textColor");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("label");
        const OptionalColor none;
        QTest::newRow("plain default") << none << false << false << none << none << QColor(0xFF2196F3u)
                                       << QColor(Qt::white);
        // Going a quarter of the way from 0 to 255 gives 63.75, rounded to 64. That fill is still
        // dark, so the derived label stays white.
        QTest::newRow("selected: 25 % toward white")
            << OptionalColor(QColor(Qt::black)) << true << false << none << none << QColor(64, 64, 64) << QColor(Qt::white);
        // White moved toward white stays white, so any trace of the red active colour would show
        // up as a wrong fill.
        QTest::newRow("selected wins over active")
            << OptionalColor(QColor(Qt::white)) << true << true << OptionalColor(QColor(Qt::red)) << none
            << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("active colour") << OptionalColor(QColor(Qt::white)) << false << true
                                       << OptionalColor(QColor(Qt::black)) << none << QColor(Qt::black)
                                       << QColor(Qt::white);
        // White taken 10 % toward black is 255 * 0.9 = 229.5, listed as 230. The tolerance in
        // surfaceLooks() accepts 229 as well.
        QTest::newRow("active without colour: 10 % toward black")
            << OptionalColor(QColor(Qt::white)) << false << true << none << none << QColor(230, 230, 230)
            << QColor(Qt::black);
        QTest::newRow("explicit label colour")
            << OptionalColor(QColor(Qt::white)) << false << false << none << OptionalColor(QColor(Qt::blue))
            << QColor(Qt::white) << QColor(Qt::blue);
    }
    void surfaceLooks()
    {
        QFETCH(OptionalColor, background);
        QFETCH(bool, selected);
        QFETCH(bool, active);
        QFETCH(OptionalColor, activeColor);
        QFETCH(OptionalColor, textColor);
        QFETCH(QColor, fill);
        QFETCH(QColor, label);
        ButtonSurfaceLook look;
        look.backgroundColor = background;
        look.isSelected = selected;
        look.isActive = active;
        look.activeColor = activeColor;
        look.typography.textColor = textColor;
        const QColor shown = look.fill();
        // Each colour channel may differ by one, because a blend can round either way. Alpha must
        // match exactly, so a blend that made the fill translucent would fail. On failure the
        // message prints the actual colour with its alpha.
        QVERIFY2(std::abs(shown.red() - fill.red()) <= 1 && std::abs(shown.green() - fill.green()) <= 1
                     && std::abs(shown.blue() - fill.blue()) <= 1 && shown.alpha() == fill.alpha(),
                 qPrintable(shown.name(QColor::HexArgb)));
        QCOMPARE(look.labelColor(), label);
    }

    // The selected and active looks of a button against its bound variable.
    void buttonLooks_data()
    {
        QTest::addColumn<VariableType>("type");
        // The value travels as JSON text so that one string column can hold a number, a string or
        // null. A string value carries its own quotes: "\"2\"" parses to the string 2, and "2" to
        // the number.
        QTest::addColumn<QString>("value"); // JSON text
        QTest::addColumn<QString>("selectionValue");
        QTest::addColumn<QString>("activeValue");
        QTest::addColumn<bool>("showSelected");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("active");
        // The same pair of texts is tried with two variable types. For a number both sides are
        // compared as numbers, so 2 equals 2.0; for a string, in the next row, the characters must
        // match and "2" differs from "2.0".
        QTest::newRow("number 2 against 2.0") << VariableType::number << "2" << "2.0" << "" << true << true << false;
        QTest::newRow("text 2 against 2.0") << VariableType::string << "\"2\"" << "2.0" << "" << true << false << false;
        // The value does match here, but with variableShowSelected off the button must not report
        // itself selected.
        QTest::newRow("not shown selected") << VariableType::string << "\"a\"" << "a" << "" << false << false << false;
        QTest::newRow("no value") << VariableType::string << "null" << "a" << "a" << true << false << false;
        QTest::newRow("active only") << VariableType::string << "\"on\"" << "off" << "on" << true << false << true;
        QTest::newRow("selected and active") << VariableType::string << "\"on\"" << "on" << "on" << true << true << true;
        // The variable holds an empty string and so does activeValue, yet the button is not
        // active: an empty activeValue means that none is set, not that an empty value should
        // match.
        QTest::newRow("empty active value") << VariableType::string << "\"\"" << "x" << "" << true << false << false;
    }
    void buttonLooks()
    {
        QFETCH(VariableType, type);
        QFETCH(QString, value);
        QFETCH(QString, selectionValue);
        QFETCH(QString, activeValue);
        QFETCH(bool, showSelected);
        QFETCH(bool, selected);
        QFETCH(bool, active);
        LayoutButtonInputs inputs;
        inputs.component = ButtonComponent(QStringLiteral("b"), QStringLiteral("B"), 0, 0, 100, 40);
        inputs.component.activeValue = activeValue;
        inputs.variable = std::make_shared<LayoutVariable>(QStringLiteral("v"), QStringLiteral("v"), type,
                                                           parseJson(value.toUtf8()));
        inputs.selectionValue = selectionValue;
        inputs.variableShowSelected = showSelected;
        // The button is built with a default runtime and is never shown or clicked. The state and
        // the look must therefore be right straight after construction.
        LayoutButton button(inputs, ControlRuntime());
        QCOMPARE(button.isSelected(), selected);
        QCOMPARE(button.isActive(), active);
        // Selected wins over active in the look.
        QCOMPARE(button.look().isSelected, selected);
        // The look carries both flags unchanged, and in the "selected and active" row both are
        // true. Choosing between them is left to fill(), which surfaceLooks() covers.
        QCOMPARE(button.look().isActive, active);
    }

    // New inputs with another variable: the look follows the new one only.
    void listenerMovesWithTheVariable()
    {
        const auto variable = [](const char *id) {
            return std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id),
                                                    VariableType::string, Json("off"));
        };
        const auto first = variable("first");
        const auto second = variable("second");
        LayoutButtonInputs inputs;
        inputs.component = ButtonComponent(QStringLiteral("b"), QStringLiteral("B"), 0, 0, 100, 40);
        inputs.variable = first;
        inputs.selectionValue = QStringLiteral("on");
        inputs.variableShowSelected = true;
        LayoutButton button(inputs, ControlRuntime());
        // The look is read right after setValue() with no event loop in between, so the button has
        // to react to the variable synchronously.
        first->setValue(Json("on"));
        QVERIFY(button.look().isSelected);
        inputs.variable = second;
        // At this point the first variable still holds "on" and the second "off". The selected
        // look must go away through setInputs() alone, without waiting for a change of the new
        // variable.
        button.setInputs(inputs);
        QVERIFY(!button.look().isSelected);
        // The old variable already holds "on", so it is set to "off" first to make the next call a
        // real change of value. If the button still listened to it, that change could bring the
        // selected look back.
        first->setValue(Json("off"));
        first->setValue(Json("on"));
        QVERIFY(!button.look().isSelected);
        second->setValue(Json("on"));
        QVERIFY(button.look().isSelected);
    }

    void textLabel_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("variableValue"); // JSON text; empty for no variable
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("alignment");
        // The alignment column is an int, so the flag combinations are converted before they are
        // streamed. Left with vertical centring is also what an absent or unrecognised alignment
        // gives.
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("bound to a number") << R"({"text":"Own","variableId":"v"})" << "42" << "42" << QSize(100, 24) << 14
                                           << left;
        // A bound variable replaces the component's own text only when it has something to show.
        // Null here, and a value of blanks in the next row, both fall back to "Own".
        QTest::newRow("variable null: own text") << R"({"text":"Own","variableId":"v"})" << "null" << "Own"
                                                 << QSize(100, 24) << 14 << left;
        QTest::newRow("variable blank: own text") << R"({"text":"Own","variableId":"v"})" << "\"  \"" << "Own"
                                                  << QSize(100, 24) << 14 << left;
        QTest::newRow("no such variable") << R"({"text":"Own","variableId":"missing"})" << "" << "Own" << QSize(100, 24)
                                          << 14 << left;
        QTest::newRow("empty: the placeholder word") << R"({"text":""})" << "" << "Text" << QSize(100, 24) << 14 << left;
        // The placeholder word stands in only where the label would otherwise be invisible. With a
        // background colour there is already something to see, so the text stays empty; a locked
        // label, in the next row, stays empty too, and its single blank counts as empty.
        QTest::newRow("empty with a background") << R"({"text":"","backgroundColor":4278190335})" << "" << ""
                                                 << QSize(100, 24) << 14 << left;
        QTest::newRow("empty and locked") << R"({"text":" ","locked":true})" << "" << "" << QSize(100, 24) << 14 << left;
        // The font size is clamped to 1 to 500: 0 becomes 1 here and 900 becomes 500 in the next
        // row. QFont refuses a pixel size of zero or less, so the lower bound has to be applied
        // before the font is built. This row also gives a real size, which the box keeps.
        QTest::newRow("size 0 drawn at 1") << R"({"text":"a","fontSize":0,"width":50,"height":30})" << "" << "a"
                                           << QSize(50, 30) << 1 << left;
        QTest::newRow("size 900 drawn at 500") << R"({"text":"a","fontSize":900})" << "" << "a" << QSize(100, 24) << 500
                                               << left;
        QTest::newRow("centred") << R"({"text":"a","alignment":"center"})" << "" << "a" << QSize(100, 24) << 14
                                 << int(Qt::AlignCenter);
        QTest::newRow("right") << R"({"text":"a","alignment":"right"})" << "" << "a" << QSize(100, 24) << 14
                               << int(Qt::AlignRight | Qt::AlignVCenter);
        // Alignment names are matched with their case, and an unknown name falls back to left
        // instead of failing.
        QTest::newRow("Center spelt with a capital: left") << R"({"text":"a","alignment":"Center"})" << "" << "a"
                                                           << QSize(100, 24) << 14 << left;
    }
    void textLabel()
    {
        QFETCH(QString, json);
        QFETCH(QString, variableValue);
        QFETCH(QString, shown);
        QFETCH(QSize, box);
        QFETCH(int, fontSize);
        QFETCH(int, alignment);
        Json object = parseJson(json.toUtf8());
        object["type"] = "text";
        object["id"] = "t";
        object["x"] = 0;
        object["y"] = 0;
        // Rows without a size get a width of 0 and a height of -5, which is how the 100 by 24
        // fallback box is exercised for both zero and negative input. Only "width" is looked at,
        // so a row that names a width must name a height as well.
        if (!object.contains("width")) {
            object["width"] = 0;
            object["height"] = -5;
        }
        const auto text = std::dynamic_pointer_cast<TextComponent>(createComponentFromJson(object));
        QVERIFY(text);
        std::shared_ptr<LayoutVariable> variable;
        // An empty column means that no variable is passed at all, which differs from the text
        // "null", a variable whose value is null. The id check keeps a component bound to another
        // id from being handed this variable.
        if (!variableValue.isEmpty() && text->variableId == QStringLiteral("v"))
            variable = std::make_shared<LayoutVariable>(QStringLiteral("v"), QStringLiteral("v"), VariableType::number,
                                                        parseJson(variableValue.toUtf8()));
        LayoutText label(*text, variable, false);
        QCOMPARE(label.shownText(), shown);
        QCOMPARE(label.boxSize(), box);
        QCOMPARE(label.textFont().pixelSize(), fontSize);
        QCOMPARE(int(label.textAlignment()), alignment);
    }

    void textFollowsItsVariableAndDecorates()
    {
        TextComponent component(QStringLiteral("t"), QStringLiteral("Own"), 0, 0, 120, 30);
        component.variableId = QStringLiteral("v");
        // Both decorations are set at once because the font has to carry them together; neither
        // may replace the other.
        component.underline = true;
        component.strikethrough = true;
        auto variable = std::make_shared<LayoutVariable>(QStringLiteral("v"), QStringLiteral("v"), VariableType::number,
                                                         Json(42));
        LayoutText label(component, variable, false);
        QCOMPARE(label.shownText(), QStringLiteral("42"));
        variable->setValue(Json(7.5));
        QCOMPARE(label.shownText(), QStringLiteral("7.5"));
        // A default-constructed Json is null, so the label returns to its own text even after it
        // has shown values of the variable.
        variable->setValue(Json());
        QCOMPARE(label.shownText(), QStringLiteral("Own"));
        QVERIFY(label.textFont().underline() && label.textFont().strikeOut());
        // The label lets mouse events through to whatever lies beneath it, so it cannot block a
        // click on a control or on the page.
        QVERIFY(label.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void pageJumpButton()
    {
        test::LayoutPageHost host(m_sandbox.context(), jumpLayout());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // The target id is three blanks, which trim to nothing. The press must not reach the jump
        // callback, but it must still tell the user, so exactly one failure frame is expected.
        QWidget *blank = host.control(QStringLiteral("blank"));
        QTest::mouseClick(blank, Qt::LeftButton, {}, blank->rect().center());
        QVERIFY(host.jumps.isEmpty());
        QCOMPARE(ButtonFeedback::frames(&host).size(), 1);
        QVERIFY(!ButtonFeedback::frames(&host).first()->success());
        // Removes the failure frame just checked, so that the final check for no frames concerns
        // only the two jumps that follow.
        ButtonFeedback::dismissAll();

        // The id is trimmed; the control is on the page that is left, so
        // its success shows nowhere.
        QWidget *toP2 = host.control(QStringLiteral("toP2"));
        // This jump is made from the keyboard, with focus and the space key, while the other two
        // presses in this test use the mouse. Both ways have to end in the same jump.
        toP2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toP2, Qt::Key_Space);
        QCOMPARE(host.jumps, QStringList{QStringLiteral("p2")});
        QCOMPARE(host.shownPageId(), QStringLiteral("p2"));

        // After the jump the control's page is hidden: the macro's outcome shows nowhere.
        host.showPage(QStringLiteral("p1"));
        QWidget *thenMacro = host.control(QStringLiteral("thenMacro"));
        QTest::mouseClick(thenMacro, Qt::LeftButton, {}, thenMacro->rect().center());
        QCOMPARE(host.shownPageId(), QStringLiteral("p3"));
        QCOMPARE(host.jumps, (QStringList{QStringLiteral("p2"), QStringLiteral("p3")}));
        // Gives queued work a turn before the check that no frame exists; without it, a frame
        // raised through the event loop could be missed.
        QCoreApplication::processEvents();
        QVERIFY(ButtonFeedback::frames(&host).isEmpty());
    }

    void pageJumpAndMacroOnTheSamePage()
    {
        // A jump callback that keeps the page shown: the macro's outcome shows.
        auto layout = jumpLayout();
        test::LayoutPageHost host(m_sandbox.context(), layout);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Only the jump callback of this copy is replaced. The rest comes from the host, so the
        // macro runs as it would for the host's own buttons.
        ControlRuntime runtime = host.runtime();
        QStringList asked;
        // Records the id and returns true, which reports the jump as done although no page
        // changes. The button goes on to its macro while its own page is still visible.
        runtime.pageJump = [&asked](const QString &id) {
            asked << id;
            return true;
        };
        // Component 2 is "thenMacro", with target p3 and the failing macro. The button is created
        // by hand because the host's own buttons use the host's callback. Its parent, the page
        // widget, owns and deletes it.
        auto *button = new LayoutPageJumpButton(
            *std::dynamic_pointer_cast<PageJumpButtonComponent>(layout->pages.first()->components.at(2)), layout,
            runtime, host.findChild<QWidget *>(QStringLiteral("page_p1")));
        // The dropdown ends at y = 90 + 56 = 146 and the canvas is 200 high, so at y = 150 with a
        // height of 40 the button overlaps no other control and still lies on the page.
        button->setGeometry(300, 150, 120, 40);
        // A child added to a parent that is already visible stays hidden until it is shown itself,
        // and a hidden button could not be clicked.
        button->show();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(asked, QStringList{QStringLiteral("p3")});
        // The outcome may arrive through the event loop, so the check retries until the frame
        // appears instead of looking once.
        QTRY_COMPARE(ButtonFeedback::frames(&host).size(), 1);
        QVERIFY(!ButtonFeedback::frames(&host).first()->success());
    }

    void pageJumpDropdown()
    {
        test::LayoutPageHost host(m_sandbox.context(), jumpLayout());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *dropdown = host.control<LayoutPageJumpDropdown>(QStringLiteral("pages"));
        QComboBox *selector = dropdown->selector();
        // Offered in the layout's order, whatever the order of pageIds.
        QCOMPARE(selector->count(), 2);
        QCOMPARE(selector->itemData(0).toString(), QStringLiteral("p1"));
        QCOMPARE(selector->itemData(1).toString(), QStringLiteral("p3"));
        // No page is remembered yet, so nothing is preselected and the placeholder is displayed.
        QCOMPARE(selector->currentIndex(), -1);
        QCOMPARE(selector->placeholderText(), QStringLiteral("Go to page\u2026"));
        QVERIFY(selector->isEnabled());

        selector->setFocus(Qt::TabFocusReason);
        // With no current entry, the down key moves to the first one, p1. That is the page already
        // shown, so the dropdown stays visible and its success frame can be seen, unlike the jump
        // to p2 in pageJumpButton().
        QTest::keyClick(selector, Qt::Key_Down);
        QCOMPARE(host.jumps, QStringList{QStringLiteral("p1")});
        QTRY_COMPARE(dropdown->rememberedPageId(), std::optional<QString>(QStringLiteral("p1")));
        QCOMPARE(selector->currentText(), QStringLiteral("Page 1"));
        QTRY_COMPARE(ButtonFeedback::frames(&host).size(), 1);
        QVERIFY(ButtonFeedback::frames(&host).first()->success());

        // An id that is not offered is refused and the selector shows the remembered page.
        dropdown->onPageSelected(QStringLiteral("p2"));
        QCOMPARE(host.jumps, QStringList{QStringLiteral("p1")});
        QCOMPARE(selector->currentText(), QStringLiteral("Page 1"));

        // With every page offered: all three.
        auto all = jumpLayout();
        // An empty pageIds list means no restriction, not an empty selector. It is cleared before
        // the host is built, because the host creates its controls from the model.
        std::dynamic_pointer_cast<PageJumpDropdownComponent>(all->pages.first()->components.at(3))->pageIds.clear();
        test::LayoutPageHost allHost(m_sandbox.context(), all);
        QCOMPARE(allHost.control<LayoutPageJumpDropdown>(QStringLiteral("pages"))->selector()->count(), 3);
    }

    void pageJumpsWithoutPagesOrInEditMode()
    {
        auto empty = std::make_shared<LayoutModel>();
        // With an empty layout the dropdown can still be built. It explains itself through the
        // placeholder and is disabled, so there is nothing to open.
        LayoutPageJumpDropdown dropdown(PageJumpDropdownComponent(QStringLiteral("d"), QStringLiteral("Go"), 0, 0, 200, 56),
                                        empty, ControlRuntime());
        QCOMPARE(dropdown.selector()->placeholderText(), QStringLiteral("No pages"));
        QVERIFY(!dropdown.selector()->isEnabled());

        test::LayoutPageHost::Options options;
        options.editMode = true;
        test::LayoutPageHost editing(m_sandbox.context(), jumpLayout(), options);
        editing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editing));
        QWidget *toP2 = editing.control(QStringLiteral("toP2"));
        QTest::mouseClick(toP2, Qt::LeftButton, {}, toP2->rect().center());
        auto *pages = editing.control<LayoutPageJumpDropdown>(QStringLiteral("pages"));
        QVERIFY(!pages->selector()->isEnabled());
        // p3 is one of the offered pages, so only edit mode can be the reason for refusing it. The
        // call goes around the disabled selector to show that the handler refuses as well.
        pages->onPageSelected(QStringLiteral("p3"));
        QVERIFY(editing.jumps.isEmpty());
        // In edit mode the control also stays out of the Tab order, so the keyboard cannot operate
        // it either.
        QCOMPARE(toP2->focusPolicy(), Qt::NoFocus);
    }

    // Every control that acts takes the keyboard focus with the focus ring
    // and shows the pointing hand; the text label does neither.
    void keyboardFocusAndPointer()
    {
        test::LayoutPageHost host(m_sandbox.context(), jumpLayout());
        host.show();
        // Waiting for exposure is not enough here: QApplication::focusWidget() and key focus
        // depend on the window being the active one.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        const QStringList acting = {QStringLiteral("toP2"), QStringLiteral("blank"), QStringLiteral("thenMacro")};
        QWidget *first = host.control(acting.first());
        // Only the starting point for the Tab walk. The loop begins with the second control, so
        // each focus it checks was reached by the keyboard.
        first->setFocus(Qt::OtherFocusReason);
        for (const QString &id : acting.mid(1)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), host.control(id));
            QCOMPARE(FocusRingTracker::install()->target(), host.control(id));
            QCOMPARE(host.control(id)->cursor().shape(), Qt::PointingHandCursor);
        }
        test::saveScreenshot(&host, QStringLiteral("layout_controls_focus_ring"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Focus lands on the combo box inside the dropdown, not on the surrounding control, since
        // the combo box is what handles the keys.
        QCOMPARE(QApplication::focusWidget(), host.control<LayoutPageJumpDropdown>(QStringLiteral("pages"))->selector());
        QCOMPARE(host.control(QStringLiteral("caption"))->focusPolicy(), Qt::NoFocus);
    }

    // A press is taken inside the shape only, for the size and shape the
    // surface has at the moment of the press.
    void pressesFollowTheShape_data()
    {
        QTest::addColumn<ButtonShape>("shape");
        QTest::addColumn<QSize>("resizedTo");
        QTest::addColumn<ButtonShape>("reshapedTo");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("taken");
        const QSize same(100, 100);
        QTest::newRow("circle: centre") << ButtonShape::circle << same << ButtonShape::circle << QPoint(50, 50) << true;
        // The point (4, 4) lies 46 from the centre in each direction, about 65 away and so outside
        // the radius of 50, though it is inside the widget's rectangle.
        QTest::newRow("circle: corner") << ButtonShape::circle << same << ButtonShape::circle << QPoint(4, 4) << false;
        // At 200 by 100 the circle is centred on (100, 50) and its radius is limited to 50 by the
        // height, so (20, 50), 80 away, is outside. It was inside the old circle, so an outline
        // kept from before the resize would wrongly take the press. So would an ellipse stretched
        // to the full width.
        QTest::newRow("circle made wider: where its left edge was")
            << ButtonShape::circle << QSize(200, 100) << ButtonShape::circle << QPoint(20, 50) << false;
        QTest::newRow("circle made wider: its new centre")
            << ButtonShape::circle << QSize(200, 100) << ButtonShape::circle << QPoint(100, 50) << true;
        QTest::newRow("rectangle: corner") << ButtonShape::rectangle << same << ButtonShape::rectangle << QPoint(4, 4)
                                           << true;
        // The size stays the same and only the shape changes, so an outline refreshed on resize
        // alone would still be the rectangle and would accept the corner.
        QTest::newRow("rectangle turned circle: corner")
            << ButtonShape::rectangle << same << ButtonShape::circle << QPoint(4, 4) << false;
    }
    void pressesFollowTheShape()
    {
        QFETCH(ButtonShape, shape);
        QFETCH(QSize, resizedTo);
        QFETCH(ButtonShape, reshapedTo);
        QFETCH(QPoint, at);
        QFETCH(bool, taken);
        QWidget window;
        // Wide enough for the surface after it has grown: starting at x = 10 it reaches 210 of
        // 240, so the point pressed is never cut off by the window.
        window.resize(240, 140);
        ButtonSurfaceLook look;
        look.shape = shape;
        auto *surface = new ButtonSurface(look, &window);
        surface->setGeometry(10, 10, 100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy tapped(surface, &PressableControl::tapped);
        // A first press in the middle makes the outline for the first size.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(tapped.size(), 1);
        surface->resize(resizedTo);
        look.shape = reshapedTo;
        // The new look is applied after the resize and before the second press, so that press has
        // to be judged by both changes together.
        surface->setLook(look);
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        // The first press always counts, so a refused second press leaves the total at 1 and does
        // not make it 0.
        QCOMPARE(tapped.size(), taken ? 2 : 1);
    }

    // Pictures of each control: normal, pressed, selected or active,
    // disabled, and with a success and a failure frame.
    void pictures()
    {
        auto layout = std::make_shared<LayoutModel>();
        layout->metadata = Json{{"showFeedbackBubbles", true}};
        layout->variables << std::make_shared<LayoutVariable>(QStringLiteral("sel"), QStringLiteral("sel"),
                                                              VariableType::string, Json("on"));
        auto page = std::make_shared<OperationPage>(QStringLiteral("p"), QStringLiteral("Gallery"));
        page->canvasWidth = 860;
        page->canvasHeight = 620;
        const QStringList states = {QStringLiteral("normal"), QStringLiteral("pressed"), QStringLiteral("selected"),
                                    QStringLiteral("disabled"), QStringLiteral("frame")};
        // Places one control in a grid with steps of 165 by 75. The last column ends at 20 + 4 *
        // 165 + 140 = 820 and the last row at 20 + 7 * 75 + 48 = 593, both inside the 860 by 620
        // canvas. The id c<row>_<column> is how the loop after the host is shown finds the
        // controls again.
        const auto place = [&](Json object, int row, int column) {
            object["x"] = 20 + column * 165;
            object["y"] = 20 + row * 75;
            object["width"] = 140;
            object["height"] = 48;
            object["id"] = QStringLiteral("c%1_%2").arg(row).arg(column).toStdString();
            page->components << createComponentFromJson(object);
        };
        for (int column = 0; column < states.size(); ++column) {
            // The variable "sel" holds "on" throughout. Column 2 either compares against "on" or
            // binds to "sel", while the other columns compare against "off" or name a variable
            // "none" that the layout does not have.
            const bool selected = column == 2;
            place({{"type", "button"}, {"text", "Projector"}, {"variableId", "sel"},
                   {"selectionValue", selected ? "on" : "off"}, {"bold", true}},
                  0, column);
            // The active look: this one does not show itself selected.
            place({{"type", "button"}, {"icon", 0xe8ac}, {"shape", "circle"}, {"backgroundColor", 4294951175u},
                   {"activeValue", selected ? "on" : "off"}, {"variableId", "sel"}, {"activeColor", 4283215696u},
                   {"variableShowSelected", false}},
                  1, column);
            place({{"type", "toggleButton"}, {"stateLabels", {"Off", "On"}}, {"stateValues", {"off", "on"}},
                   {"variableId", selected ? "sel" : "none"}, {"commandIdsOnEdge", {nullptr, nullptr}}},
                  2, column);
            place({{"type", "toggleButton"}, {"stateLabels", {"Hold to move", "Moving"}},
                   {"stateValues", {"off", "on"}}, {"variableId", selected ? "sel" : "none"}, {"pressAndHold", true},
                   {"commandIdsOnEdge", {nullptr, nullptr}}, {"backgroundColor", 4283215696u}},
                  3, column);
            // This row and the two after it do not use the selected flag, so their third column is
            // configured just like the first.
            place({{"type", "toggleGroup"}, {"labels", {"One", "Two", "Three"}}, {"stateValues", {"1", "2", "3"}},
                   {"selectCommandIds", {nullptr, nullptr, nullptr}}},
                  4, column);
            place({{"type", "pageJumpButton"}, {"text", "Next page"}, {"targetPageId", "p"}, {"shape", "rectangle"},
                   {"labelOutline", true}, {"backgroundColor", 4293467747u}},
                  5, column);
            place({{"type", "pageJumpDropdown"}, {"label", "Pages"}}, 6, column);
            // A text has no selected state, so bold type marks its third column instead.
            place({{"type", "text"}, {"text", "Volume 42 dB"}, {"alignment", "center"}, {"bold", selected},
                   {"borderColor", 4288585374u}},
                  7, column);
        }
        layout->pages << page;
        test::LayoutPageHost host(m_sandbox.context(), layout);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The count must equal the number of rows placed above. A ninth row would end at 20 + 8 *
        // 75 + 48 = 668 and need a taller canvas as well.
        for (int row = 0; row < 8; ++row) {
            // Not every row is a pressable control, so the typed lookup may give null, and such a
            // row keeps its normal look in the pressed column.
            if (auto *pressable = host.control<PressableControl>(QStringLiteral("c%1_1").arg(row)))
                pressable->setDown(true);
            host.control(QStringLiteral("c%1_3").arg(row))->setEnabled(false);
            QWidget *framed = host.control(QStringLiteral("c%1_4").arg(row));
            // The outcome alternates by row, so even and odd rows show the two different kinds of
            // frame in one picture.
            ButtonFeedback::showOutcome(framed, true, row % 2 == 0);
        }
        // The test asserts only that the picture was written. Its contents are not compared with
        // anything, so a change in appearance has to be judged by looking at it.
        const QString path = test::saveScreenshot(&host, QStringLiteral("layout_controls_states"));
        QVERIFY(QFile::exists(path));
    }
};

// Supplies main() and creates the application object that initTestCase() themes through qApp. The
// .moc include after it is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestLayoutControls)
#include "tst_layout_controls.moc"
