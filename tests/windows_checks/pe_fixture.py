"""Writes small PE images (a DLL or a program, 32- or 64-bit) with the tables the Windows
checks read: imports, exports and resources. Nothing in them runs; they only have to look
to a PE reader as a linker's output does."""

import struct

I386 = 0x014C
AMD64 = 0x8664
MAGIC = {I386: 0x10B, AMD64: 0x20B}

FILE_ALIGNMENT = 0x200
SECTION_ALIGNMENT = 0x1000
SECTION_RVA = 0x1000
LANGUAGE = 0x409  # US English, as the resource compiler writes it
DIRECTORY_COUNT = 16
EXPORT_DIRECTORY, IMPORT_DIRECTORY, RESOURCE_DIRECTORY = 0, 1, 2


def align(value, to):
    return (value + to - 1) // to * to


class Section:
    """The one section's bytes, with the RVA of whatever is placed in it."""

    def __init__(self):
        self.data = bytearray()

    def rva(self):
        return SECTION_RVA + len(self.data)

    def place(self, data, alignment=4):
        self.data += bytes(align(len(self.data), alignment) - len(self.data))
        address = self.rva()
        self.data += data
        return address

    def text(self, value):
        return self.place(value.encode("ascii") + b"\0", 1)


def exports(section, dll_name, names):
    """The export directory: every name leads to the same ret instruction."""
    code = section.place(b"\xc3")
    names = sorted(names)
    name_addresses = [section.text(name) for name in names]
    functions = section.place(struct.pack("<%dI" % len(names), *[code] * len(names)))
    name_table = section.place(struct.pack("<%dI" % len(names), *name_addresses))
    ordinals = section.place(struct.pack("<%dH" % len(names), *range(len(names))))
    dll = section.text(dll_name)
    directory = section.place(struct.pack("<IIHHIIIIIII", 0, 0, 0, 0, dll, 1, len(names),
                                          len(names), functions, name_table, ordinals))
    return directory, 40


def imports(section, libraries, machine):
    """The import directory: one function by name from each library."""
    thunk = "<2Q" if machine == AMD64 else "<2I"
    descriptors = []
    for library in libraries:
        hint_name = section.place(struct.pack("<H", 0) + b"Function\0", 2)
        lookup = section.place(struct.pack(thunk, hint_name, 0), 8)
        bound = section.place(struct.pack(thunk, hint_name, 0), 8)
        descriptors.append(struct.pack("<IIIII", lookup, 0, 0, section.text(library), bound))
    table = b"".join(descriptors) + bytes(20)
    return section.place(table), len(table)


def resources(section, entries):
    """The resource tree of ENTRIES, {(type, name): bytes}; types and names are numbers or
    texts, each entry in one language."""
    def ordered(keys):
        keys = set(keys)
        return (sorted(key for key in keys if isinstance(key, str)) +
                sorted(key for key in keys if isinstance(key, int)))

    types = ordered(kind for kind, _ in entries)
    names = {kind: ordered(name for other, name in entries if other == kind) for kind in types}
    # Offsets from the tree's start: directories, then data entries, texts and data.
    offset = 16 + 8 * len(types)
    type_directories, language_directories, data_entries = {}, {}, {}
    for kind in types:
        type_directories[kind] = offset
        offset += 16 + 8 * len(names[kind])
    for key in entries:
        language_directories[key] = offset
        offset += 24
    for key in entries:
        data_entries[key] = offset
        offset += 16
    texts = {}
    for text in ordered(key for pair in entries for key in pair if isinstance(key, str)):
        texts[text] = offset
        offset += 2 + 2 * len(text)
    data_offsets = {}
    for key, data in entries.items():
        offset = align(offset, 4)
        data_offsets[key] = offset
        offset += len(data)

    base = section.rva()
    tree = bytearray(offset)

    def directory(at, children):
        named = sum(1 for key, _ in children if isinstance(key, str))
        struct.pack_into("<IIHHHH", tree, at, 0, 0, 0, 0, named, len(children) - named)
        for index, (key, target) in enumerate(children):
            identifier = texts[key] | 0x80000000 if isinstance(key, str) else key
            struct.pack_into("<II", tree, at + 16 + 8 * index, identifier, target)

    directory(0, [(kind, type_directories[kind] | 0x80000000) for kind in types])
    for kind in types:
        directory(type_directories[kind],
                  [(name, language_directories[(kind, name)] | 0x80000000)
                   for name in names[kind]])
    for key, data in entries.items():
        directory(language_directories[key], [(LANGUAGE, data_entries[key])])
        struct.pack_into("<IIII", tree, data_entries[key], base + data_offsets[key],
                         len(data), 0, 0)
        tree[data_offsets[key]:data_offsets[key] + len(data)] = data
    for text, at in texts.items():
        encoded = text.encode("utf-16-le")
        tree[at:at + 2 + len(encoded)] = struct.pack("<H", len(text)) + encoded
    return section.place(bytes(tree)), len(tree)


