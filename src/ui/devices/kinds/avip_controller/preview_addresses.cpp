/*
 * Picks the address whose stream or still stands for a unit or wall and lets the controller turn
 * it into a URL. Every lookup ends in urlFor, directly or through stillFor, so an empty address
 * gives an empty URL.
 */
#include "ui/devices/kinds/avip_controller/preview_addresses.h"

namespace kelzo::avip {

namespace {

constexpr QLatin1String kDemoAddress("999.999.999.999");

QString urlFor(const AvipController &controller, const QString &ip)
{
    return ip.isEmpty() ? QString() : controller.previewUrl(ip);
}

QString stillFor(const AvipController &controller, const QString &ip)
{
    // Tests for the demo address anywhere in the text, not for equality.
    return ip.contains(kDemoAddress) ? QString() : urlFor(controller, ip);
}

} // namespace

QString encoderVideoUrl(const AvipController &controller, const Encoder &encoder)
{
    return urlFor(controller, encoder.ip);
}

QString decoderVideoUrl(const AvipController &controller, const ControllerState &state, const Decoder &decoder)
{
    // Being set decides, not the content: a video that is set but empty still hides the matrix
    // route, and the decoder's own address is used.
    const std::optional<QString> &source = decoder.video ? decoder.video : decoder.matrix;
    QString ip;
    if (namesSomething(source))
        if (const Encoder *encoder = state.encoderNamed(*source))
            ip = encoder->ip;
    return urlFor(controller, ip.isEmpty() ? decoder.ip : ip);
}

QString wallVideoUrl(const AvipController &controller, const ControllerState &state, const Wall &wall)
{
    const Encoder *encoder = state.encoderNamed(wall.source.value_or(QString()));
    return urlFor(controller, encoder ? encoder->ip : QString());
}

QString unitImageUrl(const AvipController &controller, const Unit &unit)
{
    return stillFor(controller, unit.ip);
}

QString wallImageUrl(const AvipController &controller, const ControllerState &state, const Wall &wall)
{
    // Uses the encoder's stillIp, whereas wallVideoUrl uses its ip.
    const Encoder *encoder = wall.source && !wall.source->isEmpty() ? state.encoderNamed(*wall.source) : nullptr;
    return stillFor(controller, encoder ? encoder->stillIp : QString());
}

} // namespace kelzo::avip
