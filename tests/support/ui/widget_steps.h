#pragma once

// Steps screen tests take as a user would, and the widgets they look for.
#include "ui/app/navigator.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

namespace kelzo::test {

// Clicks the dialog's button of that object name.
inline void click(QDialog *dialog, const QString &button)
{
    QVERIFY2(dialog, qPrintable(button));
    auto *target = dialog->findChild<QAbstractButton *>(button);
    QVERIFY2(target, qPrintable(button));
    target->click();
}

// Replaces a field's text the way a user does: select all, then type.
inline void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The top page when it is, or holds, a T.
template <typename T>
T *topPage(Navigator *navigator)
{
    QWidget *top = navigator->top();
    if (auto *page = qobject_cast<T *>(top))
        return page;
    return top ? top->findChild<T *>() : nullptr;
}

// The grid's chip of that port name; nullptr when none.
inline RoutingChip *chipNamed(MatrixChipGrid *grid, const QString &name)
{
    for (RoutingChip *chip : grid->chips())
        if (chip->name() == name)
            return chip;
    return nullptr;
}

} // namespace kelzo::test
