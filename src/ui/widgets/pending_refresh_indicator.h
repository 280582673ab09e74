#pragma once

// A small white spinner beside a device page's title while the device's
// refresh counter is 0, that is until the page has its first fresh data.
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace kelzo {

class PendingRefreshIndicator : public QWidget
{
    Q_OBJECT
public:
    // The device object publishes its counter as the property "refresh" with
    // a notify signal; without one the indicator logs and stays empty.
    explicit PendingRefreshIndicator(QObject *device, QWidget *parent = nullptr);
    bool isSpinning() const { return m_spinning; }
    QSize sizeHint() const override;

private Q_SLOTS:
    void counterChanged();

private:
    QPointer<QObject> m_device;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    bool m_spinning = false;
    bool m_valid = false;
};

} // namespace kelzo
