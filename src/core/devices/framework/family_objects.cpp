#include "core/devices/framework/family_objects.h"

#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/family_services.h"
#include "platform/kelzo_exception.h"

namespace kelzo {

FamilyObjects::FamilyObjects(ServiceProvider &provider) : m_provider(provider) {}

FamilyObjects::~FamilyObjects()
{
    // An object may use one made before it.
    while (!m_objects.empty())
        m_objects.pop_back();
}

FamilyObject &FamilyObjects::of(const FamilyDescriptor &family)
{
    // By name: the registry's copy of a descriptor and the family's own are one family.
    for (const auto &[name, object] : m_objects)
        if (name == family.name)
            return *object;
    if (!family.shared)
        throw KelzoException(QStringLiteral("The family %1 declares no long-lived object").arg(family.name));
    std::unique_ptr<FamilyObject> made = family.shared(FamilyServices(m_provider, family));
    FamilyObject &object = *made;
    m_objects.emplace_back(family.name, std::move(made));
    return object;
}

} // namespace kelzo
