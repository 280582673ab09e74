/*
 * Builds the matrix state from plain lists and records each connection at both ends, by name.
 */
#include "core/devices/framework/routed_matrix_state.h"

namespace kelzo {

MatrixState routedMatrixState(const QStringList &inputs, const QStringList &outputs, const QList<int> &feeds,
                              const QStringList &presets)
{
    MatrixState state;
    for (int k = 1; k <= inputs.size(); ++k)
        state.inputs << MatrixPort{PortRole::input, k, 0, inputs[k - 1], {}, -1, true, LinkState::unknown};
    for (int o = 1; o <= outputs.size(); ++o) {
        // With two inputs, feeds {2, 0} puts input 2 on output 1; the 0, like a 3 or a missing
        // entry, becomes -1.
        const int given = feeds.value(o - 1, -1);
        const int feed = given >= 1 && given <= inputs.size() ? given : -1;
        MatrixPort out{PortRole::output, o, 0, outputs[o - 1], {}, feed, true, LinkState::unknown};
        if (feed > 0) {
            out.connected << inputs[feed - 1];
            state.inputs[feed - 1].connected << out.name;
        }
        state.outputs << out;
    }
    // Joined last, because `ports` holds copies and the loop above still adds to the inputs.
    state.ports = state.inputs + state.outputs;
    for (int p = 1; p <= presets.size(); ++p)
        state.presets.presets << MatrixPreset{p, presets[p - 1]};
    state.admin = true;
    return state;
}

} // namespace kelzo
