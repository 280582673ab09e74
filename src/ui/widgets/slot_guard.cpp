/*
 * Writes a handler's error to the log and, given a widget, to a snackbar.
 */
#include "ui/widgets/slot_guard.h"

#include "core/common/error_text.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>

namespace kelzo {

void reportHandlerError(QWidget *context, const QString &what, const std::exception &error)
{
    const QString text = what + QStringLiteral(" failed: ") + errorText(error);
    qWarning().noquote() << text;
    // guarded() passes null once its widget is destroyed; the log line remains.
    if (context)
        showNSnackbar(context, text);
}

} // namespace kelzo
