#pragma once

// The job summary of the setup step: the mode badge (strict, preview or
// live) and chips for the switch, the endpoint family and the switch address,
// which opens the switch's web page when it is a plain address.
#include <QFrame>
#include <functional>

namespace kelzo::provisioning {

class ProvisionJob;

class JobSummaryCard : public QFrame
{
    Q_OBJECT
public:
    using OpenIp = std::function<void(const QString &ip)>;

    JobSummaryCard(const ProvisionJob &job, OpenIp openIp, QWidget *parent = nullptr);
};

} // namespace kelzo::provisioning
