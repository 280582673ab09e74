/*
 * Stores a layout text in a sandboxed device record, opens it as a document and lets a test run
 * component edits against it. ComponentEditDocument::target() gives the selection an edit starts
 * from; the edit's result goes to a DocumentEditSink, which checks the ids, applies the whole
 * report as one document edit and returns whether it was taken. Accepted reports leave a line in
 * `reports`, while the document's own signal raises `notices`, so a test can compare the two. The
 * sink holds the document by reference, so the document has to outlive it.
 */
#pragma once

// An open layout document for the editor's component edits, and a sink that
// hands their reports to it the way the layout page does: each report one
// document edit, a component or group the layout no longer holds refused.
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/editor/component_edits.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"
#include "support/sandbox.h"
#include "support/test_clock_timer.h"
#include "support/wait_task.h"

#include <QObject>
#include <algorithm>

namespace kelzo::test {

// A refused report returns false and leaves no line in `reports`. Of the exceptions a document
// edit may throw, only LayoutUnreadableError counts as a refusal; others go through to the test.
class DocumentEditSink : public layout::EditSink
{
public:
    DocumentEditSink(layout::LayoutDocument &document, QString pageId)
        : m_document(document), m_pageId(std::move(pageId))
    {
        // m_listener is the connection's context object: when it is destroyed with the sink, Qt
        // drops the connection, so the lambda cannot run with a dangling `this`. The count covers
        // every change of the document, also one made past the sink.
        QObject::connect(&document, &layout::LayoutDocument::changed, &m_listener,
                         [this](const layout::LayoutChange &) { ++notices; });
    }

    bool componentUpdated(layout::ComponentPtr component) override
    {
        const bool taken = put({component});
        if (taken)
            reports << QStringLiteral("component ") + component->id;
        return taken;
    }
    bool componentsUpdated(QList<layout::ComponentPtr> components) override
    {
        const bool taken = put(components);
        if (taken) {
            QStringList ids;
            for (const layout::ComponentPtr &c : components)
                ids << c->id;
            reports << QStringLiteral("components ") + ids.join(QLatin1Char(','));
        }
        return taken;
    }
    bool groupUpdated(layout::ButtonGroup group) override
    {
        // Copied first, because the group is moved into putGroup() and its id is still needed for
        // the report line.
        const QString id = group.id;
        const auto &groups = m_document.layout().buttonGroups;
        // An unknown group is turned away here, before the document is asked, so putGroup() is
        // reached only for an id the layout already holds. requireOnPage has no effect on groups.
        if (std::none_of(groups.begin(), groups.end(), [&](const layout::ButtonGroup &g) { return g.id == id; }))
            return false;
        try {
            m_document.putGroup(std::move(group));
        } catch (const layout::LayoutUnreadableError &) {
            return false;
        }
        reports << QStringLiteral("group ") + id;
        return true;
    }

    bool componentUpdatedWithCommands(layout::ComponentPtr component, QList<layout::LayoutCommand> commands) override
    {
        const bool taken = put({component}, commands);
        if (taken)
            reports << QStringLiteral("component ") + component->id + commandsNote(commands);
        return taken;
    }
    bool groupUpdatedWithCommands(layout::ButtonGroup group, QList<layout::LayoutCommand> commands) override
    {
        const QString id = group.id;
        const auto &groups = m_document.layout().buttonGroups;
        if (std::none_of(groups.begin(), groups.end(), [&](const layout::ButtonGroup &g) { return g.id == id; }))
            return false;
        // Group and commands go through one edit() rather than putGroup() and a second call, so
        // they arrive as a single change. The commands part is set here even when the list is
        // empty, unlike in put().
        layout::LayoutChange change;
        change.parts = layout::LayoutChange::Parts(layout::LayoutChange::groups | layout::LayoutChange::commands);
        for (const layout::LayoutCommand &c : commands)
            change.commandIds << c.id;
        try {
            m_document.edit(change, [&](layout::LayoutModel &layout) {
                *layout.getGroupById(id) = group;
                putCommands(layout, commands);
            });
        } catch (const layout::LayoutUnreadableError &) {
            return false;
        }
        reports << QStringLiteral("group ") + id + commandsNote(commands);
        return true;
    }

