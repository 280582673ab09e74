/*
 * Lets the user pick an operation page and hands its id to the onSave callback. The constructor
 * settles a starting page before it builds any widget, so the combo box and the Save state both
 * follow m_selectedPageId. Later choices overwrite that id and answer() reports it.
 */
#include "ui/layout/macros/page_jump_step_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QLabel>

namespace kelzo::layout {

PageJumpStepDialog::PageJumpStepDialog(const QList<PagePtr> &pages, const std::optional<QString> &initialPageId,
                                       std::function<void(const QString &)> onSave, QWidget *parent)
    : StepDialogFrame(tr("Go to page"), 0, parent), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("pageJumpStepDialog"));
    // The initial id counts only if a page has it. With pages p1 and p2, an initial p9 matches
    // nothing and the next step falls back to p1.
    for (const PagePtr &page : pages)
        if (initialPageId && page->id == *initialPageId)
            m_selectedPageId = page->id;
    if (!m_selectedPageId && !pages.isEmpty())
        m_selectedPageId = pages.first()->id;
    if (pages.isEmpty()) {
        auto *none = new QLabel(tr("No operation pages in this layout."));
        none->setObjectName(QStringLiteral("noPagesText"));
        setTextRole(none, TextRole::secondary);
        addToColumn(none);
    } else {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("pageCombo"));
        for (const PagePtr &page : pages)
            combo->addItem(page->name, page->id);
        showId(combo, m_selectedPageId);
        connect(combo, &QComboBox::activated, this,
                [this, combo](int index) { m_selectedPageId = combo->itemData(index).toString(); });
        addToColumn(labelledField(tr("Target page"), combo));
    }
    finishButtons();
    // Only an empty page list leaves no id, so Save needs no update after a choice.
    setSaveEnabled(m_selectedPageId.has_value());
}

void PageJumpStepDialog::answer()
{
    if (m_onSave)
        m_onSave(*m_selectedPageId);
}

} // namespace kelzo::layout
