#pragma once

// One KV-627 unit in a list of the devices page: its place, name and
// address, whether it still has a factory name or address, whether it
// answers, and its group id. Tapping receivers picks them; tapping a
// transmitter then gives them its group id. A long press (or the context
// menu) opens the unit's edit dialog.
#include "core/devices/kv627/device.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::kv627 {

// The group id at the right edge of a card: a link-off icon for none, else
// "G" and the id; a badge when a unit of the other kind shares the id, in
// the error colour while transmitters conflict over it.
class GroupIdDisplayChip : public QWidget
{
    Q_OBJECT
public:
    GroupIdDisplayChip(const Device &device, const Unit &unit, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    bool noGroup() const { return m_text.isEmpty(); }
    bool isBadge() const { return m_badge; }
    bool inConflict() const { return m_conflict; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_badge = false;
    bool m_conflict = false;
};

class TxRxListViewCard : public QFrame
{
    Q_OBJECT
public:
    TxRxListViewCard(ServiceProvider &services, Device *device, const Unit &unit, int position, QWidget *parent = nullptr);

    const UnitRef &unit() const { return m_unit; }
    TileTone tone() const { return m_tone; }
    QString title() const;
    // The lines under the title, in order.
    QStringList subtitles() const;
    bool showsLinkOff() const { return m_linkOff; }
    bool showsWarning() const { return m_warning; }
    GroupIdDisplayChip *chip() const { return m_chip; }

    void tap();
    void longPress();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ServiceProvider &m_services;
    QPointer<Device> m_device;
    UnitRef m_unit;
    TileTone m_tone = TileTone::normal;
    QLabel *m_title = nullptr;
    QList<QLabel *> m_subtitles;
    GroupIdDisplayChip *m_chip = nullptr;
    QTimer m_holdTimer;
    bool m_held = false;
    bool m_linkOff = false;
    bool m_warning = false;
};

} // namespace kelzo::kv627
