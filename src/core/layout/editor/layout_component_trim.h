#pragma once

// "Trim Space": packs a multiselection edge to edge. Components whose
// vertical centres are close form a row; rows are stacked from the
// selection's top-left corner with no gap, each row's members side by side,
// aligned at their tops. Sizes never change; this only computes positions.
#include "core/layout/model/ui_component.h"

#include <QHash>
#include <QList>
#include <QPointF>

namespace kelzo::layout {

class LayoutComponentTrim
{
public:
    LayoutComponentTrim() = delete;

    // The new top-left of every component, by id; empty for fewer than two.
    static QHash<QString, QPointF> computePositions(const QList<ComponentPtr> &components);
    // Taken by y, then x; each joins the first row holding a member it
    // shares a row with, else starts a row. Rows are not merged afterwards.
    static QList<QList<ComponentPtr>> clusterIntoRows(const QList<ComponentPtr> &components);
    // Vertical centres at most half the mean height apart.
    static bool componentsShareRow(const UIComponent &a, const UIComponent &b);
};

} // namespace kelzo::layout