    // "component b1", "components a,b", "group g", "component b1 with c1,c2",
    // in the order received.
    QStringList reports;
    // The document's change notices since the sink was made.
    int notices = 0;
    // Off: a report goes to the document even for an id the page lacks (to
    // reach the document's own refusals).
    bool requireOnPage = true;

private:
    // Gives an empty text for an empty list, so a report with no commands reads just like one made
    // without them: "component b1", not "component b1 with ".
    static QString commandsNote(const QList<layout::LayoutCommand> &commands)
    {
        QStringList ids;
        for (const layout::LayoutCommand &c : commands)
            ids << c.id;
        return ids.isEmpty() ? QString() : QStringLiteral(" with ") + ids.join(QLatin1Char(','));
    }
    // Replaces a command in its place when the id is known and appends it otherwise, so existing
    // commands keep their order. If the list names one new id twice, the first is appended and the
    // second overwrites it.
    static void putCommands(layout::LayoutModel &layout, const QList<layout::LayoutCommand> &commands)
    {
        for (const layout::LayoutCommand &command : commands) {
            const auto slot = std::find_if(layout.commands.begin(), layout.commands.end(),
                                           [&](const layout::LayoutCommand &c) { return c.id == command.id; });
            if (slot != layout.commands.end())
                *slot = command;
            else
                layout.commands.append(command);
        }
    }
    // The common path of the component reports. All checks come before the edit, so a list is
    // taken whole or not at all: with b1 and an id the page lacks, b1 stays unchanged too.
    bool put(const QList<layout::ComponentPtr> &components, const QList<layout::LayoutCommand> &commands = {})
    {
        const layout::PagePtr page = m_document.layout().getPageById(m_pageId);
        if (!page)
            return false;
        layout::LayoutChange change;
        change.parts = layout::LayoutChange::components;
        // The commands part is named only when there are commands, so a plain component report
        // announces a change of components alone.
        if (!commands.isEmpty())
            change.parts |= layout::LayoutChange::commands;
        for (const layout::LayoutCommand &c : commands)
            change.commandIds << c.id;
        change.pageId = m_pageId;
        for (const layout::ComponentPtr &c : components) {
            const auto &on = page->components;
            // With requireOnPage off, an unknown id still goes into componentIds; the loop in the
            // edit then finds no slot for it, and it is left to the document to refuse the change.
            if (requireOnPage
                && std::none_of(on.begin(), on.end(), [&](const layout::ComponentPtr &o) { return o->id == c->id; }))
                return false;
            change.componentIds << c->id;
        }
        try {
            m_document.edit(change, [&](layout::LayoutModel &layout) {
                // The page is looked up again in the model the edit hands over, instead of writing
                // through `page` from the check. A match swaps the pointer in its slot, so the
                // component keeps its position in the list, and a pointer fetched earlier still
                // shows the old object.
                for (layout::ComponentPtr &slot : layout.getPageById(m_pageId)->components)
                    for (const layout::ComponentPtr &c : components)
                        if (slot->id == c->id)
                            slot = c;
                // Inside the same edit, so that a component and the command it refers to never
                // show up one without the other.
                putCommands(layout, commands);
            });
        } catch (const layout::LayoutUnreadableError &) {
            return false;
        }
        return true;
    }

