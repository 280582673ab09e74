#pragma once

// "Add existing remotes": ticks over the stored remotes no hub holds; closes
// with the ticked ids in the order they were ticked.
#include "core/data/device_item.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace kelzo::hub {

class HubAddExistingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HubAddExistingDialog(QList<DeviceItem> candidates, QWidget *parent = nullptr);

    const QList<qint64> &pickedIds() const { return m_picked; }
    QCheckBox *tick(qint64 id) const { return m_ticks.value(id); }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *addButton() const { return m_add; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setPicked(qint64 id, bool picked);
    void refresh();

    QList<DeviceItem> m_candidates;
    QList<qint64> m_picked;
    QHash<qint64, QCheckBox *> m_ticks;
    QScrollArea *m_scroll;
    QPushButton *m_selectAll;
    QPushButton *m_clear;
    QPushButton *m_add;
};

} // namespace kelzo::hub
