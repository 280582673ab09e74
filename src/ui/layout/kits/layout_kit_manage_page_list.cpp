// The scrolling part of the kit manage page: the pack cards and the flat list.
#include "ui/layout/kits/layout_kit_manage_page.h"

#include "core/layout/document/layout_document.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

// Rebuilds the pack cards and the flat list from m_state instead of patching widgets in place. The
// handlers on command boxes, pack boxes, expanders, scope chips and the flat list switch first
// change m_state or m_openCards and then call redrawLists, so the new widgets read the new values.
// fillPacks and fillFlatList both get their command rows from commandRow, whose object names are
// built from ids; through such names the focus finds its way from the old list to the new one.
// Save label and footer are renewed in the same pass, so they follow the ticks.
void LayoutKitManagePage::redrawLists()
{
    // A redraw builds the list anew; the focused control and the scroll
    // position are carried over by name.
    const QString focused = QApplication::focusWidget() && m_listHost && m_listHost->isAncestorOf(QApplication::focusWidget())
                                ? QApplication::focusWidget()->objectName()
                                : QString();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The focus test above needs the old host and the fill methods below parent their widgets to
    // the new one, so the pointer changes exactly here. The old host stays reachable through the
    // scroll area until takeWidget.
    m_listHost = new QWidget;
    m_listHost->setObjectName(QStringLiteral("manageListHost"));
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, m_listHost);
    m_columns->setContentsMargins(0, 0, 8, 0);
    m_columns->setSpacing(16);
    auto *packs = new QWidget(m_listHost);
    packs->setObjectName(QStringLiteral("packColumn"));
    auto *packColumn = new QVBoxLayout(packs);
    packColumn->setContentsMargins(0, 0, 0, 0);
    fillPacks(packColumn);
    packColumn->addStretch(1);
    m_columns->addWidget(packs, 1, Qt::AlignTop);
    auto *flat = new QWidget(m_listHost);
    flat->setObjectName(QStringLiteral("flatColumn"));
    auto *flatColumn = new QVBoxLayout(flat);
    flatColumn->setContentsMargins(0, 0, 0, 0);
    fillFlatList(flatColumn);
    flatColumn->addStretch(1);
    m_columns->addWidget(flat, 1, Qt::AlignTop);
    // Each redraw makes a new m_columns that starts top to bottom, so the arrangement for the
    // current width has to be set again.
    placeColumns();
    // The old list may hold the control whose signal runs now.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // QScrollArea::setWidget deletes the widget it still holds at once, which is why the old list
    // is taken out before this call.
    m_scroll->setWidget(m_listHost);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    if (!focused.isEmpty())
        if (auto *again = m_listHost->findChild<QWidget *>(focused))
            again->setFocus();
    // The count is of ticked command ids, not packs: two packs sharing one command count it once.
    // m_save starts as null, hence the test.
    if (m_save)
        m_save->setText(m_busy ? QStringLiteral("Saving…") : QStringLiteral("Save (%1)").arg(m_state.selected.size()));
    // The footer is worked out against the live layout at each redraw, while the "in layout" and
    // "custom fork" marks on the rows date from the last refresh of m_state.
    m_footer->setText(m_state.footerLine(m_document->layout()));
}

// Builds one row for a template id, used by the cards and by the flat list alike. The caller
// places the row in a layout; the parent given here owns it.
QWidget *LayoutKitManagePage::commandRow(const QString &id, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QVBoxLayout(row);
    line->setContentsMargins(24, 2, 0, 2);
    line->setSpacing(0);
    auto *box = new QCheckBox(m_state.templateName(id), row);
    // redrawLists finds the focused control again by this name, so it has to come out the same for
    // the same id in the next build.
    box->setObjectName(QStringLiteral("command_") + id);
    // Set before the connect below, so that building a ticked row does not run the handler and
    // start another redraw.
    box->setChecked(m_state.selected.contains(id));
    // The id is captured by value because the reference passed in may be gone when the box is
    // clicked. redrawLists comes last: it retires the row this handler belongs to.
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
        m_state.toggleCommand(id, on);
        redrawLists();
    });
    line->addWidget(box);
    QStringList second{id};
    // The two marks are tested apart, since a layout may hold both an unchanged and an edited
    // command of one template; the row then reads "id · in layout · custom fork".
    if (m_state.managedIds().contains(id))
        second << QStringLiteral("in layout");
    if (m_state.forkIds().contains(id))
        second << QStringLiteral("custom fork");
    auto *detail = new QLabel(second.join(QStringLiteral(" · ")), row);
    detail->setObjectName(QStringLiteral("detail_") + id);
    detail->setContentsMargins(26, 0, 0, 0);
    setTextRole(detail, TextRole::small);
    line->addWidget(detail);
    return row;
}

