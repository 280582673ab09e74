#include "ui/layout/macros/for_loop_step_dialog.h"

#include "core/layout/macros/macro_step_edit_rules.h"
#include "core/layout/macros/macro_step_list.h"
#include "core/layout/macros/macro_step_titles.h"
#include "ui/base/empty_layout.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr int kContentWidth = 400;

} // namespace

ForLoopStepDialog::ForLoopStepDialog(const MacroStep &step, const LayoutModel &layout,
                                     const QList<MacroVariable> &macroVariables,
                                     std::function<void(const MacroStep &)> onSave, QWidget *parent)
    : StepDialogFrame(tr("For Loop Step"), kContentWidth, parent), m_layout(layout), m_macroVariables(macroVariables),
      m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("forLoopStepDialog"));
    for (const MacroStep &bodyStep : step.bodySteps.value_or(QList<MacroStep>()))
        m_body.append(copyMacroStep(bodyStep));
    m_variableId = step.loopVariableId;
    if (!m_variableId && !m_macroVariables.isEmpty())
        m_variableId = m_macroVariables.first().id;

    auto *variable = new QComboBox(this);
    variable->setObjectName(QStringLiteral("loopVariableCombo"));
    for (const MacroVariable &macroVariable : m_macroVariables)
        variable->addItem(macroVariable.name, macroVariable.id);
    variable->setEnabled(!m_macroVariables.isEmpty());
    // Another scope's variable is shown by its label but cannot be chosen again.
    if (m_variableId && variable->findData(*m_variableId) < 0) {
        variable->addItem(MacroStepTitles(m_layout, m_macroVariables).setVariableScopeLabel(m_variableId), *m_variableId);
        if (auto *model = qobject_cast<QStandardItemModel *>(variable->model()))
            model->item(variable->count() - 1)->setEnabled(false);
    }
    showId(variable, m_variableId);
    connect(variable, &QComboBox::activated, this,
            [this, variable](int index) { m_variableId = variable->itemData(index).toString(); });
    auto *variableLabel = new QLabel(tr("Loop variable"), this);
    setTextRole(variableLabel, TextRole::secondary);
    addToColumn(variableLabel);
    addToColumn(variable);

    const auto numberField = [this](const QString &name, const QString &label, std::optional<qint64> value,
                                    qint64 fallback) {
        QLineEdit *field = addTextField(name, label, QString::number(value.value_or(fallback)));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return field;
    };
    m_count = numberField(QStringLiteral("loopCountField"), tr("Iterations (count)"), step.loopCount, 8);
    m_start = numberField(QStringLiteral("loopStartField"), tr("Start value"), step.loopStart, 0);
    m_step = numberField(QStringLiteral("loopStepField"), tr("Increment per iteration"), step.loopStep, 1);

    auto *heading = new QLabel(tr("Body steps"), this);
    setTextRole(heading, TextRole::section);
    addToColumn(heading);
    m_rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    addToColumn(m_rows);
    auto *add = new QPushButton(tr("Add step to body"), this);
    add->setObjectName(QStringLiteral("addBodyStepButton"));
    add->setIcon(materialIcon(QStringLiteral("add"), colorScheme().onSurface, 18));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] {
        m_body.append(MacroStep());
        drawRows();
        emit editRequested(int(m_body.size()) - 1);
    });
    addToColumn(add);
    drawRows();
    finishButtons();
}

void ForLoopStepDialog::setBodyStep(int position, const MacroStep &step)
{
    if (position < 0 || position >= m_body.size())
        return;
    m_body[position] = step;
    drawRows();
}

void ForLoopStepDialog::drawRows()
{
    emptyLayout(m_rowsLayout, TakenWidgets::deletedLater);
    const MacroStepTitles titles(m_layout, m_macroVariables);
    for (int position = 0; position < m_body.size(); ++position) {
        auto *row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("bodyStepRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *title = new QLabel(titles.bodyRowTitle(m_body.at(position)), row);
        title->setObjectName(QStringLiteral("bodyStepTitle"));
        title->setWordWrap(true);
        line->addWidget(title, 1);
        auto *edit = new QToolButton(row);
        edit->setObjectName(QStringLiteral("editBodyStepButton"));
        edit->setToolTip(tr("Edit"));
        edit->setIcon(materialIcon(QStringLiteral("edit"), colorScheme().onSurface, 20));
        setButtonKind(edit, ButtonKind::bare);
        connect(edit, &QToolButton::clicked, this, [this, position] { emit editRequested(position); });
        line->addWidget(edit);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removeBodyStepButton"));
        remove->setToolTip(tr("Remove"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 20));
        setButtonKind(remove, ButtonKind::bare);
        connect(remove, &QToolButton::clicked, this, [this, position] {
            if (position < m_body.size())
                m_body.removeAt(position);
            drawRows();
        });
        line->addWidget(remove);
        m_rowsLayout->addWidget(row);
    }
}

void ForLoopStepDialog::answer()
{
    if (m_onSave)
        m_onSave(MacroStepEditRules::forLoopStep(m_variableId, m_count->text(), m_start->text(), m_step->text(),
                                                 m_body));
}

} // namespace kelzo::layout
