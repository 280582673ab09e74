#pragma once

// The first tab of a KV-627 installation: receivers on the left,
// transmitters on the right, each a list of unit cards with a button that
// adds units, and under them how many receivers are picked.
#include "core/devices/kv627/device.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::kv627 {

class TxRxListViewCard;

class DevicesPage : public QWidget
{
    Q_OBJECT
public:
    DevicesPage(ServiceProvider &services, Device *device, QWidget *parent = nullptr);

    QList<TxRxListViewCard *> cards(const QString &type) const;
    // The "n receivers selected." button; hidden while nothing is picked.
    QPushButton *selectionButton() const { return m_selection; }
    // The add buttons shown now for the kind ("rx", "tx").
    QPushButton *addButton(const QString &type) const;
    void rebuild();

private:
    void fillHalf(QVBoxLayout *half, const QString &type);

    ServiceProvider &m_services;
    QPointer<Device> m_device;
    QVBoxLayout *m_rxColumn;
    QVBoxLayout *m_txColumn;
    QPushButton *m_selection;
};

} // namespace kelzo::kv627
