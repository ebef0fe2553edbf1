#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/*/corpus/: small valid files of each
format a parser knows, so that fuzzing starts from inputs that reach deep. Run it again after
changing it; inputs found later by fuzzing go to corpus/regressions by hand."""
import os
import struct
import zlib

top = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(top, target, "corpus")
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- icon: pointer format, PNG, ICO, CUR

def pointer_record(w, h, hx, hy, color):
    stride = (w + 7) // 8
    mask = bytearray()
    for row in range(2 * h):  # AND rows, then XOR rows
        mask += bytes((0xF0 if row < h else 0x3C) for _ in range(stride))
    body = bytes(mask)
    if color:
        body += b"".join(struct.pack("<I", (x * 40) << 16 | (y * 40) << 8) for y in range(h) for x in range(w))
    total = 16 + len(body)
    return b"CI" + struct.pack("<IHHHHBB", total, hx, hy, w, h, 1 if color else 0, 0) + body


def pointer_array(records):
    body = b"".join(records)
    return b"BA" + struct.pack("<IHHI", 14 + len(body), len(records), 0, 0) + body


def png(w, h, color_type, depth, rows, palette=None, interlace=0):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, color_type, 0, 0, interlace))
    if palette:
        out += chunk(b"PLTE", palette)
    if interlace:  # Adam7: seven passes, each a smaller image of its own rows
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        pel = len(rows[0]) // w
        raw = b""
        for x0, y0, dx, dy in passes:
            if x0 >= w or y0 >= h:
                continue
            for y in range(y0, h, dy):
                raw += b"\x00" + b"".join(rows[y][x * pel:(x + 1) * pel] for x in range(x0, w, dx))
    else:
        raw = b"".join(b"\x00" + r for r in rows)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def dib(w, h, bpp, palette_count=0):
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, 0, 0, 0, 0, palette_count, 0)
    palette = b"".join(struct.pack("<I", i * 0x111111 & 0xFFFFFF) for i in range(palette_count))
    xor_stride = (w * bpp + 31) // 32 * 4
    and_stride = (w + 31) // 32 * 4
    xor = bytes((i * 7) & 0xFF for i in range(xor_stride * h))
    andm = bytes(0xAA if i % 2 else 0x00 for i in range(and_stride * h))
    return header + palette + xor + andm


def ico(images, kind=1, hotspots=None):
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for i, (w, h, bpp, data) in enumerate(images):
        a, b = (hotspots[i] if hotspots else (1, bpp))
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, a, b, len(data), offset + len(body))
        body += data
    return out + body


write("icon", "mono.ptr", pointer_record(16, 16, 3, 12, False))
write("icon", "color.ptr", pointer_record(9, 5, 8, 0, True))
write("icon", "array.ptr", pointer_array([pointer_record(8, 8, 0, 0, True), pointer_record(32, 32, 5, 5, False)]))
write("icon", "rgba.png", png(4, 3, 6, 8, [b"".join(bytes((x * 60, y * 80, 200, 255 if x else 0)) for x in range(4))
                                           for y in range(3)]))
write("icon", "gray.png", png(40, 2, 0, 8, [bytes(range(40)), bytes(range(40, 80))]))
write("icon", "palette.png", png(3, 2, 3, 8, [b"\x00\x01\x02", b"\x02\x01\x00"], palette=b"\xff\x00\x00\x00\xff\x00\x00\x00\xff"))
write("icon", "interlaced.png", png(5, 5, 2, 8, [bytes(range(y, y + 15)) for y in range(5)], interlace=1))
write("icon", "bits.ico", ico([(16, 16, 1, dib(16, 16, 1, 2)), (32, 32, 4, dib(32, 32, 4, 16)),
                                (8, 8, 8, dib(8, 8, 8, 256))]))
write("icon", "deep.ico", ico([(6, 3, 24, dib(6, 3, 24)), (5, 4, 32, dib(5, 4, 32))]))
write("icon", "png.ico", ico([(2, 2, 32, png(2, 2, 6, 8, [bytes(8), bytes(range(8))]))]))
write("icon", "pointer.cur", ico([(4, 4, 1, dib(4, 4, 1, 2))], kind=2, hotspots=[(2, 1)]))

# ---- exetype: executables of every kind the query knows


def mz(new_header=None):
    h = bytearray(64)
    h[0:2] = b"MZ"
    h[0x18] = 0x40
    if new_header is not None:
        h[60:64] = struct.pack("<I", 64)
        h += new_header
    return bytes(h)


def ne(flags):
    h = bytearray(64)
    h[0:2] = b"NE"
    h[12:14] = struct.pack("<H", flags)
    return bytes(h)


def elf64(needed, etype=2, interp=True, pie=False, soname=False):
    strtab = b"\x00" + b"".join(n.encode() + b"\x00" for n in needed)
    dyn = b""
    at = 1
    for n in needed:
        dyn += struct.pack("<QQ", 1, at)
        at += len(n) + 1
    base = 0x400000
    phoff, phnum = 64, 3 if interp else 2
    strtab_off = phoff + 56 * phnum
    dyn = dyn + struct.pack("<QQ", 5, base + strtab_off)
    if pie:
        dyn += struct.pack("<QQ", 0x6FFFFFFB, 0x08000000)
    if soname:
        dyn += struct.pack("<QQ", 14, 0)
    dyn += struct.pack("<QQ", 0, 0)
    dyn_off = strtab_off + len(strtab)
    size = dyn_off + len(dyn)
    hdr = b"\x7fELF" + bytes([2, 1, 1, 0]) + bytes(8)
    hdr += struct.pack("<HHIQQQIHHHHHH", etype, 62, 1, base, phoff, 0, 0, 64, 56, phnum, 64, 0, 0)
    ph = struct.pack("<IIQQQQQQ", 1, 5, 0, base, base, size, size, 0x1000)
    ph += struct.pack("<IIQQQQQQ", 2, 6, dyn_off, base + dyn_off, base + dyn_off, len(dyn), len(dyn), 8)
    if interp:
        ph += struct.pack("<IIQQQQQQ", 3, 4, 0, 0, 0, 0, 0, 1)
    return hdr + ph + strtab + dyn


def elf32(etype=2):
    hdr = b"\x7fELF" + bytes([1, 2, 1, 0]) + bytes(8)  # big-endian, 32-bit
    hdr += struct.pack(">HHIIIIIHHHHHH", etype, 8, 1, 0, 52, 0, 0, 52, 32, 1, 40, 0, 0)
    return hdr + struct.pack(">IIIIIIII", 1, 0, 0, 0, 84, 84, 5, 0x1000)


write("exetype", "script", "#!/bin/sh\necho hi\n")
write("exetype", "dos.exe", mz() + bytes(32))
write("exetype", "tiny.com", "MZ")
write("exetype", "text.exe", mz(ne(0x0100)))
write("exetype", "bound.exe", mz(ne(0x0A00)))
write("exetype", "window.exe", mz(ne(0x0300)))
write("exetype", "library.dll", mz(ne(0x8300)))
write("exetype", "other.exe", mz(b"PE\x00\x00" + bytes(20)))
write("exetype", "x11-program", elf64(["libc.so.6", "libX11.so.6"]))
write("exetype", "text-program", elf64(["libc.so.6"], etype=3, pie=True))
write("exetype", "library.so", elf64(["libc.so.6"], etype=3, interp=False, soname=True))
write("exetype", "be32-program", elf32())

# ---- program_records: ProgramDetails, ProgramTitle, order and WindowPos records


def window_pos(flags=0x0B, cy=200, cx=300, y=40, x=50, xi=0, yi=0):
    return struct.pack("<Hhhhh8shh", flags, cy, cx, y, x, bytes(8), xi, yi)


def details(type_, flags, texts):
    offsets, body = [], b""
    for t in texts:
        if t is None:
            offsets.append(0)
        else:
            offsets.append(64 + len(body))
            body += t.encode() + b"\x00"
    rec = struct.pack("<IBB6s6I", 64, type_, flags, bytes(6), *offsets) + window_pos() + bytes(6)
    return rec + body


def titles(items):
    recs, body = b"", b""
    start = 16 * len(items)
    for handle, t in items:
        recs += struct.pack("<IBB6sI", handle, 3, 0, bytes(6), start + len(body))
        body += t.encode() + b"\x00"
    return recs + body


def order(handles):
    return b"".join(struct.pack("<IBB", h, 3, 0) + ("Program %d" % h).encode().ljust(61, b"\x00") for h in handles)


for target in ("program_records", "program_store"):  # the same records, read alone and through the service
    write(target, "details", details(3, 0x80, ["Editor", "/usr/bin/xedit", "%*", "/home", None, "A=1"]))
    write(target, "details-empty-texts", details(1, 0, ["T", "", "", None, "", None]))
write("program_records", "order", order([0x10003, 0x10001, 0x10002]))
# Through the service an order record is a sound order but no sound program definition.
write("program_store", "bad-details-good-order", order([0x10003, 0x10001, 0x10002, 0x10003, 7]))
write("program_store", "details-taken-title", details(2, 0xC3, ["Two", "/bin/sh", None, None, None, None]))
write("program_store", "group-details", details(5, 0x40, ["Main", None, None, None, None, None]))
write("program_records", "group-details", details(5, 0x40, ["Main", None, None, None, None, None]))
write("program_records", "titles", titles([(0x10001, "Clock"), (0x10002, "Editor"), (0x10003, "")]))
write("program_records", "windowpos", window_pos(0x0400, -1, 32767, -32768, 5, 12, 700))

# ---- script: automation scripts

write("script", "keys", "# open a group\nkey Alt+G Enter\nkey Ctrl+Alt+Shift+F4 Esc Tab Down +\n  KEY shift+a\n")
write("script", "pointer", "click 10 20\ndclick 100 200 2\npress 5 5 3\nmove -3 7\nrelease 6 6\n")
write("script", "type", "type Hello, world\ntype \ttabbed  \r\n\ntype  two blanks\n")
write("script", "files", "wait 250\ndump out.json\nscreenshot  shot.png \nwait 0\n")
write("script", "bad", "click 1\n")

# ---- codepage: code page (437, 850, 932, UTF-8 by the first byte % 4), longest name, split, text

def text_seed(page, most, source, pattern):
    return bytes([page, most, len(source)]) + source + pattern


write("codepage", "437", text_seed(0, 12, b"readme.txt", b"*.bak"))
write("codepage", "850-accents", text_seed(1, 20, "\u00e9t\u00e9.doc".encode("cp850"), b"?*.*"))
write("codepage", "932-kana", text_seed(2, 30, "\u30d5\u30a1\u30a4\u30eb\uff41.txt".encode("cp932"), "A?\u30d5*.".encode("cp932")))
write("codepage", "932-trail-letters", text_seed(2, 8, b"\x82\x61\x82\x81a\x81", b"???.?"))
write("codepage", "utf8", text_seed(3, 40, "stra\u00dfe \u0444\u0430\u0439\u043b.txt".encode(), "*.\u00e9*".encode()))
write("codepage", "utf8-broken", text_seed(3, 5, b"\xe2\x82a\xf0\x9f\x98\x80\xc0\x80", b"*"))
# A four-byte character across the bound of the cut, and a double-byte one.
write("codepage", "utf8-cut", text_seed(3, 5, "ab\U0001F600cd".encode(), b""))
write("codepage", "932-cut", text_seed(2, 3, "a\u65e5\u672c".encode("cp932"), b""))

# ---- split_parameters: parameters texts

write("split_parameters", "plain", "-f file.txt  --verbose\t2")
write("split_parameters", "quoted", '"C:\\Program Files\\x" "say ""hi""" "" tail"s" "unclosed')
write("split_parameters", "bad-blank", " \t ")

