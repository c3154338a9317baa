// Certificates that a test makes for itself, as PEM files in a directory of
// its own: a certificate authority, which the client is told to trust through
// the trust store's environment (SSL_CERT_FILE), and server certificates, good
// and bad, for a TLS server on loopback. Native builds only (OpenSSL).
//
//   test_support::TestCertificates pki;
//   setenv("SSL_CERT_FILE", pki.AuthorityFile().c_str(), 1);
//   test_support::ServerCertificate good = pki.Issue("localhost");
//   test_support::LoopbackServer server({0, good.certificate, good.key});
#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"

namespace test_support {

struct ServerCertificate {
    std::string certificate;  // file: the certificate, then the authority's
    std::string key;          // file: its private key
};

class TestCertificates {
public:
    // Makes the authority; throws std::runtime_error when OpenSSL fails.
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // The authority's certificate, for the client's trust store.
    const std::string& AuthorityFile() const { return authorityFile; }

    enum class Kind {
        Valid,       // signed by the authority, valid from a day ago for a year
        Expired,     // signed by the authority, valid until yesterday
        SelfSigned,  // signed by its own key, which nobody trusts
    };
    // A server certificate naming `host` in its subjectAltName (a DNS name, or
    // an IP address for an address). Each call writes new files.
    ServerCertificate Issue(const std::string& host, Kind kind = Kind::Valid);

private:
    struct Authority;
    std::unique_ptr<Authority> authority;
    ScratchDirectory directory;
    std::string authorityFile;
    int issued = 0;
};

}  // namespace test_support
