/*
 * Shows a searchable list of page templates beside a detail pane, and applies the chosen one to a
 * page of a layout document. load() fetches the index, fills the chips and the list, and selects
 * the first entry; select() then fetches a single definition, which applySelected() passes to the
 * applier before the page closes with the template's id as its result. Below a set width the pane
 * is hidden and a chosen row opens a separate detail page. The coroutines share m_selectedId,
 * m_selected and m_closed, and check them after each wait, since the user may have moved on or
 * left.
 */
#include "ui/layout/design/page_template_catalog_page.h"

#include "core/app/app_context.h"
#include "platform/app_paths.h"
#include "core/common/error_text.h"
#include "core/layout/design/templates/page_template_apply.h"
#include "core/layout/document/layout_document.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/device_page.h"
#include "ui/layout/design/page_template_detail_page.h"
#include "ui/layout/design/page_template_detail_pane.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/selectable_chip.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

const QString kRoute = QStringLiteral("/PageTemplateCatalog");
const QString kDetailRoute = QStringLiteral("/PageTemplateDetail");
// Item data role that holds the template id; clicks, selection and shownIds() all identify a row
// by it.
constexpr int kIdRole = Qt::UserRole + 1;

QWidget *entryRow(const PageTemplateIndexEntry &entry, QWidget *parent)
{
    auto *row = new QWidget(parent);
    // Mouse events pass through the row and its labels to the list beneath. Without this the
    // labels would lie over the item and itemClicked might not fire.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 8, 10, 8);
    line->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(entry.title, row);
    title->setObjectName(QStringLiteral("rowTitle"));
    setTextRole(title, TextRole::strong);
    auto *subtitle = new QLabel(pageTemplateRowSubtitle(entry), row);
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    setTextRole(subtitle, TextRole::secondary);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto *chevron = new QLabel(row);
    // The label starts empty and is found again by this name in showChevron, which supplies the
    // icon in the colour that fits the selection.
    chevron->setObjectName(QStringLiteral("rowChevron"));
    line->addWidget(chevron);
    return row;
}

void showChevron(QWidget *row, bool accent)
{
    // A null row is accepted, as itemWidget gives null for an item that has no widget.
    if (auto *chevron = row ? row->findChild<QLabel *>(QStringLiteral("rowChevron")) : nullptr)
        chevron->setPixmap(materialIcon(QStringLiteral("chevron_right"),
                                        accent ? colorScheme().primary : colorScheme().onSurfaceVariant)
                               .pixmap(20, 20));
}

QToolButton *filterToggle(const QString &name, const QString &icon, bool withText, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("filter") + name);
    // A click flips the checked state by itself; refreshFilterButtons sets it from the filter
    // right afterwards.
    button->setCheckable(true);
    button->setIcon(materialIcon(icon, colorScheme().onSurface));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(name);
    button->setAccessibleName(name);
    if (withText) {
        button->setText(name);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

// Enter while the focus is in `pane` runs `action`.
void onEnter(QWidget *pane, std::function<void()> action)
{
    // Return on the main keys and Enter on the keypad are different keys in Qt, so each gets its
    // own shortcut.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, pane);
        // Limits the shortcut to focus inside the pane, so Enter in the search field or in the
        // list does not apply a template.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, pane, action);
    }
}

} // namespace

