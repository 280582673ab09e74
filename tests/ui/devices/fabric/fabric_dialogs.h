#pragma once

// The message dialogs the fabric pages open over their window.
#include <QApplication>
#include <QDialog>
#include <QLabel>

namespace kelzo::test {

// "Title: text" of the message dialog showing now; empty when none shows.
inline QString fabricMessageDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("messageDialog") && w->isVisible())
            if (auto *text = w->findChild<QLabel *>(QStringLiteral("messageText")))
                return w->windowTitle() + QStringLiteral(": ") + text->text();
    return QString();
}

inline void closeFabricMessageDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && w->objectName() == QLatin1String("messageDialog"))
            dialog->accept();
}

} // namespace kelzo::test
