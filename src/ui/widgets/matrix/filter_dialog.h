#pragma once

// Lets the user choose which input and output ports of a matrix its routing
// pages show. Each change is written into the family's port flags at once;
// however the dialog closes, the pages redraw. The close button confirms
// (the family then keeps the flags); there is no cancel.
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/port_filtering.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

class QCheckBox;

namespace kelzo {

// How a family's filter looks.
struct FilterDialogLook
{
    // Shown above the columns and as the window title; empty: none.
    QString title;
    QString closeText = QStringLiteral("Close");
    // The columns' area as fractions of the screen, side by side; 0: 60 %
    // of the window's height, side by side from 450 pixels of width and
    // one above the other below that.
    double screenWidth = 0;
    double screenHeight = 0;
    // The columns, in order, and the text of the button that clears one.
    QList<PortSide> sides = {PortSide::inputs, PortSide::outputs};
    QString noneText = QStringLiteral("None");
    // The columns' height as a share of the window's (without screenWidth).
    double windowHeight = 0.6;
};

class FilterDialog : public QDialog
{
    Q_OBJECT
public:
    FilterDialog(DeviceObject *device, PortFiltering *ports, FilterDialogLook look, QWidget *parent = nullptr);

    // The check box state of each listed port of one side ("inputs" or "outputs").
    QList<bool> flags(const QString &kind) const;
    QList<bool> flags(PortSide side) const;
    // The check box of a port, else nullptr.
    QCheckBox *box(PortSide side, const QString &key) const;
    void setAll(PortSide side, bool shown);
    // What the close button does: the family keeps the flags, then the dialog closes.
    void finish();
    void done(int result) override;

private:
    void build(QWidget *parent);
    QWidget *buildPortColumn(PortSide side);

    QPointer<DeviceObject> m_device;
    PortFiltering *m_ports;
    FilterDialogLook m_look;
    QHash<PortSide, QList<QPair<QString, QCheckBox *>>> m_boxes;
    bool m_closed = false;
};

} // namespace kelzo
