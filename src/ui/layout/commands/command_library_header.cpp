/*
 * Builds the bar above the command list: the action buttons, the row for a running selection, the
 * filter field and the View menu. User input leaves as signals, and the widget changes no commands
 * itself. The state comes back through showState, which sets texts, visibility and enabled flags
 * from the list model. It also stores the view mode, which the View menu reads the next time it
 * opens.
 */
#include "ui/layout/commands/command_library_header.h"

#include "ui/base/theme.h"
#include "ui/layout/commands/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/base/popup_menu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kelzo::layout {

namespace {

// The object name identifies the button for lookups and style rules, and the text and icon can be
// replaced later, as showState does with the Select button.
QPushButton *headerButton(QWidget *parent, const QString &name, const QString &text, const QString &icon)
{
    auto *button = new QPushButton(materialIcon(icon), text, parent);
    button->setObjectName(name);
    setButtonKind(button, ButtonKind::compact);
    return button;
}

// A choice of the View menu: its icon (a check mark while in effect), its
// title and its subtitle; a click triggers its action.
class ViewMenuEntry : public QWidget
{
public:
    // The entry keeps a plain pointer to its action and is installed as that action's default
    // widget, so the action owns it and outlives it.
    ViewMenuEntry(QWidgetAction *action, const QString &icon, const QString &title, const QString &subtitle,
                  bool current, QWidget *parent)
        : QWidget(parent), m_action(action)
    {
        setObjectName(QStringLiteral("viewMenuEntry"));
        setMouseTracking(true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 16, 6);
        row->setSpacing(12);
        auto *glyph = new QLabel(this);
        // The check mark takes the place of the entry's own icon and is drawn in the primary
        // colour; other icons are white. The device pixel ratio is passed so that the 20 pixel
        // picture is sharp on scaled screens.
        glyph->setPixmap(materialIconPixmap(current ? QStringLiteral("check") : icon, 20,
                                            current ? colorScheme().primary : QColor(Qt::white), devicePixelRatioF()));
        row->addWidget(glyph, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *head = new QLabel(title, this);
        head->setObjectName(QStringLiteral("viewMenuTitle"));
        if (current) {
            QFont semiBold = head->font();
            semiBold.setWeight(QFont::DemiBold);
            head->setFont(semiBold);
        }
        texts->addWidget(head);
        // Without a subtitle no label is made, so the entry stays one line high.
        if (!subtitle.isEmpty()) {
            auto *sub = new QLabel(subtitle, this);
            sub->setObjectName(QStringLiteral("viewMenuSubtitle"));
            setTextRole(sub, TextRole::caption);
            texts->addWidget(sub);
        }
        row->addLayout(texts, 1);
    }

protected:
    // Acts on release, and only when the pointer is still inside, so a press can be called off by
    // dragging away. Other buttons and disabled entries do nothing. Triggering the action is what
    // makes the menu emit its triggered signal.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }

private:
    QWidgetAction *m_action;
};

} // namespace

// Creates all widgets once; later changes go through showState. Until its first call the selection
// row is hidden and inserting is disabled, because nothing is known yet about the list or the
// layout.
CommandLibraryHeader::CommandLibraryHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("commandLibraryHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 4);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Command Library"), this);
    title->setObjectName(QStringLiteral("commandLibraryTitle"));
    setTextRole(title, TextRole::titleLarge);
    top->addWidget(title, 0, Qt::AlignTop);
    // The buttons sit in a flow layout inside their own widget, so they can wrap onto further
    // lines beside the title when the tab is narrow.
    auto *actions = new QWidget(this);
    auto *flow = new FlowLayout(actions);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacings(6, 6);
    m_select = headerButton(actions, QStringLiteral("selectModeButton"), QStringLiteral("Select"), QStringLiteral("checklist"));
    // The button is not checkable and keeps no mode of its own. It only reports the click, and its
    // text changes when showState sees the model's new mode.
    connect(m_select, &QPushButton::clicked, this, &CommandLibraryHeader::selectionModeToggled);
    m_view = headerButton(actions, QStringLiteral("viewMenuButton"), QStringLiteral("View ▾"), QStringLiteral("tune"));
    m_view->setToolTip(QStringLiteral("View and list layout"));
    connect(m_view, &QPushButton::clicked, this, &CommandLibraryHeader::openViewMenu);
    m_insert = headerButton(actions, QStringLiteral("insertOnLayoutButton"), QStringLiteral("Insert on layout…"),
                            QStringLiteral("dashboard"));
    m_insert->setToolTip(QStringLiteral("Uses commands checked in Select mode (folders/commands). Or insert an entire "
                                        "folder via its ⋮ menu."));
    m_newFolder = headerButton(actions, QStringLiteral("newFolderButton"), QStringLiteral("New Folder"),
                               QStringLiteral("create_new_folder"));
    m_newCommand = headerButton(actions, QStringLiteral("newCommandButton"), QStringLiteral("New Command"),
                                QStringLiteral("add"));
    setAccent(m_newCommand);
    connect(m_insert, &QPushButton::clicked, this, &CommandLibraryHeader::insertOnLayoutClicked);
    connect(m_newFolder, &QPushButton::clicked, this, &CommandLibraryHeader::newFolderClicked);
    connect(m_newCommand, &QPushButton::clicked, this, &CommandLibraryHeader::newCommandClicked);
    m_insert->setEnabled(false);
    for (QPushButton *button : {m_select, m_view, m_insert, m_newFolder, m_newCommand})
        flow->addWidget(button);
    top->addWidget(actions, 1);
    column->addLayout(top);

    m_selectionRow = new QWidget(this);
    m_selectionRow->setObjectName(QStringLiteral("selectionRow"));
    auto *selection = new FlowLayout(m_selectionRow);
    selection->setContentsMargins(0, 0, 0, 0);
    selection->setSpacings(6, 6);
    m_selectAll = headerButton(m_selectionRow, QStringLiteral("selectAllFilteredButton"), QStringLiteral("Select all (filtered)"),
                               QStringLiteral("select_all"));
    connect(m_selectAll, &QPushButton::clicked, this, &CommandLibraryHeader::selectAllFiltered);
    m_clear = headerButton(m_selectionRow, QStringLiteral("clearSelectionButton"), QStringLiteral("Clear selection"),
                           QStringLiteral("clear_all"));
    connect(m_clear, &QPushButton::clicked, this, &CommandLibraryHeader::clearSelection);
    m_moveSelected = headerButton(m_selectionRow, QStringLiteral("moveSelectedButton"), QStringLiteral("Move to folder…"),
                                  QStringLiteral("drive_file_move"));
    setAccent(m_moveSelected);
    connect(m_moveSelected, &QPushButton::clicked, this, &CommandLibraryHeader::moveSelectedClicked);
    m_deleteSelected = headerButton(m_selectionRow, QStringLiteral("deleteSelectedButton"), QStringLiteral("Delete selected…"),
                                    QStringLiteral("cleaning_services"));
    // Replaces the icon set by headerButton with the same one in the error colour, to mark the
    // button as destructive.
    m_deleteSelected->setIcon(materialIcon(QStringLiteral("cleaning_services"), colorScheme().error));
    connect(m_deleteSelected, &QPushButton::clicked, this, &CommandLibraryHeader::deleteSelectedClicked);
    m_selectedCount = new QLabel(m_selectionRow);
    m_selectedCount->setObjectName(QStringLiteral("selectedCount"));
    // The element type is spelled out because the list mixes push buttons with a label, and a bare
    // braced list of different pointer types cannot be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_selectAll, m_clear, m_moveSelected, m_deleteSelected, m_selectedCount})
        selection->addWidget(widget);
    m_selectionRow->hide();
    column->addWidget(m_selectionRow);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("commandFilterField"));
    m_filter->setPlaceholderText(QStringLiteral("Filter by command name…"));
    m_filter->setAccessibleName(QStringLiteral("Filter by command name"));
    m_filter->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    // The cross inside the field is shown only while there is text to clear, so it starts hidden
    // like the field starts empty.
    QAction *clearFilter = m_filter->addAction(materialIcon(QStringLiteral("close")), QLineEdit::TrailingPosition);
    clearFilter->setObjectName(QStringLiteral("clearFilterAction"));
    clearFilter->setToolTip(QStringLiteral("Clear filter"));
    clearFilter->setVisible(false);
    connect(clearFilter, &QAction::triggered, m_filter, &QLineEdit::clear);
    // Typing, the cross and a text set by code all come through textChanged, so this one handler
    // keeps the cross right and reports the filter. Clearing sends filterChanged with an empty
    // text.
    connect(m_filter, &QLineEdit::textChanged, this, [this, clearFilter](const QString &text) {
        clearFilter->setVisible(!text.isEmpty());
        Q_EMIT filterChanged(text);
    });
    column->addWidget(m_filter);
}

