/*
 * Shows the catalogue of layout kits, where the user filters, pastes, clears and opens kits. The
 * filter state lives in the controller: a control writes its value there and calls filtersChanged,
 * and the controller's changed signal leads to redraw, which brings the controls and the list back
 * in line with it. Pasting and opening run as coroutines, which after a wait must check that the
 * page still exists and is not closing. The static open pushes the page and waits for the result
 * that closeWith hands to the navigator.
 */
#include "ui/layout/kits/layout_kit_catalog_page.h"

#include "core/layout/document/layout_document.h"
#include "ui/base/empty_layout.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/layout/kits/layout_kit_dialogs.h"
#include "ui/layout/kits/layout_kit_manage_page.h"
#include "ui/layout/kits/paste_json_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/selectable_chip.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

// The order of the steps matters. The controller comes first because the control handlers and
// redraw use it, the widgets have to exist before the first redraw touches them, and loading
// starts last so that its signals meet a finished page.
LayoutKitCatalogPage::LayoutKitCatalogPage(const AppPaths &paths, std::shared_ptr<LayoutDocument> document,
                                           QString deviceAddress, std::optional<QString> pageId,
                                           std::optional<QString> seedPageId, QWidget *parent)
    : QWidget(parent), m_document(document), m_address(deviceAddress), m_pageId(pageId)
{
    setObjectName(QStringLiteral("layoutKitCatalogPage"));
    const QPointer<LayoutKitCatalogPage> self(this);
    // Through these callbacks the controller can put questions to the user without holding widgets
    // itself. Once the page is gone they answer as if the user had declined: false for the
    // confirmations, no result for the manage page.
    LayoutKitCatalogController::Questions questions;
    // Title and id are taken by value because a coroutine keeps such parameters in its own frame
    // while it waits; references could dangle by the time the dialog is answered.
    questions.replaceLocalKit = [self](QString title, QString id) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await askReplaceLocalKit(self, title, id);
    };
    questions.deleteLocalKit = [self](QString title, QString id) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await askDeleteLocalKit(self, title, id);
    };
    questions.clearAllLocalKits = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await askClearAllLocalKits(self);
    };
    questions.openManagePage = [self, document, deviceAddress](LayoutKitIndexEntry entry, LayoutKitDefinition kit,
                                                               std::optional<QString> target)
        -> QCoro::Task<std::optional<LayoutKitSelectionSyncResult>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await LayoutKitManagePage::open(self, document, deviceAddress, std::move(entry), std::move(kit),
                                                     std::move(target));
    };
    m_controller = std::make_unique<LayoutKitCatalogController>(paths, document, deviceAddress, pageId, seedPageId,
                                                                std::move(questions));
    connect(m_controller.get(), &LayoutKitCatalogController::changed, this, &LayoutKitCatalogPage::redraw);
    connect(m_controller.get(), &LayoutKitCatalogController::message, this,
            [this](const QString &text) { showNSnackbar(this, text); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Layout kits"), this);
    outer->addWidget(m_scaffold);
    // Marks the page as closing, so that a paste or an opened kit still waiting for its answer
    // does not act on a page the user has left.
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { m_closed = true; });
    m_paste = new QToolButton(m_scaffold);
    m_paste->setObjectName(QStringLiteral("pasteKitButton"));
    m_paste->setAutoRaise(true);
    m_paste->setIcon(materialIcon(QStringLiteral("content_paste")));
    m_paste->setToolTip(QStringLiteral("Paste kit JSON"));
    m_paste->setAccessibleName(QStringLiteral("Paste kit JSON"));
    connect(m_paste, &QToolButton::clicked, this,
            [this] { detachShown(this, pasteKit(), QStringLiteral("Pasting a layout kit")); });
    m_scaffold->addAction(m_paste);
    m_clearAll = new QToolButton(m_scaffold);
    m_clearAll->setObjectName(QStringLiteral("clearAllKitsButton"));
    m_clearAll->setAutoRaise(true);
    m_clearAll->setIcon(materialIcon(QStringLiteral("delete_sweep")));
    m_clearAll->setToolTip(QStringLiteral("Clear all local kits"));
    m_clearAll->setAccessibleName(QStringLiteral("Clear all local kits"));
    connect(m_clearAll, &QToolButton::clicked, this, [this] {
        detachShown(this, m_controller->clearAllLocalKits(), QStringLiteral("Clearing the local kits"));
    });
    m_scaffold->addAction(m_clearAll);
    m_count = new QLabel(m_scaffold);
    m_count->setObjectName(QStringLiteral("kitCount"));
    m_count->setContentsMargins(8, 0, 12, 0);
    m_scaffold->addAction(m_count);

    auto *column = new QVBoxLayout(m_scaffold->body());
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    buildFilters(column);
    auto *rule = new QFrame(m_scaffold->body());
    setDivider(rule);
    column->addWidget(rule);
    m_scroll = new QScrollArea(m_scaffold->body());
    m_scroll->setObjectName(QStringLiteral("kitList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The stretch factor gives the list the height that the filters and the footer leave over.
    column->addWidget(m_scroll, 1);
    auto *footer = new QLabel(QStringLiteral("Open a kit to cherry-pick packs and commands. Paste JSON to add a local "
                                             "kit on this device only."),
                              m_scaffold->body());
    footer->setObjectName(QStringLiteral("catalogFooter"));
    footer->setWordWrap(true);
    setTextRole(footer, TextRole::hint);
    column->addWidget(footer);

    // Search, then the filters, then the list; the title bar's actions last.
    QWidget *order[] = {m_search, m_inLayout, m_vendor, m_source, m_size, m_sort, m_family, m_clear, m_scroll,
                        m_paste, m_clearAll};
    // setTabOrder links just two widgets at a time, so the chain is built from neighbouring pairs;
    // the 11 widgets take 10 calls.
    for (qsizetype i = 1; i < qsizetype(std::size(order)); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // Drawn once from the controller's starting state, so the page is consistent before the index
    // has been loaded.
    redraw();
    m_search->setFocus();
    detachShown(this, m_controller->loadIndex(), QStringLiteral("Loading the layout kits"));
}

LayoutKitCatalogPage::~LayoutKitCatalogPage() = default;

QCoro::Task<std::optional<LayoutKitSelectionSyncResult>>
LayoutKitCatalogPage::open(QWidget *context, const AppPaths &paths, std::shared_ptr<LayoutDocument> document,
                           QString deviceAddress, std::optional<QString> pageId, std::optional<QString> seedPageId)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    // Without a navigator or a document there is nothing to show the page in or work on, so the
    // caller gets an empty result at once.
    if (!navigator || !document)
        co_return std::nullopt;
    auto *page = new LayoutKitCatalogPage(paths, std::move(document), std::move(deviceAddress), std::move(pageId),
                                          std::move(seedPageId));
    const QVariant answer = co_await navigator->pushForResult(page, QStringLiteral("/LayoutKitCatalog"));
    // An answer of another kind, such as an empty QVariant, means that the page was left without a
    // selection.
    if (!answer.canConvert<LayoutKitSelectionSyncResult>())
        co_return std::nullopt;
    co_return answer.value<LayoutKitSelectionSyncResult>();
}

// Creates and connects the filter controls but leaves the current values to syncFilterControls.
// The vendor box and the category row stay empty here, since their entries come from the
// controller and can change later.
void LayoutKitCatalogPage::buildFilters(QVBoxLayout *column)
{
    QWidget *body = m_scaffold->body();
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("kitSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search title, model, vendor…"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_controller->search = text;
        m_controller->filtersChanged();
    });
    column->addWidget(m_search);

    // One line of filters; it scrolls sideways when the window is narrow.
    auto *filterScroll = new QScrollArea(body);
    filterScroll->setObjectName(QStringLiteral("filterRow"));
    filterScroll->setFrameShape(QFrame::NoFrame);
    filterScroll->setWidgetResizable(true);
    filterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filterScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *filters = new QWidget;
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_inLayout = new SelectableChip(QStringLiteral("In this layout"), filters);
    m_inLayout->setObjectName(QStringLiteral("inThisLayoutChip"));
    // toggled also fires when code changes the chip, which is why syncFilterControls blocks its
    // signals. The same goes for textChanged of the two line fields.
    connect(m_inLayout, &QPushButton::toggled, this, [this](bool on) {
        m_controller->onlyInThisLayout = on;
        m_controller->filtersChanged();
    });
    row->addWidget(m_inLayout);
    m_vendor = new QComboBox(filters);
    m_vendor->setObjectName(QStringLiteral("vendorFilter"));
    m_vendor->setAccessibleName(QStringLiteral("Vendor"));
    m_vendor->setToolTip(QStringLiteral("Vendor"));
    // The combo boxes use activated, which reports choices by the user only. That lets
    // syncFilterControls set their index without blocking signals.
    connect(m_vendor, &QComboBox::activated, this, [this](int index) {
        const QString value = m_vendor->itemData(index).toString();
        // The entry for all vendors carries an empty string as its data, and the controller
        // expects no value at all when vendors are not filtered.
        m_controller->vendor = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        m_controller->filtersChanged();
    });
    row->addWidget(m_vendor);
    m_source = new QComboBox(filters);
    m_source->setObjectName(QStringLiteral("sourceFilter"));
    m_source->setAccessibleName(QStringLiteral("Source"));
    // The first string of each pair is shown; the second is what the controller receives and what
    // syncFilterControls looks up again.
    const std::pair<const char *, const char *> sources[] = {
        {"All sources", "all"}, {"Hand", "hand"}, {"DCC", "dcc"}, {"Local", "local"}};
    for (const auto &[text, value] : sources)
        m_source->addItem(QString::fromUtf8(text), QString::fromUtf8(value));
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        m_controller->source = m_source->itemData(index).toString();
        m_controller->filtersChanged();
    });
    row->addWidget(m_source);
    m_size = new QComboBox(filters);
    m_size->setObjectName(QStringLiteral("sizeFilter"));
    m_size->setAccessibleName(QStringLiteral("Size"));
    // The enum is stored as an int and cast back in the handler. syncFilterControls has to search
    // for an int as well, or findData would not match the entry.
    m_size->addItem(QStringLiteral("Any size"), int(LayoutKitDensityFilter::all));
    m_size->addItem(QStringLiteral("Light (<40)"), int(LayoutKitDensityFilter::light));
    m_size->addItem(QStringLiteral("Medium"), int(LayoutKitDensityFilter::medium));
    m_size->addItem(QStringLiteral("Heavy (80+)"), int(LayoutKitDensityFilter::heavy));
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        m_controller->density = LayoutKitDensityFilter(m_size->itemData(index).toInt());
        m_controller->filtersChanged();
    });
    row->addWidget(m_size);
    m_sort = new QComboBox(filters);
    m_sort->setObjectName(QStringLiteral("sortFilter"));
    m_sort->setAccessibleName(QStringLiteral("Sort"));
    m_sort->addItem(QStringLiteral("Sort: title"), int(LayoutKitCatalogSort::title));
    m_sort->addItem(QStringLiteral("Sort: cmds ↓"), int(LayoutKitCatalogSort::commandsDesc));
    m_sort->addItem(QStringLiteral("Sort: cmds ↑"), int(LayoutKitCatalogSort::commandsAsc));
    connect(m_sort, &QComboBox::activated, this, [this](int index) {
        m_controller->sort = LayoutKitCatalogSort(m_sort->itemData(index).toInt());
        m_controller->filtersChanged();
    });
    row->addWidget(m_sort);
    m_family = new QLineEdit(filters);
    m_family->setObjectName(QStringLiteral("familyFilter"));
    m_family->setPlaceholderText(QStringLiteral("Family"));
    m_family->setAccessibleName(QStringLiteral("Family"));
    m_family->setFixedWidth(140);
    connect(m_family, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_controller->family = text;
        m_controller->filtersChanged();
    });
    row->addWidget(m_family);
    m_clear = new QPushButton(QStringLiteral("Clear"), filters);
    m_clear->setObjectName(QStringLiteral("clearFiltersButton"));
    m_clear->setAutoDefault(false);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_controller->clearFilters(); });
    row->addWidget(m_clear);
    row->addStretch(1);
    filterScroll->setWidget(filters);
    // The size hint covers the whole row only after the last control has been added, so the height
    // is fixed here at the end.
    filterScroll->setFixedHeight(filters->sizeHint().height() + 14);
    column->addWidget(filterScroll);

    m_categories = new QWidget(body);
    m_categories->setObjectName(QStringLiteral("categoryChips"));
    auto *chips = new QHBoxLayout(m_categories);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    column->addWidget(m_categories);
}

