/*
 * Shows or hides itself according to the reach a matrix device reports. The constructor and each
 * `reachChanged` signal go through `follow()`, which passes the device's current state to
 * `showReach()`, where the text and visibility are set.
 */
#include "ui/devices/framework/reach_banner.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/device_text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelzo {

ReachBanner::ReachBanner(MatrixDevice *device, QWidget *parent) : QFrame(parent), m_device(device)
{
    setObjectName(QStringLiteral("reachBanner"));
    const ColorScheme scheme = colorScheme();
    setProblemBanner(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto *icon = new QLabel(this);
    icon->setPixmap(materialIconPixmap(QStringLiteral("portable_wifi_off"), 24, scheme.onErrorContainer));
    row->addWidget(icon, 0, Qt::AlignTop);
    // The problem may quote what the device answered.
    m_text = plainLabel(new QLabel(this));
    m_text->setObjectName(QStringLiteral("reachText"));
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    if (device)
        connect(device, &MatrixDevice::reachChanged, this, &ReachBanner::follow);
    // The signal reports only later changes, so the present state is read once here. Without a
    // device this hides the banner until `showReach()` is called.
    follow();
}

QString ReachBanner::text() const
{
    return m_text->text();
}

void ReachBanner::follow()
{
    if (m_device)
        showReach(m_device->reach(), m_device->reachProblem());
    else
        setVisible(false);
}

void ReachBanner::showReach(DeviceReach reach, const QString &problem)
{
    const bool unreachable = reach == DeviceReach::unreachable;
    // The text is replaced only when the banner is to be shown. After the device answers again,
    // `text()` still gives the last problem, though the banner is hidden.
    if (unreachable) {
        m_text->setText(problem.isEmpty() ? QStringLiteral("The device does not answer. Check that it is switched on and "
                                                           "connected to this network; the page keeps trying.")
                                          : problem);
    }
    setVisible(unreachable);
}

} // namespace kelzo
