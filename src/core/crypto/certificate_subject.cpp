#include "core/crypto/certificate_subject.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/x509.h>

namespace kelzo::crypto {

QString certificateSubjectLine(const QByteArray &der)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &bytes, der.size()), &X509_free);
    if (!cert)
        return {};
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    if (!out)
        return {};
    // One line, UTF-8 kept as it is.
    const unsigned long flags = XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB;
    if (X509_NAME_print_ex(out.get(), X509_get_subject_name(cert.get()), 0, flags) < 0)
        return {};
    char *data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    return length > 0 ? QString::fromUtf8(data, length) : QString();
}

} // namespace kelzo::crypto
