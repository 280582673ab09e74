#pragma once

// The Settings tab of a KV-717: the format of each output, and the EDID of
// the inputs that take one.
#include "ui/devices/kv717/splicer_change.h"

#include <QList>
#include <QWidget>

namespace kelzo::kv717 {

class ChoiceBox;
class Device;

class SettingsTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHold_ms = 1000;

    SettingsTab(Device *device, SplicerChange change, QWidget *parent = nullptr);

    QList<ChoiceBox *> formatBoxes() const { return m_formats; }
    // For inputs 1, 3 and 4.
    QList<ChoiceBox *> edidBoxes() const { return m_edids; }

private:
    void show();

    Device *m_device;
    SplicerChange m_change;
    QList<ChoiceBox *> m_formats;
    QList<ChoiceBox *> m_edids;
};

} // namespace kelzo::kv717
