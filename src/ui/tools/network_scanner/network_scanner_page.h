#pragma once

// The page of route "/tools/network-scanner": what to sweep and how, the
// sweep's progress, the hosts found and their import. All logic lives in the
// page's NetworkScannerController; the page shows its state and forwards each
// action to it. It cannot be left while a scan or an import runs, or while
// hosts are marked, without being asked.
#include "ui/base/navigator.h"
#include "ui/widgets/page_scaffold.h"

#include <QVariantMap>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace kelzo {
class AppContext;
class SelectableChip;
class ToggleSwitch;
}

namespace kelzo::scanner {

class NetworkScannerController;
class ScanResultList;
struct NetworkScannerServices;

class NetworkScannerPage : public PageScaffold, public RoutePopGuard
{
    Q_OBJECT
public:
    static constexpr int kCompactWidth = 620;

    NetworkScannerPage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    // For tests: the controller's services chosen by the caller.
    NetworkScannerPage(AppContext &context, NetworkScannerServices services, QWidget *parent = nullptr);
    ~NetworkScannerPage() override;

    NetworkScannerController &controller() const { return *m_controller; }
    ScanResultList *results() const { return m_results; }
    bool compactConfig() const { return m_compact; }

    // The controller's services over the application context.
    static NetworkScannerServices servicesFor(AppContext &context);
    // "Probing subnet · 3/40 · 2 alive · 1m 15s" and the like.
    static QString phaseLabel(const NetworkScannerController &controller);
    static QString formatElapsed(qint64 seconds);

    bool allowsPop() const override;
    void popHeld(const QVariant &result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildConfigCard();
    QWidget *buildProgressCard();
    QWidget *buildToolbar();
    QWidget *buildActionBar();
    void render();
    void refillRange();
    void chooseProfile(int index);
    void confirmImport();
    void confirmClearAll();
    void askToLeave();
    void applyCompact();

    AppContext &m_context;
    std::unique_ptr<NetworkScannerController> m_controller;
    bool m_compact = false;
    bool m_rendering = false;
    bool m_asking = false;

    QScrollArea *m_scroll = nullptr;
    QLabel *m_intro = nullptr;
    QFrame *m_config = nullptr;
    QComboBox *m_profile = nullptr;
    QLabel *m_profileLabel = nullptr;
    SelectableChip *m_speed = nullptr;
    SelectableChip *m_depth = nullptr;
    QLabel *m_enrichLabel = nullptr;
    ToggleSwitch *m_enrich = nullptr;
    QLabel *m_tuningText = nullptr;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerHint = nullptr;
    QLabel *m_bannerKeys = nullptr;
    QLabel *m_bannerSources = nullptr;
    QLabel *m_reachability = nullptr;
    QLineEdit *m_startIp = nullptr;
    QLineEdit *m_endIp = nullptr;
    QLabel *m_startError = nullptr;
    QLabel *m_endError = nullptr;
    QPushButton *m_useWifi = nullptr;
    QFrame *m_progress = nullptr;
    QLabel *m_phaseIcon = nullptr;
    QLabel *m_phaseLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QList<QLabel *> m_chips;
    QFrame *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_waiting = nullptr;
    QWidget *m_toolbar = nullptr;
    QLabel *m_summary = nullptr;
    QList<SelectableChip *> m_filters;
    QPushButton *m_clearMarks = nullptr;
    QPushButton *m_clearStale = nullptr;
    QPushButton *m_clearAll = nullptr;
    ScanResultList *m_results = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_enrichNow = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_import = nullptr;
};

} // namespace kelzo::scanner
