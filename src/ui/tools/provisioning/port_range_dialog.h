#pragma once

// "Assign port range": from, to and a role for a run of ports. An empty From
// or To stands for 1 or the port count; a text that is no port of the switch
// keeps the dialog open, the field saying what to write. The controller
// ignores reversed ranges.
#include "core/tools/provisioning/port_plan_entry.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kelzo::provisioning {

class PortRangeDialog : public QDialog
{
    Q_OBJECT
public:
    struct Range {
        int from = 1;
        int to = 1;
        PortPlanRole role = PortPlanRole::encoder;
    };

    PortRangeDialog(int portCount, QWidget *parent = nullptr);

    // What "Apply" hands on.
    Range range() const;
    static Range rangeOf(const QString &from, const QString &to, PortPlanRole role, int portCount);

    QLineEdit *fromField() const { return m_from; }
    QLineEdit *toField() const { return m_to; }
    QComboBox *roleBox() const { return m_role; }

private:
    int m_portCount;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QComboBox *m_role = nullptr;
};

} // namespace kelzo::provisioning
