#pragma once

// The first screen (route "/"): the user's devices in the user's order, with
// the way into the catalog, the demo home, the tools and the settings; the
// start screen when there are no devices; the first load and the automatic
// opening of the default device in single-device mode.
#include "core/data/device_item.h"
#include "ui/home/home_page_controller.h"
#include "ui/widgets/device_list_page.h"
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
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class AppContext;

class HomeDeviceModel;
class HomeDeviceView;

enum class HomeListGate { none, spinner, emptyState };

inline const QString kStorageFallbackBanner =
    QStringLiteral("Device storage unavailable — devices are in memory only and will not persist this session.");

// The home list: the title and one view whose rows are drawn from a model of
// the controller's records; long press toggles the edit mode, in which each
// row has a drag handle that moves it.
class DeviceListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceListWidget(HomePageController *controller, QWidget *parent = nullptr);

    bool editMode() const;
    void toggleEditMode();
    // Brings the rows to the controller's records in place.
    void redraw();
    // Moves the row at `from` to `to` (counted without it) and stores the new order.
    QCoro::Task<> dropRow(int from, int to);

    HomeDeviceView *view() const { return m_view; }
    HomeDeviceModel *model() const { return m_model; }

private:
    QPointer<HomePageController> m_controller;
    HomeDeviceModel *m_model;
    HomeDeviceView *m_view;
};

// The start screen without devices: logo, "Add Device", "Run Demo", "View Catalog".
class EmptyHomeWidget : public QWidget
{
    Q_OBJECT
public:
    EmptyHomeWidget(AppContext &context, HomePageController *controller, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppContext &m_context;
    QPointer<HomePageController> m_controller;
    bool m_paintMarked = false;
};

class MyHomePage : public PageScaffold, public DeviceListPage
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
    QCoro::Task<> reloadDeviceList() override;
    // Whether the page shows more than the progress of its first load.
    bool showsContent() const;

Q_SIGNALS:
    // The page left the progress of its first load for its content.
    void contentShown();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    AppContext &m_context;
    void onDeviceListChanged();
    void refreshDeviceList();
    void rebuild();
    void rebuildViews();
    QCoro::Task<> completeInitialHomeLoad();
    QCoro::Task<> tryAutoLaunchSingleDevice();
    QCoro::Task<> networkTest();
    QCoro::Task<> openRouteThenReload(QString route, bool refreshGuard);
    void showDamagedListFile();
    void buildAppBar();
    // Why the saved list is not what it was, over the views.
    QWidget *buildBanner(QWidget *body);
    QWidget *buildViews(QWidget *body);

    HomePageController *m_controller;
    bool m_autoLaunchAttempted = false;
    bool m_initialLoadDone = false;
    std::optional<QString> m_lastListSignature;
    bool m_obscureHomeForSingleDeviceEntry = false;
    bool m_autoLaunchAbandoned = false;

    QLabel *m_bannerBox;
    QLabel *m_banner;
    QPushButton *m_showDamagedFile;
    QToolButton *m_dismissBanner;
    // The damaged file the banner names, and the row that says its folder
    // could not be shown.
    QString m_shownDamagedFile;
    QWidget *m_openFailed;
    QLabel *m_openFailedText;
    QString m_openFailedPath;
    QStackedLayout *m_views;
    QWidget *m_placeholder;
    QWidget *m_spinner;
    QWidget *m_emptyHolder;
    QWidget *m_listHolder;
    QPointer<EmptyHomeWidget> m_empty;
    QPointer<DeviceListWidget> m_deviceList;
    QToolButton *m_catalogButton;
    QToolButton *m_addButton;
    bool m_contentShown = false;
};

} // namespace kelzo
