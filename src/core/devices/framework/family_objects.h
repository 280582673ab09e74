#pragma once

// The long-lived objects of one instance's device families and remote brands
// (a stream cache, an endpoint controller with its network card choice): a
// descriptor declares how its object is made, and it is made on first use
// from the services the descriptor names and kept until the instance goes,
// the last made first gone.
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace kelzo {

class FamilyServices;
class ServiceProvider;
struct FamilyDescriptor;

class FamilyObject
{
public:
    virtual ~FamilyObject() = default;
};

// Holds an object of a class that is not a FamilyObject itself.
template <typename T>
class HeldObject : public FamilyObject
{
public:
    template <typename... Args>
    explicit HeldObject(Args &&...args) : value(std::forward<Args>(args)...)
    {
    }
    T value;
};

using FamilyObjectFactory = std::unique_ptr<FamilyObject> (*)(const FamilyServices &services);

class FamilyObjects
{
public:
    explicit FamilyObjects(ServiceProvider &provider);
    ~FamilyObjects();
    FamilyObjects(const FamilyObjects &) = delete;
    FamilyObjects &operator=(const FamilyObjects &) = delete;

    // Throws when the descriptor declares no object.
    FamilyObject &of(const FamilyDescriptor &family);

private:
    ServiceProvider &m_provider;
    std::vector<std::pair<QString, std::unique_ptr<FamilyObject>>> m_objects;
};

} // namespace kelzo