# ---- desktop_entry: .desktop files

write("desktop_entry", "editor.desktop", """[Desktop Entry]
Type=Application
Name=Text Editor
Name[de]=Texteditor
Exec=xedit -geometry 80x24 %F
Path=/home/user
Icon=accessories-text-editor
Categories=Utility;TextEditor;
Terminal=false
""")
write("desktop_entry", "quoted.desktop", """# comment
[Other Group]
Exec=not this
[Desktop Entry]
Name=Quoted\\sName
Exec="/opt/my app/run" --title "A \\\\"B\\\\"" %u %i --name=%c
Terminal=true
NoDisplay=false
""")
write("desktop_entry", "bad-no-group.desktop", "Name=Nothing\nExec=true\n")
write("desktop_entry", "actions.desktop", """[Desktop Entry]
Type=Application
Name=Browser
Name[de_DE]=Netzbrowser
Name[de]=Browser (de)
GenericName[de@euro]=Netz
Keywords=web;internet;
Exec=browser %U --class=%c
TryExec=browser
OnlyShowIn=XFCE;
NotShowIn=KDE;
Actions=new-window;private;missing;
Icon=browser

[Desktop Action new-window]
Name=New Window
Exec=browser --new-window 100%% 'single quoted' back\\ slash

[Desktop Action private]
Name[de]=Privat
Exec="browser" --private %k
Icon=/usr/share/pixmaps/private.png
""")

