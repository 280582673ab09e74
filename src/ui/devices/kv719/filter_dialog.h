#pragma once

// "Filter Ports": which inputs and outputs the routing views show. Each
// tick changes the port record's "show" flag at once; "Done" also writes the
// port records into the device record.
#include "core/devices/kv719/device.h"
#include <QDialog>
#include <QMap>
#include <QPointer>

class QCheckBox;
class QVBoxLayout;

namespace kelzo::kv719 {


class FilterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FilterDialog(Device *device, QWidget *parent = nullptr);
    QMap<QString, bool> inputSelections;
    QMap<QString, bool> outputSelections;
    // The check box of a port record's key in a column (true: inputs), else nullptr.
    QCheckBox *box(bool inputs, const QString &key) const;
    void setAll(bool inputs, bool shown);
    void finish();

private:
    QWidget *column(bool inputs);
    void fill(bool inputs);

    QPointer<Device> m_device;
    QVBoxLayout *m_inputList = nullptr;
    QVBoxLayout *m_outputList = nullptr;
};

} // namespace kelzo::kv719
