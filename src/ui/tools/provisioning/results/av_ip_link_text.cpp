/*
 * Shows text with clickable addresses in one of two modes, told apart by whether m_words is empty.
 * Without an address, one word-wrapped label in a layout does all the work and the overrides defer
 * to QWidget. Otherwise pieces() cuts the text, the constructor makes one child widget per word or
 * address, and arrange() wraps them by hand. The same arrange() measures for heightForWidth() and
 * places on resize, so the reported height matches the lines actually laid out.
 */
#include "ui/tools/provisioning/results/av_ip_link_text.h"

#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "ui/tools/provisioning/results/av_ip_link.h"

#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

constexpr int kLinkIconSize = 10;

// The size the role's text is drawn at, so an address is as large as the words around it.
int rolePixelSize(TextRole role, QWidget *parent)
{
    // The probe is polished at once so that the role's style applies before its font is read.
    // QFontInfo gives pixels even where the font is set in points.
    QLabel probe(parent);
    setTextRole(&probe, role);
    probe.ensurePolished();
    return QFontInfo(probe.font()).pixelSize();
}

// Polished first: the style sheet's polish would put the role's own font back.
void applyFont(QLabel *label, const std::optional<QFont> &font)
{
    if (!font)
        return;
    label->ensurePolished();
    label->setFont(*font);
}

bool endsWithBlank(const QString &text)
{
    return !text.isEmpty() && text.back().isSpace();
}

} // namespace

// Joined again, the pieces give the whole text. With 15 characters and an address at 4 to 12, they
// are 0 to 4 plain, 4 to 12 address and 12 to 15 plain. The check on the start avoids empty pieces
// when an address begins the text or directly follows another.
QList<AvIpLinkText::Piece> AvIpLinkText::pieces(const QString &text)
{
    QList<Piece> out;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = AvEndpointWebUrls::ipv4InText().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            out.append({text.mid(at, m.capturedStart() - at), false});
        out.append({m.captured(), true});
        at = m.capturedEnd();
    }
    if (at < text.size())
        out.append({text.mid(at), false});
    return out;
}