# ---- xsettings: the XSETTINGS manager's _XSETTINGS_SETTINGS property


def xsettings(settings, msb=False):
    order = ">" if msb else "<"
    out = bytes([1 if msb else 0, 0, 0, 0]) + struct.pack(order + "II", 7, len(settings))
    pad = lambda b: b + bytes(-len(b) % 4)
    for kind, name, value in settings:
        out += bytes([kind, 0]) + struct.pack(order + "H", len(name)) + pad(name.encode()) + struct.pack(order + "I", 1)
        if kind == 0:
            out += struct.pack(order + "i", value)
        elif kind == 1:
            out += struct.pack(order + "I", len(value)) + pad(value.encode())
        else:
            out += struct.pack(order + "HHHH", *value)
    return out


desktop = [(0, "Net/DoubleClickTime", 400), (2, "Gtk/Colour", (1, 2, 3, 4)),
           (1, "Net/ThemeName", "Greybird"), (1, "Net/IconThemeName", "elementary-xfce")]
write("xsettings", "xfce", xsettings(desktop))
write("xsettings", "gnome-msb", xsettings([(1, "Net/IconThemeName", "Adwaita")], msb=True))
write("xsettings", "bad-cut", xsettings(desktop)[:-9])
write("xsettings", "bad-no-theme", xsettings(desktop[:3]))

