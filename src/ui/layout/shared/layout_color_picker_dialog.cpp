/*
 * Shows a modal colour chooser in which presets, a saturation and brightness plane, a hue strip,
 * an opacity slider and a hex field all edit one selection. Complete input from any of them ends
 * in setSelected, which stores the colour, its opacity and its HSV triple and then calls refresh
 * to bring the controls back in line. The triple is kept beside the colour because greys and
 * transparent colours cannot give a hue back. Writing to the controls must not start another edit,
 * so the slider is silenced meanwhile and the hex field is heard through textEdited.
 * showLayoutColorPicker runs the dialog and returns the choice.
 */
#include "ui/layout/shared/layout_color_picker_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

namespace kelzo::layout {

namespace {

constexpr int kBodyWidth = 268;
// The pan areas are built with these sizes and the pan handlers divide by them, so pointer
// positions and painted thumbs agree as long as both use the same constants.
constexpr int kPlaneWidth = 260;
constexpr int kPlaneHeight = 160;
constexpr int kHueHeight = 28;
// QSlider holds whole numbers, so opacity travels as thousandths: 0.46 is position 460.
constexpr int kSliderSteps = 1000;

void paintCheckerboard(QPainter &painter, const QRectF &area)
{
    painter.save();
    // Intersecting keeps the rounded clip the callers have set; replacing it would paint square
    // corners over their frames.
    painter.setClipRect(area, Qt::IntersectClip);
    const int rows = int(std::ceil(area.height() / 8));
    const int columns = int(std::ceil(area.width() / 8));
    // Runs one cell past the edge in both directions and leaves the clip to cut the surplus. An
    // area 37 wide gives 5 columns, so j goes from 0 to 5.
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j)
            painter.fillRect(QRectF(area.left() + j * 8, area.top() + i * 8, 8, 8),
                             (i + j) % 2 ? QColor(0xFF9E9E9Eu) : QColor(0xFFE0E0E0u));
    painter.restore();
}

QPainterPath rounded(const QRectF &area, double radius)
{
    QPainterPath path;
    path.addRoundedRect(area, radius, radius);
    return path;
}

// One preset: its colour, or the checkerboard for transparent; a heavy
// black border while it is the current choice.
class PresetSwatch : public QAbstractButton
{
public:
    PresetSwatch(const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // A click toggles the button by itself, which would uncheck the current swatch when it is
        // clicked again. The clicked handler ends in refresh, which sets the checked state from
        // the selection once more.
        setCheckable(true);
        setToolTip(layoutColorIsTransparent(color) ? QStringLiteral("Transparent")
                                                   : QLatin1Char('#') + hexForDisplay(color));
        setAccessibleName(toolTip());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset is half of the 3 wide border pen, so the heavy stroke stays inside the widget.
        const QRectF area = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.save();
        painter.setClipPath(rounded(area, 2));
        if (layoutColorIsTransparent(m_color))
            paintCheckerboard(painter, area);
        else
            painter.fillRect(area, m_color);
        // Drops the clip before the border is drawn; with it, the outer half of the stroke would
        // be cut off.
        painter.restore();
        const bool current = isChecked();
        painter.setPen(QPen(current ? QColor(Qt::black) : QColor(0xFF9E9E9Eu), current ? 3 : 1));
        if (current) {
            // The white inner line keeps the mark visible on black.
            painter.drawPath(rounded(area, 2));
            painter.setPen(QPen(Qt::white, 1));
            painter.drawPath(rounded(area.adjusted(2, 2, -2, -2), 1));
        } else {
            painter.drawPath(rounded(area, 2));
        }
        if (hasFocus()) {
            painter.setPen(QPen(colorScheme().primary, 1, Qt::DashLine));
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    QColor m_color;
};

// The selected colour over the checkerboard, or "Transparent".
class ColorPreview : public QWidget
{
public:
    // Takes a function instead of a colour, so each paint reads the dialog's current selection and
    // a plain update() is enough after a change.
    explicit ColorPreview(std::function<QColor()> color, QWidget *parent)
        : QWidget(parent), m_color(std::move(color))
    {
        setFixedHeight(50);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.save();
        painter.setClipPath(rounded(area, 4));
        const QColor color = m_color();
        if (color.alpha() < 255)
            paintCheckerboard(painter, area);
        if (layoutColorIsTransparent(color)) {
            painter.setPen(QColor(0xDD000000u));
            QFont font = painter.font();
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.drawText(area, Qt::AlignCenter, QStringLiteral("Transparent"));
        } else {
            painter.fillRect(area, color);
        }
        painter.restore();
        painter.setPen(QPen(QColor(0xFF9E9E9Eu), 1));
        painter.drawPath(rounded(area, 4));
    }

private:
    std::function<QColor()> m_color;
};

// A strip or square that follows the pointer while it is pressed.
class PanArea : public QWidget
{
public:
    // Both callbacks come from the dialog: pan receives raw widget coordinates, and paint draws
    // from the dialog's state at that moment. The area itself stores no position.
    PanArea(QSize size, std::function<void(QPointF)> pan, std::function<void(QPainter &, QRectF)> paint,
            QWidget *parent)
        : QWidget(parent), m_pan(std::move(pan)), m_paint(std::move(paint))
    {
        setFixedSize(size);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(rounded(QRectF(rect()), 4));
        m_paint(painter, QRectF(rect()));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pan(event->position());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // In a move event button() is empty, so the held button is read from buttons(). Qt keeps
        // sending moves to the pressed widget when the pointer leaves it, so positions can be
        // negative or beyond the size; the pan handlers clamp them.
        if (event->buttons() & Qt::LeftButton)
            m_pan(event->position());
    }

private:
    std::function<void(QPointF)> m_pan;
    std::function<void(QPainter &, QRectF)> m_paint;
};

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::strong);
    return label;
}

// The hue's full colour fading to white across and to black down, with a
// ringed thumb at the saturation and value.
void paintSaturationBrightnessPlane(QPainter &painter, QRectF area, const Hsv &hsv)
{
    // The layers multiply out to the HSV formula: white fades the pure hue by saturation, then
    // black darkens the result by value. Black has to come last, or the bottom left corner would
    // turn white.
    painter.fillRect(area, colorFromHsv({hsv.hue, 1, 1}));
    QLinearGradient white(area.topLeft(), area.topRight());
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(area, white);
    QLinearGradient black(area.topLeft(), area.bottomLeft());
    black.setColorAt(0, QColor(0, 0, 0, 0));
    black.setColorAt(1, Qt::black);
    painter.fillRect(area, black);
    // The inverse of onSvPan: saturation 0.5 and value 0.75 on the 260 x 160 plane put the thumb
    // at 130, 40. It is measured from 0, 0, where the PanArea's rectangle begins.
    const QPointF thumb(hsv.saturation * area.width(), (1 - hsv.value) * area.height());
    painter.setBrush(Qt::NoBrush);
    // A wide black ring beneath a narrower white one stays visible on both light and dark parts of
    // the plane.
    painter.setPen(QPen(Qt::black, 4));
    painter.drawEllipse(thumb, 8, 8);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(thumb, 8, 8);
}

void paintHueStrip(QPainter &painter, QRectF area, const Hsv &hsv)
{
    QLinearGradient hues(area.topLeft(), area.topRight());
    // Between multiples of 60 degrees a single channel changes, and it does so linearly, so seven
    // stops reproduce the full circle. The first and last are both red, as 360 folds to 0.
    for (int stop = 0; stop <= 6; ++stop)
        hues.setColorAt(stop / 6.0, colorFromHsv({stop * 60.0, 1, 1}));
    painter.fillRect(area, hues);
    const double x = hsv.hue / 360 * area.width();
    painter.setPen(QPen(QColor(0, 0, 0, 138), 5));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
}

} // namespace

