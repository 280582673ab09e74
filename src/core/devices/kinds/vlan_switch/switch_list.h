#pragma once

// The switches a matrix built from managed switches spans, as Switch
// Management reads and writes them. The page edits copies and hands the new
// list over on save; the device keeps it and reads the new switches on its
// next poll, or at once when the page waits for that (keepSwitchEntries).
#include "core/devices/kinds/vlan_switch/switch_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

namespace kelzo::vlanswitch {

// A model a switch card offers.
struct SwitchModelChoice
{
    QString model;
    // As the card's list shows it.
    QString label;
    int portCount = 0;
};

class SwitchList
{
public:
    virtual ~SwitchList() = default;
    // The model a new switch gets, and the ports every switch is saved with.
    virtual QString switchModel() const = 0;
    virtual int switchPortCount() const = 0;
    // In stored order.
    virtual QList<SwitchEntry> switchEntries() const = 0;
    // Puts a new list in place: the data read from switch ids no longer
    // listed goes, and the ports are numbered anew.
    virtual void applySwitchEntries(const QList<SwitchEntry> &entries) = 0;
    // Whether any listed switch has an address the program can reach.
    virtual bool hasSwitchAddress() const = 0;

    // The models a card offers, in their order: the family's alone unless
    // the family has several.
    virtual QList<SwitchModelChoice> switchModelChoices() const
    {
        return {SwitchModelChoice{switchModel(), switchModel(), switchPortCount()}};
    }
    // The model a stored entry's card starts on.
    virtual QString shownModel(const QString &stored) const { return stored.isEmpty() ? switchModel() : stored; }
    // The list saved by a page that stays open: the data of renumbered
    // switches follows them (old id, new id), the list is in place and, where
    // the family reads its switches at once, true when every one was read.
    virtual QCoro::Task<bool> keepSwitchEntries(QList<SwitchEntry> entries, QList<QPair<int, int>> moves)
    {
        Q_UNUSED(moves);
        applySwitchEntries(entries);
        co_return true;
    }
};

} // namespace kelzo::vlanswitch
