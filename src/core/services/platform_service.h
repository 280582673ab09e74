#pragma once

// The OS-facing services registered for one running instance, and its folders.
namespace kelzo {

class AppPaths;
class PlatformServices;

class PlatformService
{
public:
    virtual PlatformServices &platform() = 0;
    virtual const AppPaths &paths() const = 0;

protected:
    ~PlatformService() = default;
};

} // namespace kelzo
