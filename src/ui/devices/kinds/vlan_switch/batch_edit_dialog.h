#pragma once

// "Batch edit N ports": one type, sequential input VLANs and numbered aliases
// for the selected ports of the port editor. The VLAN part shows only when
// the chosen type (or, keeping the types, every selected port) is an input.
#include "core/devices/kinds/vlan_switch/port_editor_model.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace kelzo::vlanswitch {

class BatchEditDialog : public QDialog
{
    Q_OBJECT
public:
    BatchEditDialog(PortEditorModel *model, QWidget *parent = nullptr);

    QComboBox *typeChoice() const { return m_type; }
    QCheckBox *assignVlans() const { return m_assign; }
    QLineEdit *vlanStart() const { return m_vlanStart; }
    QComboBox *vlanDirection() const { return m_vlanDirection; }
    QLineEdit *aliasPrefix() const { return m_prefix; }
    QLineEdit *aliasIndex() const { return m_aliasIndex; }
    QComboBox *aliasDirection() const { return m_aliasDirection; }
    QWidget *vlanSection() const { return m_vlanSection; }

    std::optional<QString> chosenType() const;
    // What the fields ask for; nothing when they would change nothing.
    std::optional<PortEditorModel::Batch> batch() const;

private:
    void follow();

    PortEditorModel *m_model;
    QComboBox *m_type;
    QWidget *m_vlanSection;
    QCheckBox *m_assign;
    QWidget *m_vlanFields;
    QLineEdit *m_vlanStart;
    QComboBox *m_vlanDirection;
    QLineEdit *m_prefix;
    QLineEdit *m_aliasIndex;
    QComboBox *m_aliasDirection;
};

} // namespace kelzo::vlanswitch