    layout::LayoutDocument &m_document;
    QString m_pageId;
    QObject m_listener;
};

// Page "p1" with one component of every kind the edits know:
//   b1, b2  buttons (10|120, 20, 100 × 40), index 0 and 1, zIndex 2 and 5, in
//           the row group "g" whose hand-typed labels are [b2]; b1 bound to v_b1
//   img     image 200 × 100 at (0, 100), ratio locked at 2
//   img0    image 50 × 0 at (0, 300), locked without a ratio
//   dd      dropdown with options a|b and labels A|B
//   dwl     labelled dropdown "Source", index 0, alone in the group "gd"
//   txt     locked text "Hello" bound to its own v_txt; txt2 bound to v_b1
//   sl      slider 300 × 56, zIndex 9
//   rg      radio group A, B, C with the values x, y
//   tg      toggle group L | R;  ct  cyclic toggle One, Two, Three
//   pj      page jump to "p2";  dp  device panel of device 7;  pjd  page
//           jump dropdown over p1, p2;  pm  popup menu of two items;  st  stream
// and page "p2", empty.
inline QString componentEditLayoutText()
{
    using namespace layout;
    LayoutModel model = LayoutModel::empty();
    // empty() has to supply at least one page; it is renamed to "p1" here, the id that target()
    // and the variables below use.
    const PagePtr page = model.pages.first();
    page->id = QStringLiteral("p1");
    model.pages.append(std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Two")));
    // Refers into the page object that the shared pointer holds, not into model.pages, so it stays
    // valid however the page list grows.
    QList<ComponentPtr> &c = page->components;

    auto b1 = std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral("Button 0"), 10, 20, 100, 40);
    b1->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), 0}};
    b1->variableId = QStringLiteral("v_b1");
    // "c1" here, like the command and macro ids further down, is a bare reference: this function
    // adds no command or macro to the model.
    b1->commandId = QStringLiteral("c1");
    b1->zIndex = 2;
    auto b2 = std::make_shared<ButtonComponent>(QStringLiteral("b2"), QStringLiteral("Custom"), 120, 20, 100, 40);
    b2->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), 1}};
    b2->zIndex = 5;
    c << b1 << b2;
    auto img = std::make_shared<ImageComponent>(QStringLiteral("img"), QStringLiteral("https://example.com/a.png"), 0, 100, 200, 100);
    img->lockAspectRatio = true;
    // Agrees with the size above: 200 / 100 = 2.
    img->aspectRatio = 2;
    auto img0 = std::make_shared<ImageComponent>(QStringLiteral("img0"), QStringLiteral("https://example.com/b.png"), 0, 300, 50, 0);
    // aspectRatio is left unset, and the height of 0 means that none can be worked out from the
    // size either.
    img0->lockAspectRatio = true;
    c << img << img0;
    auto dd = std::make_shared<DropdownComponent>(QStringLiteral("dd"), QStringList{"a", "b"}, 300, 0, 120, 40);
    dd->displayLabels = QStringList{"A", "B"};
    auto dwl = std::make_shared<DropdownWithLabelComponent>(QStringLiteral("dwl"), QStringLiteral("Source"), QStringList{"1", "2"}, 450, 0, 150, 60);
    dwl->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), 0}};
    c << dd << dwl;
    auto txt = std::make_shared<TextComponent>(QStringLiteral("txt"), QStringLiteral("Hello"), 300, 100, 100, 30);
    txt->locked = true;
    txt->variableId = QStringLiteral("v_txt");
    auto txt2 = std::make_shared<TextComponent>(QStringLiteral("txt2"), QStringLiteral("Other"), 300, 150, 100, 30);
    // Makes v_b1 a variable with two users: b1, which it names as its component below, and this
    // text.
    txt2->variableId = QStringLiteral("v_b1");
    c << txt << txt2;
    auto sl = std::make_shared<SliderComponent>(QStringLiteral("sl"), 0, 400, 300, 56);
    // The highest zIndex set in this layout; b1 has 2 and b2 has 5.
    sl->zIndex = 9;
    sl->label = QStringLiteral("Level");
    c << sl;
    // Three labels but two values: A goes with x and B with y, while C, at index 2, lies past the
    // end of the values.
    c << std::make_shared<RadioGroupComponent>(QStringLiteral("rg"), QStringList{"A", "B", "C"}, QStringLiteral("rg"),
                                               0, 500, 300, 40, QStringList{"x", "y"});
    c << std::make_shared<ToggleGroupComponent>(QStringLiteral("tg"), QStringList{"L", "R"}, OptionalTexts{},
                                                QStringList{"l", "r"}, 0, 550, 200, 40);
    // The labels, values, commands and colours run in parallel by state: state 1 is "Two" with the
    // value "2", the command "c2" and the colour 0xff000002. An edit that adds, removes or moves a
    // state has to keep the four lists in step.
    auto ct = std::make_shared<ToggleButtonComponent>(QStringLiteral("ct"), QStringList{"One", "Two", "Three"},
                                                      QStringList{"1", "2", "3"},
                                                      OptionalTexts{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")},
                                                      0, 600, 120, 40);
    ct->stateBackgroundArgb = OptionalArgbs{0xff000001, 0xff000002, 0xff000003};
    c << ct;
    auto pj = std::make_shared<PageJumpButtonComponent>(QStringLiteral("pj"), QStringLiteral("Go"), 200, 600, 100, 40);
    pj->targetPageId = QStringLiteral("p2");
    auto dp = std::make_shared<DevicePanelButtonComponent>(QStringLiteral("dp"), QStringLiteral("Panel"), 320, 600, 100, 40);
    dp->targetDeviceId = 7;
    auto pjd = std::make_shared<PageJumpDropdownComponent>(QStringLiteral("pjd"), QStringLiteral("Pages"), 440, 600, 150, 40);
    pjd->pageIds = QStringList{"p1", "p2"};
    auto pm = std::make_shared<PopupMenuComponent>(QStringLiteral("pm"), QStringLiteral("Menu"), 600, 600, 100, 40);
    // One item carries a command and the other a macro, so both kinds of action are present in the
    // menu.
    LayoutActionItem one(QStringLiteral("One"));
    one.commandId = QStringLiteral("c1");
    LayoutActionItem two(QStringLiteral("Two"));
    two.macroId = QStringLiteral("m1");
    pm->items = {one, two};
    c << pj << dp << pjd << pm;
    c << std::make_shared<RTSPComponent>(QStringLiteral("st"), StreamUrlMap{{QStringLiteral("0"), QStringLiteral("rtsp://10.0.0.1/s")}},
                                         600, 100, 160, 90);

    ButtonGroup row;
    row.id = QStringLiteral("g");
    row.componentIds = {QStringLiteral("b1"), QStringLiteral("b2")};
    row.customLabelIds = {QStringLiteral("b2")};
    model.addGroup(row);
    ButtonGroup dropdowns;
    dropdowns.id = QStringLiteral("gd");
    dropdowns.componentIds = {QStringLiteral("dwl")};
    model.addGroup(dropdowns);
    // The last two arguments name the page and the component the variable belongs to, so they have
    // to match the ids given above.
    model.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v_b1"), QStringLiteral("B1"),
                                                            VariableType::string, Json(""), QStringLiteral("p1"),
                                                            QStringLiteral("b1")));
    model.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v_txt"), QStringLiteral("Txt"),
                                                            VariableType::string, Json("Hello"), QStringLiteral("p1"),
                                                            QStringLiteral("txt")));
    // A fixed time, one second after the epoch, so that this field does not make the text differ
    // from run to run.
    model.lastModifiedEpochMs = 1000;
    // Only text leaves this function. The opened document parses its own objects from it, so a
    // test gets at them through component() and group().
    return jsonEncode(model.toJson());
}

