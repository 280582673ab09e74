#include "ui/layout/settings/settings_dialog_frame.h"

#include "ui/app/theme.h"
#include "ui/widgets/material_icon.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace kelzo::layout {

void fitSettingsDialog(QDialog *dialog, int maxWidth, int maxHeight, double heightShare)
{
    QRect area;
    if (QWidget *window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr)
        area = window->geometry();
    if (area.isEmpty()) {
        QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    }
    const int width = std::max(240, std::min(maxWidth, area.width() - 32));
    const int height = std::max(200, std::min(maxHeight, int(area.height() * heightShare)));
    dialog->resize(width, std::min(height, std::max(dialog->sizeHint().height(), 200)));
    dialog->setMaximumSize(width, height);
}

QToolButton *addSettingsTitleRow(QDialog *dialog, QBoxLayout *column, const QString &title, bool backArrow)
{
    dialog->setWindowTitle(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *button = new QToolButton(dialog);
    button->setObjectName(backArrow ? QStringLiteral("backButton") : QStringLiteral("closeButton"));
    button->setIcon(materialIcon(backArrow ? QStringLiteral("arrow_back") : QStringLiteral("close")));
    button->setToolTip(backArrow ? QStringLiteral("Back") : QStringLiteral("Close"));
    button->setAccessibleName(button->toolTip());
    setButtonKind(button, ButtonKind::bare);
    QObject::connect(button, &QToolButton::clicked, dialog, &QDialog::reject);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleLarge);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    if (backArrow)
        row->addWidget(button);
    row->addWidget(heading, 1);
    if (!backArrow)
        row->addWidget(button);
    column->addLayout(row);
    return button;
}

} // namespace kelzo::layout
