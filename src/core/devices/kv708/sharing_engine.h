#pragma once

// The sharing engine of the presentation systems. A sharing button's pane is
// its place in the unit's sharing order, and the unit only starts ("button
// share <hex ip>") and stops ("button stop <hex ip>") sharing; so a gesture
// becomes a batch that stops the buttons that must move and shares them again
// in the wanted order.
#include "core/common/json.h"
#include "platform/kelzo_exception.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::kv708 {

// Where the gesture was made.
enum class SharingOrigin {
    layout,        // a drop on a pane of the control page's layout
    onlineDevices, // a drop on, or a tap in, the online-device grid
    input,         // the cast button of the input page
};

// What one gesture does.
struct SharingPlan
{
    // "swapPosition", "swapToNew", "addNewToBlank", "removeDesignated",
    // "basicAddRemove", "addNewReplaceDuplicate"; empty when no rule matched.
    QString mode;
    // The input list after the gesture.
    Json inputs;
    // The command lines, in sending order (without the login line).
    QStringList batch;
    // What the user is told ("This device is already sharing"); mostly empty.
    QString notice;
};

// What a run of the engine did.
struct SharingOutcome
{
    // Nothing was to be done (the same pane, or a button that is not sharing
    // dropped on the grid): nothing was sent.
    bool unchanged = false;
    SharingPlan plan;
};

// A gesture the engine cannot carry out; the message says why.
class SharingError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// Chooses the mode for a gesture on `inputs` (the device's "inputs") with a
// layout of `paneCount` panes and works out its result. `dragged` and
// `target` are input records or pane records ({"ip", "sharing", "position"},
// "ip" empty for an empty pane). Throws SharingError when the gesture names a
// pane that holds no presenter where the mode needs one.
SharingPlan planSharing(const Json &inputs, SharingOrigin origin, const std::optional<Json> &dragged,
                        const std::optional<Json> &target, int paneCount);

// True when the engine has nothing to do for the gesture: the record dropped
// on its own pane, or a button that is not sharing dropped on the grid.
bool isSharingNoOp(SharingOrigin origin, const std::optional<Json> &dragged, const std::optional<Json> &target);

// Fills each "%(d)" of `command`, left to right, with the next of `values`;
// values left over are ignored. Throws KelzoException ("Not enough values
// provided for command: ...") when they run out.
QString fillCommandVars(const QString &command, const QStringList &values);

} // namespace kelzo::kv708
