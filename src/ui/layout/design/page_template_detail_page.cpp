/*
 * Shows the catalog's current template on a full page: a scrolling pane with a fixed footer of
 * buttons below it. The page holds no selection of its own. Whenever the catalog emits
 * selectionChanged, refresh() reads the definition and loading state back from it and passes them
 * to the title, the pane and the button. Applying goes the other way, through the catalog's
 * applySelected(), while Back asks the enclosing Navigator to pop.
 */
#include "ui/layout/design/page_template_detail_page.h"

#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/layout/design/page_template_catalog_page.h"
#include "ui/layout/design/page_template_detail_pane.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace kelzo::layout {

PageTemplateDetailPage::PageTemplateDetailPage(PageTemplateCatalogPage *catalog, QWidget *parent)
    : QWidget(parent), m_catalog(catalog)
{
    setObjectName(QStringLiteral("pageTemplateDetailPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Template"), this);
    outer->addWidget(m_scaffold);

    auto *body = new QWidget(m_scaffold);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // keepAspect suits a pane inside a scroll area: the preview takes its height from the width,
    // and whatever does not fit scrolls.
    m_pane = new PageTemplateDetailPane(PageTemplateDetailPane::PreviewFit::keepAspect, scroll);
    scroll->setWidget(m_pane);
    setTransparent(scroll);
    column->addWidget(scroll, 1);

    auto *footer = new QWidget(body);
    setFooter(footer);
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(16, 8, 16, 8);
    m_back = new QPushButton(QStringLiteral("Back"), footer);
    m_back->setObjectName(QStringLiteral("detailBackButton"));
    m_use = new QPushButton(materialIcon(QStringLiteral("check"), colorScheme().onPrimary), QStringLiteral("Use template"),
                            footer);
    m_use->setObjectName(QStringLiteral("detailUseButton"));
    setAccent(m_use);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_use);
    column->addWidget(footer);
    m_scaffold->setBody(body);

    connect(m_back, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    // Shared by the button and both key shortcuts. Passing true tells the catalog that this page
    // started the apply, so it closes this page before itself.
    const auto apply = [this] {
        if (m_catalog)
            m_catalog->applySelected(true);
    };
    connect(m_use, &QPushButton::clicked, this, apply);
    // Enter in the details applies, as beside the list.
    m_pane->setFocusPolicy(Qt::StrongFocus);
    // Qt reports the main and the keypad key as Return and Enter, so each needs a shortcut. The
    // context limits them to focus within the pane, so they do not fire while a footer button has
    // the focus.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, m_pane);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, apply);
    }
    if (catalog)
        connect(catalog, &PageTemplateCatalogPage::selectionChanged, this, [this] { refresh(); });
    // The selection may have been made before this page existed, so the first state is pulled here
    // instead of waiting for a signal.
    refresh();
}

void PageTemplateDetailPage::refresh()
{
    // m_catalog is a QPointer and turns null when the catalog is destroyed. The page then falls
    // back to the plain title, the empty pane and a disabled button.
    const bool loading = m_catalog && m_catalog->isDetailLoading();
    const auto definition = m_catalog ? m_catalog->selectedDefinition() : nullptr;
    m_scaffold->setTitle(definition ? definition->entry.title : QStringLiteral("Template"));
    m_pane->showState(loading, definition);
    m_use->setEnabled(m_catalog && m_catalog->canApply());
}

} // namespace kelzo::layout
