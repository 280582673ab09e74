// Deleting components and groups: members leave their groups wholly, empty
// groups go, and each removed variable leaves the layout and the live manager
// and is disposed once.
#include "core/layout/editor/layout_deletion.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo::layout;

namespace {

// Page "p1" holds a, b and c, page "p2" holds d; each component has a
// variable "v_<id>" of its own, and "sv" is a free variable for groups to
// share. The manager knows every variable.
struct DeletionFixture
{
    LayoutModel layout;
    VariableManager manager;
    // Keeps a reference to every variable, so a test can still ask whether it was disposed after
    // the layout and the manager have let go of it.
    QHash<QString, std::shared_ptr<LayoutVariable>> variables;

    DeletionFixture()
    {
        auto p1 = std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("One"));
        auto p2 = std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Two"));
        // The order a, b, c, d fixes the order of the variables too; the expected lists read v_a,
        // v_b, v_c, v_d, sv with the removed ones left out.
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}) {
            auto button = std::make_shared<ButtonComponent>(id, id, 0, 0, 100, 40);
            // Component and variable name each other: the button holds the variable's id, and the
            // variable created below holds the component's id.
            button->variableId = QStringLiteral("v_") + id;
            (id == QLatin1String("d") ? p2 : p1)->components.append(button);
            addVariable(QStringLiteral("v_") + id, id);
        }
        // Without a component id, sv belongs to no component, so removing components must not take
        // it along.
        addVariable(QStringLiteral("sv"), std::nullopt);
        layout.pages = {p1, p2};
    }
    void addVariable(const QString &id, std::optional<QString> componentId)
    {
        auto variable = std::make_shared<LayoutVariable>(id, id, VariableType::string, Json(), std::nullopt,
                                                         std::move(componentId));
        // Layout, manager and hash share one object. A disposal is therefore visible through the
        // hash, whichever side caused it.
        layout.variables.append(variable);
        manager.addVariable(variable);
        variables.insert(id, variable);
    }
    void addGroup(const QString &id, const QStringList &members, std::optional<QString> shared)
    {
        // The members are stored as given, which lets a test list an id twice or put one component
        // into several groups. Pass std::nullopt for a group without a shared variable.
        ButtonGroup group;
        group.id = id;
        group.componentIds = members;
        group.sharedVariableId = std::move(shared);
        layout.addGroup(group);
    }
    // Index 0 is page p1, index 1 is page p2.
    OperationPage &page(int index) { return *layout.pages[index]; }

    // "g:a,b" per group, separated by ";".
    QString groupsText() const
    {
        // Shows groups and members in stored order, so a change of order fails a comparison as
        // well. An empty text means that no group is left.
        QStringList entries;
        for (const ButtonGroup &group : layout.buttonGroups)
            entries << group.id + QLatin1Char(':') + group.componentIds.join(QLatin1Char(','));
        return entries.join(QLatin1Char(';'));
    }
    QStringList componentIds(int index) const
    {
        QStringList ids;
        for (const ComponentPtr &c : layout.pages[index]->components)
            ids << c->id;
        return ids;
    }
    QStringList layoutVariableIds() const
    {
        QStringList ids;
        for (const auto &v : layout.variables)
            ids << v->id;
        return ids;
    }
    QStringList managerVariableIds() const
    {
        // Lists the ids in the manager's own order, which the tests expect to equal the layout's.
        QStringList ids;
        for (const auto &entry : manager.variables())
            ids << entry.first;
        return ids;
    }
    QStringList disposedIds() const
    {
        QStringList ids;
        for (auto it = variables.begin(); it != variables.end(); ++it)
            if (it.value()->disposed())
                ids << it.key();
        // A QHash has no defined order, so the ids are sorted. That is why expected lists of
        // disposed ids put sv before v_a.
        ids.sort();
        return ids;
    }
};

