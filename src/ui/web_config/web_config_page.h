#pragma once

// The screen that runs the web configuration server for the user (client
// "ui"), shows where browsers reach it, stores the credentials they must
// give, and renders the server's home page while it is open.
#include "core/data/device_item.h"
#include "core/data/product_item.h"
#include "ui/base/navigator.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo {

class AppContext;

struct WebConfigPageState {
    std::optional<QString> statusText;
    QString renderedPage;
    QList<DeviceItem> devices;
    QList<ProductItem> products;
    QString htmlTemplate;
};

class WebConfigPage : public PageScaffold, public RoutePopGuard
{
    Q_OBJECT
public:
    static inline const QString kTemplateAsset = QStringLiteral("source/html/config/defaultConfigPage.html");

    explicit WebConfigPage(AppContext &context, quint16 port = 8080, QWidget *parent = nullptr);
    ~WebConfigPage() override;

    const WebConfigPageState &state() const { return m_state; }

    QCoro::Task<bool> _startServer();
    // True when the server really stopped.
    QCoro::Task<bool> _stopServer();
    QString updateHomePage();
    // Back navigation: stops the server when it runs.
    void leave();

    bool allowsPop() const override { return true; }
    void popHeld(const QVariant &) override {}
    // However the route is left (back control, Escape, Alt+Left, the mouse's back button).
    void routeLeft(const QVariant &) override { leave(); }

    // Where a browser reaches a server listening on every IPv4 address: one
    // URL per non-loopback address of this machine, else the loopback one.
    QStringList browserUrls(quint16 port) const;

    static QString builtInTemplate();
    static QString renderHomePage(const QString &htmlTemplate, const QList<DeviceItem> &devices,
                                  const QList<ProductItem> &products, const QSizeF &windowSize);

private:
    AppContext &m_context;
    void refreshLists();
    void loadTemplateAsset();
    void rebuild();
    void saveCredentials();
    QString shownStatus() const;

    quint16 m_port;
    WebConfigPageState m_state;
    QPushButton *m_serverButton = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_saveCredentials = nullptr;
    QLabel *m_credentialsNote = nullptr;
    QLabel *m_setupHint = nullptr;
};

} // namespace kelzo
