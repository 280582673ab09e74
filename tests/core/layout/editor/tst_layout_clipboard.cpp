// Copy and paste inside the editor: what a selection designates, what a
// snapshot holds, and what a paste makes of it.
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_clipboard.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/slider_component.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

QStringList clipIds(const char *text)
{
    // Skipping empty parts makes clipIds("") an empty list and not a list with one empty id; the
    // "nothing" rows depend on that.
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Page "p1": buttons a, b, c (x 0, 110, 220, y 50) in group "g", button x,
// radio group r, slider s. Page "p2": button d. Group "g2" holds x and d.
struct ClipboardFixture
{
    LayoutModel layout;
    PagePtr p1 = std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("One"));
    PagePtr p2 = std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Two"));

    // The order matters: the page needs its buttons before the group can store their layouts, and
    // both pages hold their components before the layout gets them.
    ClipboardFixture()
    {
        const QStringList buttons = clipIds("a,b,c,x");
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            auto button = std::make_shared<ButtonComponent>(buttons[i], buttons[i], 110.0 * i, 50, 100, 40);
            // Each button starts with a variable of its own, so that pasteBindings can tell a
            // dropped binding from one that was never set.
            button->variableId = QStringLiteral("v_") + buttons[i];
            p1->components.append(button);
        }
        p1->components.append(std::make_shared<RadioGroupComponent>(QStringLiteral("r"), clipIds("One,Two"),
                                                                    QStringLiteral("r"), 0, 200, 200, 40));
        auto slider = std::make_shared<SliderComponent>(QStringLiteral("s"), 0, 300, 200, 40);
        slider->variableId = QStringLiteral("v_s");
        p1->components.append(slider);
        p2->components.append(std::make_shared<ButtonComponent>(QStringLiteral("d"), QStringLiteral("d"), 0, 0, 100, 40));
        // The pages are shared pointers, so p1 and p2 in the fixture stay the same objects that
        // the layout holds.
        layout.pages = {p1, p2};

        ButtonGroup g;
        g.id = QStringLiteral("g");
        g.name = QStringLiteral("Inputs");
        g.componentIds = clipIds("a,b,c");
        g.commandTemplate = QStringLiteral("IN {index}");
        g.sharedVariableId = QStringLiteral("sv");
        // b is left out on purpose of the fixture's data, so a paste has to map labels by member:
        // a and c become the first and third new ids.
        g.customLabelIds = clipIds("a,c");
        g.gridColumns = 3;
        // The range takes the page's first three components, which must be a, b and c. Adding a
        // component before them would store the wrong layouts.
        g.storeOriginalLayouts(QList<ComponentPtr>(p1->components.begin(), p1->components.begin() + 3));
        layout.addGroup(g);
        // g2 spans both pages, so a copy from p1 can reach x but not d.
        ButtonGroup g2;
        g2.id = QStringLiteral("g2");
        g2.componentIds = clipIds("x,d");
        layout.addGroup(g2);
    }
    const ButtonGroup &group(const char *id) { return *layout.getGroupById(QString::fromLatin1(id)); }
};

QStringList clipComponentIds(const QList<ComponentPtr> &components)
{
    QStringList ids;
    for (const ComponentPtr &c : components)
        ids << c->id;
    return ids;
}

// A paste changes the ids, so the tests use the texts to tell which original a pasted component
// came from.
QStringList clipComponentTexts(const QList<ComponentPtr> &components)
{
    QStringList texts;
    // A component whose JSON has no "text" gives "-", which keeps the result as long as the input.
    for (const ComponentPtr &c : components)
        texts << c->toJson().value("text", QStringLiteral("-"));
    return texts;
}

} // namespace

class TestLayoutClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idsForCopy_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("expected");
        // A selection is a kind, then an id or id list, and for "member" also the group's id.
        QTest::newRow("a member chosen in a group copies that member alone") << "member b g" << clipIds("b");
        QTest::newRow("a whole group copies its members in group order") << "group g" << clipIds("a,b,c");
        QTest::newRow("a group reaching another page gives its members on this page") << "group g2" << clipIds("x");
        QTest::newRow("a radio group whose options are edited copies itself") << "radio r" << clipIds("r");
        // d is on p2 and drops out. The others keep the order of the selection, s before a, not
        // the page's order.
        QTest::newRow("selected ids off the page are ignored") << "ids s,d,a" << clipIds("s,a");
        QTest::newRow("nothing selected copies nothing") << "ids " << clipIds("");
    }
    void idsForCopy()
    {
        QFETCH(QString, selection);
        QFETCH(QStringList, expected);
        ClipboardFixture f;
        EditModeController controller;
        controller.setEditMode(true);
        // Empty parts are kept here: "ids " splits into "ids" and "", so words[1] exists even when
        // nothing is selected.
        const QStringList words = selection.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("member"))
            controller.selectSingleInGroup(words[1], *f.layout.getGroupById(words[2]));
        else if (words[0] == QLatin1String("group"))
            controller.selectGroup(*f.layout.getGroupById(words[1]));
        else if (words[0] == QLatin1String("radio"))
            controller.selectRadioGroup(words[1]);
        else
            controller.selectMultiple(words[1].split(QLatin1Char(','), Qt::SkipEmptyParts));
        QCOMPARE(componentIdsForCopy(controller, *f.p1), expected);
    }

    void capture_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("a member alone takes no group") << clipIds("b") << clipIds("");
        QTest::newRow("a whole group takes members and group") << clipIds("a,b,c") << clipIds("Inputs");
        // c is missing, so the group isn't captured, though a and b still are, together with the
        // slider.
        QTest::newRow("a group with one member missing stays behind") << clipIds("a,b,s") << clipIds("");
        // x is the one g2 member on this page, but the group also lists d. Taking every member
        // within reach is not enough.
        QTest::newRow("a group with a member on another page, copied from its page members, stays behind") << clipIds("x") << clipIds("");
    }
    void capture()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, groups);
        ClipboardFixture f;
        const LayoutClipboardPayload payload = captureLayoutSelection(ids, f.layout, *f.p1);
        QStringList captured, names;
        for (const Json &c : payload.components)
            captured << jsonText(c, "id");
        for (const Json &g : payload.groups)
            names << jsonText(g, "name");
        // Comparing with ids in sequence also fixes the order: components are captured in the
        // order they were asked for.
        QCOMPARE(captured, ids);
        QCOMPARE(names, groups);
        // A fresh capture starts at 0, which is what restarts the paste offset in
        // pasteOffsetsGrowAndRestart.
        QCOMPARE(payload.pasteCount, 0);
    }

    void captureRefusesNoIds()
    {
        ClipboardFixture f;
        try {
            captureLayoutSelection({}, f.layout, *f.p1);
            // This line is reached only if nothing was thrown, so it fails the test when an empty
            // list gets through.
            QFAIL("an empty id list was accepted");
        } catch (const std::invalid_argument &error) {
            const QString message = QString::fromUtf8(error.what());
            // The message has to name the argument as well as the reason; checking two fragments
            // leaves the rest of the wording free.
            QVERIFY2(message.contains(QLatin1String("componentIds")), qPrintable(message));
            QVERIFY2(message.contains(QLatin1String("cannot be empty")), qPrintable(message));
        }
    }

    void pasteWholeGroup()
    {
        ClipboardFixture f;
        const LayoutClipboardPayload payload = captureLayoutSelection(clipIds("a,b,c"), f.layout, *f.p1);
        // The snapshot is compared after the paste, to show that pasting returns new objects and
        // leaves the layout as it was.
        const Json before = f.layout.toJson();
        // The ids already in use are passed in so that the new ones can avoid them.
        const LayoutPasteResult result = pasteLayoutClipboard(payload, QPointF(16, 16), f.layout.ids());

        QCOMPARE(f.layout.toJson(), before);
        QCOMPARE(clipComponentTexts(result.components), clipIds("a,b,c"));
        const QStringList newIds = clipComponentIds(result.components);
        // A set drops duplicates, so a size of 3 means the new ids differ from each other. The
        // loop below compares them with the originals.
        QCOMPARE(QSet<QString>(newIds.begin(), newIds.end()).size(), 3);
        for (const QString &id : newIds)
            QVERIFY(!clipIds("a,b,c").contains(id));
        // b was at (110, 50) and moves by 16 on both axes.
        QCOMPARE(result.components[1]->x, 126.0);
        QCOMPARE(result.components[1]->y, 66.0);

        QCOMPARE(result.groups.size(), 1);
        const ButtonGroup &pasted = result.groups[0];
        QVERIFY(pasted.id != QLatin1String("g"));
        // The pasted group refers to the new components, in the same order as the originals.
        QCOMPARE(pasted.componentIds, newIds);
        QCOMPARE(pasted.customLabelIds, (QStringList{newIds[0], newIds[2]}));
        // The shared variable "sv" isn't carried over, while the name, command template and column
        // count below are.
        QVERIFY(!pasted.sharedVariableId);
        QCOMPARE(pasted.name, QStringLiteral("Inputs"));
        QCOMPARE(pasted.commandTemplate, QStringLiteral("IN {index}"));
        QCOMPARE(pasted.gridColumns, std::optional<qint64>(3));
        QVERIFY(pasted.originalLayouts);
        QCOMPARE(qsizetype(pasted.originalLayouts->size()), qsizetype(3));
        for (qsizetype i = 0; i < 3; ++i) {
            // The stored layouts are keyed by the new ids, and at() throws if one is missing. They
            // move with the paste: x is 16, 126 and 236, y is 50 + 16 = 66, and the width stays
            // 100.
            const Json &entry = pasted.originalLayouts->at(newIds[i].toStdString());
            QCOMPARE(entry.at("x").get<double>(), 110.0 * i + 16);
            QCOMPARE(entry.at("y").get<double>(), 66.0);
            QCOMPARE(entry.at("width").get<double>(), 100.0);
        }
    }

    void pasteBindings()
    {
        ClipboardFixture f;
        // The ids are in an order other than the page's, and the casts below rely on the result
        // keeping it: radio, slider, button.
        const LayoutClipboardPayload payload = captureLayoutSelection(clipIds("r,s,a"), f.layout, *f.p1);
        const LayoutPasteResult result = pasteLayoutClipboard(payload, QPointF(16, 16), f.layout.ids());
        QCOMPARE(result.components.size(), 3);
        const auto *radio = dynamic_cast<RadioGroupComponent *>(result.components[0].get());
        const auto *slider = dynamic_cast<SliderComponent *>(result.components[1].get());
        const auto *button = dynamic_cast<ButtonComponent *>(result.components[2].get());
        // A dynamic_cast to the wrong type gives null, so this check must come before the pointers
        // are used.
        QVERIFY(radio && slider && button);
        // The radio group's variable follows its new id, whereas the slider and button lose
        // theirs, v_s and v_a.
        QCOMPARE(radio->variableId, radio->id);
        QVERIFY(radio->id != QLatin1String("r"));
        QVERIFY(!slider->variableId);
        QVERIFY(!button->variableId);
        // a belongs to group g, but b and c weren't copied, so no group comes along.
        QVERIFY(result.groups.isEmpty());
    }

    void pasteOfOnlyGroupsMakesNothing()
    {
        ClipboardFixture f;
        LayoutClipboardPayload payload = captureLayoutSelection(clipIds("a,b,c"), f.layout, *f.p1);
        // The captured group stays in the payload; without components to refer to, it must not be
        // pasted alone.
        payload.components.clear();
        QVERIFY(pasteLayoutClipboard(payload, QPointF(16, 16), f.layout.ids()).isEmpty());
    }

    // The page raises the paste count before each paste and moves by 16 per count.
    void pasteOffsetsGrowAndRestart()
    {
        ClipboardFixture f;
        LayoutClipboard clipboard;
        const auto pasteX = [&] {
            // The pointer reaches the payload held by the clipboard, so the raised count is still
            // there at the next call.
            LayoutClipboardPayload *payload = clipboard.payload();
            // The count goes up before the step is computed, so the first paste moves by 16 and
            // doesn't cover the original.
            ++payload->pasteCount;
            const double step = 16.0 * payload->pasteCount;
            return pasteLayoutClipboard(*payload, QPointF(step, step), f.layout.ids()).components[0]->x;
        };
        clipboard.write(captureLayoutSelection(clipIds("b"), f.layout, *f.p1));
        QCOMPARE(pasteX(), 126.0);
        // The second paste moves by 2 × 16 = 32 from the original x of 110, not from the previous
        // paste.
        QCOMPARE(pasteX(), 142.0);
        // Writing a new capture replaces the payload and its count, so the next paste is back at
        // 110 + 16 = 126.
        clipboard.write(captureLayoutSelection(clipIds("b"), f.layout, *f.p1));
        QCOMPARE(pasteX(), 126.0);
    }

    void revision()
    {
        ClipboardFixture f;
        LayoutClipboard clipboard;
        // The spy must be connected before the first operation, or the signal count would miss
        // changes.
        QSignalSpy changes(&clipboard, &LayoutClipboard::changed);
        // Later checks are relative to this value, so the test doesn't depend on where the
        // revision starts.
        const qint64 start = clipboard.revision();

        // Clearing an empty clipboard changes nothing, so neither the revision nor the signal may
        // react.
        clipboard.clear();
        QCOMPARE(clipboard.revision(), start);
        QCOMPARE(changes.count(), 0);

        clipboard.write(captureLayoutSelection(clipIds("a"), f.layout, *f.p1));
        clipboard.write(captureLayoutSelection(clipIds("b"), f.layout, *f.p1));
        // Each write counts as one change, even when it replaces an earlier payload; the next
        // check shows that the last write is the one kept.
        QCOMPARE(clipboard.revision(), start + 2);
        QCOMPARE(jsonText(clipboard.payload()->components[0], "id"), QStringLiteral("b"));

        clipboard.clear();
        QVERIFY(!clipboard.hasPayload());
        // Clearing a filled clipboard is a change as well. The total of 3 signals matches the
        // three revision steps: two writes and one clear.
        QCOMPARE(clipboard.revision(), start + 3);
        QCOMPARE(changes.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestLayoutClipboard)
#include "tst_layout_clipboard.moc"
