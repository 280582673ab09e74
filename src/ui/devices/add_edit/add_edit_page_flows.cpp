// Save, Test, Delete, Reset App Data and User Lock of the add and edit page.
#include "core/add_edit/device_form_rules.h"
#include "core/app/app_context.h"
#include "core/common/conn_result.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/home/device_login.h"
#include "core/home/home_options.h"
#include "core/net/reachability.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/devices/add_edit/lock_password_dialog.h"
#include "ui/devices/add_edit/record_flow.h"
#include "ui/devices/add_edit/user_lock_modal.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"

#include <QCoro/QCoroTimer>
#include <algorithm>
#include <QDebug>
#include <QPointer>

namespace kelzo {

namespace {

constexpr int kProbeAttempts = 2;
constexpr std::chrono::milliseconds kTestResultDelay{1000};

bool negativeKind(const DeviceItem &record)
{
    bool number = false;
    const qlonglong value = record.kvId.get().toLongLong(&number);
    return number && value < 0;
}

} // namespace

void AddEditPage::goHome()
{
    returnToHomeList(this);
}

void AddEditPage::showResult(const QString &message, bool ok)
{
    // The message outlives the page when the page closes right after it.
    if (ok)
        showGreenSnackbar(message);
    else
        showRSnackbar(message);
}

QCoro::Task<> AddEditPage::save()
{
    co_await store(true);
}

QCoro::Task<> AddEditPage::enterSave()
{
    // An edited record stays open after Enter; a new one returns to the list.
    co_await store(m_mode == EditMode::add);
}

QCoro::Task<> AddEditPage::store(bool leave)
{
    if (m_busy)
        co_return;
    setFocus();
    if (!validate())
        co_return;
    applyFields();
    applyKindFields();
    QPointer<AddEditPage> self(this);
    m_busy = true;
    const bool stored = co_await storeFromPage(m_context.devices(), this, m_record, m_mode);
    if (!self)
        co_return;
    m_busy = false;
    if (stored && leave)
        goHome();
    else if (stored)
        showNSnackbar(this, QStringLiteral("Saved."));
}

QCoro::Task<> AddEditPage::test()
{
    if (m_busy)
        co_return;
    setFocus();
    if (!validate())
        co_return;
    applyFields();
    QPointer<AddEditPage> self(this);
    m_busy = true;
    const quint64 run = ++m_testRun;
    const auto current = [&self, run] { return self && self->m_testRun == run; };
    // As opening the device: the progress stays until the attempts end and
    // Cancel gives the page back.
    showProgressOverlay(QStringLiteral("Connecting..."), [self, run] {
        if (!self || self->m_testRun != run)
            return;
        ++self->m_testRun;
        self->m_busy = false;
    });
    bool connected = false;
    QString failure = connResultMessage(ConnResult::failed);
    const FamilyDescriptor *family = familyOf(m_record.kvId.get());
    if (negativeKind(m_record)) {
        // A kind outside the maker's catalog is never tried.
    } else if (family && family->login == LoginRule::onPage) {
        // Its page logs in: the verdict is whether its service answers.
        const QString address = m_record.ipaddr.get();
        const QList<quint16> ports = m_context.home().testPorts.isEmpty() ? kDefaultProbePorts : m_context.home().testPorts;
        Reach reach = Reach::none;
        for (int attempt = 0; attempt < kProbeAttempts && reach != Reach::service; ++attempt) {
            reach = std::max(reach, co_await probeDevice(address, ports));
            if (!current())
                co_return;
        }
        connected = reach == Reach::service;
        failure = loginProblemMessage(LoginProblem::unreachable, address);
    } else {
        // The open's own login, so Test and opening say the same.
        const DeviceLoginOutcome outcome =
            co_await logInAsOpening(m_context, m_record, m_context.home().loginRetryDelayMs, current);
        if (!current())
            co_return;
        connected = outcome.login.result == ConnResult::success;
        failure = outcome.failure;
    }
    co_await QCoro::sleepFor(kTestResultDelay);
    if (!current())
        co_return;
    m_busy = false;
    closeAllSnackbars();
    if (connected)
        showNSnackbar(this, QStringLiteral("Device connected."));
    else
        showAdvice(this, failure);
}

QCoro::Task<> AddEditPage::deleteRecord()
{
    if (m_busy)
        co_return;
    if (recordLockOn(m_record)) {
        showNSnackbar(this, QStringLiteral("Deactivate User Lock to delete this device."));
        co_return;
    }
    const bool deleted =
        co_await deleteFromPage(m_context.devices(), this, QStringLiteral("Are you sure you want to delete this device?"), m_record.id.get());
    if (deleted)
        goHome();
}

QCoro::Task<> AddEditPage::resetAppData()
{
    if (m_busy)
        co_return;
    if (recordLockOn(m_record)) {
        showNSnackbar(this, QStringLiteral("Deactivate User Lock to reset local app data."));
        co_return;
    }
    QPointer<AddEditPage> self(this);
    const QString prefix = m_kind == Kind::addressed ? QStringLiteral("Reset App Data")
                           : m_kind == Kind::layout  ? QStringLiteral("Reset App Data (Layout)")
                                                     : QStringLiteral("Reset App Data (NoIP)");
    // Unsaved field edits are not part of a reset; the page's record changes
    // only once the store took the reset.
    DeviceItem reset = m_record;
    bool ok = false;
    const auto resetData = [&context = m_context, &reset, &ok, prefix, kind = m_kind]() -> QCoro::Task<> {
        if (kind == Kind::layout) {
            qInfo().noquote() << QStringLiteral("%1: deviceId=%2, kvId=%3, layoutData.length=%4")
                                     .arg(prefix)
                                     .arg(reset.id.get())
                                     .arg(reset.kvId.get())
                                     .arg(reset.layoutData.get().size());
            if (reset.layoutData.get().isEmpty())
                qInfo().noquote() << prefix + QStringLiteral(": Skipping layoutData clear - layoutData is already empty");
        }
        ok = co_await kelzo::resetAppData(context, reset, prefix);
    };
    const bool confirmed =
        co_await showConfirmationModal(this, QStringLiteral("Are you sure you want to reset local app data?"), resetData,
                                       DialogTone::destructive);
    if (!self || !confirmed)
        co_return;
    if (!ok) {
        showNSnackbar(this, QStringLiteral("Failed to reset local app data."));
        co_return;
    }
    m_record = reset;
    // Without an address the closing message is only given in landscape.
    if (m_kind == Kind::addressed || landscapeCheck(this))
        showResult(QStringLiteral("Local app data reset."), true);
    goHome();
}

QCoro::Task<> AddEditPage::protectStoredLockPassword()
{
    // A lock password from an older record, held in the clear, is replaced by
    // its verifier at once; only a verifier is ever checked.
    const QString data = m_record.data.get();
    const QString protectedData = protectUserLockPassword(data);
    if (protectedData == data)
        co_return;
    m_record.data = protectedData;
    if (m_mode != EditMode::edit || m_record.id.get() < 0)
        co_return;
    const qint64 id = m_record.id.get();
    // Named: a lambda made inside the awaited expression is not kept safely.
    const DeviceData::DeviceEdit protect = [](DeviceItem &stored) {
        stored.data = protectUserLockPassword(stored.data.get());
    };
    const bool ok = co_await m_context.devices().editDevice(m_record, protect);
    if (!ok)
        qWarning().noquote() << QStringLiteral("Could not store the protected lock password of device %1").arg(id);
}

QCoro::Task<> AddEditPage::editUserLock()
{
    if (m_busy)
        co_return;
    QPointer<AddEditPage> self(this);
    m_busy = true;
    const bool wasOn = lockOn();
    if (wasOn) {
        const auto check = co_await LockPasswordDialog::ask(this, m_record.data.get());
        if (!self)
            co_return;
        if (!check) {
            m_busy = false;
            co_return;
        }
        if (check->rehashedData) {
            m_record.data = *check->rehashedData;
            if (m_record.id.get() >= 0) {
                const QString lock = m_record.data.get();
                const DeviceData::DeviceEdit takeLock = [lock](DeviceItem &stored) {
                    stored.data = withUserLockOf(stored.data.get(), lock);
                };
                co_await m_context.devices().editDevice(m_record, takeLock);
                if (!self)
                    co_return;
            }
        }
    }
    const std::optional<FormLock> answer = co_await UserLockModal::edit(m_context, this, &m_record);
    if (!self)
        co_return;
    m_busy = false;
    if (answer)
        m_lock = *answer;
    applyLock();
}

} // namespace kelzo
