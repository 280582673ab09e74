#pragma once

// The switch models a KV-735/736 matrix is built from, and the reading of a
// switch list's entries that every part of the family shares.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::fabric {

struct FabricSwitchModel
{
    QString model;
    // The catalog kind the model belongs to.
    QString kvId;
    // Uplink and management ports included.
    int portCount = 0;
    // "KV-NQVR24P (736)"
    QString dropdownLabel() const { return model + QStringLiteral(" (") + kvId + QLatin1Char(')'); }
};

// In the order every model list shows them.
const QList<FabricSwitchModel> &fabricSwitchModels();
QStringList switchModels();
// Always one of the table: a typed or stored name, an old spelling of the
// 48-port model, and anything else the 24-port one.
const FabricSwitchModel &resolveFabricSwitchModel(const QString &name);
QString defaultModelForKvId(const QString &kvId);

// An int, or decimal text; nothing for anything else.
std::optional<int> asInt(const Json &value);
// Text as it stands, an integer as its digits; empty for anything else.
QString textOrNumber(const Json &value);

// A switch entry's id; 0 when it has none that reads.
int entryId(const Json &entry);
// The most ports a switch of the family has: the widest model's.
int maxSwitchPorts();
// "portCount" when it is one a switch can have (1 to maxSwitchPorts()),
// else that of the entry's model.
int entryPortCount(const Json &entry);
// The entry with the lowest id, the earlier one on a tie; nothing for a list
// without map entries.
std::optional<qsizetype> primarySwitch(const Json &list);

} // namespace kelzo::fabric
