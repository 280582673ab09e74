#pragma once

// Picks an entry of a button's pop-up menu as a user does: a click opens
// it, the keyboard chooses the entry by its text.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace kelzo::test {

inline bool chooseFromMenu(QToolButton *button, const QString &text)
{
    bool found = false;
    QTimer::singleShot(300, button, [&found, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            if (action->text() == text && action->isEnabled()) {
                menu->setActiveAction(action);
                found = true;
            }
        QTest::keyClick(menu, found ? Qt::Key_Return : Qt::Key_Escape);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(50);
    return found;
}

} // namespace kelzo::test
