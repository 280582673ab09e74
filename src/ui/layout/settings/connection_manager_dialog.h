#pragma once

// "TCP / Telnet Connections": the pooled raw TCP and telnet connections that
// persistent commands opened, one row each with its idle time and its
// re-authentication macro; a row closes its connection or sets the macro
// that logs in again, and "Close all connections" empties both pools. The
// list follows the pools while the dialog is open. Macro ids live in the
// pools' memory only.
#include "core/layout/exec/transports/connection_pool.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo::layout {

// The idle time of a row: "42s" below a minute, else "5m 7s" (no hours).
QString formatIdleDuration(qint64 milliseconds);
// The second line of a row: "Connected • Idle: 42s" or "Disconnected", then
// " • Reauth: <id>" when a macro is registered.
QString connectionSubtitle(const ConnectionStatus &status, qint64 nowMs);

// "Reauth macro" for one connection: the id field, "Clear", "Cancel" and
// "Save"; Enter in the field saves.
class ReauthMacroDialog : public QDialog
{
    Q_OBJECT
public:
    ReauthMacroDialog(const std::optional<QString> &current, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    // After Save or Clear: the id to register (none clears it).
    std::optional<QString> chosenId() const;
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_field;
    QPushButton *m_clear;
    QPushButton *m_cancel;
    QPushButton *m_save;
    bool m_cleared = false;
};

class ConnectionManagerDialog : public QDialog
{
    Q_OBJECT
public:
    ConnectionManagerDialog(ConnectionManager &tcp, TelnetConnectionManager &telnet, QWidget *parent = nullptr);

    // The clock the idle times are measured with (tests).
    void setClock(std::function<qint64()> nowMs);
    // Rebuilds the list from both pools, as a pool's change does.
    void rebuild();

    // Rows are named "tcp:<host>:<port>" and "telnet:<host>:<port>".
    QWidget *row(const QString &name) const;
    QStringList rowNames() const;
    QPushButton *closeAllButton() const { return m_closeAll; }
    QPushButton *doneButton() const { return m_done; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addSection(const QString &title, const QString &prefix, ConnectionPool &pool);
    void editMacro(QPointer<ConnectionPool> pool, QString host, int port);
    void placeButtons();

    QPointer<ConnectionPool> m_tcp;
    QPointer<ConnectionPool> m_telnet;
    std::function<qint64()> m_now;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    QBoxLayout *m_buttonRow;
    QPushButton *m_closeAll;
    QPushButton *m_done;
};

} // namespace kelzo::layout
