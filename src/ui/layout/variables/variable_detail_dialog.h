#pragma once

// One variable of a layout, shown to be renamed, retyped and given a value:
// its id, the name, the type and the value fields, "Clear value", "Delete"
// and "Save". It writes nothing itself: "Save" hands the name, the type and
// the value read by that type to its owner together, and closing it any
// other way leaves the variable as it was.
#include "core/layout/model/layout_variable.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kelzo::layout {

class VariableDetailDialog : public QDialog
{
    Q_OBJECT
public:
    VariableDetailDialog(const LayoutVariable &variable, QWidget *parent = nullptr);

    const QString &variableId() const { return m_id; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *typeField() const { return m_type; }
    QPlainTextEdit *valueField() const { return m_value; }
    VariableType chosenType() const;
    void save();

Q_SIGNALS:
    // The name is trimmed, or the id when that is empty.
    void saved(const QString &name, kelzo::layout::VariableType type, const nlohmann::ordered_json &value);
    void clearRequested();
    void deleteRequested();

protected:
    // Only a list value takes line breaks from the keyboard.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitValueField();

    QString m_id;
    QLineEdit *m_name;
    QComboBox *m_type;
    QPlainTextEdit *m_value;
};

} // namespace kelzo::layout
