#!/usr/bin/python3
"""Makes a certificate authority of your own and, signed by it, a certificate for a host, so
that kestrove-devserver can serve HTTPS to a module built for https:// while you develop.
scripts/make-dev-certificate.sh runs it; its head says how.

The authority carries X.509 name constraints: it can sign only for the loopback names and
addresses (localhost, 127.0.0.1, ::1) and the host it was made for (a DNS name also covers
the names under it). A client that trusts it, even system-wide, refuses anything else it
signs, so a stolen ca-key.pem cannot be used to pose as any other site."""

import ipaddress
import os
import re
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile

PROGRAM = "make-dev-certificate"
USAGE = "usage: scripts/make-dev-certificate.sh DIR [HOST]"
DAYS = "825"
LOOPBACK = ("localhost", "127.0.0.1", "::1")
# One DNS label (RFC 1123): letters, digits and inner hyphens, at most 63 of them.
LABEL = re.compile(r"(?!-)[A-Za-z0-9-]{1,63}(?<!-)\Z")
SERVER_EXTENSIONS = ("basicConstraints=critical,CA:FALSE\n"
                     "keyUsage=critical,digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectAltName={name}\n")


class Refusal(Exception):
    """What the user is told, on one line after the program's name, and the exit status."""

    def __init__(self, message, status=1):
        super().__init__(message)
        self.status = status


def address_of(host):
    """The IP address HOST names, or None when it names none. A zone (fe80::1%eth0) is
    no part of an address a certificate can hold."""
    if "%" in host:
        return None
    try:
        return ipaddress.ip_address(host)
    except ValueError:
        return None


def is_dns_name(host):
    """A name of labels joined by dots, at most 253 characters, whose last label is not a
    number (that would be an address written short, such as 127.1)."""
    labels = host.split(".")
    return (len(host) <= 253 and all(LABEL.match(label) for label in labels)
            and not labels[-1].isdigit())


def subject_name(host):
    """The host as a subjectAltName entry: DNS:NAME or IP:ADDRESS."""
    if address_of(host) is not None:
        return "IP:" + host
    if is_dns_name(host):
        return "DNS:" + host
    raise Refusal('HOST "%s" is neither a DNS name nor an IP address' % host, 2)


def permitted_subtree(host):
    """One permitted subtree of the name constraints: a DNS name, or exactly one address."""
    address = address_of(host)
    if address is None:
        return "permitted;DNS:" + host
    return "permitted;IP:%s/%s" % (address, ipaddress.ip_network(address).netmask)


def same_host(first, second):
    address = address_of(first)
    return (address == address_of(second) if address is not None
            else first.lower() == second.lower())


def name_constraints(host):
    """The authority's nameConstraints value: the loopback names and addresses, and HOST."""
    hosts = list(LOOPBACK)
    if not any(same_host(host, loopback) for loopback in LOOPBACK):
        hosts.append(host)
    return "critical," + ",".join(permitted_subtree(each) for each in hosts)


def openssl(*arguments):
    """Runs openssl; its output when it succeeds. When it fails, what it said is shown."""
    try:
        run = subprocess.run(("openssl",) + arguments, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True)
    except FileNotFoundError:
        raise Refusal("openssl is not installed (Debian's package openssl)") from None
    if run.returncode != 0:
        said = (run.stderr + run.stdout).strip() or "no message"
        raise Refusal("openssl %s failed:\n%s" % (arguments[0], said))
    return run.stdout


