#pragma once

// The one control with which a section binds a layout variable: a read-only
// box showing the bound variable that opens the picker sheet when clicked.
// It holds no binding of its own: it shows what its caller gives it and
// reports a choice through `chosen`; the caller applies it and gives the
// field the new id. The scope picked in the sheet is remembered for as long
// as the field lives, across new parameters.
#include "core/layout/editor/variable_picker_scope.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kelzo::layout {

class VariablePickerSheet;

class VariablePickerField : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        VariableList variables;
        std::optional<QString> selectedVariableId;
        bool allowNone = true;
        QString labelText;
        QString helpText;
        bool showType = false;
        VariablePickerScope initialScope = VariablePickerScope::all;
        std::optional<QString> pageId;
        std::optional<ButtonGroup> group;
        // Empty: every type.
        QList<VariableType> allowedTypes;
    };

    explicit VariablePickerField(Params params, QWidget *parent = nullptr);

    // New parameters from the caller's rebuild; the remembered scope stays.
    void setParams(Params params);
    const Params &params() const { return m_params; }
    VariablePickerScope rememberedScope() const { return m_scope; }
    QString summaryText() const;
    bool isUsable() const;
    QWidget *box() const { return m_box; }
    // Opens the sheet, or nothing while the field is not usable.
    VariablePickerSheet *openSheet();
    VariablePickerSheet *sheet() const { return m_sheet; }

Q_SIGNALS:
    void chosen(const std::optional<QString> &variableId);

private:
    void refresh();

    Params m_params;
    VariablePickerScope m_scope;
    QLabel *m_caption;
    QWidget *m_box;
    QLabel *m_help;
    QPointer<VariablePickerSheet> m_sheet;
};

} // namespace kelzo::layout