// Brings the page in line with the controller and runs on each changed signal. Nothing called from
// here may report a filter change back, or one redraw would set off the next.
void LayoutKitCatalogPage::redraw()
{
    const LayoutKitCatalogController &c = *m_controller;
    m_paste->setEnabled(!c.busy());
    // The button is hidden while there are no local kits to clear, and shown but disabled while
    // the controller is busy.
    m_clearAll->setVisible(c.hasLocalKits());
    m_clearAll->setEnabled(!c.busy());
    m_count->setText(c.countText());
    syncFilterControls();
    fillCategories();
    fillList();
}

void LayoutKitCatalogPage::syncFilterControls()
{
    const LayoutKitCatalogController &c = *m_controller;
    // The controls show the controller's values without telling them back.
    const QSignalBlocker a(m_search), b(m_inLayout), d(m_family);
    // The text is set only if it differs, because setText moves the cursor to the end. Each
    // keystroke can come back through here, so typing in the middle of a word would otherwise lose
    // its place.
    if (m_search->text() != c.search)
        m_search->setText(c.search);
    if (m_family->text() != c.family)
        m_family->setText(c.family);
    m_inLayout->setChecked(c.onlyInThisLayout);
    // The leading empty string stands for the entry for all vendors, whose data is empty, so the
    // list can be compared directly with the data in the box. For vendors A and B it is "", A, B.
    // A new box has no entries and so is filled on the first pass; afterwards it is refilled only
    // when the vendors change.
    QStringList vendors{QString()};
    vendors << c.vendors();
    QStringList shown;
    for (int i = 0; i < m_vendor->count(); ++i)
        shown << m_vendor->itemData(i).toString();
    if (shown != vendors) {
        m_vendor->clear();
        m_vendor->addItem(QStringLiteral("All vendors"), QString());
        for (const QString &vendor : c.vendors())
            m_vendor->addItem(vendor, vendor);
    }
    // With no vendor chosen the search is for the empty data of entry 0. A value that is not in
    // the box gives -1, which is raised to 0, so the first entry is shown while the controller
    // keeps its value. The other three boxes treat unknown values the same way.
    m_vendor->setCurrentIndex(std::max(0, m_vendor->findData(c.vendor.value_or(QString()))));
    m_source->setCurrentIndex(std::max(0, m_source->findData(c.source)));
    m_size->setCurrentIndex(std::max(0, m_size->findData(int(c.density))));
    m_sort->setCurrentIndex(std::max(0, m_sort->findData(int(c.sort))));
}

