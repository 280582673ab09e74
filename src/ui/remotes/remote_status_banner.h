#pragma once

// The connection chip of a remote page's top bar and the status banner above
// its pad, both coloured by the controller's connection state.
#include "core/remotes/remote_controller.h"

#include <QFrame>
#include <QLabel>
#include <functional>

class QPushButton;

namespace kelzo {

class BusySpinner;

// The colour of a state: neutral, primary, tertiary, secondary or error container.
QColor remoteStateColor(RemoteConnectionState state);
QString remoteChipLabel(RemoteConnectionState state);

class RemoteConnectionChip : public QLabel
{
    Q_OBJECT
public:
    explicit RemoteConnectionChip(QWidget *parent = nullptr);
    void setState(RemoteConnectionState state);
    RemoteConnectionState state() const { return m_state; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RemoteConnectionState m_state = RemoteConnectionState::idle;
};

class RemoteStatusBanner : public QFrame
{
    Q_OBJECT
public:
    explicit RemoteStatusBanner(QWidget *parent = nullptr);

    // Hidden in `ready` without a text; Retry only when `onRetry` is given.
    void setStatus(RemoteConnectionState state, const QString &statusText, std::function<void()> onRetry);
    QString text() const;
    QPushButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RemoteConnectionState m_state = RemoteConnectionState::idle;
    std::function<void()> m_onRetry;
    QLabel *m_icon;
    BusySpinner *m_spinner;
    QLabel *m_text;
    QPushButton *m_retry;
};

} // namespace kelzo
