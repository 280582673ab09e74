/*
 * Builds the media library page and keeps its widgets in step with its state. Images flow from
 * MediaTableModel through MediaFilterModel to the table view, while ticks and the sha shown in the
 * detail pane live in the table model. User input changes a model or starts an action such as
 * reload() or deleteSelected(); model signals then lead back to updateView, updateSelection or
 * updateDetail, which redraw from that state. The constructor must create the models before the
 * widgets, and all widgets before it connects these signals, because the update methods use most
 * widgets without a null check.
 */
#include "ui/media/media_manager_page.h"

#include "core/app/app_context.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/model/layout_model.h"
#include "ui/base/theme.h"
#include "ui/media/media_detail_pane.h"
#include "ui/media/media_filter_model.h"
#include "ui/media/media_table_model.h"
#include "ui/media/media_table_view.h"
#include "ui/media/media_texts.h"
#include "ui/media/media_thumbnails.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/slot_guard.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::media {

namespace {

// These values are page indexes in m_listFaces, so their order must match the order of the
// addWidget calls in buildContent: loading 0, empty 1, table 2.
enum ListFace { LoadingFace, EmptyFace, TableFace };

// One line cut with an ellipsis to the room it gets; the whole text is its tooltip.
class OrphanLineLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // The full text is kept apart from the label's own text, which holds only the shortened form.
    // elide() starts from m_full each time, so widening the label brings cut words back.
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }
    // A plain QLabel asks for the width of its text, which would keep the app bar from shrinking
    // below the whole line. A hint of 1 leaves the width to the layout and also keeps it
    // independent of the text elide() sets, so eliding does not trigger a new width.
    QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {1, QLabel::sizeHint().height()}; }

protected:
    // The text must be cut anew for each width, since elidedText works from the width at the time
    // of the call.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width())); }
    QString m_full;
};

// The text is both label and tooltip. updateView relies on this when it restores the add button's
// tooltip from text() once the catalog can be written again.
QToolButton *appBarButton(const QString &icon, const QString &text, const char *name)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(materialIcon(icon, colorScheme().onSurface));
    button->setIconSize(QSize(22, 22));
    button->setText(text);
    button->setToolTip(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// The hint serves as tooltip and accessible name because the box itself shows just the current
// item, with no label beside it.
QComboBox *selector(const QString &hint, const char *name)
{
    auto *box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(hint);
    box->setToolTip(hint);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMaxVisibleItems(8);
    return box;
}

} // namespace

// Reads loosely typed page arguments. A missing key gives an invalid QVariant, which fails each of
// the tests below, so that option keeps its default.
MediaManagerOptions MediaManagerOptions::fromArguments(const QVariantMap &arguments)
{
    MediaManagerOptions options;
    const QVariant pick = arguments.value(QStringLiteral("pickMode"));
    // Only a real bool counts. The string "true" would convert to true, but its type is not Bool,
    // so pick mode stays off.
    options.pickMode = pick.typeId() == QMetaType::Bool && pick.toBool();
    const QVariant layout = arguments.value(QStringLiteral("layout"));
    if (layout.canConvert<std::shared_ptr<const layout::LayoutModel>>())
        options.layout = layout.value<std::shared_ptr<const layout::LayoutModel>>();
    // ok tells a usable number from a missing or unreadable one, which would both convert to 0.
    // The text "17" sets the id to 17, while "abc" leaves it as it was.
    bool ok = false;
    const qint64 id = arguments.value(QStringLiteral("deviceId")).toLongLong(&ok);
    if (ok)
        options.deviceId = id;
    return options;
}

