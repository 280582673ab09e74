#pragma once

// One unit's row in the pipeline list: a role badge with its number, the
// role title, the network line (its address a link to the unit), the last
// error, and a dot per stage up to the unit's own; its fill and frame say
// active, failed or how far it got.
#include "core/tools/provisioning/wizard/device_journey_view.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace kelzo::provisioning {

class DeviceJourneyTile : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        DeviceJourneyView journey;
        QString networkLine;
        bool active = false;
        bool compact = false;
        bool sequenceNumbering = false;
        std::function<void()> onTap;
    };
    DeviceJourneyTile(Inputs in, QWidget *parent = nullptr);

    const DeviceJourneyView &journey() const { return m_in.journey; }
    bool isActive() const { return m_in.active; }
    QLabel *titleLabel() const { return m_title; }
    // The network line: the address as a link with the rest plain, or a text with its addresses linked.
    QWidget *networkLine() const { return m_network; }
    QLabel *errorLabel() const { return m_error; }

    static QColor roleColor(DeviceRole role);
    static QColor roleInk(DeviceRole role);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int badgeSize() const { return m_in.compact ? 26 : 30; }
    int trackWidth() const;
    QLabel *runTitle();
    QWidget *runNetworkLine();

    Inputs m_in;
    QLabel *m_title = nullptr;
    QWidget *m_network = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace kelzo::provisioning
