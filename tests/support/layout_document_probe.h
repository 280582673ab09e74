#pragma once

// Reaches the snapshot a discard returns to, so a test can make it unreadable.
#include "core/layout/document/layout_document.h"

namespace kelzo::layout {

struct LayoutDocumentProbe
{
    static void setSnapshot(LayoutDocument &document, const QString &text) { document.m_snapshot = text; }
};

} // namespace kelzo::layout
