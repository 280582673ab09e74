#pragma once

// One device, one record: the form in which two address texts are compared
// to tell whether they name the same host.
#include <QString>
#include <QStringView>

namespace kelzo {

// TEXT without the spaces around it, in one normal form: an IPv4 address in
// dotted decimal (a part's leading zeros dropped), an IPv6 address
// compressed in lower case, a name in lower case without its trailing dot.
// Two texts that name one host the same way give the same key; what is no
// address is compared as a name. The empty text gives the empty key.
QString hostAddressKey(QStringView text);

} // namespace kelzo