AvIpLinkText::AvIpLinkText(const QString &text, TextRole role, QWidget *parent, const std::optional<QFont> &font)
    : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("avIpLinkText"));
    const QList<Piece> parts = pieces(text);
    const bool anyAddress = std::any_of(parts.cbegin(), parts.cend(), [](const Piece &p) { return p.address; });
    if (!anyAddress) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto *plain = new QLabel(text, this);
        plain->setTextFormat(Qt::PlainText);
        plain->setWordWrap(true);
        setTextRole(plain, role);
        applyFont(plain, font);
        row->addWidget(plain, 1);
        return;
    }
    // A font sized in points reports a pixel size of -1, so the role's size is used then.
    const int linkSize = font && font->pixelSize() > 0 ? font->pixelSize() : rolePixelSize(role, this);
    // Each word takes the blanks after it, and only blanks at the start of a piece stand alone: "
    // ok now" becomes " ", "ok " and "now".
    static const QRegularExpression word(QStringLiteral(R"(\s+|\S+\s*)"));
    for (const Piece &piece : parts) {
        if (piece.address) {
            // The empty text marks an address for wordSize() and inkWidth(). A plain word is never
            // empty, since the pattern matches at least one character.
            m_words.append({new AvIpLink(piece.text, linkSize, false, kLinkIconSize, this), QString()});
            continue;
        }
        for (QRegularExpressionMatchIterator it = word.globalMatch(piece.text); it.hasNext();) {
            const QString stretch = it.next().captured();
            auto *label = new QLabel(stretch, this);
            label->setTextFormat(Qt::PlainText);
            setTextRole(label, role);
            applyFont(label, font);
            m_words.append({label, stretch});
        }
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize AvIpLinkText::wordSize(const Word &word) const
{
    if (word.text.isEmpty())
        return word.widget->sizeHint();
    word.widget->ensurePolished();
    // A label's own hint leaves out trailing blanks; the gap between words is in them.
    return {word.widget->fontMetrics().horizontalAdvance(word.text), word.widget->sizeHint().height()};
}

// The width without trailing blanks, used to decide whether a word still fits at the end of a
// line. A word of blanks alone has width 0.
int AvIpLinkText::inkWidth(const Word &word) const
{
    if (word.text.isEmpty())
        return word.widget->sizeHint().width();
    word.widget->ensurePolished();
    QString ink = word.text;
    while (endsWithBlank(ink))
        ink.chop(1);
    return word.widget->fontMetrics().horizontalAdvance(ink);
}

// Returns the total height and moves the children only if apply is set. Fit is tested by ink: at
// width 100, two words of 52 with 48 of ink share a line, as 52 + 48 = 100, though their full
// widths make 104.
int AvIpLinkText::arrange(int width, bool apply) const
{
    const qsizetype n = m_words.size();
    int y = 0;
    for (qsizetype i = 0; i < n;) {
        // Fill the line with whole runs between break opportunities; the first run stays even when too wide.
        int x = 0;
        int lineHeight = 0;
        qsizetype end = i;
        while (end < n) {
            qsizetype runEnd = end;
            int full = 0;
            int ink = 0;
            // Glues words together until one ends in a blank, so a comma right after an address
            // stays on its line. An address has empty text and never ends a run by itself.
            do {
                ink = full + inkWidth(m_words.at(runEnd));
                full += wordSize(m_words.at(runEnd)).width();
                ++runEnd;
            } while (runEnd < n && !endsWithBlank(m_words.at(runEnd - 1).text));
            // Testing x > 0 lets a run wider than the widget through at the start of a line;
            // without it, end would stay at i and the outer loop would never finish.
            if (x > 0 && x + ink > width)
                break;
            for (qsizetype k = end; k < runEnd; ++k)
                lineHeight = std::max(lineHeight, wordSize(m_words.at(k)).height());
            x += full;
            end = runEnd;
        }
        if (apply) {
            int at = 0;
            for (qsizetype k = i; k < end; ++k) {
                const Word &word = m_words.at(k);
                const QSize size = wordSize(word);
                // One pixel more, so a glyph's overhang is not clipped; the blanks at a line's end may be cut.
                const int shown = std::min(size.width() + 1, std::max(width - at, inkWidth(word) + 1));
                word.widget->setGeometry(at, y + (lineHeight - size.height()) / 2, shown, size.height());
                // Advances by the true width, not by the shown one, so the extra pixel does not
                // add up along the line.
                at += size.width();
            }
        }
        y += lineHeight;
        i = end;
    }
    return y;
}

bool AvIpLinkText::hasHeightForWidth() const
{
    return m_words.isEmpty() ? QWidget::hasHeightForWidth() : true;
}

int AvIpLinkText::heightForWidth(int width) const
{
    return m_words.isEmpty() ? QWidget::heightForWidth(width) : arrange(width, false);
}

QSize AvIpLinkText::sizeHint() const
{
    if (m_words.isEmpty())
        return QWidget::sizeHint();
    int width = 0;
    int height = 0;
    for (const Word &word : m_words) {
        width += wordSize(word).width();
        height = std::max(height, wordSize(word).height());
    }
    // Takes the trailing blanks of the last word off again, so the hint is the ink width of the
    // text on one line.
    width += inkWidth(m_words.last()) - wordSize(m_words.last()).width();
    return {width, height};
}

QSize AvIpLinkText::minimumSizeHint() const
{
    if (m_words.isEmpty())
        return QWidget::minimumSizeHint();
    // The widest run that cannot be broken.
    int widest = 0;
    int run = 0;
    int height = 0;
    for (const Word &word : m_words) {
        widest = std::max(widest, run + inkWidth(word));
        // A word that ends in a blank closes the run. An address of 60 followed by a comma and
        // blank of 8, with 4 of ink, makes a run of 64.
        run = endsWithBlank(word.text) ? 0 : run + wordSize(word).width();
        height = std::max(height, wordSize(word).height());
    }
    return {widest, height};
}

bool AvIpLinkText::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // With no layout on this widget, a child whose size hint changes reports it here as a
        // LayoutRequest. The outer layout is told first, then the words are placed anew at the
        // current width.
        if (!m_words.isEmpty()) {
            updateGeometry();
            arrange(width(), true);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// The constructor places nothing, so the words get their first positions here.
void AvIpLinkText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_words.isEmpty())
        arrange(width(), true);
}

} // namespace kelzo::provisioning
