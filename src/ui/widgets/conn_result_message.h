#pragma once

// The short message a login outcome gives the user.
#include "core/common/conn_result.h"

class QWidget;

namespace kelzo {

// Shows the outcome's message in the page message bar of the context until
// the user dismisses it; nothing for a success.
void checkConnResult(QWidget *context, ConnResult result);

} // namespace kelzo
