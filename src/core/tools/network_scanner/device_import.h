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
    // Not importable, or stored meanwhile by another writer.
    int skipped = 0;
    int failed = 0;
    QStringList errors;
    // The addresses skipped because another import (or window) stored them
    // while this one ran, in draft order.
    QStringList storedMeanwhile;
    // The import stopped before its last draft (its caller has gone); what
    // it stored stays stored and the drafts after it are not counted.
    bool stopped = false;
};

} // namespace kelzo::scanner
