#pragma once

// The first screen (route "/"): the user's devices in the user's order, with
// the way into the catalog, the demo home, the tools and the settings; the
// start screen when there are no devices; the first load and the automatic
// opening of the default device in single-device mode.
#include "core/data/device_item.h"
#include "ui/home/home_page_controller.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class AppContext;

class ProductListTile;

enum class HomeListGate { none, spinner, emptyState };

inline const QString kStorageFallbackBanner =
    QStringLiteral("Device storage unavailable — devices are in memory only and will not persist this session.");

// The rows of the home list; long press toggles the edit mode, in which each
// row has a drag handle that moves it.
class DeviceListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceListWidget(HomePageController *controller, QWidget *parent = nullptr);

    bool editMode() const { return m_editMode; }
    void toggleEditMode();
    // Rebuilds the rows from the controller, keeping the row of every id that stays.
    void redraw();
    // Moves the row at `from` to `to` (counted without it) and stores the new order.
    QCoro::Task<> dropRow(int from, int to);

    QList<ProductListTile *> rows() const;
    QWidget *dragHandle(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QWidget *frame = nullptr;
        QWidget *handle = nullptr;
        ProductListTile *tile = nullptr;
    };
    Row makeRow(const DeviceItem &record);
    int dropIndexAt(int y, int dragged) const;
    bool insideRow(const QWidget *widget) const;

    QPointer<HomePageController> m_controller;
    QWidget *m_content;
    QVBoxLayout *m_rowsLayout;
    QList<qint64> m_order;
    QHash<qint64, Row> m_rows;
    bool m_editMode = false;
    int m_dragging = -1;
    QTimer m_areaPress;
};

// The start screen without devices: logo, "Add Device", "Run Demo", "View Catalog".
class EmptyHomeWidget : public QWidget
{
    Q_OBJECT
public:
    EmptyHomeWidget(AppContext &context, HomePageController *controller, QWidget *parent = nullptr);

private:
    AppContext &m_context;
    QPointer<HomePageController> m_controller;
};

class MyHomePage : public PageScaffold
{
    Q_OBJECT
public:
    MyHomePage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    ~MyHomePage() override;

    HomePageController *controller() const { return m_controller; }
    HomeListGate listGate() const;
    bool initialLoadDone() const { return m_initialLoadDone; }
    bool obscuredForSingleDeviceEntry() const { return m_obscureHomeForSingleDeviceEntry; }
    DeviceListWidget *deviceList() const { return m_deviceList; }

    // The menu of the app bar, by entry label.
    void runMenuEntry(const QString &label);

private:
    AppContext &m_context;
    void onDeviceListChanged();
    void refreshDeviceList();
    void rebuild();
    QCoro::Task<> completeInitialHomeLoad();
    QCoro::Task<> tryAutoLaunchSingleDevice();
    QCoro::Task<> networkTest();
    QCoro::Task<> openRouteThenReload(QString route, bool refreshGuard);

    HomePageController *m_controller;
    bool m_autoLaunchAttempted = false;
    bool m_initialLoadDone = false;
    std::optional<QString> m_lastListSignature;
    bool m_obscureHomeForSingleDeviceEntry = false;
    bool m_autoLaunchAbandoned = false;

    QLabel *m_banner;
    QStackedLayout *m_views;
    QWidget *m_placeholder;
    QWidget *m_spinner;
    QWidget *m_emptyHolder;
    QWidget *m_listHolder;
    QPointer<EmptyHomeWidget> m_empty;
    QPointer<DeviceListWidget> m_deviceList;
    QToolButton *m_catalogButton;
    QToolButton *m_addButton;
};

} // namespace kelzo
