#pragma once

// The review before an import: one row per device that will be added.
#include "core/tools/network_scanner/device_import.h"

#include <QDialog>

namespace kelzo::scanner {

class ImportReviewDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxListHeight = 320;

    ImportReviewDialog(const QList<DeviceImportPreview> &previews, QWidget *parent = nullptr);
};

} // namespace kelzo::scanner
