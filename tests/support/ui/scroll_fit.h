#pragma once

// Finds widgets of a scroll area's content that the user cannot fully see:
// lying beyond the content the area scrolls (no scrolling brings them into
// view), cut off at the right or under the vertical scroll bar, or, when
// asked, outside the visible part of the area.
#include <QList>
#include <QStringList>

class QScrollArea;
class QWidget;

namespace kelzo::test {

// One line per widget (its object name, accessible or window text and
// geometry in the viewport) that is not clear of the scroll bar or, with
// `wholeView`, not wholly inside the viewport.
QStringList partlyHidden(const QScrollArea *scroll, const QList<QWidget *> &items, bool wholeView);

} // namespace kelzo::test
