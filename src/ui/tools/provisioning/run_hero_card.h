#pragma once

// The Run step's state at a glance while no gate card is up: working on a
// port, preparing, complete, ready or paused, with the run's progress.
#include <QFrame>
#include <optional>

namespace kelzo::provisioning {

class RunHeroCard : public QFrame
{
    Q_OBJECT
public:
    struct Inputs {
        bool running = false;
        bool preview = false;
        bool adHoc = false;
        std::optional<int> activePort;
        int done = 0;
        int total = 0;
        // Short windows (under 520 high) get the tighter margin.
        bool shortWindow = false;
    };
    explicit RunHeroCard(const Inputs &in, QWidget *parent = nullptr);

    static QString title(const Inputs &in);
    static QString subtitle(const Inputs &in);
};

} // namespace kelzo::provisioning