// Brings the whole header in line with the model. It has to be called again after a change of
// mode, selection, filter or contents, since the header does not watch the model itself.
void CommandLibraryHeader::showState(const CommandListModel &model, bool layoutHasPages)
{
    // Kept for openViewMenu, which has no model at hand when it is clicked.
    m_mode = model.viewMode();
    const bool selecting = model.selectionMode();
    m_select->setText(selecting ? QStringLiteral("Done") : QStringLiteral("Select"));
    m_select->setIcon(materialIcon(selecting ? QStringLiteral("check") : QStringLiteral("checklist")));
    m_selectionRow->setVisible(selecting);
    const bool anySelected = !model.selectedCommandIds().isEmpty();
    // Depends on the filtered list, not on the library: a filter that matches nothing disables the
    // button even if commands exist.
    m_selectAll->setEnabled(!model.allFilteredCommandIds().isEmpty());
    m_clear->setEnabled(anySelected);
    m_moveSelected->setEnabled(anySelected);
    m_deleteSelected->setEnabled(anySelected);
    // Does not depend on the selection. With pages and commands present the button stays enabled
    // with nothing checked, and the click can then be answered with a hint on how to select.
    m_insert->setEnabled(layoutHasPages && !model.contents().orderedCommands().isEmpty());
    // With nothing selected the label is hidden, so "0 selected" is set but not seen; three
    // selected commands show "3 selected".
    m_selectedCount->setVisible(anySelected);
    m_selectedCount->setText(QString::number(model.selectedCommandIds().size()) + QStringLiteral(" selected"));
}