// A transparent starting colour gives the plane and the strip the blue base, while m_selected
// keeps the colour as passed until a control is used.
LayoutColorPickerDialog::LayoutColorPickerDialog(const QColor &activeColor, QWidget *parent)
    : QDialog(parent), m_selected(activeColor), m_hsv(hsvFromColor(opaqueRgbForHsv(activeColor))),
      m_alpha(activeColor.alphaF())
{
    setObjectName(QStringLiteral("layoutColorPicker"));
    setWindowTitle(QStringLiteral("Select Color"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 12);
    outer->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Select Color"), this);
    setTextRole(title, TextRole::titleLarge);
    outer->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *body = new QWidget(scroll);
    body->setFixedWidth(kBodyWidth);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    addPresetGrid(body, column);
    column->addWidget(heading(QStringLiteral("Preview"), body));
    m_preview = new ColorPreview([this] { return m_selected; }, body);
    m_preview->setObjectName(QStringLiteral("colorPreview"));
    column->addWidget(m_preview);
    addFineTuneAreas(body, column);
    addOpacityRow(body, column);
    addHexRow(body, column);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    addButtonRow(outer);

    // The first display skips setSelected, which would overwrite the members just initialised. It
    // has to follow the add functions, because refresh uses the widgets they create.
    m_hex->setText(hexForDisplay(m_selected));
    refresh();

    // A fixed size: the whole body where the screen has room, else it scrolls.
    const int wanted = body->sizeHint().height() + title->sizeHint().height() + m_ok->sizeHint().height() + 60;
    // A body that needs less than the room keeps its own height. Otherwise a host window 500 high
    // allows 476, one 300 high still allows 360, and without a host the primary screen's free
    // height less 48 is the limit.
    int room = wanted;
    if (QWidget *host = parent ? parent->window() : nullptr)
        room = std::min(room, std::max(360, host->height() - 24));
    else if (const QScreen *screen = QApplication::primaryScreen())
        room = std::min(room, screen->availableGeometry().height() - 48);
    // The 40 is the outer layout's left and right margins of 20 each; the scroll bar's width is
    // added so that it does not cover the body when it appears.
    setFixedSize(kBodyWidth + 40 + scroll->verticalScrollBar()->sizeHint().width(), room);
}

void LayoutColorPickerDialog::addPresetGrid(QWidget *body, QVBoxLayout *column)
{
    column->addWidget(heading(QStringLiteral("Presets"), body));
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    const QList<QColor> &presets = layoutColorPresets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const QColor preset = presets.at(i);
        auto *swatch = new PresetSwatch(preset, body);
        swatch->setObjectName(QStringLiteral("preset_%1").arg(i));
        // The transparent preset passes no triple, so the previous hue survives and can come back
        // when the opacity is raised. The other presets are opaque, hence the opacity of 1.
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] {
            if (layoutColorIsTransparent(preset))
                setSelected(QColor::fromRgba(0), 0);
            else
                setSelected(preset, 1, hsvFromColor(preset));
        });
        // Five swatches to a row: index 7 lands in row 1, column 2.
        grid->addWidget(swatch, int(i / 5), int(i % 5));
        // Appended in preset order, since refresh looks up a swatch and its preset by the same
        // index.
        m_swatches << swatch;
    }
    // The empty sixth column takes the spare width, which keeps the swatches together on the left.
    grid->setColumnStretch(5, 1);
    column->addLayout(grid);
}

