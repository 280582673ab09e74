#pragma once

// Picks an entry of a pop-up menu as a user does: a click opens it, the
// keyboard chooses the entry by its text.
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace kelzo::test {

// Runs `open`, which opens a pop-up menu, waits for the menu and picks its
// enabled entry `text`, or closes it when it has none; `shown`, when given,
// runs once the menu shows and before anything is picked (a picture of the
// menu over its window, taken while the entry has not closed that window).
// Returns once the menu is closed and the chosen entry has run; false when it
// had no such entry.
inline bool chooseFromPopup(QWidget *context, const std::function<void()> &open, const QString &text,
                            const std::function<void(QMenu *)> &shown = {})
{
    bool found = false;
    bool answered = false;
    QPointer<QTimer> watch = new QTimer(context);
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, context, [&found, &answered, &watch, text, &shown] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (answered || !menu || !menu->isVisible())
            return;
        answered = true;
        watch->stop();
        if (shown)
            shown(menu);
        for (QAction *action : menu->actions())
            if (action->text() == text && action->isEnabled()) {
                menu->setActiveAction(action);
                found = true;
            }
        QTest::keyClick(menu, found ? Qt::Key_Return : Qt::Key_Escape);
    });
    watch->start();
    open();
    (void)QTest::qWaitFor([&answered] { return answered && !QApplication::activePopupWidget(); });
    delete watch;
    return found;
}

inline bool chooseFromMenu(QToolButton *button, const QString &text)
{
    return chooseFromPopup(button, [button] { QTest::mouseClick(button, Qt::LeftButton); }, text);
}

} // namespace kelzo::test
