#pragma once

// The agent server part of App Settings: on and off, port, Basic login, the
// addresses it listens on and its status. It edits the stored listen
// settings and starts or stops the listeners of the application context.
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kelzo {

class AppContext;

class McpSettingsSection : public QWidget
{
    Q_OBJECT
public:
    explicit McpSettingsSection(AppContext &context, QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool enabled() const { return m_enabled; }
    int port() const { return m_port; }
    bool bindAll() const { return m_bindAll; }
    QStringList bindHosts() const { return m_bindHosts; }
    QString statusText() const;
    // The chip addresses: the machine's and the chosen ones, sorted as text.
    QStringList chipHosts() const;

    // The addresses the copy menu offers: the chosen ones (present first), or
    // the machine's without loopback unless loopback is all there is.
    QStringList copyHostChoices() const;
    // The typed port when it is one, else the saved one.
    int effectivePort() const;
    QString endpointUrlForHost(const QString &host) const;
    QString basicAuthHeaderValue() const;
    // The MCP client configuration for the address, as the copy puts it on
    // the clipboard.
    QString clientConfigSnippet(const QString &host) const;
    void copyClientConfig(const QString &host);
    void showConnectHelp();
    QMenu *copyMenu() const { return m_copyMenu; }

    QCoro::Task<> load();
    QCoro::Task<> onSwitchChanged(bool on);
    QCoro::Task<> applyListenSettings();
    QCoro::Task<> resetCredentials();
    void setAddressChosen(const QString &host, bool chosen);
    void chooseAllInterfaces();

Q_SIGNALS:
    // An operation ended (its message, if any, is on the page).
    void operationEnded();

private:
    struct Snapshot {
        int port;
        QString user;
        QString password;
        bool bindAll;
        QStringList hosts;
    };
    Snapshot snapshot() const;
    QCoro::Task<> restore(const Snapshot &snap); // snap lives in the caller's frame
    std::optional<QString> validateForm(int &port, QString &user, QString &password) const;
    QCoro::Task<std::optional<QString>> persistFormFields();
    QCoro::Task<std::optional<int>> restartWithCurrentConfig();
    std::optional<QString> bindFailureNote() const;
    static QCoro::Task<> turnOffQuietly(AppContext &context);
    QCoro::Task<> endOperation(std::optional<QString> message, bool failed);
    void showOutcome(const std::optional<QString> &message);
    void setBusy(bool busy);
    void setSwitch(bool on);
    void refresh();
    void rebuildChips();
    void rebuildCopyMenu();
    void snack(const QString &text);

    AppContext &m_context;
    bool m_enabled = false;
    bool m_loading = true;
    bool m_busy = false;
    int m_port = 8090;
    QString m_user;
    QString m_password;
    bool m_bindAll = false;
    QStringList m_bindHosts;
    QStringList m_candidates;

    QLabel *m_status;
    QCheckBox *m_switch;
    QLabel *m_detail;
    QWidget *m_form;
    QLineEdit *m_portField;
    QLineEdit *m_userField;
    QLineEdit *m_passwordField;
    QToolButton *m_eye;
    QWidget *m_chips;
    QLabel *m_bindAllWarning;
    QLabel *m_secretsNote;
    QPushButton *m_save;
    QPushButton *m_reset;
    QToolButton *m_copy;
    QMenu *m_copyMenu;
    QToolButton *m_help;
};

} // namespace kelzo
