#pragma once

// The job summary of the setup step: the mode badge (strict, preview or
// live) and chips for the switch, the endpoint family and the switch address,
// which opens the switch's web page when it is a plain address.
#include <QFrame>

namespace kelzo::provisioning {

class ProvisionJob;

class JobSummaryCard : public QFrame
{
    Q_OBJECT
public:
    explicit JobSummaryCard(const ProvisionJob &job, QWidget *parent = nullptr);
};

} // namespace kelzo::provisioning