// Builds the menu for the given mode without connecting it, so the caller decides what a choice
// does. Each entry carries its value as the action's data, and these strings are what
// listAndUiMenuSelected passes on; renaming one means changing its receiver too.
QMenu *CommandLibraryHeader::buildListAndUiMenu(QWidget *parent, CommandListViewMode mode)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("commandViewMenu"));
    // A section title is a disabled action without data, so it cannot be chosen like an entry.
    const auto header = [menu](const QString &text) {
        auto *action = new QWidgetAction(menu);
        auto *label = new ElidedLabel(text, menu);
        label->setObjectName(QStringLiteral("viewMenuHeader"));
        setTextRole(label, TextRole::caption);
        label->setContentsMargins(12, 6, 12, 2);
        action->setDefaultWidget(label);
        action->setEnabled(false);
        action->setText(text);
        menu->addAction(action);
    };
    // The action's text is set as well, although the widget draws the title, so the action can
    // still be told by its text.
    const auto entry = [menu](const QString &value, const QString &icon, const QString &title, const QString &subtitle,
                              bool current, bool enabled) {
        auto *action = new QWidgetAction(menu);
        action->setData(value);
        action->setText(title);
        action->setDefaultWidget(new ViewMenuEntry(action, icon, title, subtitle, current, menu));
        action->setEnabled(enabled);
        menu->addAction(action);
    };
    // One of the three layouts is marked as current by comparing it with `mode`. The folder
    // entries below are one-time commands and are never marked.
    header(QStringLiteral("LIST LAYOUT"));
    entry(QStringLiteral("view_compact"), QStringLiteral("view_headline"), QStringLiteral("Compact"),
          QStringLiteral("One line per command"), mode == CommandListViewMode::compact, true);
    entry(QStringLiteral("view_summary"), QStringLiteral("view_list"), QStringLiteral("Summary"),
          QStringLiteral("Name and one line of metadata"), mode == CommandListViewMode::summary, true);
    entry(QStringLiteral("view_full"), QStringLiteral("view_agenda"), QStringLiteral("Details"),
          QStringLiteral("Full block per command (click a row) or expand all"), mode == CommandListViewMode::full, true);
    menu->addSeparator();
    header(QStringLiteral("FOLDER SECTIONS"));
    entry(QStringLiteral("folders_collapse"), QStringLiteral("unfold_less"), QStringLiteral("Minimize (collapse all)"),
          QString(), false, true);
    entry(QStringLiteral("folders_expand"), QStringLiteral("unfold_more"), QStringLiteral("Expand all"), QString(), false,
          true);
    menu->addSeparator();
    header(QStringLiteral("DETAIL BLOCKS (Details layout only)"));
    const bool details = mode == CommandListViewMode::full;
    // Outside the Details layout the two block entries stay in the menu but are disabled, and
    // their subtitle tells the reason. In Details the text is empty, so ViewMenuEntry leaves the
    // subtitle out.
    const QString notHere = details ? QString() : QStringLiteral("Switch to Details layout first");
    entry(QStringLiteral("details_collapse"), QStringLiteral("compress"), QStringLiteral("Minimize (hide all blocks)"),
          notHere, false, details);
    entry(QStringLiteral("details_expand"), QStringLiteral("expand"), QStringLiteral("Expand all"), notHere, false, details);
    return menu;
}

// A fresh menu is built for each opening, so the check mark follows the current mode, and it
// deletes itself when closed.
void CommandLibraryHeader::openViewMenu()
{
    QMenu *menu = buildListAndUiMenu(this, m_mode);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The value is read before the menu closes, since its actions go with it. The close is
    // explicit because a click handled by an embedded entry widget does not close the menu by
    // itself.
    connect(menu, &QMenu::triggered, this, [this, menu](QAction *action) {
        const QString value = action->data().toString();
        menu->close();
        // An action without data yields an empty string and is not reported.
        if (!value.isEmpty())
            Q_EMIT listAndUiMenuSelected(value);
    });
    popupInWindow(menu, m_view);
}

} // namespace kelzo::layout
