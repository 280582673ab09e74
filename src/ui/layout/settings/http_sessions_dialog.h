#pragma once

// "HTTP Sessions": the HTTP endpoints of a layout's commands, one card per
// "host:port" with its stored cookies (view, clear), its Basic credentials
// and its re-authentication macro; add, remove and clear all. After every
// change of the configurations the manager's configuration (never a
// password) is handed to `saveToLayout`, which stores it in the layout's
// "httpConnections"; without a layout nothing is stored.
#include "core/common/json.h"
#include "core/layout/exec/http/http_connection_manager.h"
#include "core/layout/model/layout_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QAbstractButton;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo::layout {

// A cookie value as the list shows it: the first 50 characters and "..." when longer.
QString shortCookieValue(const QString &value);

class HttpSessionsDialog : public QDialog
{
    Q_OBJECT
public:
    HttpSessionsDialog(HttpConnectionManager &manager, std::shared_ptr<const LayoutModel> layout,
                       std::function<void(Json)> saveToLayout, QWidget *parent = nullptr);

    // Cards are named by their "host:port" key.
    QStringList cardKeys() const;
    QWidget *card(const QString &key) const;
    // The named button ("viewCookies", "clearCookies", "editAuth", "editReauth",
    // "remove", "expand") of a card.
    QAbstractButton *cardButton(const QString &key, const QString &name) const;
    QToolButton *addButton() const { return m_add; }
    QPushButton *clearAllButton() const { return m_clearAll; }
    QPushButton *doneButton() const { return m_done; }

    void reload();

private:
    void addCard(const HttpConnectionStatus &status);
    // False, and the user told why, when the layout refused the write.
    bool saveToLayout();
    void openAdd();
    void openCookies(const QString &host, int port);
    void openBasicAuth(const QString &host, int port);
    void openReauth(const QString &host, int port);
    void confirmRemove(const QString &host, int port);
    void confirmClearAll();
    QString macroName(const std::optional<QString> &id) const;
    QCoro::Task<> applyBasicAuth(QString host, int port, std::optional<QString> user, std::optional<QString> password);

    QPointer<HttpConnectionManager> m_manager;
    std::shared_ptr<const LayoutModel> m_layout;
    std::function<void(Json)> m_saveToLayout;
    QSet<QString> m_expanded;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    QToolButton *m_add;
    QPushButton *m_clearAll;
    QPushButton *m_done;
};

} // namespace kelzo::layout
