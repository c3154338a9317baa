#!/usr/bin/env python3
"""The rules of check_layers.py, one small tree per case: a file in a room
with one #include line, and the fault expected for it (None: allowed).
"""
import contextlib
import io
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layers  # noqa: E402

CASES = [
    # The module's layers.
    ("extension/a.cpp", '#include "md5/md5.h"', None),
    ("sdk/a.cpp", '#include "extension/extension.h"', "sdk/ includes extension/extension.h"),
    ("tools/host/a.cpp", "#include <windows.h>", "windows.h outside platform/windows"),
    # The local service's own seams to Windows are the files of a system's side.
    ("tools/devserver/server/a_windows.cpp", "#include <windows.h>", None),
    ("tools/devserver/server/a_posix.cpp", "#include <windows.h>",
     "windows.h outside platform/windows"),
    ("tools/devserver/server/a_windows.h", "#include <windows.h>",
     "windows.h outside platform/windows"),
    # The parts of the local service point down.
    ("tools/devserver/api/a.cpp", '#include "tools/devserver/store/b.h"', None),
    ("tools/devserver/server/a.cpp", '#include "tools/devserver/dev/b.h"', None),
    ("tools/devserver/store/a.cpp", '#include "tools/devserver/api/b.h"',
     "tools/devserver/store/ includes tools/devserver/api/b.h"),
    ("tools/devserver/api/a.cpp", '#include "tools/devserver/dev/b.h"',
     "tools/devserver/api/ includes tools/devserver/dev/b.h"),
    ("tools/devserver/a.cpp", '#include "tools/devserver/store/b.h"',
     "tools/devserver/ includes tools/devserver/store/b.h"),
    # ... and never reach the module's MD5, in either form of #include.
    ("tools/devserver/api/a.cpp", '#include "md5/md5.h"', "never with the module's own"),
    ("tools/devserver/digest/a.cpp", "#include <md5/md5.h>", "never with the module's own"),
    # Outside libraries stay in their parts.
    ("tools/devserver/digest/a.cpp", "#include <nettle/md5.h>", None),
    ("tools/devserver/digest/a_windows.cpp", "#include <bcrypt.h>", None),
    ("tools/devserver/api/a_windows.cpp", "#include <bcrypt.h>",
     "tools/devserver/api/ includes <bcrypt.h>, which only tools/devserver/digest may"),
    ("tools/devserver/api/a.cpp", "#include <nettle/md5.h>",
     "tools/devserver/api/ includes <nettle/md5.h>, which only tools/devserver/digest may"),
    ("tools/devserver/store/a.cpp", "#include <httplib.h>", "which only tools/devserver/dev,"),
    ("tools/devserver/dev/a.cpp", "#include <httplib.h>", None),
    ("tools/devserver/api/a.cpp", "#include <sqlite3.h>", "which only tools/devserver/store may"),
    ("extension/a.cpp", "#include <httplib.h>", None),
]


class CheckLayersRules(unittest.TestCase):
    def test_cases(self):
        for path, line, expected in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                source = pathlib.Path(root, path)
                source.parent.mkdir(parents=True)
                source.write_text(line + "\n", encoding="utf-8")
                output = io.StringIO()
                with contextlib.redirect_stdout(output):
                    status = check_layers.main(["check_layers.py", root])
                if expected is None:
                    self.assertEqual(status, 0, output.getvalue())
                else:
                    self.assertEqual(status, 1, output.getvalue())
                    self.assertIn(f"{path}:1: ", output.getvalue())
                    self.assertIn(expected, output.getvalue())


if __name__ == "__main__":
    unittest.main()
