/*
 * Builds a small certificate authority with OpenSSL and issues server certificates from it as PEM
 * files. The constructor makes the authority's key and self-signed certificate, which Issue() then
 * uses as issuer and signer unless a self-signed one is asked for. NewCertificate() fills in the
 * fields and key identifiers but leaves the certificate unsigned; the caller adds the remaining
 * extensions and calls Sign() last, because the signature covers all of them. Failures caught by
 * Check() surface as std::runtime_error.
 */
#include "tests/support/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace test_support {
namespace {

constexpr long kDay = 24 * 60 * 60;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificates: ") + what);
    }
}

Key NewKey() {
    // P-256: quick to make, and every TLS library speaks it.
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "no key");
    return key;
}

// `value` is in the syntax of OpenSSL's configuration files. The context tells it where to find
// the keys that "hash" and "keyid" refer to, so the certificate's public key must be set first.
// X509_add_ext() adds a copy, so the extension made here is freed.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, "extension");
    X509_EXTENSION_free(extension);
}

// A version 3 certificate for `subject`, valid from `from` to `until` seconds
// from now; self-signed when there is no issuer.
Certificate NewCertificate(const std::string& subject, EVP_PKEY* key, long from, long until,
                           X509* issuer) {
    // Shared by the whole process, so certificates from different authorities differ in serial
    // number too; the first one gets 2.
    static long serial = 1;
    Certificate certificate(X509_new());
    Check(certificate != nullptr, "no certificate");
    X509* raw = certificate.get();
    // The field counts from zero, so 2 means version 3, which extensions require.
    X509_set_version(raw, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(raw), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(raw), from);
    X509_gmtime_adj(X509_getm_notAfter(raw), until);
    X509_NAME* name = X509_get_subject_name(raw);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(subject.c_str()), -1, -1, 0);
    X509_set_issuer_name(raw, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(raw, key);
    AddExtension(raw, issuer != nullptr ? issuer : raw, NID_subject_key_identifier, "hash");
    if (issuer != nullptr) {
        // Copies the issuer's subject key identifier, so the issuer must already carry one; the
        // authority gets its own from the line above when it is made.
        AddExtension(raw, issuer, NID_authority_key_identifier, "keyid:always");
    }
    return certificate;
}

void Sign(X509* certificate, EVP_PKEY* key) {
    Check(X509_sign(certificate, key, EVP_sha256()) > 0, "signing");
}

std::string Pem(X509* certificate) {
    BIO* out = BIO_new(BIO_s_mem());
    Check(out != nullptr && PEM_write_bio_X509(out, certificate) == 1, "PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    // The data still belongs to the BIO, so it is copied out before the BIO is freed.
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(out);
    return pem;
}

std::string Pem(EVP_PKEY* key) {
    BIO* out = BIO_new(BIO_s_mem());
    Check(out != nullptr &&
              PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "PEM key");
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(out);
    return pem;
}

bool IsAddress(const std::string& host) {
    return host.find_first_not_of("0123456789.") == std::string::npos ||
           host.find(':') != std::string::npos;
}

}  // namespace

struct TestCertificates::Authority {
    Key key;
    Certificate certificate;
};

TestCertificates::TestCertificates() : authority(std::make_unique<Authority>()) {
    authority->key = NewKey();
    authority->certificate =
        NewCertificate("Kestrove test authority", authority->key.get(), -kDay, 365 * kDay, nullptr);
    X509* ca = authority->certificate.get();
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    Sign(ca, authority->key.get());
    authorityFile = directory.Write("authority.pem", Pem(ca));
}

// Defaulted here, where Authority is complete, because unique_ptr needs the whole type to delete
// it.
TestCertificates::~TestCertificates() = default;

ServerCertificate TestCertificates::Issue(const std::string& host, Kind kind) {
    const Key key = NewKey();
    const bool selfSigned = kind == Kind::SelfSigned;
    X509* issuer = selfSigned ? nullptr : authority->certificate.get();
    // An expired certificate starts two days ago and ends one day ago, so its period is well
    // formed but over, with a day to spare for time zones or clock drift.
    const long until = kind == Kind::Expired ? -kDay : 365 * kDay;
    const Certificate certificate = NewCertificate(host, key.get(), -2 * kDay, until, issuer);
    X509* raw = certificate.get();
    X509* signer = selfSigned ? raw : issuer;
    AddExtension(raw, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(raw, signer, NID_key_usage, "critical,digitalSignature");
    AddExtension(raw, signer, NID_ext_key_usage, "serverAuth");
    // Clients match an IP address against IP entries and a name against DNS entries, so the prefix
    // has to suit the host.
    AddExtension(raw, signer, NID_subject_alt_name,
                 ((IsAddress(host) ? "IP:" : "DNS:") + host).c_str());
    Sign(raw, selfSigned ? key.get() : authority->key.get());

    // The counter keeps the files of earlier calls intact: the first call writes server-1.pem and
    // server-1-key.pem, the second server-2.pem and so on.
    const std::string stem = "server-" + std::to_string(++issued);
    std::string chain = Pem(raw);
    if (!selfSigned) {
        chain += Pem(authority->certificate.get());
    }
    return {directory.Write(stem + ".pem", chain),
            directory.Write(stem + "-key.pem", Pem(key.get()))};
}

}  // namespace test_support
