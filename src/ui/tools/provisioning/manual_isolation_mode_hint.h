#pragma once

// The one-line explanation of the job's isolation mode under its choice.
#include <QLabel>

namespace kelzo::provisioning {

class ProvisionJob;

class ManualIsolationModeHint : public QLabel
{
    Q_OBJECT
public:
    explicit ManualIsolationModeHint(QWidget *parent = nullptr);
    void setJob(const ProvisionJob &job);
};

} // namespace kelzo::provisioning