MediaManagerPage::MediaManagerPage(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : MediaManagerPage(context, MediaManagerOptions::fromArguments(arguments), parent)
{
}

// The base class is initialized first, so it reads options.pickMode before options is moved into
// m_options. The body must use m_options from then on.
MediaManagerPage::MediaManagerPage(AppContext &context, MediaManagerOptions options, QWidget *parent)
    : PageScaffold(options.pickMode ? QStringLiteral("Choose media") : QStringLiteral("Media Manager"), parent),
      m_context(context), m_options(std::move(options))
{
    setObjectName(QStringLiteral("mediaManagerPage"));
    // Thumbnails are made in device pixels so they stay sharp on dense screens. A side of 41 at a
    // ratio of 1.5 would give 61.5, rounded up to 62; ratios below 1 count as 1. The value is
    // taken once, when the page is built.
    const int side = qCeil(MediaRowDelegate::kThumbSide * qMax(1.0, devicePixelRatioF()));
    m_thumbnails = new MediaThumbnails(context.layoutImages(), QSize(side, side), this);
    // Each object is built on the one before: the table draws on the thumbnails, and the filter
    // model wraps the table. Rows of m_table and m_rows are therefore numbered differently, and
    // this page looks rows up in m_table by sha.
    m_table = new MediaTableModel(m_thumbnails, this);
    m_table->setTickable(!m_options.pickMode);
    m_rows = new MediaFilterModel(m_table, this);

    buildActions();
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBanner());
    m_errorLabel = new QLabel(body);
    m_errorLabel->setObjectName(QStringLiteral("mediaError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setContentsMargins(16, 6, 16, 6);
    setTextRole(m_errorLabel, TextRole::error);
    layout->addWidget(m_errorLabel);
    layout->addWidget(buildFilterRow());
    auto *rule = new QFrame(body);
    setDivider(rule);
    layout->addWidget(rule);
    layout->addWidget(buildContent(), 1);
    layout->addWidget(buildSelectionBar());
    setBody(body);
    // Needs the boxes from buildFilterRow and m_rows, so it cannot run earlier.
    connectFilters();

    connect(m_table, &MediaTableModel::tickedChanged, this, [this] { updateSelection(); });
    // Filtering adds and removes rows in m_rows without any reload. updateView has to run then
    // too, because it switches between the table and the empty text.
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, [this] { updateView(); });
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, [this] { updateView(); });
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] { updateView(); });
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, [this] { updateView(); });
    connect(m_view, &MediaTableView::rowTapped, this,
            guarded(this, QStringLiteral("Opening a media asset"), [this](const QString &sha) { tapRow(sha); }));
    // An edit in the pane can change what the catalog holds, so everything is read again instead
    // of patching one row.
    connect(m_pane, &MediaDetailPane::changed, this, guarded(this, QStringLiteral("Reloading the media library"), [this] { reload(); }));

    auto *find = new QShortcut(QKeySequence::Find, this);
    // Limits the key to times when focus is on this page or a widget inside it, so other windows
    // keep their own use of it.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    auto *remove = new QShortcut(QKeySequence::Delete, this);
    remove->setContext(Qt::WidgetWithChildrenShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        // The same conditions that deleteSelected() tests itself; checking here avoids starting a
        // task that would end at once.
        if (!m_options.pickMode && !m_table->ticked().isEmpty() && !m_catalogReadOnly)
            detachShown(this, deleteSelected(), QStringLiteral("Deleting media assets"));
    });

    updateView();
    // The first reload after the page has been drawn once with its spinner.
    QMetaObject::invokeMethod(this, guarded(this, QStringLiteral("Loading the media library"), [this] { reload(); }),
                              Qt::QueuedConnection);
}

MediaManagerPage::~MediaManagerPage() = default;