PageTemplateCatalogPage::PageTemplateCatalogPage(ShippedFileReader reader, Applier applier, QWidget *parent)
    : QWidget(parent), m_repo(std::move(reader)), m_applier(std::move(applier))
{
    setObjectName(QStringLiteral("pageTemplateCatalogPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Page templates"), this);
    outer->addWidget(m_scaffold);
    m_use = new QPushButton(materialIcon(QStringLiteral("check"), colorScheme().onPrimary), QStringLiteral("Use template"),
                            m_scaffold);
    m_use->setObjectName(QStringLiteral("useTemplateButton"));
    setAccent(m_use);
    m_scaffold->addAction(m_use);
    connect(m_use, &QPushButton::clicked, this, [this] { applySelected(false); });
    // Marks the page as left, so that a load finishing later, or a late press, changes nothing.
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { m_closed = true; });

    m_body = new QStackedWidget(m_scaffold);
    // The spinner has to be the first page of the stack, because refreshBody selects it by index
    // 0.
    auto *loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("catalogLoading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new BusySpinner(loading, colorScheme().primary), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_body->addWidget(loading);
    m_errorLabel = new QLabel(m_body);
    m_errorLabel->setObjectName(QStringLiteral("catalogError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_body->addWidget(m_errorLabel);

    // Assigned before buildList() runs, which uses m_content as the parent of the column.
    m_content = new QWidget(m_body);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_listColumn = buildList();
    row->addWidget(m_listColumn);
    m_divider = new QFrame(m_content);
    setDivider(m_divider);
    m_divider->setFrameShape(QFrame::VLine);
    row->addWidget(m_divider);
    m_detail = new PageTemplateDetailPane(PageTemplateDetailPane::PreviewFit::remainingHeight, m_content);
    // A plain widget takes no focus by default. The pane needs it for its Enter shortcut and as a
    // stop in the tab order.
    m_detail->setFocusPolicy(Qt::StrongFocus);
    onEnter(m_detail, [this] { applySelected(false); });
    row->addWidget(m_detail, 1);
    m_body->addWidget(m_content);
    m_scaffold->setBody(m_body);

    setTabOrder(m_search, m_categoryBar);
    // Both refreshes need every widget above. They set the visibility and the button state for the
    // current width before anything has been loaded.
    refreshBody();
    refreshSelection();
    // Comes last because load() starts to run at once and rebuilds the tab order over the search
    // field, the list, the pane and the button.
    detachShown(this, load(), QStringLiteral("Loading the page templates"));
}

PageTemplateCatalogPage::~PageTemplateCatalogPage() = default;

QWidget *PageTemplateCatalogPage::buildList()
{
    auto *column = new QWidget(m_content);
    column->setObjectName(QStringLiteral("templateListColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 0);
    layout->setSpacing(8);

    m_search = new QLineEdit(column);
    m_search->setObjectName(QStringLiteral("templateSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(materialIcon(QStringLiteral("search"), colorScheme().onSurfaceVariant), QLineEdit::LeadingPosition);
    layout->addWidget(m_search);
    // Each keystroke filters the entries already in memory; the index is not loaded again.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.search = text;
        refreshList();
    });

    m_categoryBar = new QScrollArea(column);
    m_categoryBar->setObjectName(QStringLiteral("categoryBar"));
    m_categoryBar->setFixedHeight(52);
    m_categoryBar->setFrameShape(QFrame::NoFrame);
    m_categoryBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoryBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_categoryBar->setWidgetResizable(true);
    // Keeps the scroll area itself out of the tab order, so that Tab goes from the search field
    // straight to the chips.
    m_categoryBar->setFocusPolicy(Qt::NoFocus);
    m_chipRow = new QWidget(m_categoryBar);
    auto *chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 4, 0, 4);
    chips->setSpacing(6);
    // The stretch keeps the chips to the left. rebuildCategoryBar inserts them by index in front
    // of it, so it must stay the last item.
    chips->addStretch(1);
    m_categoryBar->setWidget(m_chipRow);
    setTransparent(m_categoryBar);
    layout->addWidget(m_categoryBar);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(4);
    const struct {
        const char *name;
        const char *icon;
        bool text;
    } toggles[] = {{"Portrait", "crop_portrait", false}, {"Landscape", "crop_landscape", false},
                   {"Phone", "smartphone", true},        {"Tablet", "tablet", true},
                   {"PC", "computer", true}};
    // The name serves as label, object name suffix and map key, and it is compared in the click
    // handler and in the tab order list. Renaming a toggle means changing all of these places.
    for (const auto &toggle : toggles) {
        const QString name = QString::fromLatin1(toggle.name);
        QToolButton *button = filterToggle(name, QString::fromLatin1(toggle.icon), toggle.text, column);
        m_filterButtons.insert(name, button);
        filters->addWidget(button);
        // A gap between the two orientations and the three device classes, which filter
        // separately.
        if (name == QStringLiteral("Landscape"))
            filters->addSpacing(12);
        // The last branch takes whatever is not named before it, which for this table is PC. The
        // filter changes first, then the buttons and the list are drawn from it.
        connect(button, &QToolButton::clicked, this, [this, name] {
            if (name == QStringLiteral("Portrait"))
                m_filter.toggleOrientation(DesignOrientation::portrait);
            else if (name == QStringLiteral("Landscape"))
                m_filter.toggleOrientation(DesignOrientation::landscape);
            else if (name == QStringLiteral("Phone"))
                m_filter.toggleClass(DesignTargetClass::phone);
            else if (name == QStringLiteral("Tablet"))
                m_filter.toggleClass(DesignTargetClass::tablet);
            else
                m_filter.toggleClass(DesignTargetClass::pc);
            refreshFilterButtons();
            refreshList();
        });
    }
    filters->addStretch(1);
    layout->addLayout(filters);

    m_list = new QListWidget(column);
    m_list->setObjectName(QStringLiteral("templateList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(m_list);
    layout->addWidget(m_list, 1);
    // Clicked covers the mouse, activated the Enter key. On platforms where one click also
    // activates, rowChosen runs twice for it, which openDetailWhenLoaded tolerates because it
    // checks the top page before pushing.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { rowChosen(item->data(kIdRole).toString()); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { rowChosen(item->data(kIdRole).toString()); });
    // Shares the space with the list at the same stretch; refreshList shows exactly one of the
    // two.
    m_noMatch = new QLabel(QStringLiteral("No templates match"), column);
    m_noMatch->setObjectName(QStringLiteral("noTemplatesMatch"));
    m_noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextRole(m_noMatch, TextRole::secondary);
    m_noMatch->hide();
    layout->addWidget(m_noMatch, 1);
    return column;
}

QCoro::Task<std::optional<QString>> PageTemplateCatalogPage::open(QWidget *context,
                                                                  std::shared_ptr<LayoutDocument> document,
                                                                  QString pageId)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    // Without a navigator to show the page or a document to change, the answer is none and no page
    // is created.
    if (!navigator || !document)
        co_return std::nullopt;
    auto *page = new PageTemplateCatalogPage(shippedFileReader(navigator->context().paths().dataRoot()),
                                             documentApplier(std::move(document), std::move(pageId)));
    QVariant answer;
    // A device page opens the catalogue through its own openHeld; any other context pushes it on
    // the navigator. Both wait for the value that the page is popped with.
    if (auto *host = qobject_cast<DevicePage *>(context))
        answer = co_await host->openHeld(page, kRoute);
    else
        answer = co_await navigator->pushForResult(page, kRoute);
    // Leaving without applying gives an invalid QVariant, whose type is not QString, so it ends as
    // none just like an empty id.
    if (answer.typeId() != QMetaType::QString || answer.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.toString();
}

PageTemplateCatalogPage::Applier PageTemplateCatalogPage::documentApplier(std::shared_ptr<LayoutDocument> document,
                                                                          QString pageId)
{
    // The returned function owns the document pointer and the page id, so it stays usable for as
    // long as the catalogue keeps it.
    return [document = std::move(document), pageId = std::move(pageId)](const PageTemplateDefinition &definition) {
        // The target page may have been removed since the catalogue was opened. False tells
        // applySelected to leave the catalogue open and the document untouched.
        if (!document->layout().getPageById(pageId))
            return false;
        LayoutChange change;
        change.parts = LayoutChange::pages | LayoutChange::components | LayoutChange::variables
                       | LayoutChange::groups | LayoutChange::metadata;
        change.pageId = pageId;
        document->edit(change, [&](LayoutModel &layout) {
            // The page is looked up again in the model that the edit hands over. Dereferencing the
            // result relies on the check made just before.
            applyPageTemplate(layout, *layout.getPageById(pageId), definition);
        });
        return true;
    };
}

bool PageTemplateCatalogPage::isWide() const
{
    return width() >= kWideWidth;
}

QStringList PageTemplateCatalogPage::shownIds() const
{
    // The ids come in list order and only for rows that pass the current filter.
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i)
        ids << m_list->item(i)->data(kIdRole).toString();
    return ids;
}

PageTemplateDetailPage *PageTemplateCatalogPage::detailPage() const
{
    return m_detailPage.data();
}

QToolButton *PageTemplateCatalogPage::filterButton(const QString &name) const
{
    // An unknown name gives a null pointer.
    return m_filterButtons.value(name);
}

QCoro::Task<> PageTemplateCatalogPage::load()
{
    // The page may be destroyed while the index loads, so self is tested before any member is used
    // after the wait.
    const QPointer<PageTemplateCatalogPage> self(this);
    m_loading = true;
    m_error.clear();
    refreshBody();
    // A local string carries the error out of the catch block, where no member may be touched
    // until self has been tested.
    QString failure;
    try {
        const QList<PageTemplateIndexEntry> entries = co_await m_repo.loadIndex();
        if (!self || m_closed)
            co_return;
        m_entries = entries;
        // Cleared before refreshList, which would otherwise take an empty index for one still
        // loading and not show the text for no match.
        m_loading = false;
        rebuildCategoryBar();
        refreshList();
        refreshBody();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self || m_closed)
        co_return;
    if (!failure.isEmpty()) {
        // Ends the loading state as well, or refreshBody would go on showing the spinner instead
        // of the error.
        m_loading = false;
        m_error = failure;
        refreshBody();
        co_return;
    }
    // The first entry is selected in a narrow window too, where it opens nothing. The definition
    // is then already there if the window is widened.
    if (!m_entries.isEmpty())
        co_await select(m_entries.first().id);
}

QCoro::Task<> PageTemplateCatalogPage::select(QString id)
{
    const QPointer<PageTemplateCatalogPage> self(this);
    // Set before the wait, because it is the token that tells a current load from an overtaken
    // one. If A is chosen and then B, A's result finds B here and is dropped, and the loading
    // state is left for B's own load to end.
    m_selectedId = id;
    m_detailLoading = true;
    refreshSelection();
    std::shared_ptr<const PageTemplateDefinition> definition;
    // Kept apart from the definition so that the stale check comes first: an error for an entry no
    // longer selected is dropped like a late definition.
    std::optional<QString> failure;
    try {
        definition = co_await m_repo.loadTemplate(id);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // A definition for an entry no longer selected would show, and apply,
    // under the wrong row.
    if (!self || m_closed || m_selectedId != id)
        co_return;
    if (failure) {
        // Drops the definition of the entry selected before, which could otherwise still be
        // applied under the new row.
        m_selected.reset();
        m_error = *failure;
    } else {
        m_selected = std::move(definition);
    }
    m_detailLoading = false;
    refreshSelection();
}

void PageTemplateCatalogPage::rowChosen(const QString &id)
{
    // After closing no new load is started, even if a click still arrives.
    if (id.isEmpty() || m_closed)
        return;
    // With the pane visible, selecting is enough. In a narrow window the definition is loaded
    // first and then shown on a page of its own.
    if (isWide())
        detachShown(this, select(id), QStringLiteral("Loading a page template"));
    else
        detachShown(this, openDetailWhenLoaded(id), QStringLiteral("Opening a page template"));
}

QCoro::Task<> PageTemplateCatalogPage::openDetailWhenLoaded(QString id)
{
    const QPointer<PageTemplateCatalogPage> self(this);
    co_await select(id);
    // Opens only for the row that is still chosen and whose definition arrived. After a failed
    // load m_selected is null, so the user stays on the list.
    if (!self || m_closed || m_selectedId != id || !m_selected || m_detailLoading)
        co_return;
    // A detail page already on top (a second tap) is not opened again.
    Navigator *navigator = Navigator::of(this);
    if (!navigator || navigator->top() != this)
        co_return;
    m_detailPage = new PageTemplateDetailPage(this);
    navigator->push(m_detailPage, kDetailRoute);
}

void PageTemplateCatalogPage::applySelected(bool fromDetailPage)
{
    if (m_closed || !canApply())
        return;
    // Holds the definition through the whole method, as its id is still needed after the applier
    // has run and the detail page has been popped, and m_selected may change meanwhile.
    const std::shared_ptr<const PageTemplateDefinition> definition = m_selected;
    try {
        // False means that nothing was applied, as when the target page is gone, and the catalogue
        // stays open.
        if (!m_applier || !m_applier(*definition))
            return;
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[templates] applying %1 failed: %2").arg(definition->id(), errorText(error));
        // After an error the catalogue stays open too, so another template can be tried.
        showNSnackbar(this, errorText(error));
        return;
    }
    Navigator *navigator = Navigator::of(this);
    // The detail page lies above the catalogue and has to go first, since close() pops whatever is
    // on top. The comparison with the top page prevents a pop of something else.
    if (fromDetailPage && m_detailPage && navigator && navigator->top() == m_detailPage.data())
        navigator->pop();
    close(definition->id());
}

void PageTemplateCatalogPage::close(const std::optional<QString> &appliedId)
{
    if (m_closed)
        return;
    // Set before the pop, so that a second call returns at once and cannot pop the page below, and
    // so that pending loads stop.
    m_closed = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(appliedId ? QVariant(*appliedId) : QVariant());
}

void PageTemplateCatalogPage::rebuildCategoryBar()
{
    auto *chips = qobject_cast<QHBoxLayout *>(m_chipRow->layout());
    // Deleting a widget also takes it out of its layout, which leaves only the stretch. The chips'
    // own click handlers call refreshChips and not this method, so no chip is deleted while it is
    // handling its click.
    for (QPushButton *chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    const QStringList categories = pageTemplateCategories(m_entries);
    auto *all = new SelectableChip(QStringLiteral("All"), m_chipRow);
    all->setObjectName(QStringLiteral("categoryAll"));
    connect(all, &QPushButton::clicked, this, [this] {
        m_filter.category.reset();
        refreshChips();
        refreshList();
    });
    // The chip for all categories must stay at index 0, where refreshChips expects it.
    m_chips << all;
    for (const QString &category : categories) {
        auto *chip = new SelectableChip(pageTemplateCategoryLabel(category), m_chipRow);
        chip->setObjectName(QStringLiteral("category_") + category);
        // Stores the raw category, because the visible label may differ from the value that the
        // filter compares.
        chip->setProperty("category", category);
        connect(chip, &QPushButton::clicked, this, [this, category] {
            // A second click on the chosen category removes it and returns to all.
            if (m_filter.category == category)
                m_filter.category.reset();
            else
                m_filter.category = category;
            refreshChips();
            refreshList();
        });
        m_chips << chip;
    }
    // Inserting at the chip's own index keeps the order and leaves the stretch behind the last
    // chip.
    for (int i = 0; i < m_chips.size(); ++i)
        chips->insertWidget(i, m_chips[i]);
    // New chips would come last in the tab order, so the whole chain is laid again: search, chips,
    // toggles, list, pane, button. Each step links the previous widget to the next.
    QWidget *previous = m_search;
    for (QPushButton *chip : std::as_const(m_chips)) {
        setTabOrder(previous, chip);
        previous = chip;
    }
    // These names must match the keys that buildList put into m_filterButtons, as a missing key
    // yields a null widget.
    for (const QString name : {"Portrait", "Landscape", "Phone", "Tablet", "PC"}) {
        setTabOrder(previous, m_filterButtons.value(name));
        previous = m_filterButtons.value(name);
    }
    setTabOrder(previous, m_list);
    setTabOrder(m_list, m_detail);
    setTabOrder(m_detail, m_use);
    refreshChips();
}

void PageTemplateCatalogPage::refreshChips()
{
    for (int i = 0; i < m_chips.size(); ++i) {
        // An unset category equals no string, so with no category chosen the first chip alone is
        // checked.
        const bool chosen = i == 0 ? !m_filter.category.has_value()
                                   : m_filter.category == m_chips[i]->property("category").toString();
        m_chips[i]->setChecked(chosen);
    }
}

void PageTemplateCatalogPage::refreshFilterButtons()
{
    // The states come from the filter and override the flip that the click made. As the class is
    // one value, at most one of Phone, Tablet and PC is checked at a time.
    m_filterButtons.value(QStringLiteral("Portrait"))->setChecked(m_filter.orientation == DesignOrientation::portrait);
    m_filterButtons.value(QStringLiteral("Landscape"))->setChecked(m_filter.orientation == DesignOrientation::landscape);
    m_filterButtons.value(QStringLiteral("Phone"))->setChecked(m_filter.targetClass == DesignTargetClass::phone);
    m_filterButtons.value(QStringLiteral("Tablet"))->setChecked(m_filter.targetClass == DesignTargetClass::tablet);
    m_filterButtons.value(QStringLiteral("PC"))->setChecked(m_filter.targetClass == DesignTargetClass::pc);
}

void PageTemplateCatalogPage::refreshList()
{
    const QList<PageTemplateIndexEntry> shown = m_filter.apply(m_entries);
    // Clearing and refilling changes the current item, and the blocker keeps the list from
    // announcing those steps.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const PageTemplateIndexEntry &entry : shown) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(kIdRole, entry.id);
        // The item has no text of its own, as the title is in a label on top, so assistive
        // technology gets it from this role.
        item->setData(Qt::AccessibleTextRole, entry.title);
        QWidget *row = entryRow(entry, m_list);
        // Without text the item cannot work out the height of the row, so it takes the size from
        // the widget.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    // An empty list during loading does not count as a search without results.
    const bool none = shown.isEmpty() && !m_loading;
    m_list->setVisible(!none);
    m_noMatch->setVisible(none);
    // The new rows have neither chevron nor highlight yet. The selection itself survives
    // filtering: if its row is filtered out, the pane goes on showing that template.
    refreshSelection();
}

void PageTemplateCatalogPage::refreshSelection()
{
    const bool wide = isWide();
    {
        const QSignalBlocker block(m_list);
        for (int i = 0; i < m_list->count(); ++i) {
            QListWidgetItem *item = m_list->item(i);
            // In a narrow window no row is marked, since there is no pane beside the list for the
            // mark to refer to.
            const bool selected = wide && item->data(kIdRole).toString() == m_selectedId;
            showChevron(m_list->itemWidget(item), selected);
            if (selected)
                m_list->setCurrentItem(item);
        }
        if (!wide)
            m_list->clearSelection();
    }
    // The pane and the button follow from the same state, so any change to the loading flag or the
    // definition has to end in this method.
    m_detail->showState(m_detailLoading, m_selected);
    m_use->setEnabled(canApply());
    Q_EMIT selectionChanged();
}

void PageTemplateCatalogPage::refreshBody()
{
    if (m_loading)
        m_body->setCurrentIndex(0);
    else if (!m_error.isEmpty() && m_entries.isEmpty()) {
        // Reached only without entries. select() also writes m_error when a single definition
        // fails, and the list must stay usable then.
        m_errorLabel->setText(m_error);
        m_body->setCurrentWidget(m_errorLabel);
    } else
        m_body->setCurrentWidget(m_content);
    const bool wide = isWide();
    // In a narrow window the button is hidden together with the pane, and applying is left to the
    // detail page.
    m_use->setVisible(wide);
    m_divider->setVisible(wide);
    m_detail->setVisible(wide);
    if (wide)
        m_listColumn->setFixedWidth(kListWidth);
    else {
        // A fixed width sets both the minimum and the maximum, so both must be released before the
        // column can fill a narrow window.
        m_listColumn->setMinimumWidth(0);
        m_listColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void PageTemplateCatalogPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wasWide = event->oldSize().width() >= kWideWidth;
    // Work is done only when the width crosses the limit. The first resize has an invalid old size
    // and always passes, which sets up the layout for the real width.
    if (event->oldSize().isValid() && wasWide == isWide())
        return;
    refreshBody();
    refreshSelection();
}

} // namespace kelzo::layout
