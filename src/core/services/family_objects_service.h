#pragma once

// The long-lived objects of the device families and remote brands of one
// running instance (a stream cache, an endpoint controller), which the
// framework makes on first use as their descriptors say.
namespace kelzo {

class FamilyObjects;

class FamilyObjectsService
{
public:
    virtual FamilyObjects &familyObjects() = 0;

protected:
    ~FamilyObjectsService() = default;
};

} // namespace kelzo
