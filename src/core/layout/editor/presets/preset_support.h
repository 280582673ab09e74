#pragma once

// Small pieces that the preset, row and grid, and page-template builders share.
// The resolver constructs its variable pointer inline: the manager must be complete.
#include "core/layout/model/variable_manager.h"
#include "core/layout/exec/templates/template_resolver.h"
#include "core/layout/model/button_component.h"

namespace kelzo::layout {

// placeholder <- indexName, operation direct.
IndexMapping directIndexMapping(const QString &placeholder, const QString &indexName, qint64 indexValue = 0);
QStringList componentIdsOf(const QList<ComponentPtr> &components);
ComponentIndexValues indexValueHash(const GroupIndexValues &values);

} // namespace kelzo::layout
