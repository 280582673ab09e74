#pragma once

// The "Status" tab of a matrix: the link strip of every port, a role filter
// kept in the device's view options, and the ports of the chosen role with
// their names and what they are connected to; the presets row at the foot.
#include "core/devices/framework/matrix_device.h"
#include "ui/widgets/switch_link_graphic.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kelzo {

class AppPaths;
class PresetsRow;

struct MatrixStatusLook
{
    // A row's first line; empty: "P" and the port's number, then its name.
    std::function<QString(const MatrixPort &port)> rowTitle;
    bool linkStrip = true;
    bool presets = true;
};

// The role filter: its value and a filter icon; a press opens All, Inputs,
// Outputs and Management.
class StatusFilterButton : public QToolButton
{
    Q_OBJECT
public:
    explicit StatusFilterButton(MatrixDevice *device, QWidget *parent = nullptr);
    void choose(std::optional<PortRole> filter);
    void updateText();

    // Where the text and the icon after it are drawn; they never overlap.
    QRect textRect() const;
    QRect iconRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

Q_SIGNALS:
    void filterChanged();

private:
    QPointer<MatrixDevice> m_device;
};

// The role of a port over its icon: "Input" in orange, "Output" in blue, "Mgmt".
class PortRoleIcon : public QWidget
{
    Q_OBJECT
public:
    explicit PortRoleIcon(PortRole role, QWidget *parent = nullptr);
    PortRole role() const { return m_role; }

private:
    PortRole m_role;
};

class MatrixStatusTab : public QWidget
{
    Q_OBJECT
public:
    MatrixStatusTab(const AppPaths &paths, MatrixDevice *device, MatrixStatusLook look = {}, QWidget *parent = nullptr);

    StatusFilterButton *filterButton() const { return m_filter; }
    SwitchLinkGraphic *linkStrip() const { return m_strip; }
    PresetsRow *presetsRow() const { return m_presets; }
    // The ports listed, in order, and each row's two lines.
    PortList rowPorts() const;
    QStringList rowTexts() const;
    QList<PortRoleIcon *> rowIcons() const;

    // How often the rows were brought in line with a change.
    int redraws() const { return m_redraws; }

private:
    struct Row
    {
        MatrixPort port;
        QWidget *widget = nullptr;
        QHBoxLayout *layout = nullptr;
        PortRoleIcon *icon = nullptr;
        QLabel *title = nullptr;
        QLabel *connections = nullptr;
    };
    void sync();
    void drawStrip();
    Row makeRow(const MatrixPort &port);
    void updateRow(Row &row, const MatrixPort &port);

    const AppPaths &m_paths;
    QPointer<MatrixDevice> m_device;
    MatrixStatusLook m_look;
    QWidget *m_stripHolder;
    QPointer<SwitchLinkGraphic> m_strip;
    StatusFilterButton *m_filter;
    QWidget *m_list;
    QVBoxLayout *m_rowLayout;
    PresetsRow *m_presets = nullptr;
    QList<Row> m_rows;
    int m_redraws = 0;
};

} // namespace kelzo
