/*
 * Supplies the callbacks through which the shared matrix tabs show this device's streams. A chip's
 * path runs from its port to the address of the input behind it, and from there to a player on the
 * shared cache; a row builds its player straight from its input. Holding a chip and clicking a row
 * both end in openInputStream(), which decides whether there is a stream to open. The callbacks
 * outlive the call that made them, so they follow the device through a QPointer and cope with its
 * loss, while the cache is a plain pointer that has to live as long as they do.
 */
#include "ui/devices/kv719/stream_looks.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/stream_cache.h"
#include "ui/base/theme.h"
#include "ui/devices/kv719/port_preview.h"
#include "ui/devices/kv719/stream_modal.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

// A preview shows the input's stream; an output's is that of its input.
QString previewOf(const Device &device, const MatrixPort &port)
{
    if (port.role == PortRole::input)
        return device.streamAddress(port.port);
    // A negative feed means no input is routed to this output. Otherwise the feed counts inputs as
    // their own port does: feed 2 shows the stream of the input whose port is 2.
    return port.feed < 0 ? QString() : device.streamAddress(port.feed);
}

// The address last used is kept as a property on the chip, so repeated updates with the same
// stream keep the player that is already there. An output that loses its input arrives with an
// empty address and ends with a null player.
void putPreview(RoutingChip *chip, const QString &address, StreamCache *cache)
{
    // Both halves count: a new chip has no property, which reads as an empty address, so a port
    // without a stream stops here; a chip with the right address but no preview yet goes on.
    if (chip->property("previewAddress").toString() == address && chip->hasPreview() == !address.isEmpty())
        return;
    chip->setProperty("previewAddress", address);
    QWidget *player = nullptr;
    if (!address.isEmpty() && cache) {
        PreviewLook look;
        look.fit = streams::BoxFit::cover;
        look.errorView = &adaptiveErrorView;
        look.loadingView = &adaptiveLoadingView;
        player = makePreviewPlayer(address, *cache, look, chip);
    }
    chip->setPreview(player);
}

// A small rounded badge with a white icon, drawn once.
QLabel *cornerBadge(const QString &icon, const QColor &fill, QWidget *parent)
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the label takes the pixmap. A 16-pixel icon
        // drawn at 4, 4 leaves 4 pixels free on each side of the 24.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath round;
        round.addRoundedRect(QRectF(0, 0, 24, 24), 4, 4);
        painter.fillPath(round, fill);
        painter.drawPixmap(4, 4, materialIconPixmap(icon, 16, Qt::white));
    }
    auto *badge = new QLabel(parent);
    badge->setPixmap(picture);
    badge->setFixedSize(24, 24);
    return badge;
}

QWidget *rowLoadingView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *ring = new QLabel(view);
    ring->setPixmap(materialIconPixmap(QStringLiteral("autorenew"), 32, Qt::white));
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    auto *text = new QLabel(QStringLiteral("Loading..."), view);
    setTextRole(text, TextRole::onMedia);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch();
    return view;
}

// An input's stream in its row on the Inputs tab; a click opens it over the window.
class RowPreview : public QFrame
{
public:
    // Reads the address and copies the input once, so a change of either needs a new RowPreview.
    // Without a cache or an address only the black frame and its badges are made.
    RowPreview(Device *device, StreamCache *cache, const MatrixPort &input, QWidget *parent)
        : QFrame(parent), m_device(device), m_cache(cache), m_input(input)
    {
        setObjectName(QStringLiteral("rowPreview"));
        setFixedSize(400, 225);
        setCursor(Qt::PointingHandCursor);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::black);
        setPalette(palette);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString address = device->streamAddress(input.port);
        if (cache && !address.isEmpty()) {
            PreviewLook look;
            look.fit = streams::BoxFit::cover;
            look.errorView = &makeStreamErrorSummary;
            look.loadingView = &rowLoadingView;
            QWidget *player = makePreviewPlayer(address, *cache, look, this);
            // Otherwise the player would be the widget under the pointer; this way the release
            // reaches mouseReleaseEvent() of the row.
            player->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(player);
        }
        QLabel *play = cornerBadge(QStringLiteral("play_arrow"), QColor(0x4C, 0xAF, 0x50), this);
        // The fixed size above already makes width() 400, so x is 370 and the 24-pixel badge ends
        // 6 pixels from the right edge.
        play->move(width() - 30, 6);
        play->raise();
        QLabel *zoom = cornerBadge(QStringLiteral("zoom_in"), QColor(0, 0, 0, 153), this);
        zoom->move(6, 6);
        zoom->raise();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        openInputStream(m_device, m_cache, m_input, m_input.name, window());
    }

