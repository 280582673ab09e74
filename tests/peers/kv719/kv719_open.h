#pragma once

// A KV-719 device logged in to fake switches and polled once, for page tests.
#include "core/devices/kv719/device.h"
#include "support/wait_task.h"
#include "peers/kv719/fake_kv719_switch.h"
#include "peers/kv719/kv719_records.h"

#include <QCoro/QCoroTask>

namespace kelzo::test {

inline bool openKv719(kv719::Device &device, FakeKv719Switch &primary, const QString &user = QStringLiteral("admin"))
{
    device.item = kv719Record(primary.address(), QStringLiteral("719"), user, user);
    device.init();
    if (kelzo::test::waitTask(device.login(device.item)) != ConnResult::success)
        return false;
    kelzo::test::waitTask(device.getAllSettings());
    return device.settingsLoaded;
}

} // namespace kelzo::test

#define START_KV719_SWITCH(name, ports)                                                                            \
    auto name = std::make_unique<kelzo::test::FakeKv719Switch>(ports);                                             \
    QVERIFY2(name->listen(), "no free loopback port for the fake switch")

// A switch on port 80 of its own loopback address, for a test that types the
// address into a form that takes bare IP addresses.
#define START_KV719_SWITCH_ON_PORT_80(name, ports)                                                                 \
    auto name = std::make_unique<kelzo::test::FakeKv719Switch>(ports);                                             \
    if (!name->listen(kelzo::test::FakeKv719Switch::Binding::Port80))                                              \
        QSKIP("binding port 80 on a loopback address is not allowed here (ctest runs this test in a user namespace of its own)");
