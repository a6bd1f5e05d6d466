/*
 * Writes into `folder` a throwaway certificate authority and three server certificates, each with
 * a fresh 2048-bit RSA key: ca.pem and ca.der, then localhost, other-host and self-signed, each as
 * NAME.pem and NAME.key. The authority is made and signed first, because each signed server
 * certificate copies its subject as issuer, reads its subject key identifier and is signed with
 * its key. Any OpenSSL or file failure makes check throw std::runtime_error, which stops the
 * remaining steps and leaves the files already written.
 */
#include "licence/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace tokoroya::standin {
namespace {

// A stateless deleter built from any OpenSSL free function, so each handle frees its object when
// it leaves scope, also when check throws.
template <auto Free>
struct OpenSslFree {
    template <typename T>
    void operator()(T* object) const { Free(object); }
};
using Key = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, OpenSslFree<X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, OpenSslFree<X509_EXTENSION_free>>;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("OpenSSL: cannot ") + what);
}

Key newKey()
{
    Key key(EVP_RSA_gen(2048));
    check(key != nullptr, "make an RSA key");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    check(extension != nullptr && X509_add_ext(certificate, extension.get(), -1) == 1, "add an extension");
}

// A certificate for `commonName`, valid from a day ago for a week, issued
// by `issuer` (by itself when null); not signed yet.
Certificate newCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, long serial)
{
    Certificate certificate(X509_new());
    check(certificate != nullptr, "make a certificate");
    X509* c = certificate.get();
    // The value is zero-based: 2 means an X.509 version 3 certificate, which extensions need.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Offsets are in seconds from now: notBefore lies 86400 s back, notAfter 604800 s ahead.
    X509_gmtime_adj(X509_getm_notBefore(c), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7L * 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tokoroya tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    return certificate;
}

void sign(X509* certificate, EVP_PKEY* key)
{
    check(X509_sign(certificate, key, EVP_sha256()) > 0, "sign a certificate");
}

File openForWriting(const std::filesystem::path& path)
{
    File file(std::fopen(path.string().c_str(), "wb"));
    check(file != nullptr, "write a file");
    return file;
}

void writeCertificate(const std::filesystem::path& path, X509* certificate)
{
    // The File temporary lives to the end of the full expression, so fclose flushes the PEM text
    // only after it has been written.
    check(PEM_write_X509(openForWriting(path).get(), certificate) == 1, "write a certificate");
}

void writeKey(const std::filesystem::path& path, EVP_PKEY* key)
{
    // With no cipher and no passphrase the key is stored unencrypted, so a server can load it
    // without a prompt.
    check(PEM_write_PrivateKey(openForWriting(path).get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "write a key");
}

void writeServer(const std::filesystem::path& folder, const std::string& name, const char* commonName,
                 const char* altNames, X509* ca, EVP_PKEY* caKey, long serial)
{
    const Key key = newKey();
    const Certificate certificate = newCertificate(commonName, key.get(), ca, serial);
    // A self-signed certificate serves as its own issuer in the extension context.
    X509* issuer = ca ? ca : certificate.get();
    addExtension(certificate.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), issuer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(certificate.get(), issuer, NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), issuer, NID_subject_alt_name, altNames);
    // The issuer's key id, which the authority's subjectKeyIdentifier
    // matches: how a chain engine (Wine's too) finds the issuer first.
    if (ca)
        addExtension(certificate.get(), ca, NID_authority_key_identifier, "keyid:always");
    sign(certificate.get(), ca ? caKey : key.get());
    writeCertificate(folder / (name + ".pem"), certificate.get());
    writeKey(folder / (name + ".key"), key.get());
}

} // namespace

void makeTestCertificates(const std::filesystem::path& folder)
{
    const Key caKey = newKey();
    const Certificate ca = newCertificate("Tokoroya Test CA", caKey.get(), nullptr, 1);
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyCertSign,cRLSign");
    // The hash value is computed from the public key, and it must exist before writeServer's
    // keyid:always reads it from this certificate.
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    sign(ca.get(), caKey.get());
    writeCertificate(folder / "ca.pem", ca.get());
    // The same authority certificate again, DER-encoded.
    check(i2d_X509_fp(openForWriting(folder / "ca.der").get(), ca.get()) == 1, "write a certificate");

    // localhost matches both the name and 127.0.0.1. other-host names only other.invalid, so a
    // client that checks the host name rejects it. self-signed has no issuer but itself and no
    // authority key identifier.
    writeServer(folder, "localhost", "localhost", "DNS:localhost,IP:127.0.0.1", ca.get(), caKey.get(), 2);
    writeServer(folder, "other-host", "other.invalid", "DNS:other.invalid", ca.get(), caKey.get(), 3);
    writeServer(folder, "self-signed", "localhost", "DNS:localhost,IP:127.0.0.1", nullptr, nullptr, 4);
}

} // namespace tokoroya::standin
