/*
 * Looks up the text for a login result and shows it unless it is empty.
 */
#include "ui/widgets/conn_result_message.h"

#include "ui/widgets/message_bars.h"

namespace kelzo {

void checkConnResult(QWidget *context, ConnResult result)
{
    const QString text = connResultMessage(result);
    if (!text.isEmpty())
        showAdvice(context, text);
}

} // namespace kelzo
