#include "peers/matrix/fake_switch_matrix.h"

#include "core/app/app_context.h"
#include "core/common/value_helpers.h"

namespace kelzo::test::matrix {

Json FakeSwitchMatrix::defaultSettings(int ports)
{
    const int inputs = ports == 48 ? 23 : 11;
    Json list = Json::array();
    for (int j = 0; j < ports; ++j) {
        const QString mode = j < inputs ? kSwitchInputMode : j < 2 * inputs ? kSwitchOutputMode : kSwitchMgmtMode;
        list.push_back({{"descp", ""}, {"modetype", mode}});
    }
    return {{kSwitchPortListKey, {{"data", {{"ports", list}}}}}};
}

void FakeSwitchMatrix::init()
{
    Json state;
    try {
        if (item.portnamelist.isSet() && !item.portnamelist.get().isEmpty())
            state = jsonDecode(item.portnamelist.get());
    } catch (const std::exception &) {
        state = Json();
    }
    settings = state.is_object() ? state : defaultSettings(m_portCount);
    ports = Json::object();
    const Json list = portList();
    for (int j = 0; j < int(list.size()); ++j)
        ports[std::to_string(j)] = {{"descp", list[size_t(j)].value("descp", "")}};
    setRefresh(0);
}

QCoro::Task<bool> FakeSwitchMatrix::setPortMode(QString description, int index, QString role)
{
    settings[kSwitchPortListKey]["data"]["ports"][size_t(index)] = {{"descp", description},
                                                                     {"modetype", switchModeName(role)}};
    ports[std::to_string(index)] = {{"descp", description}};
    bool taken = true;
    if (!item.isDemo()) {
        const QString body = QStringLiteral("_ds=1&portList=P%1&descp=%2&modetype=%3&_de=1")
                                 .arg(index + 1)
                                 .arg(QString(description).replace(QLatin1Char(' '), QStringLiteral("%20")), role);
        taken = co_await postPortEdit(context().http(), item.ipaddr.get(), body);
    }
    bumpRefresh();
    co_return taken;
}

QCoro::Task<ConnResult> FakeSwitchMatrix::login(DeviceItem record)
{
    item = record;
    co_return ConnResult::success;
}

} // namespace kelzo::test::matrix
