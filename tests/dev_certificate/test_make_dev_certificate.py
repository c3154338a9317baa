#!/usr/bin/python3
"""scripts/make-dev-certificate.sh run as a developer runs it. The certificate it makes
verifies for the host asked for; a certificate its authority signs for any other name (made
here with openssl, as a thief of ca-key.pem would) fails verification because of the
authority's name constraints; a bad HOST is refused before anything is written; and a run
that fails shows openssl's message and leaves no file behind."""

import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "make-dev-certificate.sh")
CONSTRAINT_VIOLATION = "permitted subtree violation"


def run(*arguments, cwd=None):
    return subprocess.run([SCRIPT, *arguments], cwd=cwd, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=120)


def openssl(*arguments, cwd=None):
    return subprocess.run(["openssl", *arguments], cwd=cwd, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=120)


def is_address(host):
    return ":" in host or host.replace(".", "").isdigit()


def verification(directory, certificate, host):
    """openssl's verdict on CERTIFICATE for HOST by a client that trusts DIR/ca.pem alone."""
    check = "-verify_ip" if is_address(host) else "-verify_hostname"
    return openssl("verify", "-CAfile", os.path.join(directory, "ca.pem"), "-purpose",
                   "sslserver", check, host, certificate)


def sign_with_stolen_key(directory, host):
    """A server certificate for HOST signed with the authority's key, as the script would
    sign it but for its own checks."""
    key, request, certificate, extensions = (os.path.join(directory, "stolen." + suffix)
                                             for suffix in ("key", "csr", "crt", "ext"))
    name = ("IP:" if is_address(host) else "DNS:") + host
    with open(extensions, "w", encoding="utf-8") as out:
        out.write("basicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\n"
                  "subjectAltName=%s\n" % name)
    for step in (("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/O=Stolen",
                  "-keyout", key, "-out", request),
                 ("x509", "-req", "-in", request, "-CA", os.path.join(directory, "ca.pem"),
                  "-CAkey", os.path.join(directory, "ca-key.pem"), "-set_serial", "7",
                  "-days", "30", "-extfile", extensions, "-out", certificate)):
        made = openssl(*step)
        assert made.returncode == 0, made.stderr
    return certificate


def files_below(directory):
    return sorted(os.path.relpath(os.path.join(folder, name), directory)
                  for folder, _, names in os.walk(directory) for name in names)


