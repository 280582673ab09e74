#pragma once

// The "Status" tab of a single-switch KV-719: the link strip, then every
// port of the chosen role with its name and what it is connected to.
#include "core/devices/kv719/device.h"
#include "core/matrix/port_list.h"
#include "ui/devices/kv719/device_view.h"

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class AppPaths;
}

namespace kelzo::kv719 {

class StatusPopupMenu : public QWidget
{
    Q_OBJECT
public:
    explicit StatusPopupMenu(Device *device, QWidget *parent = nullptr);
    QToolButton *button() const { return m_button; }
    void choose(const QString &mode);

private:
    void updateText();
    QPointer<Device> m_device;
    QToolButton *m_button;
};

// The ports of the chosen role, one row each. Rows stay while their port is
// listed and change only where the device changed.
class StatusListView : public DeviceView
{
    Q_OBJECT
public:
    explicit StatusListView(Device *device, QWidget *parent = nullptr);
    QList<int> shownPorts() const { return m_shown; }
    // Name, arrow and connections of each row, in order.
    QStringList rowTexts() const;
    // Brings the rows in line with the device; nothing when nothing changed.
    void sync();

protected:
    void build(QWidget *content) override;

private:
    struct Row
    {
        int number = 0;
        QString role;
        QWidget *widget = nullptr;
        QHBoxLayout *layout = nullptr;
        QWidget *icon = nullptr;
        QLabel *name = nullptr;
        QLabel *connections = nullptr;
    };
    Row makeRow(int number);
    void updateRow(Row &row, const MatrixPort &port);

    QList<int> m_shown;
    QPointer<QWidget> m_list;
    QPointer<QVBoxLayout> m_rowLayout;
    QList<Row> m_rows;
};

class PortLeadingIcon : public QWidget
{
    Q_OBJECT
public:
    // `role`: "Input", "Output" or anything else.
    explicit PortLeadingIcon(const QString &role, QWidget *parent = nullptr);
    QString role() const { return m_role; }

private:
    QString m_role;
};

class StatusPage : public DeviceView
{
    Q_OBJECT
public:
    StatusPage(const AppPaths &paths, Device *device, QWidget *parent = nullptr);
    StatusPopupMenu *filterMenu() const { return m_menu; }
    StatusListView *list() const { return m_list; }

protected:
    void build(QWidget *content) override;

private:
    const AppPaths &m_paths;
    QPointer<StatusPopupMenu> m_menu;
    QPointer<StatusListView> m_list;
};

} // namespace kelzo::kv719
