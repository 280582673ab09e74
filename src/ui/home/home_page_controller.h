#pragma once

// The home device list and what the user does with its records: open a
// device page after logging in, edit a record, add one through the catalog,
// open the demo home. One instance lives with the home page.
#include "core/devices/framework/login_switch.h"
#include "core/data/device_item.h"
#include "core/data/product_item.h"
#include "ui/widgets/product_list_tile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace kelzo {

class AppContext;

inline const QString kMainChannel = QStringLiteral("Main");
inline const QString kDeviceListChannel = QStringLiteral("MainDeviceList");

class HomePageController : public QObject, public DeviceRowController
{
    Q_OBJECT
public:
    // The list of the home page `page` of the application instance `context`.
    HomePageController(AppContext &context, QWidget *page);
    AppContext &context() const { return m_context; }
    ~HomePageController() override;

    QList<DeviceItem> homeDevices;
    QList<ProductItem> products;
    DeviceItem currentDevice;
    bool isOpening = false;
    LoginResult lastLogin;

    // Queues a reload behind every reload queued or running; completes when
    // it has ended. Never fails.
    QCoro::Task<> init();

    // Logs in (twice at most, 500 ms apart, under a "Connecting to ..." overlay
    // that lasts until the attempts end and offers Cancel) and opens
    // the record's device page; completes after that page closed, its record
    // was saved and the list reloaded. `context` is the widget that asked; the
    // flow stops quietly once it is gone or `stillActive` answers false.
    QCoro::Task<> openDeviceFromHome(QWidget *context, DeviceItem record, std::function<bool()> stillActive = {});
    // A tap on a row: ignored while an open is under way.
    QCoro::Task<> onLogin(QWidget *context, DeviceItem record);
    QCoro::Task<> onPressEdit(DeviceItem record);
    void onPressAdd();
    void setMode();
    void onPressDemo();

    // What the progress of an open says, for the first attempt (0) and the second.
    static QString connectingText(const QString &name, int attempt);

    // Tells the views to redraw.
    void update(const QStringList &channels);

    // DeviceRowController
    QList<ProductItem> allProducts() const override { return products; }
    const AppPaths &paths() const override;
    bool isHomeController() const override { return true; }
    QCoro::Task<bool> refreshOnlineStatus(DeviceItem record) override;

Q_SIGNALS:
    void updated(const QStringList &channels);

private:
    QCoro::Task<> initBody();
    QCoro::Task<> openDevicePage(QPointer<QWidget> context, std::function<bool()> stillActive, DeviceObjectPtr device);
    QCoro::Task<> editAndReload(QString route, QVariantMap arguments);
    QCoro::Task<> addAndReload();

    AppContext &m_context;
    QPointer<QWidget> m_page;
    struct LoadStep;
    std::shared_ptr<LoadStep> m_loadTail;
    // Counts the opens; a cancelled one is no longer the current one.
    quint64 m_openGeneration = 0;
};

} // namespace kelzo