def make_authority(work, host):
    """A new authority in WORK (ca.pem, ca-key.pem), constrained to the loopback and HOST."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", DAYS, "-sha256",
            "-subj", "/CN=Kestrove development authority",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-addext", "nameConstraints=" + name_constraints(host),
            "-keyout", os.path.join(work, "ca-key.pem"), "-out", os.path.join(work, "ca.pem"))


def make_certificate(work, authority, host):
    """HOST.pem (the server's certificate, then the authority's) and HOST-key.pem in WORK."""
    # A certificate for an address names it in subjectAltName alone: a common name that
    # looks like a DNS name is checked against the DNS constraints too, and fails them.
    common_name = host if address_of(host) is None else "Kestrove development server"
    key = os.path.join(work, host + "-key.pem")
    request = os.path.join(work, "request.csr")
    signed = os.path.join(work, "signed.crt")
    extensions = os.path.join(work, "server.ext")
    with open(extensions, "w", encoding="utf-8") as out:
        out.write(SERVER_EXTENSIONS.format(name=subject_name(host)))
    openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + common_name,
            "-keyout", key, "-out", request)
    openssl("x509", "-req", "-in", request, "-CA", os.path.join(authority, "ca.pem"),
            "-CAkey", os.path.join(authority, "ca-key.pem"),
            "-set_serial", "0x%x" % secrets.randbits(120), "-days", DAYS, "-sha256",
            "-extfile", extensions, "-out", signed)
    with open(os.path.join(work, host + ".pem"), "w", encoding="utf-8") as chain:
        for part in (signed, os.path.join(authority, "ca.pem")):
            with open(part, encoding="utf-8") as source:
                chain.write(source.read())


def why_clients_refuse(authority, certificate, host):
    """None when a client that trusts the authority accepts the certificate for HOST;
    otherwise openssl's reason."""
    check = "-verify_ip" if address_of(host) is not None else "-verify_hostname"
    try:
        openssl("verify", "-CAfile", os.path.join(authority, "ca.pem"), "-purpose", "sslserver",
                check, host, certificate)
    except Refusal as refused:
        said = str(refused).partition("\n")[2]
        reason = re.search(r"^error \d+ at \d+ depth lookup: (.*)$", said, re.MULTILINE)
        return reason.group(1) if reason else said
    return None


def warn(message):
    print("%s: warning: %s" % (PROGRAM, message), file=sys.stderr)


def warn_if_unconstrained(directory):
    extensions = openssl("x509", "-in", os.path.join(directory, "ca.pem"), "-noout", "-text")
    if "Name Constraints" not in extensions:
        warn("%s has no name constraints, so it can sign for any site: trusted system-wide, it "
             "vouches for all of them. Delete it and %s to make a constrained one, and trust "
             "that instead" % (os.path.join(directory, "ca.pem"),
                               os.path.join(directory, "ca-key.pem")))


def make(directory, host):
    subject_name(host)  # refuses a bad HOST before anything is written
    made_directory = not os.path.isdir(directory)
    os.makedirs(directory, exist_ok=True)
    work = tempfile.mkdtemp(prefix=".%s-" % PROGRAM, dir=directory)
    done = False
    try:
        existing = all(os.path.isfile(os.path.join(directory, name))
                       for name in ("ca.pem", "ca-key.pem"))
        authority = directory if existing else work
        if existing:
            warn_if_unconstrained(directory)
        else:
            make_authority(work, host)
        make_certificate(work, authority, host)
        refused = why_clients_refuse(authority, os.path.join(work, host + ".pem"), host)
        if refused is not None and not existing:
            raise Refusal("the new certificate does not verify:\n" + refused)
        if refused is not None:
            warn("%s cannot sign for %s, so clients will refuse its certificate (openssl: %s); "
                 "make it in a new DIR" % (os.path.join(directory, "ca.pem"), host, refused))
        published = [host + "-key.pem", host + ".pem"]
        if not existing:
            published[:0] = ["ca-key.pem", "ca.pem"]
        for name in published:
            os.chmod(os.path.join(work, name), 0o600 if name.endswith("key.pem") else 0o644)
            os.replace(os.path.join(work, name), os.path.join(directory, name))
        done = True
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if not done and made_directory:
            shutil.rmtree(directory, ignore_errors=True)
    print("%s: %s (trust it), %s and %s" % (
        PROGRAM, os.path.join(directory, "ca.pem"), os.path.join(directory, host + ".pem"),
        os.path.join(directory, host + "-key.pem")))


def main(arguments):
    if not 1 <= len(arguments) <= 2:
        print(USAGE, file=sys.stderr)
        return 2
    # Keys are private from their first byte; an interrupted run still removes its work.
    os.umask(0o077)
    for stop in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(stop, lambda number, frame: sys.exit(128 + number))
    try:
        make(arguments[0], arguments[1] if len(arguments) == 2 else "localhost")
    except Refusal as refusal:
        print("%s: %s" % (PROGRAM, refusal), file=sys.stderr)
        return refusal.status
    except OSError as error:
        print("%s: %s" % (PROGRAM, error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
