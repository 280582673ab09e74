/*
 * Builds the popup menus and hands them back unshown, with no handler connected, so the caller
 * learns the choice by reading the data of the action that fired. Plain entries go through one
 * helper that puts text, value and icon on an ordinary action. Folder entries need a cut name and
 * a trailing mark, so each is a widget inside a QWidgetAction, and that widget triggers its action
 * itself. Some values occur in more than one menu ("duplicate", "pasteJson"), so a value has a
 * meaning only together with the menu it came from.
 */
#include "ui/layout/commands/command_library_menus.h"

#include "ui/base/theme.h"
#include "ui/layout/commands/elided_label.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

namespace kelzo::layout {

namespace {

// Fixed, so that a long folder name is cut instead of widening the menu. The margins take 24,
// which leaves 236; an 18-wide icon and the spacing of 10 leave 208 for the name, or 180 when the
// check mark is there too.
constexpr int kFolderMenuEntryWidth = 260;

// A folder of the move-to-folder menu: its icon, its name on one line cut
// with an ellipsis, and a check mark after it for the command's folder.
class FolderMenuEntry : public QWidget
{
public:
    FolderMenuEntry(QWidgetAction *action, const QString &name, bool current, QWidget *parent)
        : QWidget(parent), m_action(action)
    {
        setObjectName(QStringLiteral("folderMenuEntry"));
        setFixedWidth(kFolderMenuEntryWidth);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(10);
        auto *icon = new QLabel(this);
        icon->setPixmap(materialIconPixmap(QStringLiteral("folder"), 18, colorScheme().primary, devicePixelRatioF()));
        row->addWidget(icon);
        auto *label = new ElidedLabel(name, this);
        label->setObjectName(QStringLiteral("folderMenuName"));
        // The stretch gives the name all the spare width, which pushes the check mark to the right
        // edge.
        row->addWidget(label, 1);
        if (current) {
            auto *check = new QLabel(this);
            check->setObjectName(QStringLiteral("folderMenuCheck"));
            check->setPixmap(materialIconPixmap(QStringLiteral("check"), 18, colorScheme().primary, devicePixelRatioF()));
            row->addWidget(check);
        }
    }

protected:
    // The base class is not called, so the event stays accepted and does not travel on to the
    // menu; the trigger here is what reports the choice.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The widget that got the press also gets the release, even outside its bounds, so
        // dragging off the entry before letting go chooses nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }

private:
    // Not owned: setDefaultWidget makes the action the owner of this widget.
    QWidgetAction *m_action;
};

// The colour tints the icon only, and without an icon name it has no effect.
QAction *addMenuEntry(QMenu *menu, const QString &text, const QString &value, const QString &icon = QString(),
                  const QColor &color = Qt::white)
{
    QAction *action = menu->addAction(text);
    action->setData(value);
    if (!icon.isEmpty())
        action->setIcon(materialIcon(icon, color, 18));
    return action;
}

} // namespace

QMenu *buildCommandMoreMenu(QWidget *parent, bool customCommand)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("commandMoreMenu"));
    addMenuEntry(menu, QStringLiteral("Duplicate command"), QStringLiteral("duplicate"), QStringLiteral("content_copy"));
    addMenuEntry(menu, QStringLiteral("View / copy JSON"), QStringLiteral("json"), QStringLiteral("data_object"));
    // Only a custom command can be overwritten from JSON; for others the menu ends after two
    // entries.
    if (customCommand)
        addMenuEntry(menu, QStringLiteral("Replace from JSON"), QStringLiteral("pasteJson"), QStringLiteral("content_paste"));
    return menu;
}

// Entries are told apart by folder id, so two folders with the same name still give different
// results. Without a current folder no entry is marked, "No folder" included.
QMenu *buildMoveToFolderMenu(QWidget *parent, const QList<CommandFolder> &folders, const std::optional<QString> &current)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("moveToFolderMenu"));
    addMenuEntry(menu, QStringLiteral("No folder"), QString(), QStringLiteral("folder_off"));
    // Without folders the separator would have nothing below it.
    if (!folders.isEmpty())
        menu->addSeparator();
    for (const CommandFolder &folder : folders) {
        auto *action = new QWidgetAction(menu);
        // The entry widget takes the place of the menu's own drawing, so text and checked state
        // set here serve code that reads the action; the visible name and mark come from
        // FolderMenuEntry.
        action->setText(folder.name);
        action->setData(folder.id);
        action->setCheckable(true);
        // An empty optional equals no id, so this is false for every folder when the command has
        // none.
        action->setChecked(current == folder.id);
        action->setDefaultWidget(new FolderMenuEntry(action, folder.name, current == folder.id, menu));
        menu->addAction(action);
    }
    return menu;
}

QMenu *buildFolderActionsMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("folderActionsMenu"));
    addMenuEntry(menu, QStringLiteral("Edit Folder"), QStringLiteral("edit"), QStringLiteral("edit_note"));
    addMenuEntry(menu, QStringLiteral("Duplicate folder"), QStringLiteral("duplicate"), QStringLiteral("content_copy"));
    addMenuEntry(menu, QStringLiteral("Insert folder on layout…"), QStringLiteral("insertLayout"), QStringLiteral("dashboard"));
    addMenuEntry(menu, QStringLiteral("Generate from template…"), QStringLiteral("generateFromTemplate"),
             QStringLiteral("auto_awesome"));
    addMenuEntry(menu, QStringLiteral("Copy folder JSON"), QStringLiteral("copyJson"), QStringLiteral("data_object"));
    addMenuEntry(menu, QStringLiteral("Replace folder from JSON"), QStringLiteral("pasteJson"), QStringLiteral("content_paste"));
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("Rename Folder"), QStringLiteral("rename"), QStringLiteral("drive_file_rename_outline"));
    menu->addSeparator();
    // Read at each build, so a new menu follows the colour scheme then in force.
    const QColor red = colorScheme().error;
    addMenuEntry(menu, QStringLiteral("Delete Folder"), QStringLiteral("delete"), QStringLiteral("folder_delete"), red);
    addMenuEntry(menu, QStringLiteral("Delete Folder + Commands"), QStringLiteral("deleteWithCommands"),
             QStringLiteral("delete_forever"), red);
    return menu;
}

} // namespace kelzo::layout
