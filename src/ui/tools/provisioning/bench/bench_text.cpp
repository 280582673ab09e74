#include "ui/tools/provisioning/bench/bench_text.h"

#include "ui/widgets/material_icon.h"

#include <QLabel>

namespace kelzo::provisioning {

QLabel *BenchText::line(const QString &text, TextRole role, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextRole(label, role);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

void BenchText::setMonospace(QWidget *widget)
{
    kelzo::setMonospace(widget);
}

QLabel *BenchText::icon(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(materialIconPixmap(name, size, color, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QString BenchText::phaseHeadline(BenchAutoPhase phase)
{
    switch (phase) {
    case BenchAutoPhase::idle:
        return QStringLiteral("Stopped");
    case BenchAutoPhase::polling:
        return QStringLiteral("Watching factory IPs");
    case BenchAutoPhase::detected:
    case BenchAutoPhase::partialDetect:
        return QStringLiteral("Device detected");
    case BenchAutoPhase::provisioning:
        return QStringLiteral("Provisioning");
    case BenchAutoPhase::waitingForSwap:
        return QStringLiteral("Waiting for new IP");
    case BenchAutoPhase::error:
        break;
    }
    return QStringLiteral("Paused — needs action");
}

} // namespace kelzo::provisioning
