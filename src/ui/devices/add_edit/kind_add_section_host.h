#pragma once

// What the remote add page lends the section a kind brings to it: the
// services, the edited record, the form's texts and the page's find.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QVBoxLayout;

namespace kelzo {

class ServiceProvider;
struct DeviceItem;

class KindAddSectionHost
{
public:
    virtual ServiceProvider &services() = 0;
    virtual DeviceItem &editedRecord() = 0;
    // The fields' texts, trimmed.
    virtual QString addressText() const = 0;
    virtual QString nameText() const = 0;
    virtual QString channelText() const = 0;

    virtual bool scanning() const = 0;
    virtual bool hasFoundHosts() const = 0;
    virtual std::optional<QString> findErrorText() const = 0;
    virtual QCoro::Task<> loadSeed() = 0;
    virtual QCoro::Task<> findOnNetwork() = 0;
    // Puts the found hosts into `rows` as decoder rows.
    virtual void fillDecoderRows(QVBoxLayout *rows) = 0;
    // The page's find controls follow what the section is doing.
    virtual void refreshFind() = 0;

protected:
    ~KindAddSectionHost() = default;
};

} // namespace kelzo
