#pragma once

// Steps screen tests take as a user would, and the widgets they look for.
#include "ui/base/navigator.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/widgets/matrix/routing_chip.h"
#include "ui/widgets/message_bars.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

namespace kelzo::test {

// Numbers written in the C form ("1.7778", "320×180 (1.778:1)") with the
// decimal sign the user's locale writes, as fields and notes show them.
inline QString inLocaleWriting(QString text)
{
    static const QRegularExpression point(QStringLiteral("(\\d)\\.(\\d)"));
    return text.replace(point, QStringLiteral("\\1") + QLocale().decimalPoint() + QStringLiteral("\\2"));
}
inline QStringList inLocaleWriting(QStringList texts)
{
    for (QString &text : texts)
        text = inLocaleWriting(text);
    return texts;
}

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

// The grid's chip of a port counted from 0 (named "P1" for port 0).
inline RoutingChip *chipFor(MatrixChipGrid *grid, int port)
{
    return chipNamed(grid, QStringLiteral("P%1").arg(port + 1));
}

// The texts of every message bar shown: the overlays and the page's own.
inline QStringList shownMessages(QWidget *context)
{
    QStringList texts;
    QList<QWidget *> bars = overlayMessageBars();
    if (QWidget *bar = pageMessageBar(context))
        bars << bar;
    for (QWidget *bar : bars)
        for (QLabel *label : bar->findChildren<QLabel *>())
            texts << label->text();
    return texts;
}

// The visible top-level window of that class and object name (any name when
// empty), once it shows; nullptr when none shows in time.
template <typename T = QDialog>
T *shownWindow(const QString &name = {})
{
    T *found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<T *>(widget);
                candidate && candidate->isVisible() && (name.isEmpty() || candidate->objectName() == name))
                found = candidate;
        return found != nullptr;
    });
    return found;
}

} // namespace kelzo::test
