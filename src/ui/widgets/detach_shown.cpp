/*
 * Builds a failure callback that watches its page through a QPointer and does nothing once the
 * page is deleted.
 */
#include "ui/widgets/detach_shown.h"

#include "ui/widgets/message_bars.h"

namespace kelzo {

FailureNotice showOn(QWidget *context)
{
    return [page = QPointer<QWidget>(context)](const QString &message) {
        if (page)
            showNSnackbar(page, message);
    };
}

} // namespace kelzo
