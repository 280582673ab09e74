/*
 * Turns one gesture into a SharingPlan: planSharing picks a mode by the first rule that matches,
 * edits a copy of the input list to the wanted result, and builds the stop and share lines that
 * lead there. Records stay JSON throughout; the small readers of position, sharing and ip give a
 * default when a field is missing or has another type. No state is kept between calls and nothing
 * is sent from here. planSharing does not ask isSharingNoOp itself, so a caller that wants that
 * check makes it separately.
 */
#include "core/devices/kv708/sharing_engine.h"

#include "core/common/value_helpers.h"
#include "core/devices/kv708/device_tables.h"

#include <QList>
#include <algorithm>

namespace kelzo::kv708 {

namespace {

// A null position counts as none; that is how takeOff and addAtEnd mark a button that has left.
bool hasPosition(const Json &record)
{
    const auto it = record.find("position");
    return it != record.end() && it->is_number();
}

// The ip plays no part, so an empty pane that carries a position is placed too; addNewToBlank
// depends on that.
bool placed(const std::optional<Json> &record)
{
    return record && record->is_object() && hasPosition(*record);
}

// Panes count from 1, so 0 can stand for no position.
int positionOf(const Json &record)
{
    return hasPosition(record) ? record["position"].get<int>() : 0;
}

QString recordIp(const Json &record)
{
    const auto it = record.find("ip");
    return it != record.end() && it->is_string() ? it->get<QString>() : QString();
}

bool isSharing(const Json &record)
{
    const auto it = record.find("sharing");
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// A reserved button ("-1") leaves the display with "home" instead of a stop.
bool isReserved(const Json &record)
{
    const auto it = record.find("reserved");
    if (it == record.end())
        return false;
    return (it->is_string() && it->get<QString>() == QLatin1String("-1")) || (it->is_number_integer() && it->get<int>() == -1);
}

// The key must exist in commandTable(); there is no fallback for a missing one.
QString templateOf(const char *key)
{
    return commandTable()[key]["command"].get<QString>();
}

QString shareLine(const Json &record)
{
    return fillCommandVars(templateOf("add_source"), {ipToHex(recordIp(record))});
}

QString stopLine(const Json &record)
{
    return fillCommandVars(templateOf("remove_source"), {ipToHex(recordIp(record))});
}

// Used where a single button leaves. The two swap modes send stopLine for each record they stop,
// reserved or not.
QString leaveLine(const Json &record)
{
    return isReserved(record) ? templateOf("go_home") : stopLine(record);
}

// Points into `inputs` itself, so a write through it changes the plan's list; nullptr when no
// record has the address. Of several records with one address only the first is found.
Json *firstWithIp(Json &inputs, const QString &ip)
{
    for (Json &record : inputs)
        if (recordIp(record) == ip)
            return &record;
    return nullptr;
}

void sortByPosition(QList<Json> &order)
{
    std::stable_sort(order.begin(), order.end(),
                     [](const Json &a, const Json &b) { return positionOf(a) < positionOf(b); });
}

// Returns copies in list order, so renumbering them leaves the snapshot as it was. Whether a
// record is sharing is not asked.
QList<Json> placedRecords(const Json &snapshot)
{
    QList<Json> order;
    for (const Json &record : snapshot)
        if (hasPosition(record))
            order << record;
    return order;
}

// Marked noreturn so that atPosition can end in this call without returning a value.
[[noreturn]] void noPresenterAt(int position)
{
    throw SharingError(QStringLiteral("Pane %1 holds no presenter, so the panes cannot be rearranged this way. "
                                      "Wait for the display to refresh, then try again.")
                           .arg(position));
}

// Takes the JSON snapshot as well as a QList of records. The reference points into `records`,
// which must outlive its use.
template <typename Records>
const Json &atPosition(const Records &records, int position)
{
    for (const Json &record : records)
        if (hasPosition(record) && positionOf(record) == position)
            return record;
    noPresenterAt(position);
}

// The button joins at the end of the sharing order; past the last pane, the
// first pane's button drops out (the unit itself stops it).
void addAtEnd(Json &inputs, const Json &snapshot, const QString &ip, int paneCount)
{
    // Counted on the snapshot, before the button gets its place. With 4 of 4 panes taken, n is 5:
    // the button gets 5, then every position drops by one, so it ends at 4 while the button at 1
    // reaches 0 and is cleared. With 2 of 4 taken it gets 3 and nothing moves.
    const int n = 1 + int(placedRecords(snapshot).size());
    for (Json &record : inputs) {
        if (recordIp(record) == ip) {
            record["position"] = n;
            record["sharing"] = true;
        }
    }
    if (n <= paneCount)
        return;
    for (Json &record : inputs) {
        if (!hasPosition(record))
            continue;
        const int moved = positionOf(record) - 1;
        if (moved == 0) {
            record["position"] = nullptr;
            record["sharing"] = false;
        } else {
            record["position"] = moved;
        }
    }
}

// Takes a sharing button off; the buttons after it move up one pane.
void takeOff(Json &inputs, const Json &button)
{
    const int p = positionOf(button);
    const QString ip = recordIp(button);
    for (Json &record : inputs) {
        if (recordIp(record) == ip) {
            record["sharing"] = false;
            record["position"] = nullptr;
        }
    }
    // Taking off pane 2 of 4 turns 3 and 4 into 2 and 3. The button itself has just lost its
    // position, so this loop passes over it.
    for (Json &record : inputs)
        if (isSharing(record) && hasPosition(record) && positionOf(record) > p)
            record["position"] = positionOf(record) - 1;
}

} // namespace

// The same-pane rule holds for every origin. In the grid, a missing dragged record counts as one
// that is not sharing, so a gesture with neither record is a no-op too.
bool isSharingNoOp(SharingOrigin origin, const std::optional<Json> &dragged, const std::optional<Json> &target)
{
    if (placed(dragged) && placed(target) && positionOf(*dragged) == positionOf(*target))
        return true;
    return !target && origin == SharingOrigin::onlineDevices && !(dragged && isSharing(*dragged));
}

SharingPlan planSharing(const Json &inputs, SharingOrigin origin, const std::optional<Json> &dragged,
                        const std::optional<Json> &target, int paneCount)
{
    SharingPlan plan;
    plan.inputs = inputs.is_array() ? inputs : Json::array();
    // Rules and counts read this copy while the edits go to plan.inputs, so no step sees
    // half-changed positions.
    const Json snapshot = plan.inputs;
    int sharingCount = 0;
    for (const Json &record : snapshot)
        sharingCount += isSharing(record) ? 1 : 0;

    const bool draggedPlaced = placed(dragged);
    const bool targetPlaced = placed(target);
    const bool targetSharing = target && isSharing(*target);
    const auto inSnapshot = [&](const QString &ip) {
        return std::any_of(snapshot.begin(), snapshot.end(), [&](const Json &r) { return recordIp(r) == ip; });
    };
    // The first match wins, so the order matters. With panes 1 to 3 of 4 sharing, an unplaced
    // button dropped on pane 2 of the layout gives swapToNew, and on empty pane 4 addNewToBlank.
    // Both must be tested before addNewReplaceDuplicate, which would take any unplaced button that
    // is in the list. When nothing matches, the list comes back unchanged with an empty batch.
    if (origin == SharingOrigin::layout && draggedPlaced && targetPlaced)
        plan.mode = QStringLiteral("swapPosition");
    else if (origin == SharingOrigin::layout && dragged && !draggedPlaced && targetPlaced && targetSharing
             && positionOf(*target) <= sharingCount)
        plan.mode = QStringLiteral("swapToNew");
    else if (dragged && !draggedPlaced && targetPlaced && !targetSharing)
        plan.mode = QStringLiteral("addNewToBlank");
    else if (dragged && !draggedPlaced && inSnapshot(recordIp(*dragged)))
        plan.mode = QStringLiteral("addNewReplaceDuplicate");
    else if (!draggedPlaced && targetPlaced && targetSharing && sharingCount < paneCount)
        plan.mode = QStringLiteral("basicAddRemove");
    else if (origin == SharingOrigin::onlineDevices && !dragged && target)
        plan.mode = QStringLiteral("basicAddRemove");
    else if (origin == SharingOrigin::onlineDevices && !target && dragged)
        plan.mode = QStringLiteral("removeDesignated");
    else if (origin == SharingOrigin::input && !dragged && target)
        plan.mode = QStringLiteral("basicAddRemove");

    Json &list = plan.inputs;
    if (plan.mode == QLatin1String("swapPosition")) {
        const int to = positionOf(*target);
        const int from = positionOf(*dragged);
        const int low = std::min(to, from);
        const int high = std::max(to, from);
        QList<Json> order = placedRecords(snapshot);
        sortByPosition(order);
        // `order` is indexed by pane number minus one, so both panes must lie between 1 and the
        // number of placed records; otherwise this throws before anything is indexed.
        for (const int p : {to, from})
            if (p < 1 || p > order.size())
                noPresenterAt(p);
        order[to - 1]["position"] = from;
        order[from - 1]["position"] = to;
        sortByPosition(order);
        for (const Json &record : order)
            if (Json *live = firstWithIp(list, recordIp(record)))
                (*live)["position"] = record["position"];
        // `order` is already swapped here. With A, B, C sharing and pane 1 dropped on 3 it reads
        // C, B, A, so the batch is stop A, stop B, share C, share B, share A. The record that
        // lands in the lowest pane gets no stop line.
        for (int p = high; p > low; --p)
            plan.batch << stopLine(atPosition(order, p));
        for (int p = low; p <= high; ++p)
            plan.batch << shareLine(atPosition(order, p));
    } else if (plan.mode == QLatin1String("swapToNew")) {
        const int p = positionOf(*target);
        QList<Json> order;
        for (const Json &record : placedRecords(snapshot))
            if (positionOf(record) != p)
                order << record;
        if (Json *replaced = firstWithIp(list, recordIp(*target))) {
            (*replaced)["position"] = nullptr;
            (*replaced)["sharing"] = false;
        }
        // The dragged record has no position yet; it takes over the number of the button it
        // replaces, which was left out of `order` above.
        Json incoming = *dragged;
        incoming["position"] = p;
        incoming["sharing"] = true;
        if (Json *live = firstWithIp(list, recordIp(incoming))) {
            (*live)["position"] = p;
            (*live)["sharing"] = true;
        }
        order << incoming;
        sortByPosition(order);
        for (const Json &record : order) {
            if (Json *live = firstWithIp(list, recordIp(record))) {
                (*live)["position"] = record["position"];
                (*live)["sharing"] = record.value("sharing", false);
            }
        }
        // Stops follow the old order from the last pane down, shares the new order from the target
        // up. With A, B, C sharing and X dropped on pane 2: stop C, stop B, share X, share C. Pane
        // 1 is not touched. A gap in the positions within this range throws SharingError.
        for (int q = sharingCount; q >= p; --q)
            plan.batch << stopLine(atPosition(snapshot, q));
        for (int q = p; q <= sharingCount; ++q)
            plan.batch << shareLine(atPosition(order, q));
    } else if (plan.mode == QLatin1String("addNewToBlank")) {
        // The button takes the next place in the sharing order, whichever blank pane it was
        // dropped on.
        addAtEnd(list, snapshot, recordIp(*dragged), paneCount);
        plan.batch << shareLine(*dragged);
    } else if (plan.mode == QLatin1String("removeDesignated")) {
        // For a button that is not sharing the mode is set, but list and batch stay as they were.
        if (isSharing(*dragged)) {
            takeOff(list, *dragged);
            plan.batch << leaveLine(*dragged);
        }
    } else if (plan.mode == QLatin1String("basicAddRemove")) {
        // Works as a toggle: the target's own sharing flag decides between taking off and adding.
        if (isSharing(*target)) {
            takeOff(list, *target);
            plan.batch << leaveLine(*target);
        } else {
            addAtEnd(list, snapshot, recordIp(*target), paneCount);
            plan.batch << shareLine(*target);
        }
    } else if (plan.mode == QLatin1String("addNewReplaceDuplicate")) {
        plan.notice = QStringLiteral("This device is already sharing");
    }
    return plan;
}

// Copies the text between placeholders and puts one value in place of each: "button share %(d)"
// with "AB" gives "button share AB".
QString fillCommandVars(const QString &command, const QStringList &values)
{
    static const QString placeholder = QStringLiteral("%(d)");
    QString out;
    qsizetype from = 0;
    qsizetype next = 0;
    for (qsizetype at = command.indexOf(placeholder); at >= 0; at = command.indexOf(placeholder, from)) {
        if (next >= values.size())
            throw KelzoException(QStringLiteral("Not enough values provided for command: ") + command);
        out += QStringView(command).mid(from, at - from);
        out += values.at(next++);
        // The search goes on behind the placeholder in `command`, not in `out`, so an inserted
        // value that itself contains "%(d)" is left alone.
        from = at + placeholder.size();
    }
    // Adds the tail, such as the closing newline. Without any placeholder `from` is still 0 and
    // the whole command is copied.
    out += QStringView(command).mid(from);
    return out;
}

} // namespace kelzo::kv708
