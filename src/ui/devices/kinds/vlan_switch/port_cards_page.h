#pragma once

// The port editor as pages of cards: names and roles of every port of every
// switch, a card per port. Edits stay on the page until Save sends every
// changed port, name and role together; a port the switch refused stays
// marked for the next try. The look of a matrix whose switches take a port's
// name and role in one form.
#include "core/devices/kinds/vlan_switch/port_editor_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelzo {
class PageScaffold;
}

namespace kelzo::vlanswitch {

class PortCardsPage : public QWidget
{
    Q_OBJECT
public:
    PortCardsPage(DeviceObject *device, VlanPortEditing *ports, QWidget *parent = nullptr);
    // A device that offers VlanPortEditing itself.
    template <class Device>
    explicit PortCardsPage(Device *device, QWidget *parent = nullptr) : PortCardsPage(device, device, parent)
    {
    }

    PortEditorModel *model() const { return m_model; }
    int entryCount() const { return int(m_model->rows().size()); }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    QString pageText() const;
    // Titles of the cards shown now ("S1-P3").
    QStringList cardTitles() const;
    // Null when the entry is not on the current page.
    QLineEdit *nameField(int entry) const;
    // "Input", "Output", "Mgmt" or "Unknown".
    QString portType(int entry) const;
    QStringList errors(int entry) const;
    QStringList changes(int entry) const;
    bool isSaving() const { return m_saving; }
    QComboBox *pageSizeChoice() const { return m_pageSize; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *previousButton() const { return m_previous; }
    QLabel *emptyText() const { return m_empty; }

    void goToPage(int page);
    // Nothing: every entry on one page.
    void setItemsPerPage(std::optional<int> count);
    void changePortType(int entry, const QString &type);
    // Marks the names refused and what differs from the switches.
    void validate();
    QCoro::Task<void> save();
    // Back to the device's state in memory, and to the first page.
    void reload();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void load(bool resetPageSize);
    void paginate();
    void showPortTypeDialog(int entry);
    void drawCards();

    QPointer<DeviceObject> m_device;
    VlanPortEditing *m_ports;
    PortEditorModel *m_model;
    int m_currentPage = 0;
    int m_itemsPerPage = 10;
    std::optional<int> m_chosenPerPage = 10;
    int m_totalPages = 1;
    int m_first = 0;
    int m_last = 0;
    bool m_saving = false;

    PageScaffold *m_scaffold;
    QStackedWidget *m_stack;
    QComboBox *m_pageSize;
    QLabel *m_topPageText;
    QLabel *m_bottomPageText;
    QWidget *m_grid = nullptr;
    QWidget *m_gridHolder;
    QLabel *m_empty;
    QPushButton *m_previous;
    QPushButton *m_next;
    QToolButton *m_save;
    QList<QLineEdit *> m_fields; // by entry; null when not on the current page
};

} // namespace kelzo::vlanswitch
