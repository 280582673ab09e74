#pragma once

// The question the main window asks before it closes while layout pages in
// it hold unsaved edits: once for all of them, as leaving a layout asks
// (Save, Discard, Cancel).
#include <QCoro/QCoroTask>

class QWidget;

namespace kelzo::layout {

// Whether a layout page inside the window holds unsaved edits.
bool hasUnsavedLayouts(const QWidget *window);
// True when the window may close: nothing unsaved, every layout saved, or
// the edits left unsaved by choice ("Discard"). Cancel, a dismissal or a
// save that failed keep it open.
QCoro::Task<bool> confirmCloseWithUnsavedLayouts(QWidget *window);

} // namespace kelzo::layout
