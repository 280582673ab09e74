#pragma once

// Runs the sharing engine for one gesture of the presentation system's pages
// and tells the user what came of it: the engine's notice, or why the
// gesture could not be carried out.
#include "core/devices/framework/device_object.h"
#include "core/devices/kv708/presenter.h"
#include "core/devices/kv708/sharing_engine.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

class QWidget;

namespace kelzo::kv708 {

class Device;

// The colours of presenters on the family's pages.
inline const QColor kSharingBlue{0xFF2196F3u};
inline const QColor kIdleGrey{0xFF9E9E9Eu};

// `page` is where messages show; `hold` (if any) lasts until the engine is done.
QCoro::Task<void> shareGesture(std::shared_ptr<Device> device, QPointer<QWidget> page, SharingOrigin origin,
                               std::optional<Presenter> dragged, std::optional<Presenter> target,
                               DeviceObject::PollHold hold = {});
// The same, started and left to run.
void startGesture(const std::shared_ptr<Device> &device, QWidget *context, SharingOrigin origin,
                  std::optional<Presenter> dragged, std::optional<Presenter> target, DeviceObject::PollHold hold = {});

// The Material icon of a hardware type; `fallback` when the type has no entry.
QString hardwareIcon(std::optional<int> type, const QString &fallback);
// "name\nip" of a presenter; empty when it has no name.
QString presenterText(const Presenter &presenter);

} // namespace kelzo::kv708