void LayoutColorPickerDialog::addFineTuneAreas(QWidget *body, QVBoxLayout *column)
{
    column->addWidget(heading(QStringLiteral("Fine tune"), body));
    m_hint = new QLabel(body);
    m_hint->setObjectName(QStringLiteral("fineTuneHint"));
    m_hint->setWordWrap(true);
    setTextRole(m_hint, TextRole::hint);
    column->addWidget(m_hint);

    // The paint callback reads m_hsv when it runs, so the thumb follows a change made by another
    // control after an update().
    m_svPlane = new PanArea(
        QSize(kPlaneWidth, kPlaneHeight), [this](QPointF at) { onSvPan(at); },
        [this](QPainter &painter, QRectF area) { paintSaturationBrightnessPlane(painter, area, m_hsv); }, body);
    m_svPlane->setObjectName(QStringLiteral("saturationBrightness"));
    column->addWidget(m_svPlane);

    m_hueBar = new PanArea(
        QSize(kPlaneWidth, kHueHeight), [this](QPointF at) { onHuePan(at); },
        [this](QPainter &painter, QRectF area) { paintHueStrip(painter, area, m_hsv); }, body);
    m_hueBar->setObjectName(QStringLiteral("hueBar"));
    column->addWidget(m_hueBar);
}

