/*
 * Shows one device record as a row, with a picture, two lines of text and sometimes a button,
 * joined with its product from the controller's catalog. build() makes the child widgets afresh
 * for each record and then asks for the online state, which a coroutine fetches and reports later.
 * Whether the controller is the home one decides the texts, the button and the online mark. A
 * short left click opens the row and a long press runs its own callback.
 */
#include "ui/widgets/product_list_tile.h"

#include "core/data/asset_files.h"
#include "platform/app_paths.h"
#include "ui/base/control_pages.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

constexpr int kPictureWidth = 80;
constexpr int kMinHeight = 64;
constexpr int kLongPress_ms = 500;

// An unset field reads as an empty string, so callers need no test of their own before get().
QString field(const RequiredField<QString> &f)
{
    return f.isSet() ? f.get() : QString();
}

// A KV ID that is a whole number of 0 or more gives a catalog name, so "12" becomes "KV-12". For
// "-1", "abc" or an unset ID the model name is returned.
QString rightName(const DeviceItem &record, const ProductItem &product)
{
    bool ok = false;
    const qlonglong id = field(record.kvId).toLongLong(&ok);
    return ok && id >= 0 ? QStringLiteral("KV-") + field(record.kvId) : product.modelName;
}

} // namespace

// Does not fail on a missing picture: it draws a rounded panel with an icon chosen by category.
// Shipped pictures are scaled to the row, remotes by another rule than the rest.
QPixmap productRowPicture(const AppPaths &paths, const ProductItem &product, int height)
{
    QPixmap image(paths.dataFile(product.image));
    if (image.isNull()) {
        // A neat stand-in when no picture is shipped: the category's initial.
        image = QPixmap(kPictureWidth, height);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colorScheme().surfaceContainer);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(4, 4, kPictureWidth - 8, height - 8), 6, 6);
        p.setPen(QColor(255, 255, 255, 160));
        // Centers the 28 pixel icon: at a height of 64 it is drawn at (26, 18).
        p.drawPixmap((kPictureWidth - 28) / 2, (height - 28) / 2,
                     materialIconPixmap(product.category == QStringLiteral("Remote") ? QStringLiteral("settings_remote")
                                                                                       : QStringLiteral("dns"),
                                        28, QColor(255, 255, 255, 160)));
        return image;
    }
    // A remote is shown whole, fitted into 80 by 48, while other products fill the width and may
    // lose their lower part.
    if (product.category == QStringLiteral("Remote"))
        return image.scaled(kPictureWidth, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QPixmap wide = image.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
    // A picture of 160 by 200 is first scaled to 80 by 100, and at a height of 64 its top 64 rows
    // are kept. The minimum avoids empty rows below a flatter picture.
    return wide.copy(0, 0, kPictureWidth, qMin(height, wide.height()));
}

