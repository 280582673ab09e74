#pragma once

// The TCL remote controller's failure texts, shared by its connecting and sending code.
#include "core/remotes/remote_error.h"

#include <QString>
#include <exception>

namespace kelzo::tcl {

// Shown while an ADB connection waits, as the TV may ask to allow it.
const QString &tclAdbApprovalText();
RemoteError tclNotReadyError();
// A failure as the user reads it, naming the set's brand.
QString tclFriendlyError(const std::exception &error, const QString &brand);
QString tclFriendlyError(std::exception_ptr error, const QString &brand);

} // namespace kelzo::tcl