private:
    QPointer<Device> m_device;
    StreamCache *m_cache;
    MatrixPort m_input;
};

} // namespace

// Returns once the modal is shown, without waiting for it to close, so true means a window was
// opened and not that the stream plays. Nobody keeps the pointer, as the modal deletes itself on
// closing.
bool openInputStream(Device *device, StreamCache *cache, const MatrixPort &input, const QString &title, QWidget *over)
{
    const QString address = device && input.role == PortRole::input ? device->streamAddress(input.port) : QString();
    if (address.isEmpty() || !cache)
        return false;
    auto *modal = new StreamModal(address, title, *cache, over);
    modal->setObjectName(QStringLiteral("streamModal"));
    modal->show();
    return true;
}

MatrixOperationLook operationLook(Device *device, StreamCache *cache)
{
    MatrixOperationLook look;
    QPointer<Device> target(device);
    look.makeChip = [target, cache](const MatrixPort &port, bool picked, QWidget *parent) -> RoutingChip * {
        const bool input = port.role == PortRole::input;
        // Ports count from 0 but are shown from 1, so port 0 carries the number 1.
        auto *chip = new RoutingChip(input ? RoutingChip::Kind::input : RoutingChip::Kind::output, port.port + 1, port.name,
                                     port.connected.join(QStringLiteral(", ")), picked, MatrixOperationLook::framed(), parent);
        if (target)
            putPreview(chip, previewOf(*target, port), cache);
        return chip;
    };
    look.updateChip = [target, cache](RoutingChip *chip, const MatrixPort &port) {
        chip->setName(port.name);
        chip->setSource(port.connected.join(QStringLiteral(", ")));
        if (target)
            putPreview(chip, previewOf(*target, port), cache);
    };
    // A held input with a stream opens it (the picks stay); anything else is a tap.
    look.longPress = [target, cache](RoutingChip *chip, const MatrixPort &port, const PortList &) {
        // Port 0 is called "P1" by default; such a name gives the modal an empty title, any other
        // name becomes the title.
        const bool defaultName = chip->name() == QStringLiteral("P%1").arg(port.port + 1);
        if (!openInputStream(target, cache, port, defaultName ? QString() : chip->name(), chip->window()))
            chip->tap();
    };
    // Around its body, an input acts as held while exactly one output is picked.
    look.aroundTap = [hold = look.longPress](RoutingChip *chip, const MatrixPort &port, const PortList &picked) {
        if (port.role == PortRole::input && picked.size() == 1)
            hold(chip, port, picked);
        else
            chip->tap();
    };
    return look;
}

MatrixPortListLook inputsLook(Device *device, StreamCache *cache)
{
    MatrixPortListLook look;
    look.chooseAmongAll = false;
    QPointer<Device> target(device);
    // The preview is made again only when its stream or its title changes.
    look.rowExtraKey = [target](const MatrixPort &input) {
        // The name is part of the key because RowPreview titles the modal with the copy it was
        // built with. A lost device and an input without a stream both give an empty key.
        const QString address = target ? target->streamAddress(input.port) : QString();
        return address.isEmpty() ? QString() : address + u'\n' + input.name;
    };
    look.rowExtra = [target, cache](const MatrixPort &input, QWidget *parent) -> QWidget * {
        return target ? new RowPreview(target, cache, input, parent) : nullptr;
    };
    return look;
}

MatrixPortListLook outputsLook()
{
    MatrixPortListLook look;
    look.chooseAmongAll = false;
    return look;
}

} // namespace kelzo::kv719
