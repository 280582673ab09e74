/*
 * Supplies an in-memory matrix for tests of the shared tabs. A test sets the public fields or
 * calls an action; the action notes itself in `calls`, changes the fields where it has an effect
 * and answers with `answer`. derive() turns the fields into a fresh MatrixState, and show() or a
 * poll publishes it. Fields set directly by a test therefore reach the published state at the next
 * publishing, so call show() after changing them.
 */
#pragma once

// A small matrix that offers every capability the shared tabs use, kept in
// memory: inputs, outputs and management ports numbered from 0, four
// presets, a few accounts. Every action is written to `calls` and answers
// with `answer` (success unless a test says otherwise).
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"

#include <QMap>

namespace kelzo::test {

// Each capability is a base of its own. The actions finish without suspending, so their effects
// are in place as soon as the task has run.
class StandInMatrix : public MatrixDevice,
                      public MatrixRouting,
                      public PresetRecall,
                      public PresetAliases,
                      public PortRoles,
                      public AccountManagement,
                      public Rebootable
{
public:
    // Holds no number of its own: a port's number is its index in `model`.
    struct Port
    {
        PortRole role;
        QString name;
        LinkState link = LinkState::up;
    };

    // `inputs` inputs, then `outputs` outputs, then two management ports.
    StandInMatrix(const FamilyServices &context, int inputs = 4, int outputs = 6) : MatrixDevice(context)
    {
        // With the defaults the inputs are 0 to 3, the outputs 4 to 9 and the management ports 10
        // and 11.
        for (int i = 0; i < inputs; ++i)
            model.append({PortRole::input, QString()});
        for (int i = 0; i < outputs; ++i)
            model.append({PortRole::output, QString()});
        model.append({PortRole::management, QString()});
        model.append({PortRole::management, QString()});
        // Published at the end, when the ports are complete, so a tab opened on the matrix finds a
        // state at once.
        show();
    }

    // The keys and values of `feeds` are indices into this list, so inserting or removing a port
    // in the middle would shift what they mean.
    QList<Port> model;
    // Output -> the input feeding it.
    QMap<int, int> feeds;
    // The index is the preset number less one: the first entry belongs to preset 1.
    QStringList aliases{QStringLiteral("mode1"), QStringLiteral("mode2"), QStringLiteral("mode3"), QStringLiteral("mode4")};
    // Affects preset 1 alone; the others are editable regardless.
    bool firstAliasEditable = true;
    int activePreset = 1;
    bool admin = true;
    QList<DeviceAccount> accountList{{QStringLiteral("admin"), 15}, {QStringLiteral("operator"), 1}, {QStringLiteral("guest"), 1}};
    // What loginUser() reports. login() leaves it alone, so a test sets it by hand to act as
    // another account.
    QString loggedInAs = QStringLiteral("operator");
    QStringList calls;
    // A failing answer keeps aliases and accounts as they were, but routes, recalls and port roles
    // are changed all the same; set the fields back if a test needs those unchanged.
    Outcome answer;

    // Publishes the model as a poll pass would.
    void show() { publishLocal(derive()); }
    void unreachable(const QString &why) { setReach(DeviceReach::unreachable, why); }
    void reachable() { setReach(DeviceReach::reachable); }

    QCoro::Task<ConnResult> login(DeviceItem record) override
    {
        item = record;
        co_return ConnResult::success;
    }
    QCoro::Task<> getAllSettings() override
    {
        // The pass begun here is handed to publish(), which ties the state to this poll, unlike
        // show(), which publishes locally.
        const PollPass pass = beginPollPass();
        publish(pass, derive());
        co_return;
    }

    // An empty `input` disconnects the outputs. Outputs 4 and 5 with input 1 set feeds[4] and
    // feeds[5] to 1 and record "route 4,5 <- 1"; without an input both entries go and the record
    // ends in "none".
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override
    {
        QStringList numbers;
        for (const MatrixPort &output : outputs) {
            numbers << QString::number(output.port);
            if (input)
                feeds[output.port] = input->port;
            else
                feeds.remove(output.port);
        }
        calls << QStringLiteral("route %1 <- %2").arg(numbers.join(u','), input ? QString::number(input->port) : QStringLiteral("none"));
        show();
        co_return answer;
    }
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override
    {
        // Goes by role and not by number range, because setPortRole() can turn any port into an
        // output.
        for (int p = 0; p < model.size(); ++p)
            if (model.at(p).role == PortRole::output)
                feeds[p] = input.port;
        calls << QStringLiteral("route all <- %1").arg(input.port);
        show();
        co_return answer;
    }
    QCoro::Task<Outcome> recallPreset(int number) override
    {
        calls << QStringLiteral("recall %1").arg(number);
        activePreset = number;
        show();
        co_return answer;
    }
    QList<Alias> presetAliases() const override
    {
        QList<Alias> list;
        // Gives number, default name, current name and whether it may be edited; the default stays
        // "mode1" even after preset 1 is renamed.
        for (int i = 0; i < aliases.size(); ++i)
            list.append({i + 1, QStringLiteral("mode%1").arg(i + 1), aliases.at(i), i > 0 || firstAliasEditable});
        return list;
    }
    // Records the names given, as "aliases 3=Lecture".
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override
    {
        QStringList pairs;
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            pairs << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        calls << QStringLiteral("aliases ") + pairs.join(u',');
        // The call is already recorded here, so a test of a failure still sees what was asked for.
        if (answer.ok)
            aliases = withPresetNames(aliases, given);
        show();
        co_return answer;
    }
    QCoro::Task<Outcome> resetPresetAliases() override
    {
        calls << QStringLiteral("reset aliases");
        if (answer.ok)
            aliases = withPresetNames(aliases, defaultPresetNames(int(aliases.size())));
        show();
        co_return answer;
    }
    QCoro::Task<Outcome> setPortRole(MatrixPort port, PortRole role, QString name) override
    {
        // The role is recorded as its enumerator's number, so the expected text in a test depends
        // on the order in PortRole.
        calls << QStringLiteral("role %1 %2 %3").arg(port.port).arg(int(role)).arg(name);
        model[port.port].role = role;
        model[port.port].name = name;
        show();
        co_return answer;
    }
    QCoro::Task<Outcome> resetPortRoles() override
    {
        // Records the request and answers; roles and names in `model` stay as they are.
        calls << QStringLiteral("reset roles");
        co_return answer;
    }
    QList<DeviceAccount> accounts() const override { return accountList; }
    QString loginUser() const override { return loggedInAs; }
    QCoro::Task<Outcome> addAccount(QString name, QString password, int privilege) override
    {
        // The password is part of the record, so a test can check what the tab passed on. Nothing
        // is published, as accounts are read through accounts() and aren't in the state.
        calls << QStringLiteral("add %1 %2 %3").arg(name, password).arg(privilege);
        if (answer.ok)
            accountList.append({name, privilege});
        co_return answer;
    }
    QCoro::Task<Outcome> editAccount(QString name, QString password, int privilege) override
    {
        // The list isn't changed, so accounts() keeps reporting the old privilege after an edit.
        calls << QStringLiteral("edit %1 %2 %3").arg(name, password).arg(privilege);
        co_return answer;
    }
    QCoro::Task<Outcome> deleteAccount(QString name) override
    {
        calls << QStringLiteral("delete %1").arg(name);
        // A name that isn't in the list removes nothing and still gets `answer`.
        if (answer.ok)
            accountList.removeIf([&](const DeviceAccount &a) { return a.name == name; });
        co_return answer;
    }
    QCoro::Task<Outcome> reboot() override
    {
        calls << QStringLiteral("reboot");
        co_return answer;
    }

protected:
    // showAll enters each port's `shown`, so a change of the options needs a new state.
    void viewOptionsChanged() override { show(); }

private:
    // Falls back to a number counted from 1: unnamed port 4 is "P5". The fallback is used in the
    // `connected` lists; port.name itself stays empty.
    QString nameOf(int p) const
    {
        const QString name = model.at(p).name;
        return name.isEmpty() ? QStringLiteral("P%1").arg(p + 1) : name;
    }

    MatrixState derive() const
    {
        MatrixState state;
        const bool all = viewOptions().showAll;
        for (int p = 0; p < model.size(); ++p) {
            const Port &m = model.at(p);
            MatrixPort port;
            port.role = m.role;
            port.port = p;
            port.name = m.name;
            port.link = m.link;
            // A port without link is flagged and not left out, so the lists keep all ports
            // whatever the view options are.
            port.shown = all || m.link == LinkState::up;
            // contains() is needed because value() gives 0 for an output without a feed, and 0 is
            // a real input.
            if (m.role == PortRole::output && feeds.contains(p)) {
                port.feed = feeds.value(p);
                port.connected = QStringList{nameOf(port.feed)};
            }
            if (m.role == PortRole::input)
                for (auto it = feeds.begin(); it != feeds.end(); ++it)
                    if (it.value() == p)
                        port.connected << nameOf(it.key());
            // Management ports match neither case and appear in `ports` alone.
            if (m.role == PortRole::input)
                state.inputs << port;
            else if (m.role == PortRole::output)
                state.outputs << port;
            state.ports << port;
        }
        for (int i = 0; i < aliases.size(); ++i)
            state.presets.presets.append({i + 1, aliases.at(i)});
        state.presets.active = activePreset;
        state.admin = admin;
        return state;
    }
};

} // namespace kelzo::test
