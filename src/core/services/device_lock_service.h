#pragma once

// The per-device lock that agent tool calls and outside layout writes take.
namespace kelzo {

class McpDeviceLock;

class DeviceLockService
{
public:
    virtual McpDeviceLock &mcpDeviceLock() = 0;

protected:
    ~DeviceLockService() = default;
};

} // namespace kelzo