void LayoutColorPickerDialog::addOpacityRow(QWidget *body, QVBoxLayout *column)
{
    auto *opacityRow = new QHBoxLayout;
    auto *opacityText = new QLabel(QStringLiteral("Opacity"), body);
    setTextRole(opacityText, TextRole::small);
    m_percent = new QLabel(body);
    m_percent->setObjectName(QStringLiteral("opacityPercent"));
    setTextRole(m_percent, TextRole::small);
    opacityRow->addWidget(opacityText);
    opacityRow->addStretch(1);
    opacityRow->addWidget(m_percent);
    column->addLayout(opacityRow);
    m_slider = new QSlider(Qt::Horizontal, body);
    m_slider->setObjectName(QStringLiteral("opacitySlider"));
    m_slider->setRange(0, kSliderSteps);
    m_slider->setAccessibleName(QStringLiteral("Opacity"));
    // valueChanged fires for keyboard and wheel as well as for dragging, but also for setValue in
    // code, which is why refresh blocks the slider's signals.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { applyAlpha(double(value) / kSliderSteps); });
    column->addWidget(m_slider);
}

void LayoutColorPickerDialog::addHexRow(QWidget *body, QVBoxLayout *column)
{
    auto *hexCaption = new QLabel(QStringLiteral("Hex (RRGGBB or AARRGGBB)"), body);
    setTextRole(hexCaption, TextRole::fieldCaption);
    column->addWidget(hexCaption);
    auto *hexRow = new QHBoxLayout;
    hexRow->setSpacing(4);
    auto *hash = new QLabel(QStringLiteral("#"), body);
    hexRow->addWidget(hash);
    m_hex = new QLineEdit(body);
    m_hex->setObjectName(QStringLiteral("hexField"));
    m_hex->setAccessibleName(QStringLiteral("Hex (RRGGBB or AARRGGBB)"));
    m_hex->setMaxLength(9); // a pasted "#" is taken off again at once
    hexCaption->setBuddy(m_hex);
    hexRow->addWidget(m_hex, 1);
    column->addLayout(hexRow);
    // textEdited reports the user's changes and not setText, so the rewriting done in setSelected
    // and onHexEdited does not call back into this handler.
    connect(m_hex, &QLineEdit::textEdited, this, &LayoutColorPickerDialog::onHexEdited);
}

void LayoutColorPickerDialog::addButtonRow(QVBoxLayout *outer)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(m_cancel);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    setAccent(m_ok);
    m_ok->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    outer->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The single place where the selection changes. The opacity is stored apart from the colour's byte
// alpha: 0.5 becomes alpha 128, which read back would move the slider from 500 to 502. A caller
// that knows the exact triple passes it, because a drag down to black, converted back from the
// colour, would throw the hue strip to 0. Without a triple it is derived from the colour, except
// for a transparent one, which leaves the old triple in place.
void LayoutColorPickerDialog::setSelected(const QColor &color, double opacity, std::optional<Hsv> hsv)
{
    m_selected = color;
    m_alpha = opacity;
    if (hsv)
        m_hsv = *hsv;
    else if (!layoutColorIsTransparent(color))
        m_hsv = hsvFromColor(opaqueRgbForHsv(color));
    // Rewrites the field in display form, so typing FF2196F3 ends as 2196F3, and eight digits that
    // begin with 00 leave it empty.
    m_hex->setText(hexForDisplay(color));
    m_hex->setCursorPosition(int(m_hex->text().size()));
    refresh();
}

void LayoutColorPickerDialog::applyHsv(const Hsv &hsv)
{
    // A drag on a transparent selection makes it opaque; keeping the opacity of 0 would leave the
    // result invisible.
    const double opacity = layoutColorIsTransparent(m_selected) ? 1.0 : m_alpha;
    setSelected(colorWithAlpha(colorFromHsv(hsv), opacity), opacity, hsv);
}

void LayoutColorPickerDialog::onHuePan(QPointF position)
{
    Hsv next = m_hsv;
    // x 130 of 260 gives hue 180. At the right edge the triple holds 360, not 0, so the marker
    // stays under the pointer although both are red.
    next.hue = std::clamp(position.x() / kPlaneWidth, 0.0, 1.0) * 360;
    applyHsv(next);
}

