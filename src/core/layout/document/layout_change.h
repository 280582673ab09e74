#pragma once

// What one edit of an open layout changed, told once to everyone who shows or
// edits it: which parts, and where known the page, components, variables and
// commands concerned. A replacement (an outside write, a discard, a reload)
// says that everything may have changed.
#include <QFlags>
#include <QString>
#include <QStringList>

namespace kelzo::layout {

struct LayoutChange
{
    enum Part : quint32 {
        pages = 1u << 0,
        components = 1u << 1,
        variables = 1u << 2,
        commands = 1u << 3,
        macros = 1u << 4,
        groups = 1u << 5,
        folders = 1u << 6,
        metadata = 1u << 7,
        // The whole contents were replaced.
        contents = 1u << 8,
    };
    Q_DECLARE_FLAGS(Parts, Part)

    Parts parts;
    // The page the change is on, when it is on one.
    QString pageId;
    QStringList componentIds;
    QStringList variableIds;
    QStringList commandIds;

    bool replacesContents() const { return parts.testFlag(contents); }
    bool touches(Part part) const { return parts.testFlag(part) || replacesContents(); }

    static LayoutChange replacement()
    {
        LayoutChange change;
        change.parts = Parts(pages | components | variables | commands | macros | groups | folders | metadata | contents);
        return change;
    }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LayoutChange::Parts)

} // namespace kelzo::layout
