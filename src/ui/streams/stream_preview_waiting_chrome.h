#pragma once

// The icon and short text every waiting or failed stream view shows: a
// pulsing icon while waiting, a still red one on error.
#include <QWidget>

class QPropertyAnimation;

namespace kelzo::streams {

class StreamPreviewWaitingChrome : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double pulse READ pulse WRITE setPulse)
public:
    // icon: a Material icon name ("videocam", "videocam_off", "lock").
    StreamPreviewWaitingChrome(const QString &message, const QString &icon, bool isError, QWidget *parent = nullptr);

    void set(const QString &message, const QString &icon, bool isError);
    QString message() const { return m_message; }
    QString icon() const { return m_isError ? QStringLiteral("error") : m_icon; }
    bool isError() const { return m_isError; }
    bool isPulsing() const;

    double pulse() const { return m_pulse; }
    void setPulse(double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    QString m_icon;
    bool m_isError = false;
    double m_pulse = 1.0;
    QPropertyAnimation *m_animation = nullptr;
};

} // namespace kelzo::streams
