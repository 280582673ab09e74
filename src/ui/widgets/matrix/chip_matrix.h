#pragma once

// The input ports or the output ports of a matrix device as flowing rows of
// chips. The chips read and change only the device object's port map, its
// two selection lists and its refresh counter; the family's page sends routes.
#include "core/common/device_object.h"

#include <QPointer>
#include <QWidget>

namespace kelzo {

class FlowLayout;
class RoutingChip;

class ChipMatrix : public QWidget
{
    Q_OBJECT
public:
    // Takes a new device object, or the new port map of the same one.
    void setDevice(DeviceObjectPtr device);
    DeviceObjectPtr device() const { return m_device; }
    QList<RoutingChip *> chips() const;

protected:
    ChipMatrix(DeviceObjectPtr device, QWidget *parent);
    // The chip of the port whose key is index + 1 in `portsOfKind`.
    virtual RoutingChip *createChip(int index, const Json &portsOfKind) = 0;
    virtual const char *kind() const = 0;
    int labelWidth() const;
    void resizeEvent(QResizeEvent *event) override;
    void rebuild();

private:

    DeviceObjectPtr m_device;
    QMetaObject::Connection m_refreshConnection;
    FlowLayout *m_flow;
};

class InputChipMatrix : public ChipMatrix
{
    Q_OBJECT
public:
    explicit InputChipMatrix(DeviceObjectPtr device, QWidget *parent = nullptr);

protected:
    RoutingChip *createChip(int index, const Json &portsOfKind) override;
    const char *kind() const override { return "inputs"; }
};

class OutputChipMatrix : public ChipMatrix
{
    Q_OBJECT
public:
    explicit OutputChipMatrix(DeviceObjectPtr device, QWidget *parent = nullptr);

protected:
    RoutingChip *createChip(int index, const Json &portsOfKind) override;
    const char *kind() const override { return "outputs"; }
};

} // namespace kelzo
