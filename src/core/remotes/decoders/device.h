#pragma once

// The device object of a stream decoder record (kinds "-19" and "-20"): the
// record and the model's CGI client. Logging in only chooses the client (the
// demo client at the demo address) and sends nothing; a wrong address or
// wrong credentials show at the page's first request.
#include "core/remotes/decoders/family.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"
#include "core/remotes/decoders/client.h"

#include <QPointer>
#include <memory>

namespace kelzo::decoders {

class VlmDecoderPageController;

// The installer-lockable functions of both models: one group "setup".
Json vlmDecoderUserLockableMap();

namespace VlmDecoderCatalog {
bool isDecoderKvId(const QString &kvId);
// The model label of a kind ("VLM-4417 K7LITE"); empty for other kinds.
QString modelLabel(const QString &kvId);
} // namespace VlmDecoderCatalog

class VlmDecoderDevice : public DeviceObject, public UserLockable, public PolledDevice
{
    Q_OBJECT
public:
    VlmDecoderDevice(const FamilyServices &context, QString kind);
    ~VlmDecoderDevice() override;

    QString kind() const { return m_kind; }
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // The client of the last login; throws before any login.
    std::shared_ptr<VlmDecoderCgi> client() const;
    Json userLockableMap() const override { return vlmDecoderUserLockableMap(); }
    // The decoder's state lives under the record's data, not in its lists.
    void writeStateIntoRecord() override {}

    // The frame's poll reads the decoder through the open page's state.
    void setPageController(VlmDecoderPageController *controller);
    QCoro::Task<> getAllSettings() override;
    Json parsePorts(const Json &) override { return ports; }

private:
    QString m_kind;
    std::shared_ptr<VlmDecoderCgi> m_client;
    QPointer<VlmDecoderPageController> m_controller;
};

class Vlm4417Device : public VlmDecoderDevice
{
    Q_OBJECT
public:
    explicit Vlm4417Device(const FamilyServices &context) : VlmDecoderDevice(context, QString::fromLatin1(kVlm4417)) {}
};

class Vlm581Device : public VlmDecoderDevice
{
    Q_OBJECT
public:
    explicit Vlm581Device(const FamilyServices &context) : VlmDecoderDevice(context, QString::fromLatin1(kVlm581)) {}
};

} // namespace kelzo::decoders
