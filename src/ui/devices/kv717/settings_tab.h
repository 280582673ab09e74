#pragma once

// The Settings tab of a KV-717: the format of each output, and the EDID of
// the inputs that take one.
#include "ui/devices/kv717/splicer_change.h"

#include <QList>
#include <QWidget>

class QComboBox;

namespace kelzo::kv717 {

class Device;

class SettingsTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHold_ms = 1000;

    SettingsTab(Device *device, SplicerChange change, QWidget *parent = nullptr);

    QList<QComboBox *> formatBoxes() const { return m_formats; }
    // For inputs 1, 3 and 4.
    QList<QComboBox *> edidBoxes() const { return m_edids; }

private:
    void show();

    Device *m_device;
    SplicerChange m_change;
    QList<QComboBox *> m_formats;
    QList<QComboBox *> m_edids;
};

} // namespace kelzo::kv717
