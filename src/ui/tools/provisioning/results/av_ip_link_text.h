#pragma once

// A text whose IPv4 addresses are endpoint links (without icon) and the
// stretches between them plain text. It wraps like a word-wrapped label:
// lines break between words, never inside an address, so a long status
// line stays inside a narrow card.
#include "ui/base/theme.h"

#include <QFont>
#include <QWidget>
#include <optional>

namespace kelzo::provisioning {

class AvIpLinkText : public QWidget
{
    Q_OBJECT
public:
    struct Piece {
        QString text;
        bool address = false;
        bool operator==(const Piece &) const = default;
    };

    // With a font, the plain stretches are drawn in it and the addresses in its size.
    explicit AvIpLinkText(const QString &text, TextRole role = TextRole::body, QWidget *parent = nullptr,
                          const std::optional<QFont> &font = std::nullopt);

    // The text as given, addresses and all.
    const QString &text() const { return m_text; }

    // The text cut into plain stretches and the addresses found in it, in order.
    static QList<Piece> pieces(const QString &text);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One unbreakable run: a word with the blanks after it, or an address.
    struct Word {
        QWidget *widget = nullptr;
        QString text;
    };

    QSize wordSize(const Word &word) const;
    int inkWidth(const Word &word) const;
    // The height the words take at that width; places them when asked.
    int arrange(int width, bool apply) const;

    QString m_text;
    QList<Word> m_words;
};

} // namespace kelzo::provisioning
