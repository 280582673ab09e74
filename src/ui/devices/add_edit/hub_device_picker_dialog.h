#pragma once

// Picks members among the stored records that a page's filter admits: a
// search over name, address and catalog name, "Select all" over the records
// shown, "Clear", and "Done" with the ids in the order they were first picked.
#include "ui/devices/add_edit/hub_device_selection_config.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelzo {

class DeviceData;

class HubDevicePickerDialog : public QDialog
{
    Q_OBJECT
public:
    HubDevicePickerDialog(const DeviceData &store, HubDeviceSelectionConfig config, const QList<qint64> &selectedIds,
                          std::optional<qint64> currentHubId, QWidget *parent = nullptr);

    const QList<qint64> &selection() const { return m_selected; }
    // The candidates shown now, in the store's order.
    QList<qint64> candidateIds() const;
    QCheckBox *candidateBox(qint64 id) const;

    QLineEdit *searchField() const { return m_search; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *cancelButton() const { return m_cancel; }
    QScrollArea *candidateArea() const { return m_area; }

    // The ids of Done; nothing after Cancel or Escape.
    static QCoro::Task<std::optional<QList<qint64>>> pick(QWidget *context, const DeviceData &store,
                                                          HubDeviceSelectionConfig config, QList<qint64> selectedIds,
                                                          std::optional<qint64> currentHubId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString query() const;
    QList<const DeviceItem *> candidates() const;
    void rebuildList();
    void showCount();
    void setPicked(qint64 id, bool picked);
    void selectAll();
    void clearAll();
    void fitListHeight();

    const DeviceData &m_store;
    const HubDeviceSelectionConfig m_config;
    const std::optional<qint64> m_currentHubId;
    QList<qint64> m_selected;

    QLineEdit *m_search;
    QLabel *m_count;
    QPushButton *m_selectAll;
    QPushButton *m_clear;
    QPushButton *m_done = nullptr;
    QPushButton *m_cancel = nullptr;
    QScrollArea *m_area;
    QWidget *m_list = nullptr;
};

} // namespace kelzo
