#pragma once

// One port of the port editor: its check box, label with the mark of a change
// still on its way to the switch, alias, type and, for an input, its VLAN.
// A row lives as long as the page, so a field keeps its focus and cursor
// while the table around it is drawn again.
#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kelzo::vlanswitch {

class EditCell;
class PortEditorModel;

class PortEditRow : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    PortEditRow(PortEditorModel *model, int index, QWidget *parent = nullptr);
    // Takes the row's state from the model.
    void update();

    QCheckBox *check() const { return m_check; }
    QLabel *changeMark() const { return m_mark; }
    QLabel *label() const { return m_label; }
    QLineEdit *alias() const;
    QComboBox *type() const { return m_type; }
    QLineEdit *inputId() const;
    EditCell *aliasCell() const { return m_aliasCell; }
    EditCell *inputIdCell() const { return m_inputCell; }

private:
    PortEditorModel *m_model;
    int m_index;
    QCheckBox *m_check;
    QLabel *m_mark;
    QLabel *m_label;
    EditCell *m_aliasCell;
    QComboBox *m_type;
    EditCell *m_inputCell;
    QWidget *m_inputSlot;
};

} // namespace kelzo::vlanswitch
