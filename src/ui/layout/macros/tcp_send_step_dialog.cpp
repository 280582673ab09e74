/*
 * Edits a send step that either names a stored TCP command or carries its own payload. The
 * selected command id decides between the two: without one the payload field is shown and its text
 * goes into the map, with one the field is hidden and its text is left out. Target and port are
 * passed on in both cases.
 */
#include "ui/layout/macros/tcp_send_step_dialog.h"

#include "core/common/json_read.h"
#include "core/layout/macros/macro_step_values.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QLineEdit>

namespace kelzo::layout {

TcpSendStepDialog::TcpSendStepDialog(const QList<LayoutCommand> &commands, const std::optional<Json> &initialParams,
                                     const std::optional<QString> &initialCommandId,
                                     std::function<void(const std::optional<QString> &, const Json &)> onSave,
                                     QWidget *parent)
    : StepDialogFrame(tr("TCP Send"), 360, parent), m_onSave(std::move(onSave)), m_selectedCommandId(initialCommandId)
{
    setObjectName(QStringLiteral("tcpSendStepDialog"));
    const Json params = initialParams.value_or(Json::object());
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("commandCombo"));
    // The inline entry comes first and has an empty id as its data, which the handler below turns
    // back into no id.
    combo->addItem(tr("Inline payload"), QString());
    for (const LayoutCommand &command : commands)
        if (command.protocol == Protocol::tcp)
            combo->addItem(command.name, command.id);
    // Without an id, showId() would leave the box blank, so index 0, the inline entry, is chosen
    // directly.
    if (m_selectedCommandId)
        showId(combo, m_selectedCommandId);
    else
        combo->setCurrentIndex(0);
    addToColumn(labelledField(tr("Command (optional)"), combo));
    m_payloadController = addTextField(QStringLiteral("payloadField"), tr("Payload"), json::memberText(params, "payload"));
    m_targetController = addTextField(QStringLiteral("targetField"), tr("Target IP (optional)"),
                                      json::memberText(params, "target"));
    m_portController = addTextField(QStringLiteral("portField"), tr("Port (optional)"), json::memberText(params, "port"));
    m_portController->setInputMethodHints(Qt::ImhDigitsOnly);
    // The parent is hidden rather than the field, so that the label goes with it. Text typed
    // before a switch to a command stays in the field and shows again on return to the inline
    // entry.
    QWidget *payloadBox = m_payloadController->parentWidget();
    payloadBox->setVisible(!m_selectedCommandId);
    connect(combo, &QComboBox::activated, this, [this, combo, payloadBox](int index) {
        const QString id = combo->itemData(index).toString();
        m_selectedCommandId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        payloadBox->setVisible(!m_selectedCommandId);
    });
    finishButtons();
}

void TcpSendStepDialog::answer()
{
    Json params = Json::object();
    MacroStepValues::putEndpoint(params, m_targetController->text(), m_portController->text());
    // The payload goes as typed: blanks at its ends may be part of the protocol.
    if (!m_selectedCommandId && !m_payloadController->text().isEmpty())
        params["payload"] = m_payloadController->text();
    if (m_onSave)
        m_onSave(m_selectedCommandId, params);
}

} // namespace kelzo::layout
