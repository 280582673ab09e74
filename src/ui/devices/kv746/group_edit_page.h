#pragma once

// The editor of the audio matrix's port groups: a card per group with its
// name and its inputs and outputs, where groups are added, renamed, given
// ports and deleted; "Save Changes" checks every name and replaces the
// device's groups, "Reset Fields" goes back to the groups last saved. The
// first group (normally "All") keeps its ports and cannot be deleted.
// Nothing goes to the matrix: the groups are kept with the device's settings.
#include "core/devices/kv746/audio_ports.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelzo {
class PageScaffold;
}

namespace kelzo::kv746 {

class Device;

// Picks the inputs and outputs of one group. Accepted ("Save"), the choice is
// in selectedInputs() and selectedOutputs().
class EditGroupPortsModal : public QDialog
{
    Q_OBJECT
public:
    EditGroupPortsModal(std::shared_ptr<Device> device, const PortGroup &group, QWidget *parent = nullptr);

    QSet<int> selectedInputs() const { return m_selected[0]; }
    QSet<int> selectedOutputs() const { return m_selected[1]; }
    // The box of a port, by side ("inputs" or "outputs") and number.
    QCheckBox *box(const QString &kind, int number) const;
    QPushButton *allButton(const QString &kind) const;
    QPushButton *noneButton(const QString &kind) const;

private:
    QWidget *buildPortColumn(int side);
    void showSelection(int side);

    std::shared_ptr<Device> m_device;
    QSet<int> m_selected[2];
    // (number, label) of the ports the device has, ascending.
    QList<QPair<int, QString>> m_available[2];
    QList<QCheckBox *> m_boxes[2];
    QPushButton *m_all[2] = {};
    QPushButton *m_none[2] = {};
};

// One group on the editor.
class GroupEditCard : public QFrame
{
    Q_OBJECT
public:
    // The first card (`first`) has neither a delete button nor "Edit Ports".
    GroupEditCard(std::shared_ptr<Device> device, PortGroup *group, bool first, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QToolButton *deleteButton() const { return m_delete; }
    QPushButton *editPortsButton() const { return m_editPorts; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *inputsLabel() const { return m_inputs; }
    QLabel *outputsLabel() const { return m_outputs; }
    // The group moved (the list changed); shows it.
    void setGroup(PortGroup *group);
    void setErrors(const QSet<QString> &errors);
    const QSet<QString> &errors() const { return m_errors; }
    // The card's message for its errors; empty when it has none.
    QString errorText() const;
    // A summary of port numbers by the device's port names.
    QString portNames(const QList<int> &ids, const QString &kind) const;
    void redraw();

Q_SIGNALS:
    void deleteRequested();
    void nameEdited();
    void portsChanged(const QSet<int> &inputs, const QSet<int> &outputs);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openPorts();
    void elide();

    std::shared_ptr<Device> m_device;
    PortGroup *m_group;
    QSet<QString> m_errors;
    QLabel *m_id = nullptr;
    QToolButton *m_delete = nullptr;
    QLineEdit *m_name;
    QLabel *m_error;
    QLabel *m_inputs;
    QLabel *m_outputs;
    QPushButton *m_editPorts = nullptr;
    QString m_inputsText;
    QString m_outputsText;
};

class GroupEditPage : public QWidget
{
    Q_OBJECT
public:
    GroupEditPage(std::shared_ptr<Device> device, QWidget *parent = nullptr);
    ~GroupEditPage() override;

    PageScaffold *scaffold() const { return m_scaffold; }
    QList<GroupEditCard *> cards() const { return m_cards; }
    const QList<PortGroup> &groups() const { return m_groups; }
    bool hasChanges() const { return m_hasChanges; }
    QToolButton *addAction() const { return m_addAction; }
    QToolButton *saveAction() const { return m_saveAction; }
    QToolButton *resetAction() const { return m_resetAction; }
    QPushButton *addButton() const { return m_addButton; }

    void addGroup();
    void deleteGroup(int index);
    void handlePortsChanged(int index, const QSet<int> &inputs, const QSet<int> &outputs);
    // Checks every name and, when all pass, replaces the device's groups.
    void saveChanges();
    // Back to the groups last saved.
    void refreshState();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initializeState();
    GroupEditCard *makeCard(int index);
    void setHasChanges(bool changes);
    void placeCards();
    void rebindCards();

    std::shared_ptr<Device> m_device;
    PageScaffold *m_scaffold;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QToolButton *m_addAction;
    QToolButton *m_saveAction;
    QToolButton *m_resetAction;
    QPushButton *m_addButton;
    // The groups being edited, and a card per group in the same order.
    QList<PortGroup> m_groups;
    QList<GroupEditCard *> m_cards;
    bool m_hasChanges = false;
    int m_columns = 0;
};

} // namespace kelzo::kv746