def version_block(key, value=b"", children=(), text=True):
    """One block of a version resource: its key, its value (a text, in UTF-16) and the
    blocks below it, each at a 4-byte boundary."""
    def padded(data):
        return data + bytes(align(len(data), 4) - len(data))

    if text and value:
        value_length = len(value) + 1
        value = value.encode("utf-16-le") + b"\0\0"
    else:
        value_length = len(value)
    data = padded(bytes(6) + key.encode("utf-16-le") + b"\0\0") + value
    if children:
        data = padded(data) + b"".join(padded(child) for child in children)
    return struct.pack("<HHH", len(data), value_length, 1 if text else 0) + data[6:]


def version_resource(strings):
    """A version resource whose string table holds STRINGS, {name: text}."""
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, 0x10000, 0, 0x10000, 0, 0x3F, 0,
                        0x40004, 2, 0, 0, 0)
    table = version_block("040904b0", children=[version_block(name, text)
                                                 for name, text in strings.items()])
    return version_block("VS_VERSION_INFO", fixed, [version_block("StringFileInfo",
                                                                  children=[table])],
                         text=False)


def image(machine=I386, dll=True, libraries=("kernel32.dll",), exported=(), resource=None):
    """The bytes of a PE image."""
    section = Section()
    entry_point = section.place(b"\xc3")
    directories = [(0, 0)] * DIRECTORY_COUNT
    if exported:
        directories[EXPORT_DIRECTORY] = exports(section, "fixture.dll", exported)
    if libraries:
        directories[IMPORT_DIRECTORY] = imports(section, libraries, machine)
    if resource:
        directories[RESOURCE_DIRECTORY] = resources(section, resource)
    raw_size = align(len(section.data), FILE_ALIGNMENT)
    image_size = SECTION_RVA + align(len(section.data), SECTION_ALIGNMENT)

    wide = machine == AMD64
    optional = struct.pack("<HBBIIIII", MAGIC[machine], 2, 40, 0, raw_size, 0, entry_point,
                           SECTION_RVA)
    if wide:
        optional += struct.pack("<Q", 0x180000000)
    else:
        optional += struct.pack("<II", SECTION_RVA, 0x10000000)
    optional += struct.pack("<IIHHHHHHIIIIHH", SECTION_ALIGNMENT, FILE_ALIGNMENT, 4, 0, 0, 0,
                            5, 2, 0, image_size, FILE_ALIGNMENT, 0, 2, 0)
    optional += struct.pack("<4Q" if wide else "<4I", 0x100000, 0x1000, 0x100000, 0x1000)
    optional += struct.pack("<II", 0, DIRECTORY_COUNT)
    optional += b"".join(struct.pack("<II", *entry) for entry in directories)

    # Executable image, 32-bit words (or large addresses), and DLL when it is one.
    characteristics = 0x0002 | (0x0020 if wide else 0x0100) | (0x2000 if dll else 0)
    headers = bytearray(b"MZ" + bytes(58) + struct.pack("<I", 0x40))
    headers += b"PE\0\0" + struct.pack("<HHIIIHH", machine, 1, 0, 0, 0, len(optional),
                                         characteristics)
    headers += optional
    headers += struct.pack("<8sIIIIIIHHI", b".rdata", len(section.data), SECTION_RVA,
                           raw_size, FILE_ALIGNMENT, 0, 0, 0, 0, 0x40000040)
    headers += bytes(FILE_ALIGNMENT - len(headers))
    return bytes(headers) + bytes(section.data) + bytes(raw_size - len(section.data))
