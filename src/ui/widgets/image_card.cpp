/*
 * Builds the panel in one of two layouts, chosen at construction and remembered in m_landscape for
 * the size methods. Landscape stacks model, picture and name in a column and takes its height from
 * the window. Portrait sets the picture beside the model and name and derives its height from its
 * width.
 */
#include "ui/widgets/image_card.h"

#include "ui/base/theme.h"

#include "ui/widgets/custom_card.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo {

namespace {

// Width over height of the portrait band: 480 wide gives 199 high.
constexpr double kBandAspect = 2.41;

QLabel *makeModelLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("imageCardModel"));
    label->setAlignment(Qt::AlignCenter);
    setTextRole(label, TextRole::titleLarge);
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(QColor(128, 128, 128, 90));
    shadow->setBlurRadius(6);
    shadow->setOffset(1, 1);
    // The label takes ownership of the effect.
    label->setGraphicsEffect(shadow);
    return label;
}

QLabel *nameLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("imageCardName"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    setTextRole(label, TextRole::body);
    return label;
}

QLabel *pictureLabel(const AppPaths &paths, const ProductItem &product, int width, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("imageCardPicture"));
    // The height follows from the width: 200 / 1.50625 rounds to 133.
    const QSize box(width, int(std::lround(width / kProductPictureAspect)));
    label->setPixmap(catalogPicture(paths, product.image, box, QStringLiteral("dns")));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The number is parsed only as a test and the original text is shown, so "007" keeps its zeros in
// landscape. "12a", "0", "-5" and values too large for 64 bits give an empty string there.
QString ImageCard::modelText(const QString &kvId, bool landscape)
{
    if (!landscape)
        return kvId;
    bool number = false;
    const qlonglong value = kvId.toLongLong(&number);
    return number && value > 0 ? QStringLiteral("   KV-") + kvId : QString();
}

ImageCard::ImageCard(const AppPaths &paths, const DeviceItem &record, const ProductItem &product, bool landscape,
                     QWidget *parent)
    : QWidget(parent), m_landscape(landscape)
{
    setObjectName(QStringLiteral("imageCard"));
    // An unset id is treated as empty, which gives an empty model text in both orientations.
    const QString kvId = record.kvId.isSet() ? record.kvId.get() : QString();
    const QString model = modelText(kvId, landscape);
    if (landscape) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 16, 0, 0);
        column->setSpacing(0);
        // Together with the equal stretch at the end this centres the content vertically.
        column->addStretch(1);
        // Without a model text the landscape layout makes no label and m_model stays null, so
        // users of modelLabel() must check it. Portrait creates the label even for an empty text.
        if (!model.isEmpty()) {
            m_model = makeModelLabel(model, this);
            column->addWidget(m_model);
        }
        column->addSpacing(16);
        column->addWidget(pictureLabel(paths, product, 200, this), 0, Qt::AlignHCenter);
        column->addWidget(nameLabel(product.displayName, this));
        column->addStretch(1);
    } else {
        auto *band = new QVBoxLayout(this);
        band->setContentsMargins(0, 16, 0, 0);
        auto *row = new QHBoxLayout;
        band->addLayout(row, 1);
        row->addWidget(pictureLabel(paths, product, 180, this), 1);
        auto *right = new QVBoxLayout;
        right->addStretch(1);
        m_model = makeModelLabel(model, this);
        m_model->setFixedWidth(200);
        // Replaces the centring set by makeModelLabel, so that the number sits close above the
        // name.
        m_model->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
        right->addWidget(m_model, 0, Qt::AlignHCenter);
        right->addWidget(nameLabel(product.displayName, this));
        right->addStretch(1);
        row->addLayout(right, 1);
    }
    // Nothing scrolls: what does not fit is cut off.
    setSizePolicy(QSizePolicy::Preferred, landscape ? QSizePolicy::Preferred : QSizePolicy::Fixed);
}

QSize ImageCard::sizeHint() const
{
    if (m_landscape) {
        // Asks for 60 percent of the window's height but at least 200: a window of 800 gives 480,
        // one of 300 would give 180 and gets 200.
        const int height = window() ? int(window()->height() * 0.6) : 300;
        return {240, qMax(200, height)};
    }
    return {480, heightForWidth(480)};
}

// Keeps the portrait band's proportions at any width, for example 300 high at 723 wide; sizeHint
// uses it too, so both agree.
int ImageCard::heightForWidth(int width) const
{
    return m_landscape ? QWidget::heightForWidth(width) : int(std::lround(width / kBandAspect));
}

} // namespace kelzo
