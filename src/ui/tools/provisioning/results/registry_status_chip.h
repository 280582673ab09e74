#pragma once

// A compact chip with a registry status: its label small and bold in the
// status colour, outlined in that colour and filled with it at 12 %.
#include "core/tools/provisioning/device_registry_entry.h"

#include <QLabel>

namespace kelzo::provisioning {

class RegistryStatusChip : public QLabel
{
    Q_OBJECT
public:
    explicit RegistryStatusChip(ProvisioningStatus status, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tone;
};

} // namespace kelzo::provisioning
