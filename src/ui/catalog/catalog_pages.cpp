/*
 * Leads the user from the product categories to a list of models, and from there to the page that
 * adds a model or to its manual. One controller, a child of the category page, loads the catalog,
 * holds the products of the chosen category and does the navigation. Choosing a category fills
 * that list and then opens the model page, which gets the same controller through the route
 * arguments. Redraws are asked for by name through the controller's signal: the category page
 * answers to "Category", the model page to "Main". Both pages rebuild their whole grid on a
 * redraw, and their rows and cards call back into the controller.
 */
#include "ui/catalog/catalog_pages.h"

#include "core/app/app_context.h"
#include "core/data/asset_files.h"
#include "core/catalog/catalog_order.h"
#include "core/data/product_data.h"
#include "core/home/home_list.h"
#include "platform/app_paths.h"
#include "ui/base/control_pages.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/custom_card.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/pdf_view_page.h"
#include "ui/widgets/permissions.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo {

namespace {

// The model list page serves the visit of the category page that opened it.
const QString kControllerArgument = QStringLiteral("controller");

QString productText(const ProductItem &p)
{
    return QStringLiteral("ProductItem(id: %1, modelName: %2, kvId: %3, category: %4)")
        .arg(p.id)
        .arg(p.modelName, p.kvId, p.category);
}

// Judged by the window, not the page, so the page's own size during layout does not matter. A
// square window counts as portrait.
bool isLandscape(const QWidget *page)
{
    const QWidget *window = page->window();
    return window->width() > window->height();
}

// The scroll area takes ownership of the content and stretches it to its own width. With no
// horizontal bar, content whose minimum width is larger is cut off at the side.
QScrollArea *pageScroll(QWidget *parent, QWidget *content)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Empties the grid for a redraw. takeAt() hands over the layout item, and deleting that does not
// delete the widget in it, so the two are disposed of separately.
void clearGrid(QGridLayout *grid)
{
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater() waits for the event loop; hiding keeps the old widget from showing
            // among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Column stretches outlive the items, and a grid does not forget its columns. After a change
    // from three columns to one, the two empty ones would still claim a third of the width each.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnStretch(c, 0);
}

} // namespace

// ---- controller ----

ProductListController::ProductListController(AppContext &context, QWidget *page)
    : QObject(page), m_context(context), m_page(page)
{
    // The task starts running at once, so with a loaded catalog init() finishes inside this
    // constructor, before a page can connect to updated().
    detachShown(page, init(), QStringLiteral("Loading the products"));
}

ProductListController::~ProductListController() = default;

void ProductListController::update(const QStringList &viewNames)
{
    Q_EMIT updated(viewNames);
}

// Fills the controller's lists, loading the catalog first if either of its lists is empty. No
// check follows the load: with lists still empty the update goes out all the same and the page
// draws no cards.
QCoro::Task<> ProductListController::init()
{
    // The page, and this controller with it, can be closed during the load. Members may be touched
    // after the co_await only while this pointer holds.
    QPointer<ProductListController> self(this);
    qInfo().noquote() << "ProductListController.init()";
    ProductData &catalog = m_context.catalog();
    if (catalog.allProducts.isEmpty() || catalog.allCategory.isEmpty()) {
        co_await catalog.getAllProduct();
        if (!self)
            co_return;
    }
    catalogProducts = catalog.allProducts;
    catalogCategories = catalog.allCategory;
    sortProductsByKvIdNumber(catalogProducts);
    update({QStringLiteral("Category")});
}

// The index counts into catalogCategories, in the order the cards were drawn; one out of range is
// ignored.
void ProductListController::selectCategory(int index)
{
    if (index < 0 || index >= catalogCategories.size())
        return;
    selectedCategory = catalogCategories.at(index).title;
    qInfo().noquote() << selectedCategory;
    // Must be set before the page is pushed: the model page reads shownProducts in its
    // constructor.
    shownProducts = categoryProducts(catalogProducts, selectedCategory);
    // The pointer travels as a plain QObject * because the model page reads that exact type from
    // the variant and casts it back.
    if (Navigator *nav = Navigator::of(m_page))
        nav->pushNamed(QStringLiteral("/ProductListPage"),
                       {{kControllerArgument, QVariant::fromValue(static_cast<QObject *>(this))}});
}

