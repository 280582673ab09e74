#pragma once

// `detach` for a page: a failure is logged and shown in the message bar of
// the page that holds `context`, while it still shows.
#include "core/common/detach.h"

#include <QPointer>
#include <QWidget>

namespace kelzo {

FailureNotice showOn(QWidget *context);

template <typename T>
void detachShown(QWidget *context, QCoro::Task<T> task, QString what)
{
    detach(std::move(task), std::move(what), showOn(context));
}

} // namespace kelzo
