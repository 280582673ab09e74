#pragma once

// "Port Edit": every port of every switch of a matrix built from managed
// switches, a section per switch, each row with its alias, type and input VLAN. Filters, a search and
// a selection with batch edit above the table; the input VLAN repair in the
// title bar. From 900 px wide the rows stand in two columns. Back applies
// the edits still waiting, closes, and saves the configuration once the
// switch writes have gone out; a failed save shows its reason on the page
// below, a failure before closing keeps the editor open. With staged edits
// ("Input/Output Setup") nothing is sent until Save; Reset goes back to the
// device's state.
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "ui/base/navigator.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QCoro/QCoroTask>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kelzo::vlanswitch {

class PortEditRow;

class PortEditPage : public QWidget, public RoutePopGuard
{
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;

    PortEditPage(DeviceObject *device, VlanPortEditing *ports, QWidget *parent = nullptr);
    // A device that offers VlanPortEditing itself.
    template <class Device>
    explicit PortEditPage(Device *device, QWidget *parent = nullptr) : PortEditPage(device, device, parent)
    {
    }
    ~PortEditPage() override;

    PortEditorModel *model() const { return m_model; }
    bool wide() const { return m_wide; }
    int rowCount() const { return int(m_rows.size()); }
    PortEditRow *row(int index) const { return m_rows.value(index); }
    QLabel *selectionCount() const { return m_count; }
    QLabel *emptyNote() const { return m_empty; }
    QCheckBox *headerCheck() const { return m_headerCheck; }
    QPushButton *batchButton() const { return m_batch; }
    QLineEdit *searchField() const { return m_search; }

    QCoro::Task<> showBatchDialog();
    // Staged edits: checks, sends and reports in a dialog.
    QCoro::Task<> saveChanges();
    QCoro::Task<> showFixInputsConfirmation();
    QCoro::Task<> showRangeDialog(int switchId, QList<int> rows);
    // The back handling: applies what waits, closes, then saves.
    QCoro::Task<> leave();

    bool allowsPop() const override { return false; }
    void popHeld(const QVariant &result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();
    void drawTable();
    QWidget *switchHeader(int switchId, const QList<int> &rows);
    QWidget *columnTitles(bool withCheck);

    QPointer<DeviceObject> m_device;
    VlanPortEditing *m_ports;
    PortEditorModel *m_model;
    bool m_wide = false;
    bool m_leaving = false;
    bool m_drawQueued = false;
    QToolButton *m_fix = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_reset = nullptr;
    QLabel *m_summary;
    QComboBox *m_switchChoice;
    QComboBox *m_typeChoice;
    QLineEdit *m_search;
    QLabel *m_count;
    QPushButton *m_clear;
    QPushButton *m_batch;
    QWidget *m_header;
    QCheckBox *m_headerCheck = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_table;
    QLabel *m_empty;
    QWidget *m_busyLayer;
    QList<PortEditRow *> m_rows;
    QList<QWidget *> m_sections;
};

} // namespace kelzo::vlanswitch