void MediaManagerPage::buildActions()
{
    // The unused-images line sits under the title in the app bar.
    if (auto *bar = qobject_cast<QHBoxLayout *>(titleLabel()->parentWidget()->layout())) {
        // The index is read before the title is taken out, since indexOf would give -1 afterwards.
        // The new column goes in at the same place. If the title is not in a horizontal layout, no
        // line is made, which is why the users of m_orphanLine test it for null.
        const int at = bar->indexOf(titleLabel());
        bar->removeWidget(titleLabel());
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        // With the stretch at the end, this centres title and line together, and the title alone
        // while the line is hidden.
        titles->addStretch();
        titles->addWidget(titleLabel());
        m_orphanLine = new OrphanLineLabel(titleLabel()->parentWidget());
        m_orphanLine->setObjectName(QStringLiteral("orphanLine"));
        m_orphanLine->setProperty("kelzoElides", true);
        setTextRole(m_orphanLine, TextRole::small);
        titles->addWidget(m_orphanLine);
        titles->addStretch();
        bar->insertLayout(at, titles, 1);
    }
    m_addButton = appBarButton(QStringLiteral("add_photo_alternate"), QStringLiteral("Add / preload"), "addButton");
    m_deleteSelectedButton = appBarButton(QStringLiteral("delete"), QStringLiteral("Delete selected"), "deleteSelectedButton");
    m_refreshButton = appBarButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), "refreshButton");
    addAction(m_addButton);
    addAction(m_deleteSelectedButton);
    addAction(m_refreshButton);
    connect(m_addButton, &QToolButton::clicked, this, guarded(this, QStringLiteral("Adding an image"), [this] { preload(); }));
    // deleteSelected() is a coroutine that outlasts the click, so its task is handed to
    // detachShown. The plain functions use guarded instead.
    connect(m_deleteSelectedButton, &QToolButton::clicked, this,
            [this] { detachShown(this, deleteSelected(), QStringLiteral("Deleting media assets")); });
    connect(m_refreshButton, &QToolButton::clicked, this,
            guarded(this, QStringLiteral("Reloading the media library"), [this] { reload(); }));
}

// Only builds the frame. Text and visibility are set in updateView, which must run before the page
// is first shown.
QWidget *MediaManagerPage::buildBanner()
{
    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("readOnlyBanner"));
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(12, 8, 12, 8);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("readOnlyText"));
    m_bannerText->setWordWrap(true);
    setTextRole(m_bannerText, TextRole::banner);
    row->addWidget(m_bannerText, 1);
    auto *rebuild = new QPushButton(QStringLiteral("Rebuild"), m_banner);
    rebuild->setObjectName(QStringLiteral("rebuildButton"));
    rebuild->setIcon(materialIcon(QStringLiteral("build"), colorScheme().onSurface, 18));
    row->addWidget(rebuild);
    connect(rebuild, &QPushButton::clicked, this,
            [this] { detachShown(this, rebuildCatalog(), QStringLiteral("Rebuilding the media catalog")); });
    return m_banner;
}

