#pragma once

// What the device pages of one running instance share across their life
// cycles (the pending save, the lock notices' log budget), and the device
// families they build from.
namespace kelzo {

class DeviceFamilies;
struct PageLifecycleState;
struct UserLockNotices;

class PageLifecycleService
{
public:
    virtual PageLifecycleState &pageLifecycle() = 0;
    virtual DeviceFamilies &families() = 0;
    virtual UserLockNotices &userLockNotices() = 0;

protected:
    ~PageLifecycleService() = default;
};

} // namespace kelzo
