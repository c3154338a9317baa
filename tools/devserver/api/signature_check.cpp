/*
 * Computes the signature a request should carry and judges the one it does carry. The target is
 * split at its signature marker; what precedes it is hashed between base URL and private key, and
 * what follows is compared with the result.
 */
#include "tools/devserver/api/signature_check.h"

#include "tools/devserver/digest/md5_digest.h"

namespace kestrove::devserver {

std::string ExpectedSignature(std::string_view baseUrl, std::string_view unsignedTarget,
                              std::string_view privateKey) {
    std::string signedText;
    signedText.reserve(baseUrl.size() + unsignedTarget.size() + privateKey.size());
    // Joined without any separator, so a single slash more or less in the base URL gives another
    // digest.
    signedText.append(baseUrl).append(unsignedTarget).append(privateKey);
    return Md5Hex(signedText);
}

SignatureVerdict CheckSignature(std::string_view baseUrl, std::string_view target,
                                std::string_view privateKey) {
    // The signature is the last piece, so the last marker is the one that counts;
    // anything after the digits (another argument) makes the signature wrong.
    static constexpr std::string_view kMarker = "&signature=";
    // The marker includes its "&", so a signature sent as the first argument, right after "?",
    // counts as missing.
    const std::size_t at = target.rfind(kMarker);
    if (at == std::string_view::npos) {
        return SignatureVerdict::Missing;
    }
    const std::string_view given = target.substr(at + kMarker.size());
    // Compared exactly, so a digest in capitals is invalid.
    return given == ExpectedSignature(baseUrl, target.substr(0, at), privateKey)
               ? SignatureVerdict::Valid
               : SignatureVerdict::Invalid;
}

const char* VerdictName(SignatureVerdict verdict) {
    switch (verdict) {
        case SignatureVerdict::Valid:
            return "valid";
        case SignatureVerdict::Invalid:
            return "invalid";
        case SignatureVerdict::Missing:
            return "missing";
    }
    // Reached for a value outside the enumerators.
    return "invalid";
}

}  // namespace kestrove::devserver
