#pragma once

// The command editor's test column: "Test" through the application's command
// queue, the TCP test session (Sent and Received panes, timeline, the
// editor's own connection, the ad-hoc line) and the actions that turn what a
// session showed into the form's TCP settings. It reads and changes the
// page's form; nothing of the session is stored.
#include "core/data/device_item.h"
#include "core/layout/commands/command_form.h"
#include "core/layout/commands/persistent_test_socket.h"
#include "core/layout/commands/tcp_test_session_snapshot.h"
#include "core/layout/commands/tcp_test_session_timeline.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/model/layout_command.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::layout {

class LayoutModel;

class CustomCommandTestPane : public QWidget
{
    Q_OBJECT
public:
    struct Context
    {
        CommandForm *form = nullptr;
        QString deviceIp;
        const LayoutModel *layoutModel = nullptr;
        // The stored command being edited; none for a new one.
        std::optional<LayoutCommand> command;
        std::optional<DeviceItem> device;
        QPointer<CommandExecutor> executor;
        // The form changed under the pane: the page shows it again.
        std::function<void()> formChanged;
    };

    explicit CustomCommandTestPane(Context context, QWidget *parent = nullptr);
    ~CustomCommandTestPane() override;

    // The form was built again: the parts that depend on its protocol follow.
    void refresh();
    void setBatchMode(bool batch);
    // The editor closes: the connection goes without a log line.
    void closeConnection();
    // The waits of the connections opened from now on.
    void setConnectionTimings(const PersistentTestSocket::Timings &timings) { m_timings = timings; }

    void testCommand();
    void testCommandAsSaved();
    void connectPersistent();
    void disconnectPersistent();
    void sendAdhoc();
    void useTestSessionSettings();
    void setPromptFromSelection();
    void applyLoginPreludeFromLayout();
    void clearHistory();

    void addMessage(const QString &text);
    void addTcpSent(const QString &text, qint64 byteCount);
    void addTcpReceived(const QString &text);

    const QStringList &messages() const { return m_messages; }
    const TcpTestSessionTimeline &timeline() const { return m_timeline; }
    const std::optional<TcpTestSessionSnapshot> &lastTestSnapshot() const { return m_lastSnapshot; }
    bool isTesting() const { return m_testing; }
    bool isConnected() const { return m_connected; }
    bool isConnecting() const { return m_connecting; }

private:
    QCoro::Task<> runTest();
    QCoro::Task<> runSavedTest();
    QCoro::Task<> runAdhocOneShot(LayoutCommand command, QString host);
    void sendTestOverConnection();
    void appendTcpPaneText(QPlainTextEdit *pane, const QString &text);
    void updateControls();
    bool tcp() const;
    CommandContext commandContext() const;

    Context m_context;
    PersistentTestSocket::Timings m_timings;
    bool m_batch = false;
    bool m_closed = false;
    bool m_testing = false;
    bool m_connected = false;
    bool m_connecting = false;
    QStringList m_messages;
    TcpTestSessionTimeline m_timeline;
    std::optional<TcpTestSessionSnapshot> m_lastSnapshot;
    QPointer<PersistentTestSocket> m_socket;

    QWidget *m_session;
    QLabel *m_batchNote;
    QPushButton *m_asSavedButton;
    QPushButton *m_testButton;
    QProgressBar *m_testingIndicator;
    QCheckBox *m_compactCheck;
    QCheckBox *m_verboseCheck;
    ToggleSwitch *m_connectSwitch;
    QWidget *m_inferenceRow;
    QWidget *m_tcpOutput;
    QPlainTextEdit *m_sentPane;
    QPlainTextEdit *m_receivedPane;
    QPlainTextEdit *m_timelineBox;
    QPlainTextEdit *m_logBox;
    QWidget *m_adhocRow;
    QLineEdit *m_adhocField;
    QPushButton *m_clearButton;
};

} // namespace kelzo::layout
