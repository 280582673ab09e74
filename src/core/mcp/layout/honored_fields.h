#pragma once

// Which component keys the layout runtime reads, per component kind, and the
// field catalogue agents read as "kelzo://kv2/layout-fields". Every other key
// is stored and has no effect, so the agent's component writes drop it.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

// The 15 component kinds in catalogue order.
const QStringList &layoutComponentKinds();
// The 14 fields every kind honours, in table order.
const QStringList &layoutCommonHonoredFields();
// The kind's whole set (common fields first); none for a name that is no kind.
std::optional<QStringList> layoutHonoredFields(const QString &kind);

// {common, byType, aliases, toggleButton}, built anew on each call.
Json layoutHonoredFieldsCatalog();
// The whole catalogue document, and its compact JSON text.
Json layoutFieldsDocument();
QString layoutFieldsDocumentText();

} // namespace kelzo
