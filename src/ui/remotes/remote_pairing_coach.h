#pragma once

// The card shown in place of the pad while a TV waits for the user to allow
// this program or to type the PIN it shows, and after such an approval
// failed: what to do, a countdown of the time the TV usually allows, and Try
// again / Re-pair after a failure.
// It only displays; the controller decides when an attempt has failed.
#include "core/remotes/remote_controller.h"

#include <QDeadlineTimer>
#include <QFrame>
#include <QTimer>
#include <chrono>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelzo {

// What the TV shows while it waits: a prompt to allow this program, chosen
// with the TV's own remote, or a PIN to type in here.
enum class RemotePairingPrompt { allowOnTv, pinOnTv };

struct RemotePairingCoachInputs {
    RemoteConnectionState state = RemoteConnectionState::idle;
    RemotePairingPrompt prompt = RemotePairingPrompt::allowOnTv;
    QString brandLabel;
    QColor accentColor;
    std::chrono::seconds timeout{60};
    QString detail;
    std::function<void()> onRetry;
    std::function<void()> onRePair;
};

class RemotePairingCoach : public QFrame
{
    Q_OBJECT
public:
    explicit RemotePairingCoach(QWidget *parent = nullptr);

    // Rebuilds with new inputs; the countdown restarts only on entering the
    // waiting state or when its length changes.
    void setInputs(RemotePairingCoachInputs inputs);

    int remainingSeconds() const { return m_remaining; }
    bool countingDown() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startCountdown();
    void tick();
    void refresh();

    RemotePairingCoachInputs m_inputs;
    bool m_hasInputs = false;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
    int m_remaining = 0;

    QLabel *m_badge;
    QLabel *m_headline;
    QLabel *m_body;
    QProgressBar *m_progress;
    QLabel *m_waiting;
    QLabel *m_tip;
    QWidget *m_buttons;
    QPushButton *m_rePair;
    QPushButton *m_retry;
};

} // namespace kelzo
