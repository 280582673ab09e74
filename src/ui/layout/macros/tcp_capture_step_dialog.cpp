/*
 * Edits the parameter map of a capture step: the constructor fills the fields from the initial
 * map, and answer() builds a fresh map from them for onSave. The chosen variable id is kept in a
 * member, and Save stays disabled until it holds one.
 */
#include "ui/layout/macros/tcp_capture_step_dialog.h"

#include "core/common/json_read.h"
#include "core/layout/macros/macro_step_values.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QLineEdit>

namespace kelzo::layout {

TcpCaptureStepDialog::TcpCaptureStepDialog(const QList<std::shared_ptr<LayoutVariable>> &layoutVariables,
                                           const std::optional<Json> &initialParams,
                                           std::function<void(const Json &)> onSave, QWidget *parent)
    : StepDialogFrame(tr("TCP Capture"), 360, parent), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("tcpCaptureStepDialog"));
    const Json params = initialParams.value_or(Json::object());
    if (json::has(params, "captureVariableId"))
        m_captureVariableId = json::memberText(params, "captureVariableId");
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("captureVariableCombo"));
    for (const auto &variable : layoutVariables)
        combo->addItem(variable->name, variable->id);
    // A combo box selects its first item as items are added; this clears that choice when there is
    // no id, so that no variable looks chosen.
    showId(combo, m_captureVariableId);
    // activated() fires for the user's choices only, so the showId() call above does not count as
    // one.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        m_captureVariableId = combo->itemData(index).toString();
        setSaveEnabled(true);
    });
    addToColumn(labelledField(tr("Layout variable"), combo));
    m_patternController = addTextField(QStringLiteral("patternField"), tr("Capture pattern (optional regex)"),
                                       json::memberText(params, "capturePattern"));
    m_targetController = addTextField(QStringLiteral("targetField"), tr("Target IP (optional)"),
                                      json::memberText(params, "target"));
    m_portController = addTextField(QStringLiteral("portField"), tr("Port (optional)"), json::memberText(params, "port"));
    m_portController->setInputMethodHints(Qt::ImhDigitsOnly);
    finishButtons();
    // Must follow finishButtons(): before that there is no Save button and the call does nothing.
    setSaveEnabled(m_captureVariableId.has_value());
}

void TcpCaptureStepDialog::answer()
{
    Json params = Json::object();
    // The id is present here because save() returns early while the button is disabled.
    params["captureVariableId"] = *m_captureVariableId;
    if (const QString pattern = m_patternController->text().trimmed(); !pattern.isEmpty())
        params["capturePattern"] = pattern;
    MacroStepValues::putEndpoint(params, m_targetController->text(), m_portController->text());
    if (m_onSave)
        m_onSave(params);
}

} // namespace kelzo::layout
