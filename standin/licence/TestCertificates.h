#pragma once
// Certificates for the stand-in's TLS tests, made fresh each time: a test
// certificate authority and server certificates it signed, plus one that
// nobody signed.
#include <filesystem>

namespace tokoroya::standin {

// Writes into `folder` (which must exist), all PEM unless noted:
//   ca.pem, ca.der (DER, for a Windows certificate store)  the test authority
//   localhost.pem, localhost.key        for "localhost" and 127.0.0.1, signed by it
//   other-host.pem, other-host.key      for "other.invalid" only, signed by it
//   self-signed.pem, self-signed.key    for "localhost", signed by itself
// Throws std::runtime_error when OpenSSL fails.
void makeTestCertificates(const std::filesystem::path& folder);

} // namespace tokoroya::standin
