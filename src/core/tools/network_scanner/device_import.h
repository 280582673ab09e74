#pragma once

// What an import of scanned hosts takes and gives.
#include "core/data/product_item.h"
#include "core/tools/network_scanner/scanned_host.h"

#include <QStringList>

namespace kelzo::scanner {

// A host and the product it is to become.
struct DeviceImportDraft {
    ScannedHostPtr host;
    ProductItem product;
};

// The same pair, offered for review before an import.
using DeviceImportPreview = DeviceImportDraft;

struct DeviceImportResult {
    int imported = 0;
    int skipped = 0;
    int failed = 0;
    QStringList errors;
};

} // namespace kelzo::scanner
