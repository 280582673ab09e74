/*
 * Runs one change through the document's edit() and turns a LayoutUnreadableError into advice
 * shown for the given widget; an exception of another type goes on to the caller.
 */
#include "ui/layout/model/layout_edit_advice.h"

#include "core/layout/document/layout_document.h"
#include "ui/widgets/message_bars.h"

namespace kelzo::layout {

bool editLayoutOrAdvise(LayoutDocument *document, QWidget *context, const LayoutChange &change,
                        const std::function<void(LayoutModel &)> &apply)
{
    if (!document)
        return false;
    try {
        document->edit(change, apply);
    } catch (const LayoutUnreadableError &e) {
        showAdvice(context, e.message());
        return false;
    }
    return true;
}

} // namespace kelzo::layout