// Looks the product up again by its kvId and works on the entry found, not on the one given.
// Without a single match it logs a warning and opens nothing.
void ProductListController::selectProduct(const ProductItem &given)
{
    const std::optional<ProductItem> product = singleProductForKvId(catalogProducts, given.kvId);
    if (!product) {
        qWarning().noquote() << "ProductListController.selectProduct: no single catalog entry for kvId=" + given.kvId;
        return;
    }
    const DeviceItem record = newRecordFor(*product);
    // The catalog's password flag decides whether the page asks for credentials.
    const QVariantMap arguments{{QStringLiteral("item"), QVariant::fromValue(record)},
                                {QStringLiteral("product"), QVariant::fromValue(*product)},
                                {QStringLiteral("mode"), QStringLiteral("add")},
                                {QStringLiteral("hasPass"), product->haspass}};
    // The route is the product's own addActivity, so the catalog data decides which page adds the
    // model.
    if (Navigator *nav = Navigator::of(m_page))
        nav->pushNamed(product->addActivity, arguments);
}

// Opens the PDF manual of a model. False means that nothing was opened, and the calling row then
// tells the user so.
bool ProductListController::openMenu(const QString &kvId, const QString &modelName)
{
    // Comes first because kvId becomes part of the asset path and the file name below; 1234 would
    // give source/pdf/1234.pdf and 1234.pdf.
    if (!isMakerModel(kvId) || !isManualId(kvId))
        return false;
    const std::optional<QString> path =
        fromAsset(m_context.paths(), QStringLiteral("source/pdf/") + kvId + QStringLiteral(".pdf"), kvId + QStringLiteral(".pdf"));
    if (!path)
        return false;
    Navigator *nav = Navigator::of(m_page);
    if (!nav)
        return false;
    nav->push(new MyPDFView(m_context, *path, modelName), QStringLiteral("/pdf"));
    return true;
}

// ---- category page ----

CategoryPage::CategoryPage(AppContext &context, const QVariantMap &, QWidget *parent)
    : PageScaffold(QStringLiteral("Select Category"), parent), m_context(context), m_controller(new ProductListController(context, this))
{
    setObjectName(QStringLiteral("categoryPage"));
    // Every visit of the catalog starts in ascending kvId order.
    m_controller->sortActive = false;
    m_controller->sortType = kSortByKelzoId;
    m_controller->sortVert = kSortAscending;

    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("categoryCards"));
    m_grid = new QGridLayout(m_cards);
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_grid->setSpacing(12);
    m_scroll = pageScroll(this, m_cards);
    setBody(m_scroll);
    connect(m_controller, &ProductListController::updated, this, [this](const QStringList &views) {
        if (views.contains(QStringLiteral("Category")))
            redraw();
    });
    // Needed besides the signal: when the catalog was already loaded, the controller sent its
    // update before the connection above existed.
    redraw();
}

void CategoryPage::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
    const bool landscape = isLandscape(this);
    // One number holds height and orientation: 800 is a landscape window 800 high, -800 a portrait
    // one. A change of width alone redraws only in landscape, and only when another number of
    // columns fits.
    const int key = landscape ? window()->height() : -window()->height();
    if (key != m_layoutKey || (landscape && columnsFitting(m_cardWidth) != m_columns))
        redraw();
}

// How many cards of this width fit side by side, from 1 to 3. Call it only once the grid and the
// scroll area exist.
int CategoryPage::columnsFitting(int cardWidth) const
{
    const QMargins margins = m_grid->contentsMargins();
    // The scroll bar's room is kept: the cards of a landscape screen are
    // taller than a third of it.
    const int room = m_scroll->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll)
                     - margins.left() - margins.right();
    // n cards need only n - 1 gaps, so one gap is added to the room as well. With 960 of room and
    // gaps of 12, cards 300 wide give 972 / 312 = 3 columns, cards 320 wide 972 / 332 = 2. The
    // lower bound of 1 keeps the divisor above zero.
    const int spacing = m_grid->horizontalSpacing();
    return std::clamp((room + spacing) / std::max(1, cardWidth + spacing), 1, 3);
}

// Builds the cards, measures them, and only then places them, since the number of columns depends
// on the widest card.
void CategoryPage::redraw()
{
    const bool landscape = isLandscape(this);
    const int screenHeight = window()->height();
    m_layoutKey = landscape ? screenHeight : -screenHeight;
    clearGrid(m_grid);
    // Landscape cards take two thirds of the window's height, at most 300: 420 gives 280, 900
    // gives 300. Portrait cards take a quarter, at least 150: 800 gives 200, 500 gives 150.
    const int cellHeight = landscape ? qMin(300, screenHeight * 2 / 3) : qMax(150, screenHeight / 4);
    QList<CustomCard *> cards;
    m_cardWidth = 0;
    for (int i = 0; i < m_controller->catalogCategories.size(); ++i) {
        // The card's callback holds a guarded pointer, so a tap after the controller is gone does
        // nothing.
        QPointer<ProductListController> controller = m_controller;
        auto *card = new CustomCard(m_context.paths(), m_controller->catalogCategories.at(i), [controller, i] {
            if (controller)
                controller->selectCategory(i);
        });
        card->setFixedHeight(cellHeight);
        // The columns share the width equally, so the widest card sets the width that all of them
        // need.
        m_cardWidth = std::max(m_cardWidth, card->minimumSizeHint().width());
        cards << card;
    }
    // Three columns where three whole cards fit beside each other, fewer
    // where they do not.
    m_columns = landscape ? columnsFitting(m_cardWidth) : 1;
    for (int i = 0; i < cards.size(); ++i)
        m_grid->addWidget(cards.at(i), i / m_columns, i % m_columns);
    for (int c = 0; c < m_columns; ++c)
        m_grid->setColumnStretch(c, 1);
    m_grid->setRowStretch(m_grid->rowCount(), 1);
}

