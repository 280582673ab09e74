// The main area of the kit catalog: the groups of rows and the empty states.
#include "ui/layout/kits/layout_kit_catalog_page.h"

#include "ui/base/theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// The limit is inclusive: a kit with 80 commands gets the "Heavy" chip and one with 79 does not. A
// kit with no command count is taken as 0 here and so stays unmarked.
constexpr qint64 kHeavyCommands = 80;

// The visible text also ends up in the object name, so "Heavy" gives "chip_Heavy". Changing a
// label therefore changes the name the chip is found by.
QLabel *chipLabel(const QString &text, ChipTone tone, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setObjectName(QStringLiteral("chip_") + text);
    setChipTone(chip, tone);
    return chip;
}

} // namespace

// The row is one push button with a layout laid over it, so a click on any of its text opens the
// kit. The busy state is read once while the row is built, so a later change shows only when
// fillList() builds the rows again.
QWidget *LayoutKitCatalogPage::kitRow(const LayoutKitIndexEntry &entry, QWidget *parent)
{
    const bool busy = m_controller->busy();
    auto *row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("kit_") + entry.id);
    row->setProperty("kitRow", true);
    row->setAccessibleName(entry.title);
    row->setAutoDefault(false);
    row->setEnabled(!busy);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 8, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    auto *title = new QLabel(entry.title, row);
    setTextRole(title, TextRole::strong);
    first->addWidget(title);
    if (m_controller->membershipIds().contains(entry.id))
        first->addWidget(chipLabel(QStringLiteral("In layout"), ChipTone::primary, row));
    if (entry.commandCount.value_or(0) >= kHeavyCommands)
        first->addWidget(chipLabel(QStringLiteral("Heavy"), ChipTone::error, row));
    first->addStretch(1);
    texts->addLayout(first);
    // Facts the index entry lacks are left out, so the separator never stands next to a gap. A kit
    // with only a vendor "Acme" and 42 commands reads "Acme · 42 cmds".
    QStringList facts;
    if (entry.vendor)
        facts << *entry.vendor;
    if (entry.deviceFamily)
        facts << *entry.deviceFamily;
    if (entry.commandCount)
        facts << QStringLiteral("%1 cmds").arg(*entry.commandCount);
    if (entry.minimalCommandCount)
        facts << QStringLiteral("min %1").arg(*entry.minimalCommandCount);
    if (entry.source)
        facts << *entry.source;
    auto *second = new QLabel(facts.join(QStringLiteral(" · ")), row);
    second->setObjectName(QStringLiteral("facts"));
    setTextRole(second, TextRole::secondary);
    texts->addWidget(second);
    line->addLayout(texts, 1);
    // Lets the mouse reach the row button through the texts. It must run after the chips, title
    // and facts have been made, since it only finds labels that exist by now; the arrow added
    // later sets the same attribute itself.
    for (QLabel *label : row->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only local kits get the menu, as only they can be deleted. An entry without a source
    // compares unequal and gets none.
    if (entry.source == u"local") {
        auto *more = new QToolButton(row);
        more->setObjectName(QStringLiteral("kitMenu"));
        more->setIcon(materialIcon(QStringLiteral("more_vert")));
        more->setToolTip(QStringLiteral("More"));
        more->setAutoRaise(true);
        more->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("localKitMenu"));
        // The entry is captured by value because the reference points into a list that fillList()
        // drops when it returns, long before the user opens the menu.
        QAction *remove = menu->addAction(QStringLiteral("Delete"), this, [this, entry] {
            detachShown(this, m_controller->deleteLocalKit(entry), QStringLiteral("Deleting a local kit"));
        });
        remove->setEnabled(!busy);
        more->setMenu(menu);
        line->addWidget(more);
    }
    auto *arrow = new QLabel(row);
    arrow->setPixmap(materialIcon(QStringLiteral("chevron_right")).pixmap(20, 20));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(arrow);
    // A push button works out its size from its own text and icon, not from a layout inside it.
    // Without this height the row would shrink to that of an empty button and cut its two lines.
    row->setMinimumHeight(line->sizeHint().height());
    connect(row, &QPushButton::clicked, this,
            [this, entry] { detachShown(this, openKit(entry), QStringLiteral("Opening a layout kit")); });
    return row;
}

