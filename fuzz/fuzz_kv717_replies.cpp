// A KV-717 splicer's replies and its saved state. Before a line "--" is a
// reply, read as the section of each resource in turn, then every typed
// value the pages show; after it is the record's saved state (JSON). A reply
// without pairs changes nothing, a state reads back as it was written, and a
// value out of its range reads as none.
#include "core/common/value_helpers.h"
#include "core/devices/kv717/parser.h"
#include "core/devices/kv717/splicer_state.h"

#include <cstdint>
#include <cstdlib>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

void readAll(const kelzo::kv717::SplicerState &state)
{
    using namespace kelzo::kv717;
    const auto within = [](std::optional<int> value, int low, int high) {
        if (value && (*value < low || *value > high))
            std::abort();
    };
    within(state.columns(), 1, 10);
    within(state.rows(), 1, 10);
    within(state.cascade(), 1, 16);
    within(state.input(), 0, kInputs - 1);
    for (int position = 1; position <= kPositions; ++position)
        state.outputAt(position);
    state.mirror();
    state.edge(u'x');
    state.edge(u'y');
    for (int output = 0; output <= kOutputs; ++output) {
        state.rotation(output);
        state.format(output);
        state.audio(output);
        state.delay(output);
    }
    for (int input = 1; input <= kInputs; ++input)
        state.edid(input);
    state.channel();
}

// Written out and read back, a state is the same state.
void roundTrip(const kelzo::kv717::SplicerState &state)
{
    using namespace kelzo::kv717;
    const std::optional<SplicerState> back = SplicerState::fromJson(state.toJson());
    if (!back || !(*back == state))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv717;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf("\n--\n");
    const QByteArray reply = cut < 0 ? bytes : bytes.left(cut);

    const std::optional<Section> pairs = readSection(reply);
    if (pairs && pairs->isEmpty())
        std::abort();
    for (const QString &resource : SplicerState::resources()) {
        SplicerState state = SplicerState::demo();
        const SplicerState before = state;
        if (pairs)
            state.setSection(resource, *pairs);
        else if (!(state == before))
            std::abort();
        readAll(state);
        roundTrip(state);
        // What the pages change: the wall's positions swapped, as a drag does.
        if (const std::optional<int> first = state.outputAt(1))
            state.swapPositions(1, qBound(1, *first + 1, kPositions));
        roundTrip(state);
    }
    if (cut < 0)
        return 0;

    Json saved;
    try {
        saved = jsonDecode(QString::fromUtf8(bytes.mid(cut + 4)));
    } catch (const std::exception &) {
        return 0;
    }
    if (const std::optional<SplicerState> state = SplicerState::fromJson(saved)) {
        readAll(*state);
        roundTrip(*state);
    }
    return 0;
}
