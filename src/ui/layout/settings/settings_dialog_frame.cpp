/*
 * Builds the common frame of the settings dialogs from functions that create widgets and append
 * them to a layout the caller passes along. A dialog starts with addSettingsColumn, which installs
 * the column the other helpers fill, and the order of the calls is the order on screen.
 * fitSettingsDialog reads the dialog's size hint, so its height fits the content only once that
 * content is in place. Nothing is remembered between calls: Qt's parent links own the widgets, and
 * the returned pointers are there for wiring.
 */
#include "ui/layout/settings/settings_dialog_frame.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace kelzo::layout {

void fitSettingsDialog(QDialog *dialog, int maxWidth, int maxHeight, double heightShare)
{
    QRect area;
    if (QWidget *window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr)
        area = window->geometry();
    // Covers both a dialog without a parent and a parent window that has no size yet; the fixed
    // rectangle serves when there is no screen either.
    if (area.isEmpty()) {
        QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    }
    // The floors of 240 and 200 win over the caller's limits. In a window of 500 x 600 with limits
    // 560 x 700 and a share of 0.9, the result is 468 x 540; in a window 200 wide it is still 240.
    const int width = std::max(240, std::min(maxWidth, area.width() - 32));
    const int height = std::max(200, std::min(maxHeight, int(area.height() * heightShare)));
    // Opens at the content's own height where that is lower than the limit: a hint of 350 under a
    // limit of 540 opens at 350, and the user can drag it up to 540.
    dialog->resize(width, std::min(height, std::max(dialog->sizeHint().height(), 200)));
    dialog->setMaximumSize(width, height);
}

QVBoxLayout *addSettingsColumn(QDialog *dialog, const QString &objectName, const QMargins &margins, int spacing)
{
    dialog->setObjectName(objectName);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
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

void addSettingsHeading(QDialog *dialog, QBoxLayout *column, const QString &title)
{
    dialog->setWindowTitle(title);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
}

void addSettingsDivider(QDialog *dialog, QBoxLayout *column)
{
    auto *rule = new QFrame(dialog);
    setDivider(rule);
    column->addWidget(rule);
}

QScrollArea *addSettingsScroll(QDialog *dialog, QBoxLayout *column, QWidget *content)
{
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content here, so a content widget created as a child
    // of the dialog is reparented.
    scroll->setWidget(content);
    setTransparent(scroll);
    column->addWidget(scroll, 1);
    return scroll;
}

SettingsList addSettingsList(QDialog *dialog, QBoxLayout *column, const QString &name)
{
    SettingsList list;
    list.host = new QWidget(dialog);
    list.host->setObjectName(name);
    list.rows = new QVBoxLayout(list.host);
    list.rows->setContentsMargins(0, 0, 0, 0);
    list.rows->setSpacing(8);
    addSettingsScroll(dialog, column, list.host);
    return list;
}

QPushButton *addSettingsButton(QDialog *dialog, QBoxLayout *row, const QString &text, const QString &name, int index)
{
    auto *button = new QPushButton(text, dialog);
    button->setObjectName(name);
    // Push buttons inside a QDialog start with autoDefault on; left so, Enter would press the
    // focused button instead of the one marked with setDefault.
    button->setAutoDefault(false);
    row->insertWidget(index, button);
    return button;
}

QPushButton *addDoneButton(QDialog *dialog, QBoxLayout *row)
{
    QPushButton *done = addSettingsButton(dialog, row, QStringLiteral("Done"), QStringLiteral("doneButton"));
    setAccent(done);
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    return done;
}

CancelAcceptRow addCancelAcceptRow(QDialog *dialog, QBoxLayout *column, const QString &acceptText,
                                 const QString &acceptName)
{
    CancelAcceptRow buttons;
    buttons.row = new QHBoxLayout;
    // The stretch goes in before the buttons, which is what pushes them to the right edge.
    buttons.row->addStretch(1);
    buttons.cancel = addSettingsButton(dialog, buttons.row, QStringLiteral("Cancel"), QStringLiteral("cancelButton"));
    markCancelButton(buttons.cancel);
    buttons.accept = addSettingsButton(dialog, buttons.row, acceptText, acceptName);
    setAccent(buttons.accept);
    buttons.accept->setDefault(true);
    column->addLayout(buttons.row);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

} // namespace kelzo::layout