# ---- program_json: the program list as JSON

write("program_json", "list.json", """{"format": "pallaster-programs", "version": 1,
 "groups": [{"title": "Main", "flags": 0,
             "programs": [{"title": "Editor", "type": 3, "flags": 0,
                           "executable": "/usr/bin/editor", "parameters": "%",
                           "position": {"flags": 0, "height": 10, "width": 20, "y": -5, "x": 7,
                                        "iconX": 1, "iconY": 2}}]},
            {"title": "Hidden", "flags": 3, "programs": [{"title": {"hex": "e9e8"}, "type": 7, "flags": 128,
                           "directory": "/tmp", "environment": "A=1"}]}]}""")
write("program_json", "empty.json", '{"format": "pallaster-programs", "version": 1, "groups": []}')
write("program_json", "bad-version.json", '{"format": "pallaster-programs", "version": 2, "groups": []}')

# ---- profile_file: profile databases
#
# profile.db is a real profile, made by the program-list tool and then shrunk to 512-byte pages so
# that mutations reach every page:
#   pallaster-programs --profile p.db group-create Main
#   pallaster-programs --profile p.db add Main Editor /usr/bin/xedit --parameters "%*" --directory /home
#   pallaster-programs --profile p.db group-create Games --hidden
#   pallaster-programs --profile p.db add Games Chess /usr/games/chess
#   sqlite3 p.db "INSERT INTO profile_records VALUES(CAST('VY_ProgramStarter' AS BLOB),
#     CAST('AutoArrange' AS BLOB), CAST('1' AS BLOB)||x'00'); INSERT INTO profile_records
#     VALUES(CAST('VY_ProgramStarter' AS BLOB), CAST('WindowPos' AS BLOB),
#     x'0b00c8002c01280032000000000000000000000000000000'); PRAGMA journal_mode=DELETE;
#     PRAGMA page_size=512; VACUUM;"
# bad-not-a-profile.db is another program's database: sqlite3 o.db "PRAGMA page_size=512;
#   CREATE TABLE t(x); INSERT INTO t VALUES(1);"

