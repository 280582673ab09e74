#pragma once

// The Status tab: every input, then every output, with its name and the
// names of the ports it is routed to (an input's outputs, an output's
// input). The rows are the ports configured when the tab opens; their names
// and routes follow each refresh.
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace kelzo::kv652 {

class Device;

class StatusPage : public QWidget
{
    Q_OBJECT
public:
    StatusPage(Device *device, QWidget *parent = nullptr);
    ~StatusPage() override;

    struct Row
    {
        QString portKey;
        QLabel *name;
        QLabel *arrow;
        QLabel *connected;
    };
    const QList<Row> &rows() const { return m_rows; }
    void refreshView();

private:
    QPointer<Device> m_device;
    QList<Row> m_rows;
};

} // namespace kelzo::kv652
