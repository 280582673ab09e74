/*
 * Paints a rounded card, fills it with labels and turns clicks and key presses into one callback.
 * The labels sit in a box that lets mouse events through, so the card itself receives the press
 * and the release. Those two handlers share m_pressed, which paintEvent also reads to brighten the
 * fill. The picture comes from catalogPicture, which draws a substitute when the image file does
 * not load.
 */
#include "ui/widgets/custom_card.h"

#include "platform/app_paths.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelzo {

// A shipped picture keeps its proportions, so it may be smaller than the box in one direction: a
// square image in a 112 x 63 box comes out 63 x 63. The drawn substitute has exactly the box's
// size.
QPixmap catalogPicture(const AppPaths &paths, const QString &asset, const QSize &box, const QString &fallbackIcon)
{
    const QPixmap shipped(paths.dataFile(asset));
    if (!shipped.isNull())
        return shipped.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap drawn(box);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawRoundedRect(QRectF(drawn.rect()).adjusted(1, 1, -1, -1), 8, 8);
    // The icon takes half the shorter side and is centred: a 112 x 63 box gives a 31 pixel icon at
    // (40, 16).
    const int icon = qMin(box.width(), box.height()) / 2;
    p.drawPixmap((box.width() - icon) / 2, (box.height() - icon) / 2,
                 materialIconPixmap(fallbackIcon, icon, QColor(255, 255, 255, 150)));
    return drawn;
}

namespace {

// Stand-in pictures of the shipped categories when their images are missing.
QString categoryIcon(const QString &title)
{
    static const QHash<QString, QString> icons{{QStringLiteral("Switch Matrix"), QStringLiteral("hub")},
                                               {QStringLiteral("HDMI Matrix"), QStringLiteral("settings_input_hdmi")},
                                               {QStringLiteral("Multiview & Video Wall"), QStringLiteral("view_quilt")},
                                               {QStringLiteral("AV over IP"), QStringLiteral("lan")},
                                               {QStringLiteral("Wireless Presentation"), QStringLiteral("cast")},
                                               {QStringLiteral("Audio"), QStringLiteral("speaker")},
                                               {QStringLiteral("Remote"), QStringLiteral("settings_remote")},
                                               {QStringLiteral("Layout"), QStringLiteral("dashboard")}};
    // The title must match a key exactly, including case; other titles get the general icon.
    return icons.value(title, QStringLiteral("category"));
}

} // namespace

CustomCard::CustomCard(const AppPaths &paths, const CategoryItem &category, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_category(category), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("categoryCard"));
    setCursor(Qt::PointingHandCursor);
    // Lets the card take focus by Tab as well as by click; without focus keyPressEvent would not
    // be reached.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(150);
    setAccessibleName(category.title);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(15, 15, 15, 15);
    auto *box = new QWidget(this);
    box->setMaximumWidth(350);
    // Applies to the box and its children. Without it the labels would be the widgets under the
    // pointer, and the card could not rely on getting the press itself.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(box, 0, Qt::AlignCenter);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    auto *title = new QLabel(category.title, box);
    title->setObjectName(QStringLiteral("categoryTitle"));
    setTextRole(title, TextRole::headline);
    title->setWordWrap(true);
    row->addWidget(title, 1);
    auto *picture = new QLabel(box);
    picture->setObjectName(QStringLiteral("categoryPicture"));
    picture->setPixmap(catalogPicture(paths, category.image, QSize(112, 63), categoryIcon(category.title)));
    picture->setContentsMargins(8, 8, 0, 8);
    row->addWidget(picture);
    column->addLayout(row);
    auto *description = new QLabel(category.description, box);
    description->setObjectName(QStringLiteral("categoryDescription"));
    description->setWordWrap(true);
    setTextRole(description, TextRole::secondary);
    column->addWidget(description);
}

void CustomCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The focus outline is centred on this path, so half its width lies outside it; the half-pixel
    // inset keeps most of that part within the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
    QColor fill = colorScheme().primaryContainer;
    if (m_pressed)
        fill = fill.lighter(150);
    p.fillPath(path, fill);
    if (hasFocus()) {
        p.setPen(QPen(colorScheme().primary, 1.5));
        p.drawPath(path);
    }
}

void CustomCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void CustomCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before m_pressed is cleared. Qt sends the release to the widget that got the press even
    // when the pointer has left it, so the rect test is what lets the user drag off the card to
    // cancel.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    // The callback comes last, so the card is already back in its unpressed state if the action
    // opens another page.
    if (tapped && m_onTap)
        m_onTap();
}

void CustomCard::keyPressEvent(QKeyEvent *event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. Without a callback these
    // keys go to the base class like the others, which leaves them to the parent.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kelzo