write("profile_file", "empty", b"")  # an empty file becomes a new profile
write("profile_file", "bad-text", "just some words\n")

# ---- exe_resources: segmented executables with pointer resources

def segmented(resources, shift=4):
    n = len(resources)
    mz = bytearray(64)
    mz[0:2] = b"MZ"
    mz[0x18] = 0x40
    struct.pack_into("<I", mz, 60, 64)
    ne = bytearray(64)
    ne[0:2] = b"NE"
    struct.pack_into("<H", ne, 12, 0x0300)
    struct.pack_into("<H", ne, 36, 64 + 8 * n)
    ne[50] = shift
    struct.pack_into("<H", ne, 52, n)
    body = bytearray(mz + ne + bytes(12 * n))
    for i, (rtype, rid, data) in enumerate(resources):
        body += bytes(-len(body) % (1 << shift))
        struct.pack_into("<HH", body, 128 + 8 * i, len(body) >> shift, len(data))
        struct.pack_into("<HH", body, 128 + 8 * n + 4 * i, rtype, rid)
        body += data
    return bytes(body)


small_icon = pointer_record(4, 4, 1, 1, True)
write("exe_resources", "menu-match.exe", segmented([(1, 1, pointer_record(4, 4, 0, 0, False)), (1, 2, small_icon), (3, 2, b"\0")]))
write("exe_resources", "fallback.exe", segmented([(8, 9, b"\0"), (1, 3, b"not an icon" * 4), (1, 5, pointer_array([small_icon]))]))
write("exe_resources", "shift9.exe", segmented([(1, 1, small_icon)], shift=9))
write("exe_resources", "bad-no-icon.exe", segmented([(3, 1, b"\0"), (1, 1, b"x" * 40)]))

# ---- file_drop: FileDrop records

def file_drop(x, y, kind, one_start, names):
    return struct.pack("<hhHH", x, y, kind, one_start) + names + b"\0"


write("file_drop", "programs", file_drop(100, 200, 2, 0, b"/usr/bin/one\n/usr/bin/two words\n"))
write("file_drop", "one-start", file_drop(-5, 30000, 1, 1, b"/a.txt\n\n/b c.txt"))
write("file_drop", "bad-no-terminator", struct.pack("<hhHH", 1, 2, 2, 0) + b"/no/end")

# ---- drop_parameters: dropped names

write("drop_parameters", "names", b"/d/a.txt\n/d/my notes.txt\n/d/c\n")
write("drop_parameters", "quotes", b"say \"hi\"\n\"\ntab\there\n\n\"\"\n")
write("drop_parameters", "bad-long-name", b"/" + b"x y" * 100)

# Names written to break out of quoting, and templates that put them bare, in single quotes, in
# double quotes and reshaped, in a program's parameters and in a shell command (a template, a NUL,
# the names).
HOSTILE_NAMES = [
    b"/d/x;touch${IFS}PWNED;#.c",
    b"/d/$(touch PWNED).c",
    b"/d/`touch PWNED`.c",
    b"/d/it's'; touch PWNED; '.c",
    b"/d/say \"hi\"; touch PWNED \".c",
    b"/d/back\\slash'$(touch PWNED)\\'.c",
    b"/d/tab\tand\rreturn.c",
    b"/d/' \" ; $(touch PWNED) `touch PWNED` " + b"n" * 210 + b".c",  # 250 bytes
]
for i, template in enumerate([b"%", b"'%'", b'"%"', b"%*.x", b"-x %*.x -y", b"cat '%*.x' -q", b'"a"%"b"']):
    write("drop_parameters", "hostile-%d" % i, template + b"\0" + b"\n".join(HOSTILE_NAMES))
