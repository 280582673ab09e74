#pragma once

// One row of the home device list or the demo list: the record's product
// picture and names, an online mark on home rows, open, edit and long press.
#include "core/data/device_item.h"
#include "core/data/product_item.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace kelzo {

class AppPaths;

// What a row needs of the list page that shows it.
class DeviceRowController
{
public:
    virtual ~DeviceRowController() = default;
    virtual QList<ProductItem> allProducts() const = 0;
    // Where the rows find the product pictures.
    virtual const AppPaths &paths() const = 0;
    // True for the home list, false for the demo list.
    virtual bool isHomeController() const = 0;
    // Home list: whether the device answers (a real reachability probe).
    virtual QCoro::Task<bool> refreshOnlineStatus(DeviceItem /*record*/) { co_return false; }
    // Demo list: reloads after a row was opened.
    virtual QCoro::Task<> initDemo() { co_return; }
};

// The product's picture as a row shows it, 80 px wide: a remote fitted into
// 80 x 48, anything else the top of the picture scaled to the width; a drawn
// stand-in when no picture is shipped.
QPixmap productRowPicture(const AppPaths &paths, const ProductItem &product, int height);

class ProductListTile : public QWidget
{
    Q_OBJECT
public:
    using OpenAction = std::function<QCoro::Task<>(QWidget *context, DeviceItem record)>;
    using EditAction = std::function<void(const DeviceItem &record)>;

    ProductListTile(DeviceRowController *controller, OpenAction open, EditAction edit,
                    std::function<void()> longPress, const DeviceItem &record, QWidget *parent = nullptr);

    // The single catalog product of the record's kvId, else nothing (logged).
    std::optional<ProductItem> lookupProduct() const;
    // Whether the online probe runs on the current route of the row's navigator.
    bool shouldPing() const;
    bool isOnlineMarkShown() const;
    bool isEmptyRow() const { return !m_product; }
    // Redraws for a (possibly changed) record; the probe restarts only when
    // its id, address or kvId changed.
    void setRecord(const DeviceItem &record);
    QString statusKey() const { return m_statusKey; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void onlineStatusKnown(bool online);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void onlineStatusFuture();
    QCoro::Task<> runStatusCheck(QString key);
    QCoro::Task<> openRow();

    DeviceRowController *m_controller;
    OpenAction m_open;
    EditAction m_edit;
    std::function<void()> m_longPress;
    DeviceItem m_record;
    std::optional<ProductItem> m_product;
    QString m_statusKey;
    bool m_online = false;
    bool m_longPressed = false;
    QTimer m_pressTimer;
    QLabel *m_picture = nullptr;
    QLabel *m_onlineMark = nullptr;
};

} // namespace kelzo
