#pragma once

// Takes every item out of a layout and deletes it, doing with the items'
// widgets what the caller asks. A widget whose own signal may be running the
// call must not be deleted at once: it goes later.
class QLayout;

namespace kelzo {

enum class TakenWidgets {
    kept,               // the widgets stay, to be placed again
    deletedLater,       // deleteLater()
    hiddenDeletedLater, // hidden at once, deleteLater()
    deleted,            // deleted at once
};

void emptyLayout(QLayout *layout, TakenWidgets widgets);

} // namespace kelzo
