#pragma once

// What the device pages of one running instance share across their life
// cycles, and the device families they build from.
namespace kelzo {

class DeviceFamilies;
struct PageLifecycleState;

class PageLifecycleService
{
public:
    virtual PageLifecycleState &pageLifecycle() = 0;
    virtual DeviceFamilies &families() = 0;

protected:
    ~PageLifecycleService() = default;
};

} // namespace kelzo
