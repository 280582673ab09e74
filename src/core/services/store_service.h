#pragma once

// The device store of one running instance: the key-value boxes, the device
// records, and what other parts of the program add to the store's work.
#include <memory>

namespace kelzo {

class DeviceData;
class DeviceStoreHooks;
class KvStore;

class StoreService
{
public:
    virtual KvStore &kv() = 0;
    virtual DeviceData &devices() = 0;
    virtual DeviceStoreHooks &storeHooks() = 0;
    // Null puts back the defaults.
    virtual void setStoreHooks(std::unique_ptr<DeviceStoreHooks> hooks) = 0;

protected:
    ~StoreService() = default;
};

} // namespace kelzo
