#pragma once

// The groups of a KV-627 installation: each group's receivers as tiles that
// tell which transmitter each follows. A receiver, or a whole group at once,
// is switched to a transmitter from a menu. In device-editing mode groups
// are added, edited and given their receivers.
#include "core/devices/kv627/device.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::kv627 {

// One receiver of a group and the transmitter it follows.
class ReceiverTile : public QFrame
{
    Q_OBJECT
public:
    ReceiverTile(Device *device, const UnitGroup &group, int receiverId, QWidget *parent = nullptr);
    QString receiverName() const { return m_receiver; }
    QString transmitterName() const { return m_transmitter; }
    int groupId() const { return m_groupId; }
    UnitRef receiver() const { return m_unit; }
    QSize sizeHint() const override;

Q_SIGNALS:
    // A tap on a known receiver; the page opens the transmitter menu there.
    void tapped(QPoint global);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<Device> m_device;
    UnitRef m_unit;
    bool m_known = false;
    QString m_receiver;
    QString m_transmitter;
    int m_groupId = -1;
    QColor m_color;
    bool m_noColor = false;
};

class GroupsPage : public QWidget
{
    Q_OBJECT
public:
    GroupsPage(ServiceProvider &services, Device *device, QWidget *parent = nullptr);

    QStringList groupTitles() const;
    QList<ReceiverTile *> tiles(int groupIndex) const;
    // The header buttons of a group: "edit", "receivers", "transmitters".
    QToolButton *headerButton(int groupIndex, const QString &name) const;
    QPushButton *addGroupButton() const { return m_addGroup; }
    QString chosenColor() const { return m_chosenColor; }
    // The switches a menu's pick makes, by the ids it was made for: a pick
    // for a receiver, group or transmitter gone meanwhile is dropped with a
    // word (naming what it was for when `name` is given).
    void switchReceiverTo(const UnitRef &receiver, const QString &name, const UnitRef &transmitter);
    void switchGroupTo(int groupId, const UnitRef &transmitter, const QString &name = QString());
    void rebuild();
    void openAddGroup();
    void openEditGroup(int groupId);
    void openReceiverChoice(int groupId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The menus open with popup() and are the page's: a redraw while one is
    // open deletes the tiles and headers, never the menu or what its pick needs.
    void openReceiverMenu(const UnitRef &receiver, const QString &name, QPoint at);
    void openGroupMenu(int groupId, const QString &name, QWidget *anchor);

    QPointer<Device> m_device;
    QVBoxLayout *m_sections;
    QPushButton *m_addGroup;
    QList<QWidget *> m_groupBoxes;
    QString m_chosenColor = QStringLiteral("None");
    int m_columns = 0;
};

} // namespace kelzo::kv627