void LayoutKitCatalogPage::fillCategories()
{
    const QStringList present = m_controller->presentCategories();
    // The cast relies on buildFilters having given this widget a QHBoxLayout.
    auto *chips = static_cast<QHBoxLayout *>(m_categories->layout());
    QStringList shown;
    for (SelectableChip *chip : m_categories->findChildren<SelectableChip *>())
        shown << chip->text();
    // The chips are rebuilt only when the categories or their order differ, so an ordinary filter
    // change keeps the existing chips and their keyboard focus.
    if (shown != present) {
        // The chip whose click led to this redraw may be among those removed while its signal is
        // still being delivered, so the chips must be deleted later and not at once.
        emptyLayout(chips, TakenWidgets::deletedLater);
        for (const QString &category : present) {
            auto *chip = new SelectableChip(category, m_categories);
            chip->setObjectName(QStringLiteral("category_") + category);
            // The argument is the state after the click, so clicking the active category again
            // turns the filter off. Unlike toggled, clicked is not emitted by setChecked.
            connect(chip, &QPushButton::clicked, this, [this, category](bool on) {
                m_controller->category = on ? std::optional<QString>(category) : std::nullopt;
                m_controller->filtersChanged();
            });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
    }
    for (SelectableChip *chip : m_categories->findChildren<SelectableChip *>()) {
        const QSignalBlocker quiet(chip);
        // Setting every chip from the one stored category makes them exclusive: choosing a second
        // category unchecks the first. An empty optional equals no text, so without a category all
        // end up unchecked.
        chip->setChecked(m_controller->category == chip->text());
    }
    m_categories->setVisible(!present.isEmpty());
}

int LayoutKitCatalogPage::rowColumns() const
{
    // Two rows side by side once each still shows its facts in full.
    return width() >= 1500 ? 2 : 1;
}

void LayoutKitCatalogPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizing refills the list only when the column count differs from m_columns. From one
    // column, growing to 1499 pixels changes nothing, while 1500 asks for two.
    if (rowColumns() != m_columns)
        fillList();
}

