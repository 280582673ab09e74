#pragma once

// Runs the sharing engine for one gesture of the presentation system's pages
// and tells the user what came of it: the engine's notice, or why the
// gesture could not be carried out.
#include "core/devices/framework/device_object.h"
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
                               std::optional<Json> dragged, std::optional<Json> target,
                               DeviceObject::PollHold hold = {});
// The same, started and left to run.
void startGesture(const std::shared_ptr<Device> &device, QWidget *context, SharingOrigin origin,
                  std::optional<Json> dragged, std::optional<Json> target, DeviceObject::PollHold hold = {});

// A text field of a record; empty when it is missing or not a text.
QString recordText(const Json &record, const char *key);
// The Material icon of a record's hardware type; `fallback` when the type has no entry.
QString hardwareIcon(const Json &record, const QString &fallback);
// "name\nip" of a record; empty when it has no name.
QString presenterText(const Json &record);

} // namespace kelzo::kv708
