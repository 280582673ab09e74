#pragma once

// The "show" flags of a matrix's ports, which its routing pages honour: the
// port filter dialog reads and writes them here, and families give every new
// port an explicit flag.
#include "core/devices/framework/device_object.h"
#include "core/common/json.h"
#include "core/devices/framework/port_filtering.h"

#include <QString>

namespace kelzo {

// Sets a missing or null "show" to true in every entry of "inputs" and
// "outputs"; nothing when either side is missing.
void addOrUpdateShowProperty(Json &portMap);

// The number of ports of one side ("inputs" or "outputs"), held as a map keyed
// "1".."N" or as a list; 0 for anything else.
int portLength(const Json &ports, const QString &kind);

// The entry of port index + 1 of one side, in place, or nullptr when there is
// none or it is not a map.
Json *portData(Json &ports, const QString &kind, int index);

// The filter of a matrix whose port map holds "inputs" and "outputs" sides:
// one entry per port index (its key), named by the given entry member or
// "Input n" / "Output n". Each change is looked up anew, so a poll may
// replace the map while the filter is open.
class MatrixPortFilter : public PortFiltering
{
public:
    MatrixPortFilter(DeviceObject &device, QString inputNameField, QString outputNameField);
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;

private:
    DeviceObject &m_device;
    QString m_inputNameField;
    QString m_outputNameField;
};

} // namespace kelzo