// Builds the whole list anew from the controller's state and swaps it in at the end. It shows one
// of four things: the spinner, the load error, the groups, or an empty state with one button. What
// the old widgets know, the focus and the scroll position, is noted before they go.
void LayoutKitCatalogPage::fillList()
{
    const LayoutKitCatalogController &c = *m_controller;
    m_columns = rowColumns();
    // The focused control is remembered by object name, since its widget will be replaced by a new
    // one with the same name, such as "kit_" plus the id. Focus outside the list gives an empty
    // string, so typing in the search field is not interrupted by a rebuild.
    const QString focused = focusWidget() && m_scroll->isAncestorOf(focusWidget()) ? focusWidget()->objectName()
                                                                                     : QString();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("kitListHost"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 4, 8, 4);
    column->setSpacing(6);
    // The groups are asked for only when loading has ended without an error. The local copy also
    // keeps the entries alive while the rows below read them by reference.
    const LayoutKitCatalogGroups groups = c.loading() || c.loadError() ? LayoutKitCatalogGroups() : c.groups();
    if (c.loading()) {
        auto *spinner = new BusySpinner(host, colorScheme().primary);
        spinner->setObjectName(QStringLiteral("catalogLoading"));
        column->addWidget(spinner, 1, Qt::AlignCenter);
    } else if (c.loadError()) {
        auto *error = new QLabel(*c.loadError(), host);
        error->setObjectName(QStringLiteral("loadError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        setTextRole(error, TextRole::error);
        column->addWidget(error, 1);
    } else if (!groups.isEmpty()) {
        for (const auto &group : groups) {
            const QString category = group.first;
            const QList<LayoutKitIndexEntry> &rows = group.second;
            auto *header = new QToolButton(host);
            header->setObjectName(QStringLiteral("group_") + category);
            header->setText(QStringLiteral("%1 (%2)").arg(category).arg(rows.size()));
            header->setCheckable(true);
            header->setAutoRaise(true);
            header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The set holds the closed groups rather than the open ones, so a category seen for
            // the first time starts open.
            const bool open = !m_closedGroups.contains(category);
            header->setChecked(open);
            header->setIcon(materialIcon(open ? QStringLiteral("expand_more") : QStringLiteral("chevron_right")));
            setTextRole(header, TextRole::section);
            // Connected only after setChecked(), otherwise setting the first state would already
            // start another rebuild from within this one.
            connect(header, &QToolButton::toggled, this, [this, category](bool on) {
                if (on)
                    m_closedGroups.remove(category);
                else
                    m_closedGroups.insert(category);
                fillList();
            });
            column->addWidget(header, 0, Qt::AlignLeft);
            if (!open)
                continue;
            auto *grid = new QGridLayout;
            grid->setHorizontalSpacing(8);
            grid->setVerticalSpacing(6);
            // A group of one row gives it the whole width.
            const int columns = int(std::min<qsizetype>(m_columns, rows.size()));
            for (qsizetype i = 0; i < rows.size(); ++i)
                grid->addWidget(kitRow(rows.at(i), host), int(i / columns), int(i % columns));
            // Equal stretch keeps the columns the same width whatever the length of the titles.
            for (int k = 0; k < columns; ++k)
                grid->setColumnStretch(k, 1);
            column->addLayout(grid);
        }
        column->addStretch(1);
    } else {
        // Tells an empty local collection from filters that match nothing, because the way out
        // differs: pasting a kit or clearing the filters.
        const bool noLocal = c.showsNoLocalKits();
        auto *empty = new QLabel(noLocal ? QStringLiteral("No local kits on this device.")
                                         : QStringLiteral("No kits match these filters."),
                                 host);
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        setTextRole(empty, TextRole::secondary);
        auto *action = new QPushButton(noLocal ? QStringLiteral("Paste kit JSON") : QStringLiteral("Clear filters"), host);
        action->setObjectName(noLocal ? QStringLiteral("emptyPasteButton") : QStringLiteral("emptyClearButton"));
        action->setAutoDefault(false);
        if (noLocal)
            connect(action, &QPushButton::clicked, this,
                    [this] { detachShown(this, pasteKit(), QStringLiteral("Pasting a layout kit")); });
        else
            connect(action, &QPushButton::clicked, this, [this] { m_controller->clearFilters(); });
        // One part of the spare height goes above and two below, so the text and button sit a
        // little over the middle.
        column->addStretch(1);
        column->addWidget(empty);
        column->addWidget(action, 0, Qt::AlignCenter);
        column->addStretch(2);
    }
    // The old list may hold the control whose signal runs now.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // The scroll area deletes the widget it still holds when it is given a new one. Taking the old
    // list out first is what makes the delayed deletion above possible.
    m_scroll->setWidget(host);
    // The scroll bar limits the value to its range, so a position past the end of a shorter list
    // is cut back.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // When the control is gone, for instance a row whose group was just closed, no widget has that
    // name and the focus is not set.
    if (!focused.isEmpty())
        if (auto *again = host->findChild<QWidget *>(focused))
            again->setFocus();
}

} // namespace kelzo::layout