// A sandboxed instance holding one layout device whose stored layout is
// `layoutText`, opened as a document.
class ComponentEditDocument
{
    // First made, last gone: the document needs its instance.
    Sandbox m_sandbox;

public:
    explicit ComponentEditDocument(const QString &layoutText)
    {
        // Each task is waited for in turn: the database is set up before the record goes in, and
        // the record is stored before its document is opened.
        waitTask(m_sandbox.context().devices().initDatabase());
        // Put in place before the document is opened, so that no document is open under the timer
        // it replaces.
        m_sandbox.context().layouts().setTimer(std::make_unique<TestClockTimer>());
        DeviceItem record = deviceRecord(-1, QStringLiteral("Panel"), 0, QStringLiteral("-2"));
        record.layoutData = layoutText;
        // The id comes from the record that the insertion returns, not from the one passed in;
        // open() and storedText() both go by it.
        deviceId = waitTask(m_sandbox.context().devices().insertDevices({record})).first().id.get();
        document = m_sandbox.context().layoutDocuments().open(deviceId);
    }

    AppContext &context() { return m_sandbox.context(); }
    // The layout text the device record holds now.
    QString storedText()
    {
        // Waits for getAllDevice() and then searches allDevices, so the text comes from the device
        // records and not from the open document: an edit that is not stored yet does not show. An
        // empty text comes back if the device is gone.
        waitTask(context().devices().getAllDevice());
        for (const DeviceItem &item : std::as_const(context().devices().allDevices))
            if (item.id.get() == deviceId)
                return item.layoutData;
        return {};
    }

    // Searches the pages in order and returns the layout's own pointer, or null for an unknown id.
    // Look the component up again after an edit, which may have put another object in its slot.
    layout::ComponentPtr component(const QString &id) const
    {
        for (const layout::PagePtr &page : document->layout().pages)
            for (const layout::ComponentPtr &c : page->components)
                if (c->id == id)
                    return c;
        return nullptr;
    }
    // The panel's view with `id` selected on page "p1", and the group when
    // one is named.
    layout::EditTarget target(const QString &id, const QString &groupId = {}) const
    {
        // An unknown id leaves selectedComponent null and selectedComponents empty. The component
        // is sought on all pages, but pageComponents is that of "p1", so the layout text has to
        // have a page with that id.
        layout::EditTarget target;
        target.selectedComponent = component(id);
        if (target.selectedComponent)
            target.selectedComponents = {target.selectedComponent};
        target.pageComponents = document->layout().getPageById(QStringLiteral("p1"))->components;
        target.variables = document->layout().variables;
        for (const layout::ButtonGroup &group : document->layout().buttonGroups)
            if (group.id == groupId)
                target.selectedGroup = group;
        return target;
    }
    // The pointer goes into the layout's own list, so it is good only until the next edit; null
    // means there is no such group.
    const layout::ButtonGroup *group(const QString &id) const
    {
        for (const layout::ButtonGroup &g : document->layout().buttonGroups)
            if (g.id == id)
                return &g;
        return nullptr;
    }

    qint64 deviceId = 0;
    // A test that keeps a copy of this pointer has to drop it before the fixture goes, because the
    // sandbox is destroyed with the fixture.
    std::shared_ptr<layout::LayoutDocument> document;
};

} // namespace kelzo::test
