#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"

namespace kelzo::provisioning {

AvBulkProvisionWizard::AvBulkProvisionWizard(QObject *parent) : QObject(parent) {}

AvBulkProvisionWizard::~AvBulkProvisionWizard() = default;

} // namespace kelzo::provisioning
