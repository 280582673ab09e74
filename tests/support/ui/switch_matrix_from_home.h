#pragma once

// A matrix built from switches, added from the catalog without an address of
// its own, opened from the home list and given its switches in Switch
// Management, as a user does it the first time.
#include "support/ui/home_rows.h"
#include "support/ui/widget_steps.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/devices/kinds/vlan_switch/switch_matrix_page.h"
#include "ui/home/home_fixture.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace kelzo::test {

// The page once Switch Management saved `addresses` and closed; before that,
// `shot` is taken of the page that leads to Switch Management. nullptr when
// a step did not come about.
template <typename Page>
Page *addSwitchMatrixFromHome(AddEditFixture &f, const QString &kvId, const QStringList &addresses, const QString &shot)
{
    if (!f.showHome())
        return nullptr;
    auto *add = f.open<AddEditPage>(kvId, QStringLiteral("add"));
    if (!add || add->ipField())
        return nullptr;
    type(add->nameField(), QStringLiteral("Matrix"));
    type(add->userField(), QStringLiteral("admin"));
    type(add->passwordField(), QStringLiteral("admin"));
    QTest::mouseClick(add->saveButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&f] { return f.atHome(); }))
        return nullptr;
    auto *homePage = qobject_cast<MyHomePage *>(f.navigator()->top());
    if (!homePage || !QTest::qWaitFor([homePage] { return homeRowCount(homePage) == 1; }))
        return nullptr;
    clickHomeRow(homePage, 0);
    if (!QTest::qWaitFor([&f] { return topPage<Page>(f.navigator()) != nullptr; }))
        return nullptr;
    QPointer<Page> page = topPage<Page>(f.navigator());
    if (!QTest::qWaitFor([page] { return page && page->noSwitchNotice()->isVisible(); }))
        return nullptr;
    saveScreenshot(f.window(), shot);

    QTest::mouseClick(page->noSwitchNotice()->template findChild<QPushButton *>(QStringLiteral("openSwitchManagement")),
                      Qt::LeftButton);
    if (!QTest::qWaitFor([&f] { return topPage<vlanswitch::SwitchManagementPage>(f.navigator()) != nullptr; }))
        return nullptr;
    auto *management = topPage<vlanswitch::SwitchManagementPage>(f.navigator());
    if (management->switchCount() != 1)
        return nullptr;
    for (int i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            QTest::mouseClick(management->addButton(), Qt::LeftButton);
        retype(management->card(i).address, addresses.at(i));
    }
    QTest::mouseClick(management->saveButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&f] { return topPage<vlanswitch::SwitchManagementPage>(f.navigator()) == nullptr; }))
        return nullptr;
    return page && page->noSwitchNotice()->isHidden() ? page.data() : nullptr;
}

} // namespace kelzo::test
