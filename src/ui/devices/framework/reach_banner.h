#pragma once

// A band above a matrix page's tabs while the device cannot be reached: why,
// and what to do. It goes as soon as the device answers again.
#include "core/devices/framework/matrix_device.h"

#include <QFrame>
#include <QPointer>

class QLabel;

namespace kelzo {

class ReachBanner : public QFrame
{
    Q_OBJECT
public:
    // Follows the matrix device's reach; without one, `showReach` drives it.
    explicit ReachBanner(MatrixDevice *device, QWidget *parent = nullptr);
    QString text() const;
    // Shown while `reach` is unreachable, with `problem` or a general advice.
    void showReach(DeviceReach reach, const QString &problem);

private:
    void follow();

    QPointer<MatrixDevice> m_device;
    QLabel *m_text;
};

} // namespace kelzo
