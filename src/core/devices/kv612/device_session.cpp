#include "core/devices/kv612/device.h"

#include "core/devices/switch_cgi/switch_cgi_session.h"
#include "core/services/http/http_types.h"

#include <QDebug>
#include <QPointer>
#include <vector>

namespace kelzo::kv612 {

namespace {

void sessionLog(const QString &line)
{
    qInfo().noquote() << line;
}

QString refusedChange(int status)
{
    // 501 is the switch (or the demo) saying it has no such function at all.
    if (status == 501)
        return QStringLiteral("The switch does not offer this (status 501), so nothing changed.");
    return QStringLiteral("The switch refused the change (status %1). Check the account's rights on the switch, then "
                          "try again.")
        .arg(status);
}

QString recordAddress(const DeviceItem &record)
{
    return record.ipaddr.isSet() ? record.ipaddr.get() : QString();
}

} // namespace

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    if (!m_initialised)
        init();
    loginFailure.clear();
    const QString address = recordAddress(record);
    const QString user = record.username.value_or(QString());
    const QString password = record.password.value_or(QString());
    if (user.isEmpty() || password.isEmpty()) {
        loginFailure = loginProblemMessage(LoginProblem::noCredentials);
        co_return ConnResult::nameOrPassError;
    }
    if (address.trimmed().isEmpty()) {
        loginFailure = loginProblemMessage(LoginProblem::noAddress);
        co_return ConnResult::ipError;
    }
    if (const QString why = offline(); !why.isEmpty()) {
        loginFailure = why;
        co_return ConnResult::ipError;
    }
    m_session->setAddress(address);
    const SwitchCgiSession::LoginResult result = co_await m_session->login(user, password);
    if (!self)
        co_return ConnResult::failed;
    sessionLog(QStringLiteral("login to ") + address + QStringLiteral(": ") + connResultName(result.result));
    if (result.result == ConnResult::success) {
        // Whatever was read before this login may be older than the switch.
        forgetAnswer();
        setReach(DeviceReach::reachable);
        co_return result.result;
    }
    loginFailure = result.message;
    if (result.problem == LoginProblem::unreachable || result.problem == LoginProblem::timedOut)
        setReach(DeviceReach::unreachable, loginFailure);
    co_return result.result;
}

QCoro::Task<int> Device::logout()
{
    if (!offline().isEmpty())
        co_return 1;
    m_session->setAddress(recordAddress(item));
    co_return co_await m_session->logout();
}

QCoro::Task<> Device::getAllSettings()
{
    QPointer<Device> self(this);
    if (!m_initialised)
        init();
    const PollPass pass = beginPollPass();
    if (const QString why = offline(); !why.isEmpty()) {
        m_loaded = true;
        pauseTimer = false;
        setReach(DeviceReach::unreachable, why);
        publish(pass, derive());
        co_return;
    }
    const QString address = recordAddress(item);
    m_session->setAddress(address);
    // All eight are asked together; the first that fails ends the pass.
    QList<SwitchCgiSession::Reply> replies;
    QString failure;
    try {
        replies = co_await m_session->getAll(pollPaths());
    } catch (const std::exception &error) {
        failure = loginProblemMessage(error, address);
        sessionLog(QStringLiteral("poll of ") + address + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        setReach(DeviceReach::unreachable, failure);
        co_return;
    }
    for (const SwitchCgiSession::Reply &reply : replies) {
        if (reply.notAuth()) {
            sessionLog(QStringLiteral("The switch at ") + address + QStringLiteral(" ended the session; logging in again"));
            co_await login(item);
            co_return;
        }
    }

    Json next = settings;
    for (int i = 0; i < replies.size(); ++i) {
        const QString &path = pollPaths().at(i);
        if (replies.at(i).status != 200) {
            sessionLog(QStringLiteral("%1 answered status %2; its last answer is kept").arg(path).arg(replies.at(i).status));
            continue;
        }
        try {
            next[path.toStdString()] = Pages::decode(replies.at(i).body);
        } catch (const std::exception &error) {
            sessionLog(path + QStringLiteral(" is unreadable; its last answer is kept: ") + QString::fromUtf8(error.what()));
        }
    }
    const bool privilegeChanged = takePrivilege(next);
    const QList<DeviceAccount> accountsBefore = accounts();
    const MatrixState state = Pages(next).state(m_portCount, viewOptions());
    // The pages read the new answers as soon as the state is put in place.
    Json previous = std::exchange(settings, std::move(next));
    if (!publish(pass, state)) {
        settings = std::move(previous);
        sessionLog(QStringLiteral("A change was made while the switch was read; this older answer is dropped"));
        co_return;
    }
    m_loaded = true;
    setReach(DeviceReach::reachable);
    writeStateIntoRecord();
    if (accounts() != accountsBefore)
        Q_EMIT changed(DeviceChange::status);
    if (privilegeChanged)
        co_await storeRecord();
}

QCoro::Task<Outcome> Device::send(QString path, QByteArray body, int totalMs, bool withLength)
{
    if (const QString why = offline(); !why.isEmpty())
        co_return Outcome::failure(why);
    if (!m_loaded)
        co_return Outcome::failure(QStringLiteral("The switch has not answered yet, so nothing was sent. Wait until "
                                                  "its ports show, then try again."));
    const QString address = m_session->address();
    sessionLog(QStringLiteral("postSetting: ") + path + QStringLiteral(" to ") + address);
    try {
        const SwitchCgiSession::Reply reply = co_await m_session->post(path, body, totalMs, withLength);
        if (reply.notAuth())
            co_return Outcome::failure(QStringLiteral("The switch ended the session. Wait for the next update, "
                                                      "which logs in again, then try again."));
        if (reply.status != 200)
            co_return Outcome::failure(refusedChange(reply.status));
        co_return Outcome::success();
    } catch (const std::exception &error) {
        sessionLog(QStringLiteral("postSetting failed: ") + QString::fromUtf8(error.what()));
        // A server error is the switch's answer to the change, not a failed login.
        const auto *http = dynamic_cast<const HttpError *>(&error);
        if (http && http->kind() == HttpErrorKind::badResponse && http->response())
            co_return Outcome::failure(refusedChange(http->response()->statusCode));
        co_return Outcome::failure(loginProblemMessage(error, address));
    }
}

QCoro::Task<Outcome> Device::sendChange(Json before, QString path, QByteArray body, int totalMs, bool withLength)
{
    QPointer<Device> self(this);
    const PollPass drawn = beginPollPass();
    const Outcome outcome = co_await send(std::move(path), std::move(body), totalMs, withLength);
    // A change the switch did not take is not left drawn: the pages go back
    // to what the switch last said, unless another change was drawn since.
    if (self && !outcome.ok && passIsCurrent(drawn)) {
        settings = std::move(before);
        show(derive());
    }
    co_return outcome;
}

QCoro::Task<Outcome> Device::readyToChange()
{
    if (const QString why = offline(); !why.isEmpty())
        co_return Outcome::failure(why);
    QPointer<Device> self(this);
    bool read = co_await readBeforeSending();
    // A read that found the session ended logged in again: read once more.
    if (self && !read && reach() != DeviceReach::unreachable)
        read = co_await readBeforeSending();
    if (!self)
        co_return Outcome::failure(QStringLiteral("The device was closed."));
    if (!read || !m_loaded)
        co_return Outcome::failure(!reachProblem().isEmpty()
                                       ? reachProblem()
                                       : QStringLiteral("The switch could not be read, so nothing was sent. Try again."));
    co_return Outcome::success();
}

} // namespace kelzo::kv612
