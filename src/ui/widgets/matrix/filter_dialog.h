#pragma once

// Lets the user choose which input and output ports of a matrix its routing
// pages show. Each change is written at once into the port entry's "show";
// closing the dialog makes the pages redraw. There is no cancel.
#include "core/common/device_object.h"

#include <QDialog>

class QCheckBox;
class QVBoxLayout;

namespace kelzo {

class FilterDialog : public QDialog
{
    Q_OBJECT
public:
    // The name fields are the entry members shown as port names ("name" or "portAlias").
    FilterDialog(DeviceObjectPtr device, const QString &inputNameField, const QString &outputNameField,
                 QWidget *parent = nullptr);

    // The check box state of each port of one side ("inputs" or "outputs").
    const QList<bool> &flags(const QString &kind) const;
    void done(int result) override;

private:
    QWidget *buildPortColumn(const QString &kind);
    QWidget *buildSelectButton(const QString &text, std::function<void()> action);
    void setAll(const QString &kind, bool value);
    void setFlag(const QString &kind, int index, bool value);
    QList<bool> &flagList(const QString &kind);

    DeviceObjectPtr m_device;
    QString m_inputNameField;
    QString m_outputNameField;
    QList<bool> m_inputFlags;
    QList<bool> m_outputFlags;
    QHash<QString, QList<QCheckBox *>> m_boxes;
    bool m_closed = false;
};

} // namespace kelzo