ProductListTile::ProductListTile(DeviceRowController *controller, OpenAction open, EditAction edit,
                                 std::function<void()> longPress, const DeviceItem &record, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_open(std::move(open)), m_edit(std::move(edit)),
      m_longPress(std::move(longPress)), m_record(record)
{
    setObjectName(QStringLiteral("productListTile"));
    m_pressTimer.setSingleShot(true);
    m_pressTimer.setInterval(kLongPress_ms);
    // The flag is set before the callback runs, so the release that follows does not also open the
    // row.
    connect(&m_pressTimer, &QTimer::timeout, this, [this] {
        if (m_longPress) {
            m_longPressed = true;
            m_longPress();
        }
    });
    build();
}

// Gives a product only when exactly one catalog entry has the record's KV ID. Two entries with the
// same ID count as not found, like none at all. An empty catalog gives nothing too, but without
// the warning.
std::optional<ProductItem> ProductListTile::lookupProduct() const
{
    const QList<ProductItem> products = m_controller->allProducts();
    if (products.isEmpty())
        return std::nullopt;
    std::optional<ProductItem> found;
    int matches = 0;
    for (const ProductItem &p : products) {
        if (p.kvId == field(m_record.kvId)) {
            found = p;
            ++matches;
        }
    }
    if (matches != 1) {
        qWarning().noquote() << "ProductListTile: Product not found for KV ID: " + field(m_record.kvId);
        return std::nullopt;
    }
    return found;
}

// Online checks are started only from the home route, or when there is no navigator or route name
// to go by.
bool ProductListTile::shouldPing() const
{
    Navigator *nav = Navigator::of(this);
    const QString route = nav ? nav->topRouteName() : QString();
    return route.isEmpty() || route == QStringLiteral("/") || route == QStringLiteral("/home");
}

// The widgets are rebuilt, but m_online and m_statusKey live on, so a record with the same
// identity keeps its known state.
void ProductListTile::setRecord(const DeviceItem &record)
{
    m_record = record;
    build();
}

// Runs at construction and for each new record, so it first has to undo what the last run left
// behind.
void ProductListTile::build()
{
    // Direct children are enough, since nested widgets such as the online mark go with their
    // parents. The old layout must go as well, because a widget accepts no second one, and the two
    // pointers are cleared because their labels are gone.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    m_picture = nullptr;
    m_onlineMark = nullptr;
    m_product = lookupProduct();
    if (!m_product) {
        // A record without a product collapses to no height instead of showing a partial row.
        setFixedHeight(0);
        return;
    }
    // Both limits are set again because an earlier run without a product may have fixed them at 0.
    setMinimumHeight(kMinHeight);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const bool home = m_controller->isHomeController();
    const ProductItem &product = *m_product;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("productPicture"));
    m_picture->setFixedWidth(kPictureWidth);
    m_picture->setPixmap(productRowPicture(m_controller->paths(), product, kMinHeight));
    m_picture->setAlignment(Qt::AlignCenter);
    row->addWidget(m_picture);
    if (home) {
        // A child of the picture and in no layout, so it lies over the lower left corner, at y =
        // 44 in a 64 pixel row. It starts with the last known state.
        m_onlineMark = new QLabel(m_picture);
        m_onlineMark->setObjectName(QStringLiteral("onlineMark"));
        m_onlineMark->setPixmap(materialIconPixmap(QStringLiteral("link"), 20, QColor(0x4C, 0xAF, 0x50)));
        m_onlineMark->setFixedSize(20, 20);
        m_onlineMark->move(0, kMinHeight - 20);
        m_onlineMark->setVisible(m_online);
    }

    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 6, 0, 6);
    auto *first = new QHBoxLayout;
    auto *model = new QLabel(product.modelName, this);
    model->setObjectName(QStringLiteral("modelName"));
    model->setWordWrap(true);
    setTextRole(model, TextRole::caption);
    // A home row names the model once (on the left) and gives the address on
    // the right; a demo row has no address of its own to show, and gives the
    // catalog number only where the model name does not already say it.
    const QString catalogName = rightName(m_record, product);
    // In a demo row a KV ID of "12" shows "KV-12"; when rightName falls back to the model name,
    // the label stays empty.
    auto *right = new QLabel(home ? field(m_record.ipaddr) : catalogName == product.modelName ? QString() : catalogName, this);
    right->setObjectName(home ? QStringLiteral("addressLabel") : QStringLiteral("kvName"));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->setWordWrap(true);
    first->addWidget(model, 3);
    first->addWidget(right, 2);
    auto *second = new QLabel(home ? field(m_record.tag) : product.displayName, this);
    second->setObjectName(QStringLiteral("secondLine"));
    second->setWordWrap(true);
    setTextRole(second, TextRole::body);
    text->addLayout(first);
    text->addWidget(second);
    if (!hasControlPage(product)) {
        auto *note = new QLabel(kNoControlPageText, this);
        note->setObjectName(QStringLiteral("noControlPage"));
        note->setWordWrap(true);
        setTextRole(note, TextRole::note);
        text->addWidget(note);
    }
    row->addLayout(text, 1);

    // A demo row's button opens the model's manual: none where no manual ships.
    if (!home && !manualShips(m_controller->paths(), product.kvId)) {
        onlineStatusFuture();
        return;
    }
    auto *trailing = new QToolButton(this);
    trailing->setObjectName(QStringLiteral("trailingButton"));
    trailing->setFixedWidth(64);
    trailing->setAutoRaise(true);
    trailing->setIconSize(QSize(24, 24));
    trailing->setIcon(materialIcon(home ? QStringLiteral("edit_note") : QStringLiteral("article"), QColor(255, 255, 255, 204)));
    trailing->setToolTip(home ? QStringLiteral("Edit device") : QStringLiteral("Details"));
    connect(trailing, &QToolButton::clicked, this, [this] {
        if (m_edit)
            m_edit(m_record);
    });
    row->addWidget(trailing);
    onlineStatusFuture();
}

