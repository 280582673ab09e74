#pragma once

// Turns a component object into the record of its kind, replaces a
// placeholder with a fresh component, and unbinds a copied component.
#include "core/layout/model/placeholder_component.h"

#include <QHash>

namespace kelzo::layout {

// Throws a type error without a text "type", a format error for an unknown
// kind ("Unknown component type: ..."), and the kind reader's errors.
ComponentPtr createComponentFromJson(const Json &object);
// The keys a kind reads: every kind's common ones first, then its own; none
// for a name that is no kind.
std::optional<QStringList> componentKeys(const QString &kind);
// The same for every kind at once, made on first use and never changed, so
// readers on any thread may share it.
const QHash<QString, QStringList> &componentKeysByKind();
// Its own keys alone.
std::optional<QStringList> componentOwnKeys(const QString &kind);
// Throws LayoutArgumentError ("Unsupported replacement type: ...") for a
// kind that cannot replace a placeholder.
ComponentPtr materializePlaceholderAs(const PlaceholderComponent &placeholder, const QString &kind);
// A copy gets a variable of its own later: the binding goes (a radio group
// binds to its own id).
void resetComponentVariableBindings(UIComponent &component);

// The variable id of a kind that has one; none for the others.
std::optional<QString> componentVariableId(const UIComponent &component);

} // namespace kelzo::layout