// ---- model row ----

bool ProductRow::hasProductManual(const AppPaths &paths, const QString &kvId)
{
    return isMakerModel(kvId) && manualShips(paths, kvId);
}

ProductRow::ProductRow(const AppPaths &paths, const ProductItem &product, ProductListController *controller,
                       QWidget *parent)
    : QWidget(parent), m_paths(paths), m_product(product), m_controller(controller)
{
    setObjectName(QStringLiteral("productRow_") + product.kvId);
    // Has to come before the labels: the line limit of the display name reads height(), which is
    // 120 from here on.
    setFixedHeight(120);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(product.modelName.isEmpty() ? product.displayName : product.modelName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(12);
    // Stays empty here; resizeEvent() sets the picture, because its box depends on the row's
    // width.
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("productPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    row->addWidget(m_picture);

    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 10, 0, 10);
    text->setSpacing(4);
    text->addStretch(1);
    // Other products have no line with model name and KV number; their display name stands alone.
    if (isMakerModel(product.kvId)) {
        auto *first = new QHBoxLayout;
        auto *model = new QLabel(product.modelName, this);
        model->setObjectName(QStringLiteral("modelName"));
        setTextRole(model, TextRole::titleMedium);
        auto *kv = new QLabel(QStringLiteral("KV-") + product.kvId, this);
        kv->setObjectName(QStringLiteral("kvLabel"));
        setTextRole(kv, TextRole::caption);
        first->addWidget(model, 1);
        first->addWidget(kv, 0, Qt::AlignRight);
        text->addLayout(first);
    }
    m_display = new QLabel(product.displayName, this);
    m_display->setObjectName(QStringLiteral("displayName"));
    m_display->setWordWrap(true);
    setTextRole(m_display, TextRole::secondary);
    // Three lines in a row higher than 100, else two.
    m_display->setMaximumHeight(m_display->fontMetrics().lineSpacing() * (height() > 100 ? 3 : 2) + 2);
    text->addWidget(m_display);
    // Said before the model is added, not only once its page fails to open.
    if (!hasControlPage(product)) {
        // The row cannot grow for the note. At a line spacing of 16 the name's limit drops from 3
        // * 16 + 2 = 50 to 34.
        auto *note = new QLabel(kNoControlPageText, this);
        note->setObjectName(QStringLiteral("noControlPage"));
        note->setWordWrap(true);
        // The name gives up its third line to the note.
        m_display->setMaximumHeight(m_display->fontMetrics().lineSpacing() * 2 + 2);
        setTextRole(note, TextRole::note);
        text->addWidget(note);
    }
    text->addStretch(1);
    row->addLayout(text, 1);

    // Only where a manual ships: a button that can only say there is none is a dead end.
    if (hasProductManual(paths, product.kvId)) {
        auto *manual = new QToolButton(this);
        manual->setObjectName(QStringLiteral("manualButton"));
        manual->setIcon(materialIcon(QStringLiteral("description"), QColor(255, 255, 255, 204)));
        manual->setIconSize(QSize(26, 26));
        manual->setAutoRaise(true);
        manual->setToolTip(QStringLiteral("Manual"));
        // The button takes its own mouse presses, so a click on it does not also select the row.
        connect(manual, &QToolButton::clicked, this, [this] {
            if (m_controller && !m_controller->openMenu(m_product.kvId, m_product.modelName))
                showNSnackbar(this, kNoManualText);
        });
        row->addWidget(manual);
    }
}

void ProductRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picture box takes at most 30 % of the row: a whole 3:4 picture for a
    // remote, with 10 above and below; a filled 16:9 frame for the rest.
    const bool remote = m_product.category == QLatin1String("Remote");
    // In a row 400 wide and 120 high the width limit is 120: a remote gets a box of 75 x 100,
    // another product one of 120 x 67. A very narrow row still allows 40.
    const int width = qMax(40, int(this->width() * 0.3));
    QSize box = remote ? QSize(qMin(width, (height() - 20) * 3 / 4), height() - 20)
                       : QSize(width, qMin(height(), width * 9 / 16));
    // Skips making the same picture again when the resize leaves the box as it was.
    if (m_picture->size() == box && !m_picture->pixmap().isNull())
        return;
    m_picture->setFixedSize(box);
    m_picture->setPixmap(catalogPicture(m_paths, m_product.image, box, remote ? QStringLiteral("settings_remote") : QStringLiteral("dns")));
    // Applies the label's new size now instead of at the next layout request.
    layout()->activate();
}

void ProductRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor fill = colorScheme().primaryContainer;
    p.fillPath(path, m_pressed ? fill.lighter(150) : fill);
}

// Only marks the row as pressed; the choice is made on release, so the user can still back out by
// moving off the row.
void ProductRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void ProductRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before m_pressed is cleared. A release outside the row, or of another button, is no tap
    // but still removes the pressed shade.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (!tapped || !m_controller)
        return;
    qInfo().noquote() << productText(m_product);
    m_controller->selectProduct(m_product);
}

void ProductRow::keyPressEvent(QKeyEvent *event)
{
    // Enter or Space on the focused row adds the model, as a tap does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_controller) {
        m_controller->selectProduct(m_product);
        return;
    }
    // Other keys go on to the base class, and so do Enter and Space when there is no controller.
    QWidget::keyPressEvent(event);
}

// ---- model list page ----

ProductListPage::ProductListPage(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : PageScaffold(QStringLiteral("Select Model"), parent), m_context(context),
      m_controller(qobject_cast<ProductListController *>(arguments.value(kControllerArgument).value<QObject *>()))
{
    setObjectName(QStringLiteral("productListPage"));
    // Null when the argument is missing or holds another type; the page then has neither a sort
    // control nor rows.
    if (m_controller) {
        m_sort = new SortListview(m_controller, this);
        addAction(m_sort);
        // The controller belongs to the category page and can outlive this one; with this page as
        // context the connection ends when the page does.
        connect(m_controller, &ProductListController::updated, this, [this](const QStringList &views) {
            if (views.contains(QStringLiteral("Main"))) {
                m_sort->refreshLook();
                redraw();
            }
        });
    }
    m_cells = new QWidget;
    m_cells->setObjectName(QStringLiteral("productRows"));
    m_grid = new QGridLayout(m_cells);
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_grid->setSpacing(10);
    setBody(pageScroll(this, m_cells));
    redraw();
    detachShown(this, askForNetwork(), QStringLiteral("Asking for network access"));
}

// Runs on each opening of the page. Whatever the answer, the rows are redrawn at the end; a
// refusal only adds a message.
QCoro::Task<> ProductListPage::askForNetwork()
{
    // The page may be closed while the question is open, so it is checked again before each use
    // below.
    QPointer<ProductListPage> self(this);
    const QString answer = co_await triggerLocalNetworkPermission();
    if (answer == QLatin1String("success"))
        qInfo().noquote() << "Local network connected";
    else if (self)
        showPermissionSnackBar(kNetworkAccessNeeded, this);
    if (self && m_controller)
        m_controller->update({QStringLiteral("Main")});
}

// Only a turn between portrait and landscape changes the number of columns. For other sizes the
// stretches widen the rows, which fit their pictures themselves.
void ProductListPage::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
    if ((isLandscape(this) ? 1 : 0) != m_layoutKey)
        redraw();
}

void ProductListPage::redraw()
{
    const bool landscape = isLandscape(this);
    m_layoutKey = landscape ? 1 : 0;
    // Done before the controller is checked, so without one the page ends up empty rather than
    // with old rows.
    clearGrid(m_grid);
    if (!m_controller)
        return;
    const int columns = landscape ? 3 : 1;
    const QList<ProductItem> shown = m_controller->shownProducts;
    // Fills row by row: in landscape the fifth product (i = 4) lands in row 1, column 1, counted
    // from 0.
    for (int i = 0; i < shown.size(); ++i)
        m_grid->addWidget(new ProductRow(m_context.paths(), shown.at(i), m_controller), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
    m_grid->setRowStretch(m_grid->rowCount(), 1);
}

// The rows in the order they were added, which is that of shownProducts at the last redraw. Rows
// waiting for deletion are not among them, as clearGrid() has already taken them out of the grid.
QList<ProductRow *> ProductListPage::rows() const
{
    QList<ProductRow *> list;
    for (int i = 0; i < m_grid->count(); ++i)
        if (auto *row = qobject_cast<ProductRow *>(m_grid->itemAt(i)->widget()))
            list.append(row);
    return list;
}

} // namespace kelzo
