#pragma once

// Where the main page gets the pages of the port groups: the page of one
// group (its outputs' volumes and its inputs switched into the chosen
// output) and the group editor.
#include "core/devices/kv746/audio_ports.h"

#include <QWidget>
#include <memory>

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::kv746 {

class Device;

// The page of the group at `position` of the sorted list.
QWidget *makeGroupPage(ServiceProvider &services, std::shared_ptr<Device> device, int position, QWidget *parent);
// Whether this build has the group editor.
bool hasGroupEditPage();
// The group editor, or nullptr when this build has none.
QWidget *makeGroupEditPage(ServiceProvider &services, std::shared_ptr<Device> device);

} // namespace kelzo::kv746
