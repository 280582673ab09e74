/*
 * Picks the switch implementation for a model and holds the port helpers the implementations
 * share. forModel hands the caller sole ownership of the new API, while the log and the HTTP
 * service are passed on by reference.
 */
#include "core/tools/provisioning/switch/switch_api.h"

#include "core/tools/provisioning/switch/switch_api_612613.h"
#include "core/tools/provisioning/switch/switch_api_652653.h"
#include "core/tools/provisioning/switch/switch_api_735736.h"
#include "platform/kelzo_exception.h"

#include <QStringList>

namespace kelzo::provisioning {

std::unique_ptr<SwitchApi> SwitchApi::forModel(SwitchModel model, SwitchMutationLog &log, HttpService &http,
                                               SwitchDrive drive)
{
    switch (model) {
    case SwitchModel::kv612:
    case SwitchModel::kv613:
        return std::make_unique<SwitchApi612613>(model, log, drive);
    case SwitchModel::kv652:
    case SwitchModel::kv653:
        return std::make_unique<SwitchApi652653>(model, log, drive);
    case SwitchModel::kv735:
    case SwitchModel::kv736:
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enumerators.
        break;
    }
    return std::make_unique<SwitchApi735736>(log, http, drive);
}

// Both ends count: 1 and 52 pass, 0 and 53 throw, and an empty list passes.
void SwitchApi::checkPorts(const QList<int> &ports)
{
    for (int port : ports)
        if (port < kFirstPort || port > kLastPort)
            throw KelzoException(QStringLiteral("Invalid port %1: expected 1–52").arg(port));
}

// Keeps order and duplicates; an empty list gives an empty string.
QString SwitchApi::joinPorts(const QList<int> &ports)
{
    QStringList parts;
    for (int port : ports)
        parts << QString::number(port);
    return parts.join(QLatin1Char(','));
}

} // namespace kelzo::provisioning
