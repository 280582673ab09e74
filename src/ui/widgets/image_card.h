#pragma once

// The picture panel of the add and edit pages: the product's picture, its
// catalog name and the model number of the record. Landscape: a column for
// the left half of the page; portrait: a band above the form.
#include "core/data/device_item.h"
#include "core/data/product_item.h"

#include <QWidget>

class QLabel;

namespace kelzo {
class AppPaths;
}

namespace kelzo {

inline constexpr double kProductPictureAspect = 1.50625;

class ImageCard : public QWidget
{
    Q_OBJECT
public:
    ImageCard(const AppPaths &paths, const DeviceItem &record, const ProductItem &product, bool landscape,
              QWidget *parent = nullptr);

    // The model text shown: "   KV-<kvId>" in landscape for a positive
    // integer kvId (else empty), the kvId itself in portrait.
    static QString modelText(const QString &kvId, bool landscape);
    QLabel *modelLabel() const { return m_model; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !m_landscape; }
    int heightForWidth(int width) const override;

private:
    bool m_landscape;
    QLabel *m_model = nullptr;
};

} // namespace kelzo
