#pragma once

// One port of the KV-719 matrix on the operation page: an output chip with
// the name of the input it shows and a preview of that input above it, or an
// input chip with its preview beside it (in windows wider than 600).
#include "core/devices/kv719/device.h"
#include "core/common/json.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QTimer;

namespace kelzo::kv719 {

class PreviewPool;
class StreamCache;

class SwitchChip : public QWidget
{
    Q_OBJECT
public:
    using OnSelected = std::function<void(bool selected, int port, const QString &kind, Device *device)>;

    SwitchChip(int port, const QString &icon, const QColor &color, const QString &name, const QString &connection,
               bool selected, OnSelected onSelected, const QString &kind, Device *device, StreamCache *cache,
               const Json &record, PreviewPool *pool = nullptr, QWidget *parent = nullptr);

    QString _getStreamUrl() const;
    QString shownName() const { return m_shownName; }
    QString shownConnection() const;
    bool hasPreview() const { return m_preview != nullptr; }
    QWidget *preview() const { return m_preview; }
    QWidget *chip() const { return m_chip; }
    bool isSelected() const { return m_selected; }

    void tap();
    void _handleTap();
    void _showStreamModal(const QString &address);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isInput() const;
    QWidget *buildPreview(const QString &address, PreviewPool *pool);

    int m_port;
    bool m_selected;
    OnSelected m_onSelected;
    QString m_kind;
    QPointer<Device> m_device;
    StreamCache *m_cache;
    Json m_record;
    QString m_shownName;
    QLabel *m_connection = nullptr;
    QWidget *m_chip = nullptr;
    QWidget *m_preview = nullptr;
    bool m_mjpegError = false;
};

} // namespace kelzo::kv719
