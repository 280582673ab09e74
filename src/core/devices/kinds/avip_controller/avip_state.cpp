/*
 * Looks units and walls up by the names that routes and walls give. The lookups return pointers
 * into the state's own lists, so a result lasts only while that list is neither changed nor
 * destroyed.
 */
#include "core/devices/kinds/avip_controller/avip_state.h"

namespace kelzo::avip {

bool namesSomething(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String("null");
}

bool namesSomething(const std::optional<QString> &name)
{
    return name && namesSomething(*name);
}

bool Encoder::answersTo(const QString &wanted) const
{
    if (!namesSomething(wanted))
        return false;
    return alias == wanted || trueName == wanted || sourceNames.contains(wanted);
}

QString Wall::displayName() const
{
    if (!namesSomething(name))
        return QString();
    // "site_floor_Main" is cut at index 10 and gives "Main"; a name without "_" is returned whole.
    const qsizetype cut = name.lastIndexOf(u'_');
    return cut >= 0 ? name.mid(cut + 1) : name;
}

const Encoder *ControllerState::encoderNamed(const QString &name) const
{
    for (const Encoder &encoder : encoders)
        if (encoder.answersTo(name))
            return &encoder;
    return nullptr;
}

const Decoder *ControllerState::decoderNamed(const QString &name) const
{
    for (const Decoder &decoder : decoders)
        if (decoder.answersTo(name))
            return &decoder;
    return nullptr;
}

const Wall *ControllerState::wallNamed(const QString &wanted) const
{
    // Label and handle may be empty, so an empty name would otherwise match the first wall lacking
    // one.
    if (wanted.isEmpty())
        return nullptr;
    for (const Wall &wall : walls)
        if (wall.name == wanted || wall.label == wanted || wall.handle == wanted)
            return &wall;
    return nullptr;
}

int ControllerState::encoderIndex(const Encoder *encoder) const
{
    // Compares addresses, not names: an equal Encoder stored elsewhere gives -1.
    for (qsizetype i = 0; i < encoders.size(); ++i)
        if (&encoders[i] == encoder)
            return int(i);
    return -1;
}

} // namespace kelzo::avip
