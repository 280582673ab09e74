#include "ui/demo/demo_home_page.h"

#include "core/devices/framework/family_descriptor.h"
#include "core/app/app_context.h"

#include "core/catalog/catalog_order.h"
#include "core/devices/framework/device_object.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/home/home_list.h"
#include "ui/base/navigator.h"
#include "ui/widgets/home_assets.h"
#include "ui/widgets/web_link_launcher.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/page_helpers.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

constexpr int kRowHeight = 82;
constexpr int kListMaxWidth = 1000;

} // namespace

HomePageDemoController::HomePageDemoController(AppContext &context, QWidget *page)
    : QObject(page), m_context(context), m_page(page)
{
}

const AppPaths &HomePageDemoController::paths() const
{
    return m_context.paths();
}

QCoro::Task<> HomePageDemoController::initDemo()
{
    QPointer<HomePageDemoController> self(this);
    qInfo().noquote() << "HomePageDemoController.initDemo()";
    co_await m_context.catalog().getAllProduct();
    if (!self)
        co_return;
    products = m_context.catalog().allProducts;
    QList<DeviceItem> samples = co_await m_context.devices().getAllDemoDevice(products);
    if (!self)
        co_return;
    sortDemoDevices(samples);
    demoDevices = samples;
    Q_EMIT updated({QStringLiteral("Main")});
}

QCoro::Task<> HomePageDemoController::onLogin(QWidget *context, DeviceItem record)
{
    currentDevice = record;
    if (kindOffers(record.kvId.get(), FamilyOffer::webLink)) {
        WebLinkLauncher::openDevice(m_context, context, record);
        co_return;
    }
    const std::optional<ProductItem> product = singleProductForKvId(products, record.kvId.get());
    if (!product) {
        qWarning().noquote() << "HomePageDemoController.onLogin: no single product for kvId=" + record.kvId.get();
        co_return;
    }
    if (Navigator *nav = Navigator::of(context))
        nav->pushNamed(product->mainActivity, {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                               {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr())}});
}

void HomePageDemoController::openMenu(const QString &kvId)
{
    getPdf(m_page, kvId);
}

DemoHomePage::DemoHomePage(AppContext &context, QWidget *parent)
    : PageScaffold(QStringLiteral("Demo Devices"), parent), m_context(context),
      m_controller(new HomePageDemoController(context, this))
{
    setObjectName(QStringLiteral("demoHomePage"));
    QToolButton *catalog = appBarButton(QStringLiteral("menu_book"), QStringLiteral("Catalog"), QStringLiteral("catalogButton"), this);
    connect(catalog, &QToolButton::clicked, this, &DemoHomePage::openCatalog);
    addAction(catalog);
    QToolButton *info = appBarButton(QStringLiteral("info"), QStringLiteral("About"), QStringLiteral("aboutButton"), this);
    connect(info, &QToolButton::clicked, this, [this] { openAboutDialog(m_context, this); });
    addAction(info);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("demoList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *centre = new QHBoxLayout(content);
    auto *column = new QWidget(content);
    column->setMaximumWidth(kListMaxWidth);
    m_rows = new QVBoxLayout(column);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    centre->addWidget(column);
    scroll->setWidget(content);
    setBody(scroll);

    connect(m_controller, &HomePageDemoController::updated, this, [this] { redraw(); });
    detachShown(this, m_controller->initDemo(), QStringLiteral("Loading the demo"));
}

void DemoHomePage::redraw()
{
    // Rows go later: the tapped row may still be handling its tap.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    const QList<DeviceItem> samples = m_controller->demoDevices;
    for (int i = 0; i < samples.size(); ++i) {
        auto *row = new ProductListTile(
            m_controller,
            [controller = QPointer<HomePageDemoController>(m_controller)](QWidget *context, DeviceItem record) -> QCoro::Task<> {
                if (controller)
                    co_await controller->onLogin(context, record);
            },
            [this](const DeviceItem &record) { onPressed(record); }, nullptr, samples.at(i));
        row->setObjectName(QStringLiteral("demo_device_%1").arg(i));
        row->setFixedHeight(row->isEmptyRow() ? 0 : kRowHeight);
        m_rows->addWidget(row);
    }
    m_rows->addSpacing(50);
    m_rows->addStretch(1);
    // Margins follow the window: 5 % at the sides, 2 % above and below.
    const QSize window = this->window() ? this->window()->size() : size();
    if (auto *centre = qobject_cast<QHBoxLayout *>(m_rows->parentWidget()->parentWidget()->layout()))
        centre->setContentsMargins(window.width() / 20, window.height() / 50, window.width() / 20, window.height() / 50);
}

void DemoHomePage::onPressed(const DeviceItem &record)
{
    const std::optional<ProductItem> product = singleProductForKvId(m_controller->products, record.kvId.get());
    if (!product)
        return;
    m_controller->openMenu(product->kvId);
}

void DemoHomePage::openCatalog()
{
    openCatalogDocument(m_context, this);
}

} // namespace kelzo