QStringList deletionIds(const char *text)
{
    // An empty text must give an empty list, not a list with one empty id, because rows use "" to
    // say that nothing is left.
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

// Every test slot builds its own DeletionFixture, runs one deletion and then compares four views
// of the outcome where they matter: page contents, groups, the variables in layout and manager,
// and the disposed variables. The first two views show who was removed; the last two show that a
// variable left both owners and was also disposed, which neither view proves alone.
class TestLayoutDeletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deleteComponent_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("groupsAfter");
        QTest::addColumn<QStringList>("variablesAfter");

        // Group g holds just a, so deleting a leaves it empty and it goes. Its shared variable sv
        // remains, unlike when the group itself is deleted.
        QTest::newRow("the last member takes the group, the shared variable stays")
            << deletionIds("a") << "a" << "" << deletionIds("v_b,v_c,v_d,sv");
        QTest::newRow("a group of three keeps the other two in order")
            << deletionIds("a,b,c") << "b" << "g:a,c" << deletionIds("v_a,v_c,v_d,sv");
        // Both entries of a must go, leaving "g:b"; removing just the first would leave "b,a",
        // with an id that no longer has a component.
        QTest::newRow("a member listed twice leaves both places")
            << deletionIds("a,b,a") << "a" << "g:b" << deletionIds("v_b,v_c,v_d,sv");
        // The call gets page p1, where d does not stand. No group changes, yet v_d is removed and
        // disposed, so variable removal does not depend on finding the component.
        QTest::newRow("an id not on the page still takes its variables")
            << deletionIds("a,b") << "d" << "g:a,b" << deletionIds("v_a,v_b,v_c,sv");
    }
    void deleteComponent()
    {
        QFETCH(QStringList, members);
        QFETCH(QString, removed);
        QFETCH(QString, groupsAfter);
        QFETCH(QStringList, variablesAfter);
        DeletionFixture f;
        f.addGroup(QStringLiteral("g"), members, QStringLiteral("sv"));
        f.layout.getGroupByComponentId(members.first()); // builds the index, which must be dropped

        deleteLayoutComponent(removed, f.layout, f.page(0), &f.manager);

        QVERIFY(!f.componentIds(0).contains(removed));
        QCOMPARE(f.groupsText(), groupsAfter);
        QCOMPARE(f.layoutVariableIds(), variablesAfter);
        QCOMPARE(f.managerVariableIds(), variablesAfter);
        // Exactly one variable is disposed in each row. In particular sv is not, even where its
        // group disappears.
        QCOMPARE(f.disposedIds(), QStringList{QStringLiteral("v_") + removed});
        // The lookup before the deletion built the index. An answer for the removed id here would
        // mean that the old index was still in use.
        QVERIFY(f.layout.getGroupByComponentId(removed) == nullptr);
    }

    void deleteComponentWithoutManager()
    {
        DeletionFixture f;
        // The manager is optional. Without it the variable still leaves the layout and is
        // disposed, while this fixture's manager, which the call never saw, goes on listing v_a.
        deleteLayoutComponent(QStringLiteral("a"), f.layout, f.page(0), nullptr);
        QCOMPARE(f.layoutVariableIds(), deletionIds("v_b,v_c,v_d,sv"));
        QCOMPARE(f.managerVariableIds(), deletionIds("v_a,v_b,v_c,v_d,sv"));
        QCOMPARE(f.disposedIds(), deletionIds("v_a"));
    }

    // Several components in one call: what went, which groups shrank and
    // which own variables a caller that still uses them keeps.
    void removeComponents_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("stillUsed");
        QTest::addColumn<QString>("removedText");
        QTest::addColumn<QString>("shrunkText");
        QTest::addColumn<QStringList>("variablesAfter");
        QTest::addColumn<QStringList>("emptiedGroups");

        // The targets are given as c, a but reported as a, c, in page order. Group g shrinks from
        // a,b to b, and c was in no group.
        QTest::newRow("no variable is kept without the option")
            << deletionIds("c,a") << QStringList() << "p1/a,p1/c" << "g:b" << deletionIds("v_b,v_d,sv") << QStringList();
        // v_c is named as still used and stays although its component goes, while v_a is removed.
        // Naming sv changes nothing, as it belongs to no component.
        QTest::newRow("a variable still used stays, the others go")
            << deletionIds("a,c") << deletionIds("v_c,sv") << "p1/a,p1/c" << "g:b" << deletionIds("v_b,v_c,v_d,sv")
            << QStringList();
        // Groups g and h both end up empty. They are reported as removed and not as shrunk, hence
        // the empty text, and sv outlives g.
        QTest::newRow("the last members empty the group, which goes")
            << deletionIds("a,b,d") << QStringList() << "p1/a,p1/b,p2/d" << "" << deletionIds("v_c,sv")
            << deletionIds("g,h");
    }
    void removeComponents()
    {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, stillUsed);
        QFETCH(QString, removedText);
        QFETCH(QString, shrunkText);
        QFETCH(QStringList, variablesAfter);
        QFETCH(QStringList, emptiedGroups);
        DeletionFixture f;
        f.addGroup(QStringLiteral("g"), deletionIds("a,b"), QStringLiteral("sv"));
        f.addGroup(QStringLiteral("h"), deletionIds("d"), std::nullopt);
        QList<ComponentRemovalTarget> targets;
        // A target pairs an id with the page to take it from, so one call can span pages; d stands
        // on p2, the others on p1.
        for (const QString &id : removed)
            targets.append({id == QLatin1String("d") ? &f.page(1) : &f.page(0), id});
        ComponentRemovalOptions options;
        int asked = 0;
        // The callback is left unset when the row names no variables, so those rows also cover the
        // default without the option.
        if (!stillUsed.isEmpty())
            options.variablesStillUsed = [&] {
                // The lambda captures by reference and counts its calls. The check further down
                // expects exactly one call, however many components are removed.
                ++asked;
                return stillUsed;
            };

        const ComponentRemovalResult result = removeLayoutComponents(targets, f.layout, &f.manager, options);

        QStringList went;
        // The result keeps the removed components alive, so their ids can be read after they have
        // left the page.
        for (const ComponentRemovalResult::Removed &entry : result.removed)
            went << entry.pageId + QLatin1Char('/') + entry.component->id;
        QCOMPARE(went.join(QLatin1Char(',')), removedText);
        QStringList shrunk;
        // A shrunk group is reported with the members it has left, "g:b", not with those it lost.
        for (const ButtonGroup &group : result.shrunkGroups)
            shrunk << group.id + QLatin1Char(':') + group.componentIds.join(QLatin1Char(','));
        QCOMPARE(shrunk.join(QLatin1Char(';')), shrunkText);
        QCOMPARE(f.layoutVariableIds(), variablesAfter);
        QCOMPARE(f.managerVariableIds(), variablesAfter);
        QCOMPARE(result.removedGroupIds, emptiedGroups);
        QCOMPARE(asked, stillUsed.isEmpty() ? 0 : 1);
        for (const QString &id : removed)
            QVERIFY2(f.layout.getGroupByComponentId(id) == nullptr, qPrintable(id));
    }

    void removeWithoutPageLeavesGroupsAndVariables()
    {
        DeletionFixture f;
        f.addGroup(QStringLiteral("g"), deletionIds("a,b"), std::nullopt);

        // With a null page there is nowhere to take the component from: a stays on p1 and removed
        // is empty. The other steps still run, so a leaves group g, is listed in groupLeavers, and
        // v_a is removed and disposed.
        const ComponentRemovalResult result =
            removeLayoutComponents({ComponentRemovalTarget{nullptr, QStringLiteral("a")}}, f.layout, &f.manager);

        QVERIFY(result.removed.isEmpty());
        QCOMPARE(f.componentIds(0), deletionIds("a,b,c"));
        QCOMPARE(f.groupsText(), QStringLiteral("g:b"));
        QCOMPARE(result.groupLeavers, deletionIds("a"));
        QCOMPARE(result.removedVariableIds, deletionIds("v_a"));
        QCOMPARE(f.disposedIds(), deletionIds("v_a"));
    }

    void deleteGroup_data()
    {
        QTest::addColumn<QString>("sharedVariable");
        QTest::addColumn<bool>("cOnOtherPage");
        QTest::addColumn<QStringList>("page1After");
        QTest::addColumn<QStringList>("variablesAfter");
        QTest::addColumn<QStringList>("disposed");
        QTest::addColumn<int>("managerNotices");

        // Three member variables and sv make four removals, with one change notice from the
        // manager for each.
        QTest::newRow("members, their variables and the shared variable go")
            << "sv" << false << deletionIds("") << deletionIds("v_d") << deletionIds("sv,v_a,v_b,v_c") << 4;
        // v_a is both a's own variable and the shared one, so it could be removed twice. Three
        // notices show that it goes once, and sv stays because this group does not refer to it.
        QTest::newRow("a shared variable that is a member's own goes once")
            << "v_a" << false << deletionIds("") << deletionIds("v_d,sv") << deletionIds("v_a,v_b,v_c") << 3;
        // c is moved to p2 while the call gets p1, so c and v_c survive although the group goes.
        // That leaves v_a, v_b and sv, three notices.
        QTest::newRow("a member on another page keeps its component and variables")
            << "sv" << true << deletionIds("") << deletionIds("v_c,v_d") << deletionIds("sv,v_a,v_b") << 3;
    }
    void deleteGroup()
    {
        QFETCH(QString, sharedVariable);
        QFETCH(bool, cOnOtherPage);
        QFETCH(QStringList, page1After);
        QFETCH(QStringList, variablesAfter);
        QFETCH(QStringList, disposed);
        QFETCH(int, managerNotices);
        DeletionFixture f;
        if (cOnOtherPage)
            f.page(1).components.append(f.page(0).components.takeAt(2));
        f.addGroup(QStringLiteral("g"), deletionIds("a,b,c"), sharedVariable);
        f.addGroup(QStringLiteral("h"), deletionIds("d"), std::nullopt);
        // The spy is attached after the fixture has filled the manager, so it counts the notices
        // of the deletion alone.
        QSignalSpy notices(&f.manager, &VariableManager::changed);

        deleteLayoutGroup(QStringLiteral("g"), f.layout, f.page(0), &f.manager);

        QCOMPARE(f.componentIds(0), page1After);
        QCOMPARE(f.componentIds(1), cOnOtherPage ? deletionIds("d,c") : deletionIds("d"));
        QCOMPARE(f.groupsText(), QStringLiteral("h:d"));
        QCOMPARE(f.layoutVariableIds(), variablesAfter);
        QCOMPARE(f.managerVariableIds(), variablesAfter);
        QCOMPARE(f.disposedIds(), disposed);
        QCOMPARE(notices.count(), managerNotices);
    }

    void deleteGroupTakesItsMembersOutOfOtherGroups()
    {
        DeletionFixture f;
        f.addGroup(QStringLiteral("g"), deletionIds("a,b"), std::nullopt);
        f.addGroup(QStringLiteral("h"), deletionIds("b,c"), std::nullopt);
        f.addGroup(QStringLiteral("k"), deletionIds("a"), std::nullopt);

        deleteLayoutGroup(QStringLiteral("g"), f.layout, f.page(0), &f.manager);

        // Deleting g takes a and b from the page. Group h loses b and keeps c, and k, whose single
        // member was a, becomes empty and goes too.
        QCOMPARE(f.componentIds(0), deletionIds("c"));
        QCOMPARE(f.groupsText(), QStringLiteral("h:c"));
        QCOMPARE(f.disposedIds(), deletionIds("v_a,v_b"));
    }

    void deleteUnknownGroupChangesNothing()
    {
        DeletionFixture f;
        f.addGroup(QStringLiteral("g"), deletionIds("a,b"), QStringLiteral("sv"));
        // The serialized layout serves as a snapshot. Comparing it afterwards covers pages, groups
        // and variables at once, and the spy shows that the manager was not touched either.
        const Json before = f.layout.toJson();
        QSignalSpy notices(&f.manager, &VariableManager::changed);

        deleteLayoutGroup(QStringLiteral("nope"), f.layout, f.page(0), &f.manager);

        QCOMPARE(f.layout.toJson(), before);
        QCOMPARE(notices.count(), 0);
        QVERIFY(f.disposedIds().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLayoutDeletion)
#include "tst_layout_deletion.moc"
