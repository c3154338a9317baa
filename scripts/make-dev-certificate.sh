#!/usr/bin/env bash
# Makes a certificate authority of your own and, signed by it, a certificate for a host,
# so that kestrove-devserver can serve HTTPS to a module built for https:// while you
# develop (the README shows the whole route):
#   scripts/make-dev-certificate.sh DIR [HOST]     (HOST: localhost; a DNS name or an IP address)
# DIR/ca.pem         the authority's certificate: the one to trust
# DIR/ca-key.pem     its private key: keep it safe, or delete it once the certificates
#                    you need are made
# DIR/HOST.pem       the server's certificate (with the authority's after it)
# DIR/HOST-key.pem   the server's private key
# The authority can sign only for localhost, 127.0.0.1, ::1 and the HOST it was made for
# (X.509 name constraints; docs/security.md says why). When DIR already holds ca.pem and
# ca-key.pem, the certificate is signed by that authority; for a host it cannot sign for,
# it warns that clients will refuse the certificate: use a new DIR.
#   kestrove-devserver --tls-cert DIR/HOST.pem --tls-key DIR/HOST-key.pem \
#       --base-url https://HOST:PORT ...
# The certificate names HOST in its subjectAltName, as clients require (Windows refuses
# an address there: use a name such as localhost). It is valid for 825 days. A HOST that is
# neither a DNS name nor an IP address is refused before anything is written, and a run
# that fails leaves no file behind, showing what openssl said.
exec /usr/bin/python3 "${0%/*}/dev_certificate.py" "$@"