write("split_parameters", "hostile", b" ".join(HOSTILE_NAMES))

# ---- icon_records: "IconPositions", "AutoArrange" and the IconDragRecord

def drag_record(op, source, x, y, elements):
    body = b"".join(struct.pack("<IIH", s, h, k) for s, h, k in elements)
    return struct.pack("<HHHHIhhH", 18 + 10 * len(elements), 0, 10, op, source, x, y, len(elements)) + body


write("icon_records", "positions", struct.pack("<Ihh", 0x10001, 36, 40) + struct.pack("<Ihh", 0x10002, -5, 300))
write("icon_records", "positions-tail", struct.pack("<Ihh", 0x10001, 36, 40) + b"\x01\x02\x03\x04")  # 12 bytes
write("icon_records", "auto-arrange-on", "Y")
write("icon_records", "bad-auto-arrange-lower", "yes")
write("icon_records", "drag-one", drag_record(2, 0x1234, 10, 12, [(0x1234, 0x10003, 1)]))
write("icon_records", "drag-group", drag_record(1, 0x99, -3, 40, [(0x99, 0x20000, 2), (0x99, 0x30000, 2)]))
write("icon_records", "drag-size-disagrees", drag_record(0, 1, 0, 0, [(1, 2, 1)])[:-1])
write("icon_records", "bad-short", b"N\0\0\0")
# ---- parameters: code page (437, 850, 932, UTF-8 by the first byte % 4), then executable, template,
# extra text and typed answer, separated by NULs


def parameters_seed(page, exe, template, extra, typed):
    return bytes([page]) + b"\x00".join([exe, template, extra, typed])


write("parameters", "marker", parameters_seed(0, b"X.EXE", b"-o % -v", b"C:\\D\\F.TXT", b""))
write("parameters", "pattern-quoted", parameters_seed(1, b"X.EXE", b'-i "%*.BAK" %', b"/home/u/f.txt", b""))
write("parameters", "append", parameters_seed(0, b"/usr/bin/xedit", b"-geometry 80x24", b"/tmp/a b", b""))
write("parameters", "prompt", parameters_seed(0, b"X.EXE", b"-f [File to open] -q", b"", b"notes.txt"))
write("parameters", "shell", parameters_seed(0, b"", b"/c cat % \"%\"", b"/tmp/it's $HOME", b""))
write("parameters", "cut-932", parameters_seed(2, b"X.EXE", b"\x82\xa0" * 127 + b"%", b"\x82\xa0" * 20, b"\x82\xa0"))
for i, template in enumerate([b"/c cat %", b"/c echo '%*.txt'", b'/k cat "%"', b"/c a \\'%' $'%'", b"-x %*.bak -y"]):
    write("parameters", "hostile-%d" % i,
          parameters_seed(0, b"" if template.startswith(b"/") else b"X", template, HOSTILE_NAMES[i], b""))
write("parameters", "long-utf8", parameters_seed(3, b"X", "[\u00e9]".encode() * 40, b"", "\u00e9".encode() * 120))

# ---- settings_records: "CurrentView", "WindowPos" and "MinOnUse" after a length byte each, then the
# group's "ProgramEntry" order record (the fixture's group has the handle 0x10000)


def settings_seed(view, pos, minimize, order_bytes=b""):
    return b"".join(bytes([len(r)]) + r for r in (view, pos, minimize)) + order_bytes


write("settings_records", "icon-view", settings_seed(struct.pack("<H", 402), window_pos(), struct.pack("<H", 8)))
write("settings_records", "minimized-reordered", settings_seed(struct.pack("<H", 403), window_pos(0x0400, 120, 200, 10, 10, 30, 40),
                                                            struct.pack("<H", 1), order([0x10003, 0x10001, 0x10002])))
write("settings_records", "far-away", settings_seed(struct.pack("<H", 401), window_pos(0x0800, -32768, 32767, 32767, -32768, -5, 9000),
                                                  b"", order([0x10002, 0x10002, 7]) + b"tail"))
write("settings_records", "bad-nothing-usable", settings_seed(struct.pack("<H", 404), b"\x01" * 21, b"\x00\x00\x00"))

