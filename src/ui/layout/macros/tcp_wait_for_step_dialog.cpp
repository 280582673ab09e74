/*
 * Edits the parameters of a wait step: the fields start from the initial map, and answer() builds
 * a new map with the pattern, the endpoint and the time-out and hands it to onSave.
 */
#include "ui/layout/macros/tcp_wait_for_step_dialog.h"

#include "core/common/json_read.h"
#include "core/layout/macros/macro_step_values.h"

#include <QLineEdit>

namespace kelzo::layout {

namespace {

// Serves twice: as the text shown when the initial map has no time-out, and as the fallback passed
// along when the field is read.
constexpr qint64 kDefaultTimeoutMs = 10000;

} // namespace

TcpWaitForStepDialog::TcpWaitForStepDialog(const std::optional<Json> &initialParams,
                                           std::function<void(const Json &)> onSave, QWidget *parent)
    : StepDialogFrame(tr("TCP Wait For"), 360, parent), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("tcpWaitForStepDialog"));
    const Json params = initialParams.value_or(Json::object());
    m_patternController = addTextField(QStringLiteral("patternField"), tr("Pattern (regex or text)"),
                                       json::memberText(params, "pattern"));
    m_targetController = addTextField(QStringLiteral("targetField"), tr("Target IP (optional)"),
                                      json::memberText(params, "target"));
    m_portController = addTextField(QStringLiteral("portField"), tr("Port (optional)"), json::memberText(params, "port"));
    m_portController->setInputMethodHints(Qt::ImhDigitsOnly);
    m_timeoutController = addTextField(QStringLiteral("timeoutField"), tr("Timeout (ms)"),
                                       json::has(params, "timeoutMs") ? json::memberText(params, "timeoutMs")
                                                                      : QString::number(kDefaultTimeoutMs));
    // The hint only shapes on-screen keyboards; other characters can still be typed or pasted, so
    // answer() reads the text through millisecondsOr() with a default.
    m_timeoutController->setInputMethodHints(Qt::ImhDigitsOnly);
    finishButtons();
}

void TcpWaitForStepDialog::answer()
{
    Json params = Json::object();
    // Written even when the text is empty, so the map always has this key.
    params["pattern"] = m_patternController->text().trimmed();
    MacroStepValues::putEndpoint(params, m_targetController->text(), m_portController->text());
    params["timeoutMs"] = MacroStepValues::millisecondsOr(m_timeoutController->text(), kDefaultTimeoutMs);
    if (m_onSave)
        m_onSave(params);
}

} // namespace kelzo::layout
