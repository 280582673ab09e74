#pragma once

// A window of a given size for the row, grid and matrix dialogs to open over,
// and the lookup of the dialog of a kind that is shown now.
#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace kelzo::test {

template <typename Dialog>
Dialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<Dialog *>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

// The host window at 800 × 600 or 1920 × 1080, shown.
inline std::unique_ptr<QWidget> dialogHost(int width, int height)
{
    auto host = std::make_unique<QWidget>();
    host->resize(width, height);
    host->show();
    return host;
}

} // namespace kelzo::test
