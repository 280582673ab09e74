/*
 * Moves a device's state between its live JSON objects and the text fields of its record, and
 * counts the holds that pause polling. One method encodes the state before a save; its inverse
 * decodes the fields named as changed and announces them together. The constructor gives the
 * transport a callback that picks the demo from the record.
 */
#include "core/devices/framework/device_object.h"

#include "core/common/value_helpers.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/family_services.h"

namespace kelzo {

DeviceObject::DeviceObject(const FamilyServices &services)
    : m_services{services.http(), services.devices(), services.secrets()},
      m_transport(services.http(), [this, services]() -> std::unique_ptr<DemoEndpoint> {
          // Runs when the transport asks, not at construction, when the record is still unset;
          // services is captured by copy for that later call.
          if (!item.isDemo() || !item.kvId.isSet())
              return nullptr;
          const FamilyDescriptor *family = familyOf(item.kvId.get());
          if (family && family->runDemo)
              return family->runDemo(item, services);
          return family && family->demo ? family->demo(item) : nullptr;
      })
{
}

bool DeviceObject::recordInStore() const
{
    return !item.isDemo() && item.id.isSet() && item.id.get() >= 0;
}

DeviceObject::PollHold::PollHold(DeviceObject *device) : m_device(device)
{
    if (device)
        ++device->m_pollHolds;
}

DeviceObject::PollHold &DeviceObject::PollHold::operator=(PollHold &&other) noexcept
{
    if (this != &other) {
        release();
        m_device = std::exchange(other.m_device, nullptr);
    }
    return *this;
}

void DeviceObject::PollHold::release()
{
    // The pointer clears itself when the device is destroyed, so a hold may outlive it; nulling it
    // makes a second release harmless.
    if (m_device)
        --m_device->m_pollHolds;
    m_device = nullptr;
}

void DeviceObject::writeStateIntoRecord()
{
    item.portnamelist = jsonEncode(ports);
    item.modenamelist = jsonEncode(modes);
    item.savemodelist = jsonEncode(settings);
}

void DeviceObject::readStoredFields(StoredFields changed)
{
    // Text that does not decode to an object leaves that part of the state as it was and adds no
    // flag.
    const auto objectOf = [](const RequiredField<QString> &text) { return decodedObject(text.get()); };
    DeviceChanges what;
    if (changed.portnamelist)
        if (std::optional<Json> stored = objectOf(item.portnamelist)) {
            ports = std::move(*stored);
            what |= DeviceChange::names;
        }
    if (changed.modenamelist)
        if (std::optional<Json> stored = objectOf(item.modenamelist)) {
            modes = std::move(*stored);
            what |= DeviceChange::presets;
        }
    if (changed.savemodelist)
        if (std::optional<Json> stored = objectOf(item.savemodelist)) {
            settings = std::move(*stored);
            what |= DeviceChange::status;
        }
    announce(what);
}

} // namespace kelzo
