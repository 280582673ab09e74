#pragma once

// The editing cells shared by the port editors of the switch matrices: a text
// field on a tinted cell that turns red while its value is refused, the type
// choice in its type colours, and an input id field that selects its whole
// text when the user clicks into it.
#include <QColor>
#include <QFrame>
#include <QString>

class QComboBox;
class QLineEdit;

namespace kelzo::vlanswitch {

// Orange for inputs, blue for outputs, white for anything else.
QColor typeColor(const QString &type);

class EditCell : public QFrame
{
    Q_OBJECT
public:
    explicit EditCell(QLineEdit *field, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    // The tint of the cell, and why the value is refused as its tooltip.
    void setInvalid(bool invalid, const QString &why = QString());
    bool invalid() const { return m_invalid; }

private:
    QLineEdit *m_field;
    bool m_invalid = false;
};

// A field for an input id: digits only, its whole text selected on a click.
QLineEdit *inputIdField(QWidget *parent);
// "Input", "Output", "Switch", each written in its type colour.
void fillTypeChoice(QComboBox *choice, const QStringList &types);
// Shows the type and writes it in its colour.
void showType(QComboBox *choice, const QString &type);

} // namespace kelzo::vlanswitch
