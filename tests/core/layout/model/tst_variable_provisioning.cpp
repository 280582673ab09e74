// Every control kind gets the variable it needs: its name, type, first value
// and binding, and what it leaves alone.
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/variable_provisioning.h"
#include "support/quoted_json.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;

namespace {

// Builds a control through the factory with the fixed id c1. The extra keys in rest go in just
// before the closing brace and get their leading comma here, so a caller writes 'min':10,'max':0
// with no comma at either end.
ComponentPtr component(const char *type, const QString &rest)
{
    return createComponentFromJson(
        jq(QStringLiteral("{'id':'c1','type':'%1','x':0,'y':0,'width':1,'height':1%2}")
               .arg(QLatin1String(type), rest.isEmpty() ? QString() : QLatin1Char(',') + rest)));
}

} // namespace

// Each test starts from an empty LayoutModel, has variables made for controls or a page, and then
// looks at both sides: the list in the layout and the binding left on the control.
class TestVariableProvisioning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newVariablePerKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("variable"); // the variable as written; empty for none
        QTest::addColumn<QString>("boundTo");
        // Ends each expected variable, closing brace included, which is why the texts in the rows
        // look unfinished. The page id is the one newVariablePerKind passes in, and the component
        // id is the one component() sets.
        const QString tail = QStringLiteral(",'pageId':'p1','componentId':'c1'}");
        QTest::newRow("button") << "button" << "" << "{'id':'c1','name':'Button c1','type':'string','value':''" + tail << "c1";
        QTest::newRow("dropdown") << "dropdown" << "'options':['a']" << "{'id':'c1','name':'Dropdown c1','type':'string','value':''" + tail << "c1";
        QTest::newRow("labelled dropdown") << "dropdownWithLabel" << "" << "{'id':'c1','name':'Dropdown c1','type':'string','value':''" + tail << "c1";
        // A toggle starts at its first state value, so the order of stateValues decides the
        // result.
        QTest::newRow("toggle") << "toggleButton" << "'stateValues':['on','off']" << "{'id':'c1','name':'Toggle c1','type':'string','value':'on'" + tail << "c1";
        QTest::newRow("toggle group") << "toggleGroup" << "'stateValues':['x','y']" << "{'id':'c1','name':'Toggle group c1','type':'string','value':'x'" + tail << "c1";
        QTest::newRow("text") << "text" << "'text':'Hello'" << "{'id':'c1','name':'Text c1','type':'string','value':'Hello'" + tail << "c1";
        QTest::newRow("stream") << "rtsp" << "" << "{'id':'c1','name':'Stream c1','type':'string','value':'0'" + tail << "c1";
        // The start value is the lower end of the range even when the ends are swapped: min 10 and
        // max 0 give 0.0, not 10.0.
        QTest::newRow("slider, reversed range") << "slider" << "'min':10,'max':0" << "{'id':'c1','name':'Slider c1','type':'number','value':0.0" + tail << "c1";
        // In discrete mode the first level is the start value, turned from the text "20" into the
        // number 20.0.
        QTest::newRow("slider, discrete levels") << "slider" << "'valueMode':'discrete','levels':['20','30']"
                                                 << "{'id':'c1','name':'Slider c1','type':'number','value':20.0" + tail << "c1";
        // When the control already names a variable that does not exist, the new one takes that
        // id, so the binding stays "vol". Its name and componentId still come from the control.
        QTest::newRow("slider bound to a missing id") << "slider" << "'variableId':'vol','min':5"
                                                      << "{'id':'vol','name':'Slider c1','type':'number','value':5.0" + tail << "vol";
        // A radio group gets a number with no value, so no option is selected at first, even
        // though its options are text.
        QTest::newRow("radio group keeps its binding") << "radioGroup" << "'options':['a'],'variableId':'sel'"
                                                       << "{'id':'sel','name':'Radio c1','type':'number','value':null" + tail << "sel";
        QTest::newRow("image") << "image" << "" << "" << "-";
        QTest::newRow("page jump") << "pageJumpButton" << "" << "" << "-";
        QTest::newRow("placeholder") << "placeholder" << "" << "" << "-";
    }
    void newVariablePerKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, rest);
        QFETCH(QString, variable);
        QFETCH(QString, boundTo);
        LayoutModel layout;
        const ComponentPtr control = component(type.toLatin1().constData(), rest);
        // Taken before the call, because providing a variable also writes the binding into the
        // control.
        const Json before = control->toJson();
        ensureVariablesForComponent(*control, QStringLiteral("p1"), layout);
        // For kinds that need no variable, the layout must stay empty and the control must come
        // out exactly as it was. The test ends here for them, so boundTo is not compared.
        if (variable.isEmpty()) {
            QVERIFY(layout.variables.isEmpty());
            QVERIFY(control->toJson() == before);
            return;
        }
        QCOMPARE(layout.variables.size(), 1);
        // The expected text is parsed and written again so that both sides have the same format. A
        // real such as 0.0 stays distinct from 0 on the way.
        QCOMPARE(toJsonText(layout.variables.first()->toJson()), toJsonText(jq(variable)));
        QCOMPARE(componentVariableId(*control).value_or("-"), boundTo);
    }

    void existingVariables()
    {
        LayoutModel layout;
        layout.variables.append(std::make_shared<LayoutVariable>("vol", "Volume", VariableType::number, Json(42)));
        layout.variables.append(std::make_shared<LayoutVariable>("t1", "Old", VariableType::string, Json("old")));

        // Bound to an existing variable: nothing changes.
        const ComponentPtr slider = component("slider", "'variableId':'vol'");
        // The slider's own start value must not overwrite the 42 that the variable already holds.
        ensureVariablesForComponent(*slider, std::nullopt, layout);
        QCOMPARE(layout.variables.size(), 2);
        QVERIFY(layout.variables.first()->value() == Json(42));

        // No binding, but a variable with the control's id: it is taken over and reset.
        const ComponentPtr text = createComponentFromJson(jq("{'id':'t1','type':'text','x':0,'y':0,'width':1,'height':1,'text':'New'}"));
        ensureVariablesForComponent(*text, std::nullopt, layout);
        // The count staying at 2 shows that the old variable was reused, not doubled. Its value
        // changes from "old" to the control's text, and the control is now bound to it.
        QCOMPARE(layout.variables.size(), 2);
        QVERIFY(layout.variables[1]->value() == Json("New"));
        QCOMPARE(componentVariableId(*text).value_or(""), QStringLiteral("t1"));

        // A toggle without values starts empty; a radio group whose variable exists changes nothing.
        ToggleButtonComponent toggle(QStringLiteral("tg"));
        ensureVariablesForComponent(toggle, std::nullopt, layout);
        QVERIFY(layout.variables.last()->value() == Json(""));
        RadioGroupComponent radio(QStringLiteral("r"), {"a"}, QStringLiteral("vol"));
        // Counted after the toggle has added its own variable, so the comparison below covers the
        // radio group alone.
        const qsizetype count = layout.variables.size();
        ensureVariablesForComponent(radio, std::nullopt, layout);
        QCOMPARE(layout.variables.size(), count);
    }

    void pageWalkSharesOneVariable()
    {
        LayoutModel layout;
        OperationPage page(QStringLiteral("p"), QStringLiteral("P"));
        // Both dropdowns name the same missing variable. The first one visited creates it and the
        // second finds it, so there is one variable, named after d1.
        for (const char *id : {"d1", "d2"}) {
            auto dropdown = std::make_shared<DropdownComponent>(id, QStringList{"a"});
            dropdown->variableId = QStringLiteral("shared");
            page.components.append(dropdown);
        }
        ensureVariablesForPage(page, layout);
        QCOMPARE(layout.variables.size(), 1);
        QCOMPARE(layout.variables.first()->name, QStringLiteral("Dropdown d1"));
        QCOMPARE(layout.variables.first()->pageId.value_or(""), QStringLiteral("p"));

        // A copied radio group binds to its own new id, for which a variable is made.
        RadioGroupComponent radio(QStringLiteral("copy"), {"a"}, QStringLiteral("source"));
        // The reset has to come first. With the binding to "source" still in place, the new
        // variable would get that id, as in the radio group row above, and the copy would not have
        // one of its own.
        resetComponentVariableBindings(radio);
        ensureVariablesForComponent(radio, std::nullopt, layout);
        QCOMPARE(layout.variables.last()->id, QStringLiteral("copy"));
        QCOMPARE(layout.variables.last()->type, VariableType::number);
    }
};

QTEST_GUILESS_MAIN(TestVariableProvisioning)
#include "tst_variable_provisioning.moc"