void LayoutKitCatalogPage::keyPressEvent(QKeyEvent *event)
{
    QWidget *focused = focusWidget();
    // The kitRow property marks the list's rows, so Enter opens the focused row but keeps its
    // usual handling elsewhere.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused
        && focused->property("kitRow").toBool()) {
        if (auto *row = qobject_cast<QPushButton *>(focused); row && row->isEnabled())
            row->click();
        // The key counts as handled even when the row is disabled, so it does not travel on to a
        // parent widget.
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape leaves the page only while it is the navigator's top page and no work is running;
        // otherwise the key is swallowed. The closing mark is set before the pop, so that
        // coroutines resuming from then on see it.
        if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this && !m_controller->busy()) {
            m_closed = true;
            navigator->maybePop();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> LayoutKitCatalogPage::pasteKit()
{
    const QPointer<LayoutKitCatalogPage> self(this);
    // The page owns the controller, so this plain pointer is good only as long as the page is.
    // That is why apply tests self before using it.
    LayoutKitCatalogController *controller = m_controller.get();
    const auto apply = [self, controller](QString text) -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await controller->pasteApply(text);
    };
    // apply is a local of this coroutine and stays alive in its frame while the dialog is open,
    // which keeps its captures valid for each attempt to apply.
    const bool applied = co_await showPasteJsonDialog(
        this, QStringLiteral("Paste a full kelzoLayoutKit (version 1) JSON object."), apply,
        QStringLiteral("Paste layout kit JSON"));
    // The page may have been destroyed during the wait, so self has to be tested before m_closed,
    // which is a member of the page. A dialog left without applying also ends here.
    if (!self || m_closed || !applied)
        co_return;
    co_await m_controller->finishPaste();
}

// The entry is taken by value and moved on, so it does not depend on the list, which may be
// refilled during the wait.
QCoro::Task<> LayoutKitCatalogPage::openKit(LayoutKitIndexEntry entry)
{
    const QPointer<LayoutKitCatalogPage> self(this);
    const std::optional<LayoutKitSelectionSyncResult> result = co_await m_controller->openKit(std::move(entry));
    // No result means that nothing was applied, and the catalogue stays open for another choice.
    // The test of self comes first here too.
    if (!self || m_closed || !result)
        co_return;
    closeWith(*result);
}

void LayoutKitCatalogPage::closeWith(const LayoutKitSelectionSyncResult &result)
{
    // Set before the pop, so that if two kits were being opened at once, the second result finds
    // the page closed and does not pop another page.
    m_closed = true;
    // The variant has to hold exactly the type that open tests for, or the caller would see the
    // page as left without a result.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(QVariant::fromValue(result));
}

} // namespace kelzo::layout
