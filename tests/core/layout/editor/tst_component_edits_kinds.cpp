// The per-kind edits of the property panel over an open layout: the edit
// convention (a clear flag wins, what is not given stays, another kind is
// left alone) and what each kind does beyond it: the slider's reshape and
// clamps, the aligned lists of the radio group, toggle group and cyclic
// toggle, the text's own variable, and the targets of page jumps and device
// panels.
#include "core/layout/editor/component_kind_edits.h"
#include "support/component_edit_fixture.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Looks the component up by id at the time of the call, so a test calls it again after a further
// edit rather than reading through an older pointer. It gives null when the component is not a
// Kind, and the tests dereference the result at once, so the id passed must name a component of
// that kind.
template <typename Kind>
std::shared_ptr<Kind> kindOf(const test::ComponentEditDocument &f, const char *id)
{
    return std::dynamic_pointer_cast<Kind>(f.component(QString::fromLatin1(id)));
}

// Builds the expected form of a list of optional commands. A nullptr entry becomes an empty
// optional and not an empty string, and the two compare as different: texts({nullptr, "c1"}) is a
// list of two whose first place has no command.
OptionalTexts texts(std::initializer_list<const char *> entries)
{
    OptionalTexts list;
    for (const char *entry : entries)
        list << (entry ? std::optional<QString>(QString::fromLatin1(entry)) : std::nullopt);
    return list;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no edit
// carries over into the next row. A test sends its changes through target() and m_sink, then reads
// the component back with kindOf() and, where it matters, looks at what the sink counted.
class TestComponentEditsKinds : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ComponentEditDocument> m_f;
    // Built from the document that m_f holds. It is declared after m_f so that member destruction,
    // which runs in reverse order, also lets go of the sink first.
    std::unique_ptr<test::DocumentEditSink> m_sink;

    EditTarget target(const char *id) const { return m_f->target(QString::fromLatin1(id)); }

private Q_SLOTS:
    void init()
    {
        // This must come first, since the sink on the next line is made from this document.
        m_f = std::make_unique<test::ComponentEditDocument>(test::componentEditLayoutText());
        // The page id has to be the one that holds the components under test; sliderReshape()
        // reaches "sl" through the same "p1".
        m_sink = std::make_unique<test::DocumentEditSink>(*m_f->document, QStringLiteral("p1"));
    }
    // Undoes init() in reverse, so the sink goes while its document still exists.
    void cleanup()
    {
        m_sink.reset();
        m_f.reset();
    }

    void buttonConvention()
    {
        ButtonChanges changes;
        changes.selectionValue = QStringLiteral("3");
        // Given together with the value "3" to set up the conflict: the flag has to win, so the
        // button must end with no selection value at all.
        changes.clearSelectionValue = true;
        changes.clearCommandId = true;
        changes.fontSize = 22;
        QVERIFY(updateButton(target("b1"), *m_sink, changes));
        const auto button = kindOf<ButtonComponent>(*m_f, "b1");
        QVERIFY(!button->selectionValue);
        QVERIFY(!button->commandId);
        QCOMPARE(button->fontSize, std::optional<double>(22));
        // From here on the fields were not given in the changes. They must still read as the
        // layout set them, which shows that the edit does not write defaults over what was left
        // out.
        QCOMPARE(button->text, QStringLiteral("Button 0"));
        QCOMPARE(button->variableId, QStringLiteral("v_b1"));
        QCOMPARE(button->groupIndexValues, (GroupIndexValues{{QStringLiteral("index"), 0}}));
        QCOMPARE(button->zIndex, qint64(2));
        // The edit cleared two fields and set a third, yet the sink gets one report and one notice
        // for the whole of it, not one per field.
        QCOMPARE(m_sink->reports, QStringList{QStringLiteral("component b1")});
        QCOMPARE(m_sink->notices, 1);
    }

    // Every edit leaves a component of another kind alone.
    void anotherKindIsLeftAlone()
    {
        // A refusal shows as false, or for the slider as an empty list of fields. The last call
        // carries a real command for index 0 and is refused all the same, because "tg" is a toggle
        // group and not a cyclic toggle.
        QVERIFY(!updateButton(target("txt"), *m_sink, ButtonChanges{}));
        QVERIFY(!updateText(target("b1"), *m_sink, TextChanges{}));
        QVERIFY(updateSlider(target("dd"), *m_sink, SliderChanges{}).isEmpty());
        QVERIFY(!updatePageJumpButton(target("dp"), *m_sink, PageJumpButtonChanges{}));
        QVERIFY(!setCyclicToggleEdgeCommand(target("tg"), *m_sink, 0, QStringLiteral("c1")));
        // None of the five refused calls may tell the sink anything.
        QCOMPARE(m_sink->notices, 0);
    }

    void textWritesOnlyItsOwnVariable_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("withText");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("its own variable takes the text") << "txt" << true << "v_txt" << "Bye";
        // The text "Bye" is given here as well, but v_b1 must still hold its empty value
        // afterwards.
        QTest::newRow("a variable of another component is not touched") << "txt2" << true << "v_b1" << "";
        // Without a text the variable keeps "Hello", although the same edit does change the bold
        // flag.
        QTest::newRow("no text, no variable write") << "txt" << false << "v_txt" << "Hello";
    }
    void textWritesOnlyItsOwnVariable()
    {
        QFETCH(QString, id);
        QFETCH(bool, withText);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        TextChanges changes;
        if (withText)
            changes.text = QStringLiteral("Bye");
        // Set in every row, so the edit has something to do even in the row that gives no text.
        changes.bold = true;
        QVERIFY(updateText(m_f->target(id), *m_sink, changes));
        const auto text = std::dynamic_pointer_cast<TextComponent>(m_f->component(id));
        QVERIFY(text->bold);
        // The lock is not among the changes: "txt" reads as locked and "txt2" as not, while the
        // bold edit went through on both.
        QCOMPARE(text->locked, id == QLatin1String("txt"));
        // The comparison runs for the variable whose id matches, so a new row has to name an id
        // that the fixture's layout holds.
        for (const auto &v : m_f->document->layout().variables)
            if (v->id == variable)
                QCOMPARE(v->value(), Json(value));
    }

    void dropdownLists()
    {
        DropdownChanges changes;
        changes.options = QStringList{"a", "b", "c"};
        changes.clearOverrideCommandId = true;
        QVERIFY(updateDropdown(target("dd"), *m_sink, changes));
        const auto dropdown = kindOf<DropdownComponent>(*m_f, "dd");
        QCOMPARE(dropdown->options.size(), 3);
        // Three options do not stretch the display labels: they stay at two. The lists of this
        // kind are not filled up to match each other, unlike those of the toggle group.
        QCOMPARE(dropdown->displayLabels, (QStringList{"A", "B"}));
        // Starts from empty changes, so the second edit carries nothing but the display labels and
        // their clear flag.
        changes = {};
        changes.displayLabels = QStringList{"X"};
        changes.clearDisplayLabels = true;
        QVERIFY(updateDropdown(target("dd"), *m_sink, changes));
        // The flag wins over the given "X", and the labels end as not set rather than as an empty
        // list.
        QVERIFY(!kindOf<DropdownComponent>(*m_f, "dd")->displayLabels);
    }

    // "vertical", "width" and "height" are the shape before the edit, "to" is the orientation
    // asked for and "size" the shape expected after it.
    void sliderReshape_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("to");
        QTest::addColumn<QSizeF>("size");
        // A long shape swaps its sides when it turns: 300 x 56 becomes 56 x 300. The last turning
        // row does the same the other way round, from 56 x 120 to 120 x 56.
        QTest::newRow("300 x 56 to vertical") << false << 300.0 << 56.0 << true << QSizeF(56, 300);
        // A square has no longer side to carry over, so a plain swap would leave it square. It
        // comes out 56 across and 200 along instead, and the next row expects the same for the
        // other direction.
        QTest::newRow("100 x 100 to vertical") << false << 100.0 << 100.0 << true << QSizeF(56, 200);
        QTest::newRow("vertical 100 x 100 to horizontal") << true << 100.0 << 100.0 << false << QSizeF(200, 56);
        QTest::newRow("vertical 56 x 120 to horizontal") << true << 56.0 << 120.0 << false << QSizeF(120, 56);
        // The orientation is given but equals the present one, so giving it must not count as a
        // turn.
        QTest::newRow("the same orientation keeps the size") << false << 300.0 << 56.0 << false << QSizeF(300, 56);
    }
    void sliderReshape()
    {
        QFETCH(bool, vertical);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, to);
        QFETCH(QSizeF, size);
        // The starting shape, set through the document's own edit.
        QVERIFY(m_f->document->updateComponent(QStringLiteral("p1"), QStringLiteral("sl"), [&](UIComponent &c) {
            // The cast is unchecked, so "sl" must be a slider. Writing the fields here rather than
            // through updateSlider() keeps the reshape from altering the starting shape.
            auto &slider = static_cast<SliderComponent &>(c);
            slider.vertical = vertical;
            slider.width = width;
            slider.height = height;
        }));
        // The size is left out, so any new width and height must come from updateSlider() itself.
        SliderChanges changes;
        changes.vertical = to;
        // The returned list names the fields of the edit and is not empty even in the row where
        // the orientation stays as it was.
        QVERIFY(!updateSlider(target("sl"), *m_sink, changes).isEmpty());
        const auto slider = kindOf<SliderComponent>(*m_f, "sl");
        QCOMPARE(QSizeF(slider->width, slider->height), size);
        QCOMPARE(slider->vertical, to);
        // The position stays at 0, 400 whatever the new size is, so a turned slider is not centred
        // again on its old middle.
        QCOMPARE(slider->x, 0.0);
        QCOMPARE(slider->y, 400.0);
    }

    void sliderDebounce_data()
    {
        QTest::addColumn<qint64>("typed");
        QTest::addColumn<qint64>("stored");
        // Below the range the value is raised to 100, above it 9000 is cut to 5000, and 250 lies
        // inside and is stored as typed. The clamp is silent: the edit still reports the field in
        // each row.
        QTest::newRow("20") << qint64(20) << qint64(100);
        QTest::newRow("9000") << qint64(9000) << qint64(5000);
        QTest::newRow("250") << qint64(250) << qint64(250);
    }
    void sliderDebounce()
    {
        QFETCH(qint64, typed);
        QFETCH(qint64, stored);
        SliderChanges changes;
        changes.liveCommandDebounceMs = typed;
        const QStringList fields = updateSlider(target("sl"), *m_sink, changes);
        // The list names what was given, so the debounce is in it and the label, which was not
        // touched, is not.
        QVERIFY(fields.contains(QStringLiteral("slider_live_debounce_ms")));
        QVERIFY(!fields.contains(QStringLiteral("slider_label")));
        QCOMPARE(kindOf<SliderComponent>(*m_f, "sl")->liveCommandDebounceMs, stored);
    }

    void sliderLabelAndDecimals()
    {
        SliderChanges changes;
        changes.valueDecimals = 2;
        changes.clearValueDecimals = true;
        // A null string counts as given, so the label is named in the returned fields, but it is
        // stored as no label. This is how a label is removed without a clear flag.
        changes.label = QString();
        const QStringList fields = updateSlider(target("sl"), *m_sink, changes);
        QVERIFY(fields.contains(QStringLiteral("slider_label")));
        auto slider = kindOf<SliderComponent>(*m_f, "sl");
        QVERIFY(!slider->valueDecimals);
        QVERIFY(!slider->label);

        // Stores a label first, so that the step edit after it has something it could lose.
        changes = {};
        changes.label = QStringLiteral("Gain");
        updateSlider(target("sl"), *m_sink, changes);
        // Needed for the check on the label: without the reset the second edit would send "Gain"
        // again, and the label would be there whether or not edits keep it.
        changes = {};
        changes.step = 0.5;
        updateSlider(target("sl"), *m_sink, changes);
        slider = kindOf<SliderComponent>(*m_f, "sl");
        QCOMPARE(slider->label, QStringLiteral("Gain"));
        QCOMPARE(slider->step, 0.5);
    }

    void radioValues_data()
    {
        QTest::addColumn<QStringList>("options"); // empty: not given
        QTest::addColumn<QStringList>("values");  // empty: not given
        QTest::addColumn<QStringList>("stored");
        // The group has x and y for its first two options. The third gets its own index, counted
        // from 0, as text: "2".
        QTest::newRow("an edit without values pads them") << QStringList{} << QStringList{} << QStringList{"x", "y", "2"};
        // The options given here are two, so there are two values and no padding is left to see.
        QTest::newRow("cut options cut the values") << QStringList{"A", "B"} << QStringList{} << QStringList{"x", "y"};
        // One value for a group of three options stays one value: the filling seen in the first
        // row is not applied to a list that was given.
        QTest::newRow("given values are taken as they are") << QStringList{} << QStringList{"only"} << QStringList{"only"};
    }
    void radioValues()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, values);
        QFETCH(QStringList, stored);
        RadioGroupChanges changes;
        // Set in every row, so that the first one, which gives neither list, is still an edit of
        // something else.
        changes.backgroundColor = QColor(Qt::red);
        // An empty column means that the list stays unset. Assigning it would turn it into a
        // given, empty list, which is a different edit.
        if (!options.isEmpty())
            changes.options = options;
        if (!values.isEmpty())
            changes.optionValues = values;
        changes.clearCommandId = true;
        QVERIFY(updateRadioGroup(target("rg"), *m_sink, changes));
        const auto radio = kindOf<RadioGroupComponent>(*m_f, "rg");
        QCOMPARE(radio->optionValues, stored);
        // Clearing the command must not take the variable with it.
        QCOMPARE(radio->variableId, QStringLiteral("rg"));
    }

    void toggleGroupLists_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("storedLabels");
        QTest::addColumn<QStringList>("storedValues");
        // The empty lists are given here, not left out, and are filled up to the two segments.
        // Labels count from 1 and values from 0, so the first segment gets "1" and "0".
        QTest::newRow("empty lists") << QStringList{} << QStringList{} << QStringList{"1", "2"} << QStringList{"0", "1"};
        // What is given keeps its place and only the gap is filled: "A" stays first and the second
        // label is "2", while "v" stays first and the second value is "1".
        QTest::newRow("one label and value") << QStringList{"A"} << QStringList{"v"} << QStringList{"A", "2"}
                                             << QStringList{"v", "1"};
    }
    void toggleGroupLists()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        QFETCH(QStringList, storedLabels);
        QFETCH(QStringList, storedValues);
        ToggleGroupChanges changes;
        changes.labels = labels;
        changes.stateValues = values;
        QVERIFY(updateToggleGroup(target("tg"), *m_sink, changes));
        const auto toggles = kindOf<ToggleGroupComponent>(*m_f, "tg");
        QCOMPARE(toggles->labels, storedLabels);
        QCOMPARE(toggles->stateValues, storedValues);
        // The commands are aligned with the segments too: one empty entry for each, though the
        // edit gave none.
        QCOMPARE(toggles->selectCommandIds, texts({nullptr, nullptr}));
    }

    void toggleGroupSegmentCommand()
    {
        // The index counts from 0, so this is the second segment and the first keeps no command.
        QVERIFY(setToggleGroupSelectCommand(target("tg"), *m_sink, 1, QStringLiteral("c1")));
        QCOMPARE(kindOf<ToggleGroupComponent>(*m_f, "tg")->selectCommandIds, texts({nullptr, "c1"}));
        // The last argument is the clear flag. The entry is emptied but not removed, so the list
        // keeps its length of two.
        QVERIFY(setToggleGroupSelectCommand(target("tg"), *m_sink, 1, std::nullopt, true));
        QCOMPARE(kindOf<ToggleGroupComponent>(*m_f, "tg")->selectCommandIds, texts({nullptr, nullptr}));
        // Beyond the segments: padded to reach it, then cut back.
        QVERIFY(setToggleGroupSelectCommand(target("tg"), *m_sink, 4, QStringLiteral("c9")));
        // Index 4 lies outside the two segments, so "c9" is lost in the cut, yet the call still
        // returns true.
        QCOMPARE(kindOf<ToggleGroupComponent>(*m_f, "tg")->selectCommandIds, texts({nullptr, nullptr}));
    }

    void cyclicToggleStates()
    {
        CyclicToggleChanges changes;
        // One label for two states, and below it a list of values that is given but empty.
        changes.stateLabels = QStringList{"On"};
        changes.stateValues = QStringList{};
        QVERIFY(updateCyclicToggleButton(target("ct"), *m_sink, changes));
        const auto toggle = kindOf<ToggleButtonComponent>(*m_f, "ct");
        // The missing label is made from the state's number counted from 1, while the values on
        // the next line count from 0.
        QCOMPARE(toggle->stateLabels, (QStringList{"On", "State 2"}));
        QCOMPARE(toggle->stateValues, (QStringList{"0", "1"}));
        // The commands and colours were not given, so they stay, and both already have one entry
        // for each of the two states.
        QCOMPARE(toggle->commandIdsOnEdge, texts({"c1", "c2"}));
        QCOMPARE(toggle->stateBackgroundArgb, (OptionalArgbs{0xff000001, 0xff000002}));
    }

    void pressAndHoldKeepsTwoStates()
    {
        CyclicToggleChanges changes;
        // Nothing but the flag is given, so the labels, values, commands and background colours
        // checked below must come through the edit unchanged.
        changes.pressAndHold = true;
        QVERIFY(updateCyclicToggleButton(target("ct"), *m_sink, changes));
        auto toggle = kindOf<ToggleButtonComponent>(*m_f, "ct");
        QCOMPARE(toggle->stateLabels, (QStringList{"One", "Two"}));
        QCOMPARE(toggle->stateValues, (QStringList{"1", "2"}));
        QCOMPARE(toggle->commandIdsOnEdge, texts({"c1", "c2"}));
        QCOMPARE(toggle->stateBackgroundArgb, (OptionalArgbs{0xff000001, 0xff000002}));
        // The foreground list also has one entry for each state, with no colour in either.
        QCOMPARE(toggle->stateForegroundArgb, (OptionalArgbs{std::nullopt, std::nullopt}));
        // Turning the flag off again must not change the number of states.
        changes.pressAndHold = false;
        QVERIFY(updateCyclicToggleButton(target("ct"), *m_sink, changes));
        toggle = kindOf<ToggleButtonComponent>(*m_f, "ct");
        QVERIFY(!toggle->pressAndHold);
        QCOMPARE(toggle->stateLabels.size(), 2);
    }

    void perStateColours_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("background"); // the list after, "-" for none
        QTest::newRow("index 2 of two states does nothing") << 2 << false << "-,-";
        QTest::newRow("below 0 does nothing") << -1 << false << "-,-";
        // The list has to be filled up to the index first, so state 0 shows "-" and state 1 gets
        // the red. The text is the full ARGB value in hex, alpha first.
        QTest::newRow("index 1 red on an empty list") << 1 << true << "-,ffff0000";
    }
    void perStateColours()
    {
        QFETCH(int, index);
        QFETCH(bool, reported);
        QFETCH(QString, background);
        // Brings the toggle to exactly two states, so index 2 is the first one out of range. The
        // background list is given as empty, which differs from leaving it out, and the refused
        // rows show that it is then filled with one empty entry per state.
        CyclicToggleChanges two;
        two.stateLabels = QStringList{"A", "B"};
        two.stateBackgroundArgb = OptionalArgbs{};
        QVERIFY(updateCyclicToggleButton(target("ct"), *m_sink, two));
        // The preparing edit has already told the sink, so the count is taken from here.
        const int before = m_sink->notices;
        QCOMPARE(setCyclicTogglePerStateColors(target("ct"), *m_sink, index, QColor(Qt::red), std::nullopt), reported);
        QCOMPARE(m_sink->notices, before + (reported ? 1 : 0));
        QStringList shown;
        for (const auto &entry : kindOf<ToggleButtonComponent>(*m_f, "ct")->stateBackgroundArgb)
            shown << (entry ? QString::number(*entry, 16) : QStringLiteral("-"));
        QCOMPARE(shown.join(QLatin1Char(',')), background);
    }

    void popupMenuKeepsItems()
    {
        PopupMenuChanges changes;
        changes.label = QStringLiteral("More");
        // A copy of the list taken before the edit, so the check below does not compare the items
        // with themselves.
        const auto before = kindOf<PopupMenuComponent>(*m_f, "pm")->items;
        QVERIFY(updatePopupMenu(target("pm"), *m_sink, changes));
        const auto menu = kindOf<PopupMenuComponent>(*m_f, "pm");
        QCOMPARE(menu->label, QStringLiteral("More"));
        QCOMPARE(menu->items, before);
    }

    void targets_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        // "-" stands for no target at all. The dropdown rows use an empty string instead, for a
        // list that is there but has no pages.
        QTest::newRow("page jump target kept without a value") << "pj keep" << "p2";
        QTest::newRow("page jump target cleared") << "pj clear" << "-";
        QTest::newRow("page jump target set") << "pj set" << "p1";
        QTest::newRow("device target cleared") << "dp clear" << "-";
        QTest::newRow("dropdown pages emptied: every page") << "pjd empty" << "";
        // The edit ignores the empty list but does not fail: targets() expects true in this row as
        // well.
        QTest::newRow("an empty list not allowed keeps the list") << "pjd refused" << "p1,p2";
    }
    // The first word of "edit" picks the component and its kind, the second what is done to it.
    void targets()
    {
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        QString stored;
        // The space matters: "pjd empty" also begins with "pj", and without the space the dropdown
        // rows would end up in this branch.
        if (edit.startsWith(QLatin1String("pj "))) {
            PageJumpButtonChanges changes;
            // Gives the "pj keep" row an edit that says nothing about the target, so p2 has to
            // stay.
            changes.clearMacroId = true;
            if (edit.endsWith(QLatin1String("clear")))
                changes.clearTargetPageId = true;
            if (edit.endsWith(QLatin1String("set")))
                changes.targetPageId = QStringLiteral("p1");
            QVERIFY(updatePageJumpButton(target("pj"), *m_sink, changes));
            stored = kindOf<PageJumpButtonComponent>(*m_f, "pj")->targetPageId.value_or(QStringLiteral("-"));
        } else if (edit.startsWith(QLatin1String("dp "))) {
            DevicePanelButtonChanges changes;
            // A device given together with the clear flag: the flag wins and 9 is not stored.
            changes.targetDeviceId = 9;
            changes.clearTargetDeviceId = true;
            QVERIFY(updateDevicePanelButton(target("dp"), *m_sink, changes));
            const auto device = kindOf<DevicePanelButtonComponent>(*m_f, "dp")->targetDeviceId;
            stored = device ? QString::number(*device) : QStringLiteral("-");
        } else {
            PageJumpDropdownChanges changes;
            // Both dropdown rows give the same empty list; whether it is accepted rests on the
            // next flag alone.
            changes.pageIds = QStringList{};
            changes.allowEmptyPageIds = edit.endsWith(QLatin1String("empty"));
            QVERIFY(updatePageJumpDropdown(target("pjd"), *m_sink, changes));
            stored = kindOf<PageJumpDropdownComponent>(*m_f, "pjd")->pageIds.join(QLatin1Char(','));
        }
        QCOMPARE(stored, expected);
    }
};

// Runs under a QCoreApplication, which is enough for the plain values compared here. The include
// below it is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestComponentEditsKinds)
#include "tst_component_edits_kinds.moc"
