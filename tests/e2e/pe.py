"""Reads resources (dialog templates, menus, icons, version) from a Windows
executable of the build, so tests can check templates as written."""
import struct

# Resource types.
RT_ICON, RT_MENU, RT_DIALOG, RT_STRING, RT_GROUP_ICON = 3, 4, 5, 6, 14


class Pe:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        assert d[pe:pe + 4] == b"PE\0\0", "not a PE file"
        nsec, optsize = struct.unpack_from("<H", d, pe + 6)[0], struct.unpack_from("<H", d, pe + 20)[0]
        opt = pe + 24
        magic = struct.unpack_from("<H", d, opt)[0]
        dirs = opt + (112 if magic == 0x20B else 96)
        self.dirs = [struct.unpack_from("<II", d, dirs + 8 * i) for i in range(16)]
        self.sections = []
        sec = opt + optsize
        for i in range(nsec):
            vsize, va, rsize, raw = struct.unpack_from("<IIII", d, sec + 40 * i + 8)
            self.sections.append((va, max(vsize, rsize), raw))

    def off(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("rva %#x outside the sections" % rva)

    def cstr(self, rva):
        o = self.off(rva)
        return self.data[o:self.data.index(b"\0", o)].decode("ascii")

    # ---- imports
    def imports(self):
        rva, size = self.dirs[1]
        out = []
        o = self.off(rva)
        while True:
            name_rva = struct.unpack_from("<I", self.data, o + 12)[0]
            if name_rva == 0:
                return out
            out.append(self.cstr(name_rva))
            o += 20

    # ---- resources
    def _entries(self, o):
        base = self.off(self.dirs[2][0])
        named, ids = struct.unpack_from("<HH", self.data, base + o + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", self.data, base + o + 16 + 8 * i)
            yield name, target

    def resource(self, rtype, rid):
        base = self.off(self.dirs[2][0])
        for t, t_off in self._entries(0):
            if t != rtype:
                continue
            for n, n_off in self._entries(t_off & 0x7FFFFFFF):
                if n != rid:
                    continue
                for _, l_off in self._entries(n_off & 0x7FFFFFFF):
                    data_rva, size = struct.unpack_from("<II", self.data, base + l_off)
                    o = self.off(data_rva)
                    return self.data[o:o + size]
        return None

    def dialog(self, rid):
        """DIALOGEX template -> dict with the dialog's and every item's fields."""
        b = self.resource(RT_DIALOG, rid)
        if b is None:
            return None
        ver, sig = struct.unpack_from("<HH", b, 0)
        assert (ver, sig) == (1, 0xFFFF), "not a DIALOGEX template"
        _help, exstyle, style, count, x, y, cx, cy = struct.unpack_from("<IIIHhhhh", b, 4)
        o = 26

        def sz_or_ord(o):
            if struct.unpack_from("<H", b, o)[0] == 0xFFFF:
                return struct.unpack_from("<H", b, o + 2)[0], o + 4
            end = o
            while struct.unpack_from("<H", b, end)[0] != 0:
                end += 2
            return b[o:end].decode("utf-16-le"), end + 2

        menu, o = sz_or_ord(o)
        cls, o = sz_or_ord(o)
        caption, o = sz_or_ord(o)
        dlg = {"style": style, "exstyle": exstyle, "rect": (x, y, cx, cy), "caption": caption, "items": []}
        if style & 0x40:  # DS_SETFONT
            size, weight, italic, charset = struct.unpack_from("<HHBB", b, o)
            face, o = sz_or_ord(o + 6)
            dlg["font"] = (size, face)
        for _ in range(count):
            o = (o + 3) & ~3
            _h, iex, istyle, ix, iy, icx, icy, iid = struct.unpack_from("<IIIhhhhi", b, o)
            o += 24
            icls, o = sz_or_ord(o)
            itext, o = sz_or_ord(o)
            extra = struct.unpack_from("<H", b, o)[0]
            o += 2 + extra
            dlg["items"].append({"id": iid, "cls": icls, "text": itext, "style": istyle, "exstyle": iex,
                                 "rect": (ix, iy, icx, icy)})
        return dlg