class MakeDevCertificate(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="kestrove-certificate-")
        self.addCleanup(self.scratch.cleanup)

    def folder(self, name):
        return os.path.join(self.scratch.name, name)

    def test_the_certificate_verifies_for_the_host_asked_for(self):
        for host in ("localhost", "127.0.0.1", "::1", "dev.example.test", "192.0.2.7",
                     "2001:db8::5"):
            with self.subTest(host=host):
                directory = self.folder(host.replace(":", "_"))
                made = run(directory, host)
                self.assertEqual(made.returncode, 0, made.stderr)
                self.assertEqual(made.stderr, "")
                self.assertEqual(files_below(directory),
                                 sorted(["ca.pem", "ca-key.pem", host + ".pem",
                                         host + "-key.pem"]))
                verified = verification(directory, os.path.join(directory, host + ".pem"), host)
                self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)

    def test_the_authority_signs_for_no_other_name(self):
        # Made for dev.example.test: it may sign for that name (and names under it) and the
        # loopback names and addresses, nothing else.
        directory = self.folder("authority")
        made = run(directory, "dev.example.test")
        self.assertEqual(made.returncode, 0, made.stderr)
        permitted = ("localhost", "127.0.0.1", "::1", "dev.example.test", "a.dev.example.test")
        refused = ("example.com", "kestrove.com", "localhost.example.com", "example.test",
                   "10.0.0.1", "127.0.0.2", "::2")
        for host, allowed in [(name, True) for name in permitted] + [(name, False)
                                                                     for name in refused]:
            with self.subTest(host=host):
                certificate = sign_with_stolen_key(directory, host)
                verified = verification(directory, certificate, host)
                said = verified.stdout + verified.stderr
                if allowed:
                    self.assertEqual(verified.returncode, 0, said)
                else:
                    self.assertNotEqual(verified.returncode, 0, said)
                    self.assertIn(CONSTRAINT_VIOLATION, said)

    def test_a_bad_host_is_refused_before_anything_is_written(self):
        for host in ("../x", "bad,host", "", "a b", "x/y", "-x.example", "x-.example",
                     "x..example", "x.example.", "*.example", "under_score.example",
                     "127.1", "1.2.3.4.5", "300.1.1.1", "fe80::1%eth0", "::1/128",
                     "a" * 64 + ".example"):
            with self.subTest(host=host):
                work = self.folder("work")
                os.makedirs(work, exist_ok=True)
                made = run("tls", host, cwd=work)
                self.assertEqual(made.returncode, 2)
                self.assertEqual(made.stderr, 'make-dev-certificate: HOST "%s" is neither a DNS '
                                 "name nor an IP address\n" % host)
                self.assertEqual(files_below(self.scratch.name), [])
                os.rmdir(work)

    def test_a_failing_run_shows_openssl_and_leaves_no_file(self):
        directory = self.folder("broken")
        os.makedirs(directory)
        for name in ("ca.pem", "ca-key.pem"):
            with open(os.path.join(directory, name), "w", encoding="utf-8") as out:
                out.write("not a certificate\n")
        made = run(directory, "localhost")
        self.assertEqual(made.returncode, 1)
        self.assertTrue(made.stderr.startswith("make-dev-certificate: openssl x509 failed:\n"),
                        made.stderr)
        self.assertIn("Could not read certificate", made.stderr)
        self.assertEqual(files_below(directory), ["ca-key.pem", "ca.pem"])
        # A folder the run made itself goes too; here openssl is not to be found at all.
        bare = self.folder("bin")
        os.makedirs(bare)
        os.symlink("/bin/bash", os.path.join(bare, "bash"))
        nested = os.path.join(self.folder("missing"), "tls")
        os.makedirs(os.path.dirname(nested))
        made = subprocess.run([SCRIPT, nested], env=dict(os.environ, PATH=bare),
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(made.returncode, 1)
        self.assertIn("openssl is not installed", made.stderr)
        self.assertFalse(os.path.exists(nested))

    def test_an_existing_authority_signs_again_and_says_what_it_cannot_sign(self):
        directory = self.folder("shared")
        self.assertEqual(run(directory, "localhost").returncode, 0)
        with open(os.path.join(directory, "ca.pem"), encoding="utf-8") as authority:
            before = authority.read()
        again = run(directory, "127.0.0.1")
        self.assertEqual((again.returncode, again.stderr), (0, ""))
        outside = run(directory, "other.example")
        self.assertEqual(outside.returncode, 0, outside.stderr)
        self.assertIn("cannot sign for other.example", outside.stderr)
        self.assertIn(CONSTRAINT_VIOLATION, outside.stderr)
        with open(os.path.join(directory, "ca.pem"), encoding="utf-8") as authority:
            self.assertEqual(authority.read(), before)
        for host in ("localhost", "127.0.0.1"):
            verified = verification(directory, os.path.join(directory, host + ".pem"), host)
            self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)

    def test_an_unconstrained_authority_is_pointed_out(self):
        directory = self.folder("old")
        os.makedirs(directory)
        made = openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                       "-subj", "/CN=Kestrove development authority",
                       "-addext", "basicConstraints=critical,CA:TRUE",
                       "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                       "-keyout", os.path.join(directory, "ca-key.pem"),
                       "-out", os.path.join(directory, "ca.pem"))
        self.assertEqual(made.returncode, 0, made.stderr)
        signed = run(directory, "localhost")
        self.assertEqual(signed.returncode, 0, signed.stderr)
        self.assertIn("has no name constraints", signed.stderr)


if __name__ == "__main__":
    unittest.main()
