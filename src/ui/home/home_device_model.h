#pragma once

// The rows of the home device list: one per record id, in list order, each
// with its catalog product and whether the device answered its online probe.
// A new list of records is brought in place (rows moved, inserted, removed or
// changed), so the view keeps its current row, selection and scroll position.
#include "core/data/device_item.h"
#include "core/data/product_item.h"

#include <QAbstractListModel>
#include <QHash>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace kelzo {

class DeviceRowController;

class HomeDeviceModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        RecordRole = Qt::UserRole + 1, // DeviceItem
        ProductRole,                   // ProductItem; invalid without the one catalog product
        HasProductRole,
        ModelNameRole,
        AddressRole,
        OnlineRole,
        NoControlPageRole,
    };

    explicit HomeDeviceModel(DeviceRowController *controller, QObject *parent = nullptr);

    // Whether a row whose probe key is new may probe now (the list is on top);
    // without it every such row probes.
    void setShouldPing(std::function<bool()> shouldPing) { m_shouldPing = std::move(shouldPing); }

    // The records (the first of each id), in their order.
    void setRecords(const QList<DeviceItem> &records);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    DeviceItem record(int row) const;
    // A row without its one catalog product is drawn as nothing.
    bool isEmptyRow(int row) const;
    // The id, address and kvId the row's last probe was made for, "" before any.
    QString statusKey(int row) const;
    // The row is on screen: its probe starts now if it is due. Rows probe as
    // they are drawn, so a long list asks only about what the user sees.
    void rowShown(int row);

Q_SIGNALS:
    void onlineStatusKnown(qint64 id, bool online);

private:
    // What a row adds to its record; the records themselves are kept as one
    // list, shared with the caller's until a row changes.
    struct RowState {
        int product = -1; // in m_products
        bool noControlPage = false;
        QString statusKey;
        // The probe for statusKey waits for the row to be drawn.
        bool probeDue = false;
        bool online = false;
        QString warnedKind;
    };
    const ProductItem *productOf(int row) const;
    void resolve(int row, const QHash<QString, int> &catalog);
    void insertRun(int at, const QList<DeviceItem> &records, qsizetype first, qsizetype count,
                   const QHash<QString, int> &catalog);
    QCoro::Task<> probe(int rowHint, QString key, DeviceItem record);
    void startPendingProbes();

    DeviceRowController *m_controller;
    std::function<bool()> m_shouldPing;
    QList<DeviceItem> m_records;
    QList<RowState> m_states;
    QList<ProductItem> m_products;
    // Per product: whether its model has a control page (1, 0), -1 not yet asked.
    QList<qint8> m_productPage;
    QList<QPair<qint64, QString>> m_pendingProbes;
    QTimer m_probeStart;
};

} // namespace kelzo