void LayoutKitManagePage::fillPacks(QVBoxLayout *column)
{
    // Holds the packs left after the search and the expansion filter, so the heading counts these
    // and not the whole kit.
    const QList<LayoutKitSelectionBucket> visible = m_state.visibleBuckets();
    auto *heading = new QLabel(QStringLiteral("Packs (%1)").arg(visible.size()), m_listHost);
    heading->setObjectName(QStringLiteral("packsHeading"));
    setTextRole(heading, TextRole::section);
    column->addWidget(heading);
    auto *hint = new QLabel(QStringLiteral("Expand a pack to see (and toggle) its commands."), m_listHost);
    setTextRole(hint, TextRole::hint);
    column->addWidget(hint);
    if (visible.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No packs match this search/filter."), m_listHost);
        none->setObjectName(QStringLiteral("noPacks"));
        column->addWidget(none);
    }
    for (const LayoutKitSelectionBucket &bucket : visible) {
        auto *card = new QFrame(m_listHost);
        card->setObjectName(QStringLiteral("pack_") + bucket.id);
        setCard(card);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(10, 8, 10, 8);
        cardColumn->setSpacing(2);
        auto *head = new QHBoxLayout;
        auto *box = new QCheckBox(card);
        box->setObjectName(QStringLiteral("packBox_") + bucket.id);
        box->setAccessibleName(bucket.title);
        box->setTristate(true);
        // The third state is for display, when a part of the pack is ticked; what a click does is
        // decided in the handler from m_state.
        box->setCheckState(m_state.packState(bucket));
        // The click has already moved the box to its next state, so the handler asks packState
        // instead of the box. Only Unchecked leads to ticking: with 0 of 5 ticked the pack goes
        // on, with 3 of 5 or 5 of 5 it goes off. The bucket is copied, as the list it comes from
        // is local.
        connect(box, &QCheckBox::clicked, this, [this, bucket] {
            m_state.togglePack(bucket, m_state.packState(bucket) == Qt::Unchecked);
            redrawLists();
        });
        head->addWidget(box, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = new QLabel(bucket.title, card);
        setTextRole(title, TextRole::strong);
        texts->addWidget(title);
        QStringList facts;
        if (bucket.description && !bucket.description->isEmpty())
            facts << *bucket.description;
        // Both counts cover the whole pack, whatever search or scope leaves in the card: a pack of
        // 12 showing 2 rows still says "12 commands".
        facts << QStringLiteral("%1 commands").arg(bucket.commandIds.size());
        if (LayoutKitManageState::isExpansion(bucket))
            facts << QStringLiteral("expansion");
        facts << QStringLiteral("%1 selected").arg(m_state.tickedIn(bucket));
        auto *sub = new QLabel(facts.join(QStringLiteral(" · ")), card);
        sub->setObjectName(QStringLiteral("packFacts_") + bucket.id);
        sub->setWordWrap(true);
        setTextRole(sub, TextRole::secondary);
        texts->addWidget(sub);
        head->addLayout(texts, 1);
        auto *expand = new QToolButton(card);
        expand->setObjectName(QStringLiteral("packExpand_") + bucket.id);
        expand->setAutoRaise(true);
        expand->setCheckable(true);
        // A choice made by hand wins over the automatic rule for as long as the page lives: a card
        // collapsed once stays collapsed even when a later search matches its pack.
        const bool opened = m_openCards.value(bucket.id, m_state.opensOnItsOwn(bucket));
        expand->setChecked(opened);
        expand->setIcon(materialIcon(opened ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
        expand->setToolTip(opened ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
        connect(expand, &QToolButton::toggled, this, [this, id = bucket.id](bool on) {
            m_openCards.insert(id, on);
            redrawLists();
        });
        head->addWidget(expand, 0, Qt::AlignTop);
        cardColumn->addLayout(head);
        // Rows are built for open cards alone. cardRows also applies the scope, so a chip chosen
        // in the flat list narrows the cards too.
        if (opened)
            for (const QString &id : m_state.cardRows(bucket))
                cardColumn->addWidget(commandRow(id, card));
        column->addWidget(card);
    }
    // This note covers the forks of the whole kit and does not depend on the search or on which
    // packs are visible.
    if (!m_state.forkIds().isEmpty()) {
        auto *rule = new QFrame(m_listHost);
        setDivider(rule);
        column->addWidget(rule);
        auto *forks = new QLabel(QStringLiteral("Custom forks (kept on deselect)"), m_listHost);
        setTextRole(forks, TextRole::strong);
        column->addWidget(forks);
        auto *note = new QLabel(QStringLiteral("%1 edited kit command(s) stay in your library when unchecked.")
                                    .arg(m_state.forkIds().size()),
                                m_listHost);
        note->setObjectName(QStringLiteral("forksNote"));
        setTextRole(note, TextRole::secondary);
        column->addWidget(note);
    }
}

void LayoutKitManagePage::fillFlatList(QVBoxLayout *column)
{
    // With neither the flag nor a search key set, a switch stands in for the list. Typing a search
    // opens the list without touching flatList, so clearing the search brings the switch back.
    if (!m_state.showsFlatList()) {
        auto *row = new QHBoxLayout;
        auto *toggle = new ToggleSwitch(QString(), m_listHost);
        toggle->setObjectName(QStringLiteral("flatListSwitch"));
        toggle->setAccessibleName(QStringLiteral("Flat command list"));
        toggle->setChecked(false);
        // Once flatList is set the redraw builds the list in place of the switch, so turning on is
        // the one case to serve.
        connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) {
            if (!on)
                return;
            m_state.flatList = true;
            redrawLists();
        });
        row->addWidget(toggle, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(QStringLiteral("Flat command list"), m_listHost);
        setTextRole(title, TextRole::strong);
        auto *hint = new QLabel(QStringLiteral("Also opens automatically when searching"), m_listHost);
        setTextRole(hint, TextRole::hint);
        texts->addWidget(title);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        column->addLayout(row);
        return;
    }
    auto *heading = new QLabel(QStringLiteral("All matching commands"), m_listHost);
    heading->setObjectName(QStringLiteral("flatHeading"));
    setTextRole(heading, TextRole::section);
    column->addWidget(heading);
    auto *scopes = new QHBoxLayout;
    scopes->setSpacing(6);
    for (ManageCommandScope scope : {ManageCommandScope::all, ManageCommandScope::selected,
                                     ManageCommandScope::available, ManageCommandScope::inLayout,
                                     ManageCommandScope::forks}) {
        auto *chip = new SelectableChip(manageCommandScopeLabel(scope), m_listHost);
        // The name is taken from the visible label, so a new label text also changes the object
        // name.
        chip->setObjectName(QStringLiteral("scope_") + manageCommandScopeLabel(scope));
        chip->setChecked(m_state.scope == scope);
        connect(chip, &QPushButton::clicked, this, [this, scope] {
            m_state.scope = scope;
            redrawLists();
        });
        scopes->addWidget(chip);
    }
    scopes->addStretch(1);
    column->addLayout(scopes);
    for (const LayoutKitSelectionBucket &bucket : m_state.visibleBuckets()) {
        auto *label = new QLabel(bucket.title, m_listHost);
        setTextRole(label, TextRole::caption);
        column->addWidget(label);
        // Unlike cardRows, flatRows accepts a hit in the pack title, so searching for a title
        // lists all commands of that pack that are in scope.
        for (const QString &id : m_state.flatRows(bucket)) {
            // The handlers hold the id itself, so renaming the controls afterwards does not affect
            // them. Command "x" under pack "p" becomes "flat_p_command_x", which also keeps it
            // apart from "command_x" in the card when focus is restored.
            QWidget *row = commandRow(id, m_listHost);
            // The same command may stand under several packs.
            for (QWidget *named : row->findChildren<QWidget *>())
                if (!named->objectName().isEmpty())
                    named->setObjectName(QStringLiteral("flat_") + bucket.id + u'_' + named->objectName());
            column->addWidget(row);
        }
    }
}

} // namespace kelzo::layout