// Starts a check when the record's identity has changed since the last call. A rebuild with the
// same ID, address and KV ID reuses the known result and sends no new request.
void ProductListTile::onlineStatusFuture()
{
    if (!m_controller->isHomeController())
        return;
    // An unset ID counts as -1. The two texts go in with a single arg call, so a percent sign in
    // one is not taken for a placeholder.
    const QString key = QStringLiteral("%1|%2|%3")
                            .arg(m_record.id.isSet() ? m_record.id.get() : -1)
                            .arg(field(m_record.ipaddr), field(m_record.kvId));
    if (key == m_statusKey) {
        if (m_onlineMark)
            m_onlineMark->setVisible(m_online);
        return;
    }
    // Changing the key also makes a check that is still running stale; runStatusCheck compares
    // keys before it stores a result.
    m_statusKey = key;
    m_online = false;
    if (shouldPing())
        detach(runStatusCheck(key), QStringLiteral("Checking whether the device is online"));
}

// The key is taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> ProductListTile::runStatusCheck(QString key)
{
    QPointer<ProductListTile> self(this);
    const bool online = co_await m_controller->refreshOnlineStatus(m_record);
    // During the wait the tile may have been destroyed or given another record. The pointer is
    // tested first, since reading m_statusKey needs a living tile.
    if (!self || key != m_statusKey)
        co_return;
    m_online = online;
    // Tested again because a rebuild during the wait may have replaced the mark or left the row
    // without one.
    if (m_onlineMark)
        m_onlineMark->setVisible(online);
    Q_EMIT onlineStatusKnown(online);
}

bool ProductListTile::isOnlineMarkShown() const
{
    // isHidden looks at the mark's own flag, so the answer holds even while the window is not on
    // screen.
    return m_onlineMark && !m_onlineMark->isHidden();
}

QSize ProductListTile::sizeHint() const
{
    return m_product ? QSize(360, kMinHeight) : QSize(0, 0);
}

// Starts the long-press clock and forgets the last long press; other buttons do neither.
void ProductListTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_longPressed = false;
        m_pressTimer.start();
    }
    QWidget::mousePressEvent(event);
}

void ProductListTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before stop(), which would make it false. A release after 300 ms still finds the timer
    // active and opens the row; after 600 ms it has fired and the row stays closed, with or
    // without a long-press callback. A release outside the row does not open it either.
    const bool wasPending = m_pressTimer.isActive();
    m_pressTimer.stop();
    if (event->button() == Qt::LeftButton && !m_longPressed && wasPending && rect().contains(event->position().toPoint()))
        detachShown(this, openRow(), QStringLiteral("Opening the device"));
    QWidget::mouseReleaseEvent(event);
}

// The wait lasts as long as the opened page does, and the tile may be gone by then. The controller
// and the demo flag are therefore copied to locals first, and members are not read afterwards.
QCoro::Task<> ProductListTile::openRow()
{
    if (!m_product || !m_open)
        co_return;
    QPointer<ProductListTile> self(this);
    DeviceRowController *controller = m_controller;
    const bool demo = !controller->isHomeController();
    co_await m_open(this, m_record);
    // A demo row has its controller set up the demo again after the visit, provided that the tile
    // still exists.
    if (demo && self)
        co_await controller->initDemo();
}

// The background is painted here, so a row without a product draws nothing.
void ProductListTile::paintEvent(QPaintEvent *)
{
    if (!m_product)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, colorScheme().primaryContainer);
}

} // namespace kelzo