// Makes the selectors without choosing their current items. updateView sets those from m_rows, so
// the defaults live in MediaFilterModel alone.
QWidget *MediaManagerPage::buildFilterRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("filterRow"));
    auto *flow = new FlowLayout(row);
    flow->setContentsMargins(12, 8, 12, 8);
    flow->setSpacings(8, 6);

    m_search = new QLineEdit(row);
    m_search->setObjectName(QStringLiteral("mediaSearch"));
    m_search->setFixedWidth(220);
    m_search->setPlaceholderText(QStringLiteral("Search title, tags…"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(materialIcon(QStringLiteral("search"), colorScheme().onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    flow->addWidget(m_search);

    // The data strings tie three places together: they are set here, read in connectFilters and
    // looked up in updateView. Changing one means changing all three, while the visible texts can
    // change freely.
    m_usageBox = selector(QStringLiteral("Usage"), "usageFilter");
    m_usageBox->addItem(QStringLiteral("Auto"), QStringLiteral("auto"));
    m_usageBox->addItem(QStringLiteral("Active"), QStringLiteral("active"));
    m_usageBox->addItem(QStringLiteral("Inactive"), QStringLiteral("inactive"));
    if (!liveLayoutAware()) {
        // Saved layouts alone cannot tell which images are safe to delete.
        m_usageBox->setEnabled(false);
        m_usageBox->setToolTip(QStringLiteral("Usage: open the media library from a layout device page to filter by use"));
    }
    flow->addWidget(m_usageBox);

    m_sourceBox = selector(QStringLiteral("Source"), "sourceFilter");
    // This first item carries no data and means no filter. connectFilters recognizes it by its
    // invalid QVariant, and updateView selects it by index 0, so it must stay first.
    m_sourceBox->addItem(QStringLiteral("Source"));
    for (layout::MediaProvenance p : {layout::MediaProvenance::picked, layout::MediaProvenance::preloaded,
                                      layout::MediaProvenance::portableImport, layout::MediaProvenance::mcpImport,
                                      layout::MediaProvenance::onlineCache, layout::MediaProvenance::unknown})
        m_sourceBox->addItem(layout::mediaProvenanceName(p), int(p));
    flow->addWidget(m_sourceBox);

    m_categoryBox = selector(QStringLiteral("Category"), "categoryFilter");
    // Works like the first source item: no data, index 0, no filter.
    m_categoryBox->addItem(QStringLiteral("Category"));
    for (const QString &category : mediaCategories())
        m_categoryBox->addItem(category, category);
    flow->addWidget(m_categoryBox);

    m_sortBox = selector(QStringLiteral("Sort"), "sortKey");
    // The enum value is stored as data and looked up with findData, so the order of kMediaSorts
    // decides only the order on screen.
    for (MediaSort sort : kMediaSorts)
        m_sortBox->addItem(mediaSortName(sort), int(sort));
    flow->addWidget(m_sortBox);

    m_direction = new QToolButton(row);
    m_direction->setObjectName(QStringLiteral("sortDirection"));
    m_direction->setAutoRaise(true);
    m_direction->setIconSize(QSize(20, 20));
    flow->addWidget(m_direction);
    return row;
}

// The handlers only pass the choice to m_rows; the selectors and the arrow are redrawn in
// updateView. The boxes use activated, which fires for a user's choice but not for
// setCurrentIndex, so updateView can set them without calling back into the model.
void MediaManagerPage::connectFilters()
{
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_rows->setQuery(text); });
    connect(m_usageBox, &QComboBox::activated, this, [this](int) {
        const QString value = m_usageBox->currentData().toString();
        m_rows->setUsageFilter(value == QLatin1String("inactive") ? MediaUsageFilter::inactive
                               : value == QLatin1String("active") ? MediaUsageFilter::active
                                                                  : MediaUsageFilter::automatic);
    });
    connect(m_sourceBox, &QComboBox::activated, this, [this](int) {
        const QVariant value = m_sourceBox->currentData();
        // An item with data becomes a filter on that provenance; the first item has none and
        // yields nullopt, which lifts the filter.
        m_rows->setSourceFilter(value.isValid() ? std::optional(layout::MediaProvenance(value.toInt())) : std::nullopt);
    });
    connect(m_categoryBox, &QComboBox::activated, this, [this](int) {
        const QVariant value = m_categoryBox->currentData();
        m_rows->setCategoryFilter(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    // Choosing another key keeps the current direction, whereas the button below keeps the key and
    // turns the direction round.
    connect(m_sortBox, &QComboBox::activated, this,
            [this](int) { m_rows->setSortKey(MediaSort(m_sortBox->currentData().toInt()), m_rows->ascending()); });
    connect(m_direction, &QToolButton::clicked, this, [this] { m_rows->setSortKey(m_rows->sortKey(), !m_rows->ascending()); });
    // A header click sorts too: the selectors follow.
    connect(m_rows, &QAbstractItemModel::headerDataChanged, this, [this] { updateView(); });
}

QWidget *MediaManagerPage::buildContent()
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The faces are added in the order of ListFace. A new face in between would shift the indexes
    // that updateView uses.
    m_listFaces = new QStackedWidget(content);
    auto *loadingFace = new QWidget(m_listFaces);
    auto *loadingLayout = new QVBoxLayout(loadingFace);
    auto *spinner = new BusySpinner(loadingFace, colorScheme().primary, 3);
    spinner->setObjectName(QStringLiteral("mediaLoading"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_listFaces->addWidget(loadingFace);
    m_emptyText = new QLabel(QStringLiteral("No media assets"), m_listFaces);
    m_emptyText->setObjectName(QStringLiteral("mediaEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    setTextRole(m_emptyText, TextRole::secondary);
    m_listFaces->addWidget(m_emptyText);
    m_view = new MediaTableView(m_rows, m_listFaces);
    m_view->setPickMode(m_options.pickMode);
    m_listFaces->addWidget(m_view);
    // With 3 here and 2 for the pane, a content width of 1000 is shared as about 600 and 400.
    // While the pane is hidden, the list gets the whole width.
    row->addWidget(m_listFaces, 3);

    m_paneArea = new QWidget(content);
    auto *paneRow = new QHBoxLayout(m_paneArea);
    paneRow->setContentsMargins(0, 0, 0, 0);
    paneRow->setSpacing(0);
    auto *rule = new QFrame(m_paneArea);
    rule->setFrameShape(QFrame::VLine);
    setDivider(rule);
    paneRow->addWidget(rule);
    auto *scroll = new QScrollArea(m_paneArea);
    scroll->setObjectName(QStringLiteral("mediaDetailScroll"));
    // The pane takes on the width of the scroll area. That matters because the horizontal bar is
    // off, so anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pane = new MediaDetailPane(m_context.layoutImages(), m_context.mediaCatalog(), scroll);
    scroll->setWidget(m_pane);
    paneRow->addWidget(scroll, 1);
    row->addWidget(m_paneArea, 2);
    // Stays hidden until updateDetail finds an image to show.
    m_paneArea->hide();
    return content;
}

// A second way to the same deleteSelected() as the app bar button. The bar starts hidden, and
// updateSelection shows it once something is ticked.
QWidget *MediaManagerPage::buildSelectionBar()
{
    m_selectionBar = new QFrame;
    m_selectionBar->setObjectName(QStringLiteral("selectionBar"));
    setCard(m_selectionBar);
    auto *row = new QHBoxLayout(m_selectionBar);
    row->setContentsMargins(16, 6, 16, 6);
    m_selectionCount = new QLabel(m_selectionBar);
    m_selectionCount->setObjectName(QStringLiteral("selectionCount"));
    row->addWidget(m_selectionCount);
    row->addStretch();
    m_selectionDelete = new QPushButton(QStringLiteral("Delete"), m_selectionBar);
    m_selectionDelete->setObjectName(QStringLiteral("selectionDelete"));
    m_selectionDelete->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 18));
    auto *clear = new QPushButton(QStringLiteral("Clear"), m_selectionBar);
    clear->setObjectName(QStringLiteral("selectionClear"));
    row->addWidget(m_selectionDelete);
    row->addWidget(clear);
    connect(m_selectionDelete, &QPushButton::clicked, this,
            [this] { detachShown(this, deleteSelected(), QStringLiteral("Deleting media assets")); });
    connect(clear, &QPushButton::clicked, this, [this] { m_table->clearTicked(); });
    m_selectionBar->hide();
    return m_selectionBar;
}

QString MediaManagerPage::detailSha() const
{
    return m_table->detailSha();
}

// Redraws the page from its members and the two models and changes none of them, so it can run
// after any signal, also several times in a row.
void MediaManagerPage::updateView()
{
    const bool browse = !m_options.pickMode;
    if (m_orphanLine)
        m_orphanLine->setVisible(browse && m_orphanCount > 0);
    showOrphanLine();

    m_banner->setVisible(m_catalogReadOnly);
    // A missing or empty error falls back to the general text, so the banner is not left blank.
    m_bannerText->setText(m_error && !m_error->isEmpty()
                              ? *m_error
                              : QStringLiteral("Media catalog is read-only (load failed or newer schema). A .bak copy was "
                                               "kept; edits are disabled."));
    // An error appears in one place only: in the banner while the catalog is read-only, otherwise
    // in this label.
    m_errorLabel->setVisible(!m_catalogReadOnly && m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    const QString readOnlyWhy = m_catalogReadOnly ? QStringLiteral("The media catalog is read-only: rebuild it first") : QString();
    m_addButton->setEnabled(!m_catalogReadOnly);
    m_addButton->setToolTip(m_catalogReadOnly ? readOnlyWhy : m_addButton->text());

    // Loading wins over an empty list, so "No media assets" does not flash up before the first
    // rows arrive. Zero rows can also mean that the filters hide every image.
    m_listFaces->setCurrentIndex(m_loading ? LoadingFace : m_rows->rowCount() == 0 ? EmptyFace : TableFace);

    const QString usage = m_rows->usageFilter() == MediaUsageFilter::inactive ? QStringLiteral("inactive")
                          : m_rows->usageFilter() == MediaUsageFilter::active ? QStringLiteral("active")
                                                                              : QStringLiteral("auto");
    m_usageBox->setCurrentIndex(m_usageBox->findData(usage));
    // Without a filter the first item is chosen by its index, as it has no data that findData
    // could match.
    m_sourceBox->setCurrentIndex(m_rows->sourceFilter() ? m_sourceBox->findData(int(*m_rows->sourceFilter())) : 0);
    m_categoryBox->setCurrentIndex(m_rows->categoryFilter() ? m_categoryBox->findData(*m_rows->categoryFilter()) : 0);
    m_sortBox->setCurrentIndex(m_sortBox->findData(int(m_rows->sortKey())));
    const bool up = m_rows->ascending();
    m_direction->setIcon(materialIcon(up ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                                      colorScheme().onSurface));
    m_direction->setToolTip(up ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
    m_direction->setAccessibleName(m_direction->toolTip());

    updateSelection();
    updateDetail();
}

void MediaManagerPage::showOrphanLine()
{
    if (!m_orphanLine)
        return;
    // The cast holds because buildActions is where the line is made, as an OrphanLineLabel.
    // setFullText must be used here, since a plain setText would lose both the shortening and the
    // tooltip.
    static_cast<OrphanLineLabel *>(m_orphanLine)->setFullText(orphanLine(m_orphanCount, m_orphanBytes, liveLayoutAware()));
}

// Runs alone when a tick changes, without the cost of a full updateView. With 2 ticks both delete
// buttons and "2 selected" appear. With none, or in pick mode, they are hidden. A read-only
// catalog leaves them visible but disabled.
void MediaManagerPage::updateSelection()
{
    const qsizetype ticked = m_table->ticked().size();
    const bool shown = !m_options.pickMode && ticked > 0;
    m_deleteSelectedButton->setVisible(shown);
    m_deleteSelectedButton->setEnabled(!m_catalogReadOnly);
    m_selectionBar->setVisible(shown);
    m_selectionCount->setText(QStringLiteral("%1 selected").arg(ticked));
    m_selectionDelete->setEnabled(!m_catalogReadOnly);
}

void MediaManagerPage::updateDetail()
{
    // The row is looked up in the unfiltered table, so the pane stays open when a search or filter
    // hides the image from the list. An empty or outdated sha gives a negative row, and the pane
    // closes without entry() being called.
    const int row = m_table->rowOf(m_table->detailSha());
    const bool shown = !m_options.pickMode && row >= 0;
    if (shown) {
        const layout::MediaCatalogEntry &entry = m_table->entry(row);
        m_pane->setEntry(entry, m_table->usageOf(entry.contentSha256), m_catalogReadOnly);
    }
    m_paneArea->setVisible(shown);
}

} // namespace kelzo::media
