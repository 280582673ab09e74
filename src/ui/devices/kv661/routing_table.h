#pragma once

// The outputs of the Operation view, each with its drop-down, in the form a
// subclass gives them (rows or cards). The outputs and inputs listed are the
// ones shown when the view opened; names and routes follow the device.
#include <QList>
#include <QPointer>
#include <QScrollArea>

namespace kelzo::kv661 {

class Device;
class OutputSourceBox;
class RoutingNameLabel;

class RoutingTable : public QScrollArea
{
    Q_OBJECT
public:
    RoutingTable(QList<int> inputs, QList<int> outputs, Device *device, QWidget *parent = nullptr);

    const QList<int> &inputs() const { return m_inputs; }
    const QList<int> &outputs() const { return m_outputs; }
    // The drop-down of an output, else nullptr.
    OutputSourceBox *sourceBox(int output) const;
    void redraw();

Q_SIGNALS:
    void sourceChosen(int output, int value);

protected:
    // Builds the rows or cards; called once by the subclass's constructor.
    void build();
    // One output's row or card holding its drop-down and its name label.
    virtual QWidget *makeEntry(int output, OutputSourceBox *box, RoutingNameLabel *name, QWidget *parent) = 0;
    // Where the entries go.
    virtual QLayout *makeLayout(QWidget *content) = 0;

private:
    QList<int> m_inputs;
    QList<int> m_outputs;
    QPointer<Device> m_device;
    QList<OutputSourceBox *> m_boxes;
    QList<RoutingNameLabel *> m_names;
};

} // namespace kelzo::kv661
