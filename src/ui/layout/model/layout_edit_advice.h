#pragma once

// One edit of an open layout from a library page: a layout the app can no
// longer read is told to the user over the page instead of being edited.
#include "core/layout/document/layout_change.h"

#include <functional>

class QWidget;

namespace kelzo::layout {

class LayoutDocument;
class LayoutModel;

// False without a document or when the edit was refused.
bool editLayoutOrAdvise(LayoutDocument *document, QWidget *context, const LayoutChange &change,
                        const std::function<void(LayoutModel &)> &apply);

} // namespace kelzo::layout