# ---- help: compiled help files and help source


def help_file(panels, index):
    out = b"VHLP" + struct.pack("<HHII", 1, 0, len(panels), len(index))
    for number, title, text, links in panels:
        out += struct.pack("<HHIH", number, len(title), len(text), len(links)) + title + text
        out += b"".join(struct.pack("<IIH", b, e, t) for b, e, t in links)
    return out + b"".join(struct.pack("<HH", p, len(t)) + t for p, t in index)


write("help", "compiled", help_file([(0, b"Help for help", b"Use the keys.\nSee Delete.", [(18, 24, 7)]),
                                     (7, b"Delete a program", b"Delete removes it.", [])],
                                    [(7, b"Delete program"), (0, b"Help")]))
write("help", "source", """# a comment
:panel 0 Help for help
:index Help
Press F1 for help on a field.

- See {Delete|7}.
- Lists have items.
:panel 7 Delete a program
:index Delete program
Delete removes the selected program, after you confirm it.
""")
with open(os.path.join(top, "..", "pallaster", "resources", "help", "pallaster.help"), "rb") as f:
    write("help", "pallaster.help", f.read())
write("help", "bad-link", ":panel 1 One\nSee {nothing|2}.\n")

# ---- xdnd: an enter message's five words and the type list, read also as a text/uri-list

URI_LIST_ATOM = 0x1F4
write("xdnd", "three-types", struct.pack("<5I", 0x400001, 5 << 24, 31, URI_LIST_ATOM, 0) + b"\n")
write("xdnd", "uri-list", "file:///home/user/notes.txt\r\n# a comment\r\nfile://localhost/tmp/a%20b.txt\r\n"
                          "file://pallaster-host/usr/bin/xedit\r\n")
write("xdnd", "long-type-list", struct.pack("<5I", 0x400001, 5 << 24 | 1, 1, 2, 3) + struct.pack("<6I", 4, 5, 6, 7, 8, URI_LIST_ATOM)
      + b"\nfile:///x\n")
write("xdnd", "bad-remote", "file://elsewhere/etc/passwd\nhttp://example.org/\n")

# ---- xpm: XPM icon files of the pixmaps folders and the themes


def xpm(colors, rows, cpp=1, extra="", between=""):
    out = "/* XPM */\nstatic char *icon[] = {\n/* columns rows colors chars-per-pixel */\n"
    out += '"%d %d %d %d%s",\n' % (len(rows[0]) // cpp, len(rows), len(colors), cpp, extra)
    return out + "".join('"%s",%s\n' % (line, between) for line in colors + rows) + "};\n"


write("xpm", "hex-and-none", xpm([". c None", "r c #C03020", "g c #0f0", "b c #00000000FFFF"],
                                 ["..rr", ".gg.", "bbbb"]))
write("xpm", "named-keys", xpm(["a c SteelBlue", "b s edge g gray50 m black", "c c nosuch m white",
                                "d c Light Grey", "e c transparent"], ["abcde", "edcba"]))
write("xpm", "two-chars-hotspot", xpm(["   c None", ".. c navy", "XX c light goldenrod"],
                                      ["..XX  ", "  ..XX"], cpp=2, extra=" 1 0"))
write("xpm", "comments-and-extensions", xpm(["a c #123", "b c red"], ["ab", "ba"], extra=" XPMEXT",
                                            between=" /* \"not a string\" */")
      + '"XPMEXT ext-name data",\n"XPMENDEXT"\n')
write("xpm", "large", xpm([".. c None", "#a c #102030", "#b c gray7", "zz c DodgerBlue4"],
                          [("..#a#bzz" * 12) for _ in range(48)], cpp=2))
write("xpm", "bad-cut", xpm([". c None", "r c red"], ["r.r.", ".r.r"])[:-14])
write("xpm", "bad-unknown-colour", xpm([". c None", "r c nosuchcolour"], ["r."]))
write("xpm", "bad-too-wide", xpm([". c None"], ["." * 1100]))
write("xpm", "bad-same-chars", xpm([". c None", ". c red"], ["..", ".."]))
