#pragma once

// Handlers of signals run inside Qt's event loop, where an escaping exception
// ends the program. `guarded` wraps a handler so that a failure is logged and
// shown in the message bar of the page that holds `context` instead.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <type_traits>
#include <utility>

namespace kelzo {

// Logs "<what> failed: <reason>" and shows it on the page of `context`, when it still shows.
void reportHandlerError(QWidget *context, const QString &what, const std::exception &error);

template <typename Handler>
auto guarded(QWidget *context, QString what, Handler handler)
{
    return [context = QPointer<QWidget>(context), what = std::move(what),
            handler = std::move(handler)](auto &&...args) mutable {
        try {
            // A handler may take fewer arguments than the signal gives, as Qt allows.
            if constexpr (std::is_invocable_v<Handler &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (const std::exception &error) {
            reportHandlerError(context.data(), what, error);
        }
    };
}

} // namespace kelzo
