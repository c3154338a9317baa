#!/usr/bin/env bash
# Makes a certificate authority of your own and, signed by it, a certificate for a host
# name, so that kestrove-devserver can serve HTTPS to a module built for https:// while
# you develop (the README shows the whole route):
#   scripts/make-dev-certificate.sh DIR [HOST]     (HOST: localhost)
# DIR/ca.pem         the authority's certificate: the one to trust
# DIR/ca-key.pem     its private key: keep it safe, or delete it once the certificates
#                    you need are made
# DIR/HOST.pem       the server's certificate (with the authority's after it)
# DIR/HOST-key.pem   the server's private key
# When DIR already holds ca.pem and ca-key.pem, the certificate is signed by that
# authority, so one trusted authority serves several host names.
#   kestrove-devserver --tls-cert DIR/HOST.pem --tls-key DIR/HOST-key.pem \
#       --base-url https://HOST:PORT ...
# The certificate names HOST in its subjectAltName, as clients require (Windows refuses
# an address there: use a name such as localhost). It is valid for 825 days.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: scripts/make-dev-certificate.sh DIR [HOST]" >&2
    exit 2
fi
dir=$1
host=${2:-localhost}
mkdir -p "$dir"
umask 077

if [[ ! -f $dir/ca.pem || ! -f $dir/ca-key.pem ]]; then
    openssl req -x509 -newkey rsa:2048 -nodes -days 825 -sha256 \
        -subj "/CN=Kestrove development authority" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$dir/ca-key.pem" -out "$dir/ca.pem" 2>/dev/null
fi

if [[ $host =~ ^[0-9.]+$ || $host == *:* ]]; then
    name="IP:$host"
else
    name="DNS:$host"
fi
openssl req -new -newkey rsa:2048 -nodes -subj "/CN=$host" \
    -keyout "$dir/$host-key.pem" -out "$dir/$host.csr" 2>/dev/null
openssl x509 -req -in "$dir/$host.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca-key.pem" \
    -CAcreateserial -days 825 -sha256 -out "$dir/$host.crt" \
    -extfile <(printf 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$name") \
    2>/dev/null
cat "$dir/$host.crt" "$dir/ca.pem" >"$dir/$host.pem"
rm -f "$dir/$host.csr" "$dir/$host.crt" "$dir/ca.srl"
chmod 644 "$dir/ca.pem" "$dir/$host.pem"
echo "make-dev-certificate: $dir/ca.pem (trust it), $dir/$host.pem and $dir/$host-key.pem"
