#pragma once

// The demo home: the shipped sample records, opened without a login on their
// model's device page, which runs them offline. It only reads.
#include "core/data/device_item.h"
#include "core/data/product_item.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/product_list_tile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class QVBoxLayout;

namespace kelzo {

class AppContext;

class HomePageDemoController : public QObject, public DeviceRowController
{
    Q_OBJECT
public:
    // The sample list of the demo home `page`.
    HomePageDemoController(AppContext &context, QWidget *page);

    QList<DeviceItem> demoDevices;
    QList<ProductItem> products;
    DeviceItem currentDevice;

    // Loads the catalog and the sample records, in kvId number order.
    QCoro::Task<> initDemo() override;
    // Opens the sample's device page with no device object.
    QCoro::Task<> onLogin(QWidget *context, DeviceItem record);
    // The model's manual; nothing for a kind outside the maker's catalog.
    void openMenu(const QString &kvId);

    QList<ProductItem> allProducts() const override { return products; }
    const AppPaths &paths() const override;
    bool isHomeController() const override { return false; }

Q_SIGNALS:
    void updated(const QStringList &channels);

private:
    AppContext &m_context;
    QPointer<QWidget> m_page;
};

class DemoHomePage : public PageScaffold
{
    Q_OBJECT
public:
    explicit DemoHomePage(AppContext &context, QWidget *parent = nullptr);

    HomePageDemoController *controller() const { return m_controller; }
    // The "Details" action of a row.
    void onPressed(const DeviceItem &record);
    // Copies the shipped catalogue document and shows it.
    void openCatalog();

private:
    void redraw();

    AppContext &m_context;
    HomePageDemoController *m_controller;
    QVBoxLayout *m_rows;
};

} // namespace kelzo
