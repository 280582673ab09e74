#include "core/remotes/tcl/tcl_remote_failure.h"

#include "core/remotes/remote_error_text.h"

namespace kelzo::tcl {

const QString &tclAdbApprovalText()
{
    static const QString text = QStringLiteral("If prompted, allow USB debugging on the TV");
    return text;
}

RemoteError tclNotReadyError()
{
    return RemoteError(RemoteErrorKind::state, QStringLiteral("TCL remote is not ready"));
}

QString tclFriendlyError(const std::exception &error, const QString &brand)
{
    return friendlyRemoteError(error, brand);
}

QString tclFriendlyError(std::exception_ptr error, const QString &brand)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return tclFriendlyError(e, brand);
    } catch (...) {
    }
    return tclFriendlyError(tclNotReadyError(), brand);
}

} // namespace kelzo::tcl
