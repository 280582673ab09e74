#pragma once

// A set-variable step: set, increment, decrement or copy one macro or layout
// variable. Both kinds sit in one list, each known by a key: "m:" + id for a
// macro variable, "l:" + id for a layout variable.
#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_variable.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>
#include <memory>

class QLabel;

namespace kelzo::layout {

struct SetVariableAnswer
{
    QString destinationId;
    QString operation;
    Json value; // null for "copy"
    std::optional<QString> sourceId;
};

class SetVariableStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    struct Inputs
    {
        QList<MacroVariable> macroVariables;
        QList<std::shared_ptr<LayoutVariable>> layoutVariables;
        std::optional<QString> initialDestId;
        QString initialOp = QStringLiteral("set");
        Json initialValue; // null when absent
        std::optional<QString> initialSourceId;
        std::function<void(const SetVariableAnswer &)> onSave;
    };
    explicit SetVariableStepDialog(Inputs inputs, QWidget *parent = nullptr);

    std::optional<QString> destKey() const { return m_destKey; }
    std::optional<QString> sourceKey() const { return m_sourceKey; }

protected:
    void answer() override;

private:
    struct Item
    {
        QString label;
        QString key;
        bool header = false;
    };
    std::optional<QString> encodeId(const std::optional<QString> &id) const;
    static std::optional<QString> decodeId(const std::optional<QString> &key);
    std::optional<QString> defaultDestKey() const;
    std::optional<QString> defaultSourceKey(const std::optional<QString> &destKey) const;
    QList<Item> buildItems() const;
    static bool isSelectable(const std::optional<QString> &key, const QList<Item> &items);
    QComboBox *variableCombo(const QString &objectName);
    void chooseDestination(const QString &key);
    void chooseOperation(const QString &operation);
    void chooseSource(const QString &key);
    void refresh();

    Inputs m_inputs;
    std::optional<QString> m_destKey;
    std::optional<QString> m_sourceKey;
    QString m_op;
    QList<Item> m_items;
    QComboBox *m_destCombo;
    QComboBox *m_opCombo;
    QComboBox *m_sourceCombo;
    QWidget *m_sourceBox;
    QWidget *m_valueBox;
    QLabel *m_valueLabel;
    QLineEdit *m_valueController;
};

} // namespace kelzo::layout
