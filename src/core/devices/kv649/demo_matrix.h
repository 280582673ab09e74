#pragma once

// What a KV-649 keeps and how it answers: its account list, the status reply
// of "/video.get" built from its state, and the "#" commands it takes. The
// demo matrix answers from it; the test peer serves the same panel on a socket.
#include "core/devices/framework/demo_http_device.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv649 {

struct Panel
{
    // Pairs of user name and password, as the account list gives them.
    QList<QPair<QString, QString>> accounts;
    QList<int> routes{1, 2, 3, 4, 5, 6, 7, 8};
    QList<int> inputAudio{1, 1, 1, 1, 1, 1, 1, 1};
    QList<int> analogOut{1, 1, 1, 1, 1, 1, 1, 1};
    QList<int> spdifOut{1, 1, 1, 1, 1, 1, 1, 1};
    QList<int> displayPower{0, 0};
    QStringList inputNames;
    QStringList outputNames;
    QStringList presetNames;

    // "Input<n>", "Output<n>", "mode<n>": a new matrix.
    static Panel factory();

    QByteArray accountReply() const;
    // Four fields of 13 values per output, filler to 48 fields, then the "ded"
    // tail with the names and a closing field.
    QByteArray statusReply() const;
    // Applies every "#" command of a posted body; false when one is none the
    // matrix knows.
    bool take(const QString &body);

private:
    bool apply(const QString &line);
};

// The KV-649 of the demo: a new matrix whose one account is the record's own,
// so the login checks it as it would a real list, and that takes every
// command a matrix takes.
class DemoMatrix : public DemoHttpDevice
{
public:
    explicit DemoMatrix(Panel panel);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    const Panel &panel() const { return m_panel; }

private:
    Panel m_panel;
};

} // namespace kelzo::kv649