void LayoutColorPickerDialog::onSvPan(QPointF position)
{
    Hsv next = m_hsv;
    next.saturation = std::clamp(position.x() / kPlaneWidth, 0.0, 1.0);
    // Widget y grows downwards while value grows upwards, hence the subtraction: y 40 of 160 gives
    // 0.75.
    next.value = std::clamp(1 - position.y() / kPlaneHeight, 0.0, 1.0);
    applyHsv(next);
}

// Leaving transparent rebuilds the colour from m_hsv, so green made transparent by the slider
// returns as green. From a visible colour the red, green and blue are kept and the alpha replaced.
// At 0 the selection becomes the plain transparent colour and m_hsv stays for the way back.
void LayoutColorPickerDialog::applyAlpha(double opacity)
{
    if (opacity > 0 && layoutColorIsTransparent(m_selected))
        setSelected(colorWithAlpha(colorFromHsv(m_hsv), opacity), opacity, m_hsv);
    else if (opacity > 0)
        setSelected(colorWithAlpha(opaqueRgbForHsv(m_selected), opacity), opacity);
    else
        setSelected(QColor::fromRgba(0), 0);
}

void LayoutColorPickerDialog::onHexEdited(const QString &text)
{
    // Typed or pasted: only hex digits stay, at most eight.
    QString digits;
    for (const QChar c : text)
        if (c.unicode() < 0x80 && std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
            digits += c;
    digits.truncate(8);
    // The field is rewritten only when something was removed, as setText moves the cursor to the
    // end; the position is therefore read first and put back. Pasting "#2196F3" leaves "2196F3"
    // with the cursor at 6 instead of 7.
    if (digits != text) {
        const int cursor = std::min(m_hex->cursorPosition(), int(digits.size()));
        m_hex->setText(digits);
        m_hex->setCursorPosition(cursor);
    }
    // Other lengths are input in progress and leave the selection alone, so a seventh digit still
    // shows the colour read from the first six.
    if (digits.size() != 6 && digits.size() != 8)
        return;
    // An alpha of 00 typed here resets the triple to the blue base, whereas the transparent preset
    // keeps the former one.
    if (const std::optional<QColor> color = parseLayoutColor(digits))
        setSelected(*color, color->alphaF(), hsvFromColor(opaqueRgbForHsv(*color)));
}

void LayoutColorPickerDialog::refresh()
{
    const QList<QColor> &presets = layoutColorPresets();
    // setChecked does not emit clicked, so marking the current swatch cannot trigger another
    // selection.
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches.at(i)->setChecked(presetIsCurrent(presets.at(i), m_selected));
    m_hint->setText(layoutColorIsTransparent(m_selected)
                        ? QStringLiteral("Drag below to pick a color, or keep Transparent.")
                        : QStringLiteral("Saturation / brightness, hue, and opacity"));
    m_percent->setText(opacityPercentText(m_alpha));
    {
        // The slider follows the selection without counting as a move.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(std::lround(std::clamp(m_alpha, 0.0, 1.0) * kSliderSteps)));
    }
    // update() just schedules a repaint; the three widgets fetch m_selected and m_hsv when they
    // paint, so both must be set before refresh is called.
    m_preview->update();
    m_svPlane->update();
    m_hueBar->update();
}

QCoro::Task<std::optional<QColor>> showLayoutColorPicker(QWidget *context, QColor activeColor)
{
    // The guarded pointer turns null once the dialog is deleted, which can happen while the
    // coroutine is suspended.
    QPointer<LayoutColorPickerDialog> dialog =
        new LayoutColorPickerDialog(activeColor, context ? context->window() : nullptr);
    // Read the answer before execAsync deletes the dialog.
    std::optional<QColor> chosen;
    // Cancel and Escape reject the dialog, so chosen stays empty for them. It is captured by
    // reference because it lives in the coroutine's frame, which outlasts the suspension at
    // co_await, and the connection ends with the dialog, its context object.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&chosen, dialog] {
        if (dialog)
            chosen = dialog->selectedColor();
    });
    co_await execAsync(dialog);
    co_return chosen;
}

} // namespace kelzo::layout
