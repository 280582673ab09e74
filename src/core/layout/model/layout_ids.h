#pragma once

// The source of identifiers for pages, components, button groups and the other
// parts of a layout: decimal microseconds since the Unix epoch, "_" and a
// counter. The counter lives in this object, not in the process, so whoever
// makes ids holds the source; the documents made from one source (its pages'
// copies, its views) share it, and two ids of one source never repeat.
#include <QString>
#include <memory>

namespace kelzo::layout {

class LayoutIds
{
public:
    QString next();
    // Advances the counter without making an id, for other numbered records
    // (layout issues) that must not repeat within the source either.
    qint64 nextSerial() { return ++m_counter; }
    qint64 counter() const { return m_counter; }

private:
    qint64 m_counter = 0;
};

using LayoutIdsPtr = std::shared_ptr<LayoutIds>;

inline QString generateId(LayoutIds &ids) { return ids.next(); }

} // namespace kelzo::layout
