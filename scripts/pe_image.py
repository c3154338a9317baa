"""Reads what the Windows loader and the runtime see in a PE file.

Only the parts the module's checks need: the machine and kind of the image, the
names it exports, the libraries it imports (plain and delay-loaded) and its
resources. The standard library only, so the checks run wherever Python does;
the mingw tools can list imports and exports but cannot read resources back.
"""

import struct

MACHINE_I386 = 0x014C
OPTIONAL_MAGIC_PE32 = 0x010B
CHARACTERISTIC_DLL = 0x2000

DIRECTORY_EXPORT = 0
DIRECTORY_IMPORT = 1
DIRECTORY_RESOURCE = 2
DIRECTORY_DELAY_IMPORT = 13

RESOURCE_VERSION = 16


class PeError(Exception):
    """The file is not a PE image, or one of its tables points outside it."""


class PeImage:
    def __init__(self, data):
        self.data = data
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise PeError("no MZ header")
        (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        coff = pe_offset + 4
        (self.machine, section_count, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, coff)
        optional = coff + 20
        (self.optional_magic,) = struct.unpack_from("<H", data, optional)
        # PE32+ moves the directory table; a 64-bit image is reported by its
        # magic and machine rather than read wrongly.
        directory_offset = optional + (96 if self.optional_magic == OPTIONAL_MAGIC_PE32 else 112)
        (directory_count,) = struct.unpack_from("<I", data, directory_offset - 4)
        self.directories = []
        for index in range(min(directory_count, 16)):
            self.directories.append(struct.unpack_from("<II", data, directory_offset + 8 * index))
        self.sections = []
        table = optional + optional_size
        for index in range(section_count):
            entry = table + 40 * index
            name = data[entry:entry + 8].rstrip(b"\0").decode("latin-1")
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
                "<IIII", data, entry + 8)
            self.sections.append((name, virtual_address, max(virtual_size, raw_size), raw_offset,
                                  raw_size))

    # --- addressing -----------------------------------------------------------

    def offset(self, rva):
        for _, address, size, raw_offset, raw_size in self.sections:
            if address <= rva < address + size:
                if rva - address >= raw_size:
                    raise PeError("address 0x%x lies in uninitialised data" % rva)
                return raw_offset + rva - address
        raise PeError("address 0x%x is in no section" % rva)

    def text_at(self, rva):
        start = self.offset(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise PeError("unterminated name at 0x%x" % rva)
        return self.data[start:end].decode("latin-1")

    def directory(self, index):
        if index >= len(self.directories):
            return (0, 0)
        return self.directories[index]

    # --- what the loader sees -------------------------------------------------

    @property
    def is_pe32_i386(self):
        return self.machine == MACHINE_I386 and self.optional_magic == OPTIONAL_MAGIC_PE32

    @property
    def is_dll(self):
        return bool(self.characteristics & CHARACTERISTIC_DLL)

    def exported_names(self):
        rva, size = self.directory(DIRECTORY_EXPORT)
        if rva == 0 or size == 0:
            return []
        base = self.offset(rva)
        (name_count, _, names_rva) = struct.unpack_from("<III", self.data, base + 24)
        names = []
        if name_count:
            table = self.offset(names_rva)
            for index in range(name_count):
                (name_rva,) = struct.unpack_from("<I", self.data, table + 4 * index)
                names.append(self.text_at(name_rva))
        return names

    def imported_libraries(self):
        """Names of the libraries the loader must find, plain imports first."""
        libraries = []
        rva, size = self.directory(DIRECTORY_IMPORT)
        if rva and size:
            entry = self.offset(rva)
            while True:
                fields = struct.unpack_from("<IIIII", self.data, entry)
                if not any(fields):
                    break
                libraries.append(self.text_at(fields[3]))
                entry += 20
        rva, size = self.directory(DIRECTORY_DELAY_IMPORT)
        if rva and size:
            entry = self.offset(rva)
            while True:
                fields = struct.unpack_from("<IIIIIIII", self.data, entry)
                if not any(fields):
                    break
                libraries.append(self.text_at(fields[1]))
                entry += 32
        return libraries

    # --- resources --------------------------------------------------------------

    def resources(self):
        """Every resource as {(type, name): [bytes per language]}.

        Types and names are ints for numbered entries and texts for named ones,
        as the resource tree stores them.
        """
        rva, size = self.directory(DIRECTORY_RESOURCE)
        if rva == 0 or size == 0:
            return {}
        root = self.offset(rva)
        found = {}
        for type_key, type_node, type_is_dir in self._directory_entries(root, root):
            if not type_is_dir:
                continue
            for name_key, name_node, name_is_dir in self._directory_entries(root, type_node):
                if not name_is_dir:
                    continue
                for _, leaf, leaf_is_dir in self._directory_entries(root, name_node):
                    if leaf_is_dir:
                        continue
                    data_rva, data_size = struct.unpack_from("<II", self.data, leaf)
                    start = self.offset(data_rva)
                    found.setdefault((type_key, name_key), []).append(
                        self.data[start:start + data_size])
        return found

    def resource(self, kind, name):
        """The first language's bytes of one resource, or None."""
        languages = self.resources().get((kind, name))
        return languages[0] if languages else None

    def _directory_entries(self, root, node):
        named, numbered = struct.unpack_from("<HH", self.data, node + 12)
        for index in range(named + numbered):
            key_field, target = struct.unpack_from("<II", self.data, node + 16 + 8 * index)
            if key_field & 0x80000000:
                name_at = root + (key_field & 0x7FFFFFFF)
                (length,) = struct.unpack_from("<H", self.data, name_at)
                key = self.data[name_at + 2:name_at + 2 + 2 * length].decode("utf-16-le")
            else:
                key = key_field
            yield key, root + (target & 0x7FFFFFFF), bool(target & 0x80000000)


def read(path):
    with open(path, "rb") as image:
        return PeImage(image.read())
