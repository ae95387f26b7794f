#!/usr/bin/env python3
"""linkbench text areas in the real window: typing into a send area with its
"16进制" box checked, the mouse and the block caret there, converting the
send areas and the receive displays both ways, the text limits set on the
controls, and every byte value kept through the conversions on a Chinese
and a Western code page.

Key strokes are sent to the control itself (key down, the character the key
types, key up), as the system delivers them to the focused area."""
import unittest

import rig
import lb_ids as lb
from peers import every_byte_hex

WM_KEYDOWN, WM_KEYUP, WM_CHAR = 0x100, 0x101, 0x102
EM_SETSEL, EM_GETLIMITTEXT, EM_POSFROMCHAR = 0xB1, 0xD5, 0xD6

S_RX, N_RX, S_TX, N_TX = lb.IDC_S_RX_AREA, lb.IDC_N_RX_AREA, lb.IDC_S_TX_AREA, lb.IDC_N_TX_AREA
S_RX_HEX, N_RX_HEX, S_TX_HEX, N_TX_HEX = lb.IDC_S_RX_HEX, lb.IDC_N_RX_HEX, lb.IDC_S_TX_HEX, lb.IDC_N_TX_HEX


def press(app, ctl, key, ch=None):
    """One key stroke on the control: down, the character it types, up."""
    vk = rig.VK[key] if len(key) > 1 else ord(key.upper())
    if ch is None:
        ch = rig.KEY_CHAR.get(key) if len(key) > 1 else ord(key)
    app.send(WM_KEYDOWN, vk, 1, ctl=ctl)
    if ch is not None:
        app.send(WM_CHAR, ch, 1, ctl=ctl)
    app.send(WM_KEYUP, vk, 0xC0000001, ctl=ctl)


def type_keys(app, ctl, text):
    for c in text:
        press(app, ctl, "Space" if c == " " else c, ord(c))


def char_pos(app, ctl, index):
    r = app.send(EM_POSFROMCHAR, index, 0, ctl=ctl)
    return r & 0xFFFF, (r >> 16) & 0xFFFF


def valid_layout(t):
    if len(t) % 3 == 2:
        return False
    return all((c == " ") if i % 3 == 2 else (c in "0123456789abcdefABCDEF") for i, c in enumerate(t))


class HexTyping(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()
        cls.app = cls.s.start("linkbench", locale="zh_CN.UTF-8")
        cls.app.click(S_TX_HEX)
        cls.app.focus(S_TX)

    @classmethod
    def tearDownClass(cls):
        cls.app.close()

    def fresh(self, text="", caret=None):
        self.app.set_text(S_TX, text)
        at = len(text) if caret is None else caret
        self.app.set_sel(S_TX, at, at)

    def test_typing_groups_then_space_or_left_finishes_the_lone_digit(self):
        app = self.app
        self.fresh()
        type_keys(app, S_TX, "12")
        self.assertEqual(app.text(S_TX), "12 ")
        type_keys(app, S_TX, "3")
        self.assertEqual(app.text(S_TX), "12 3")
        press(app, S_TX, "Space")
        self.assertEqual(app.text(S_TX), "12 03 ")
        self.assertEqual(app.get_sel(S_TX), (6, 6))
        self.fresh("12 3")
        press(app, S_TX, "Left")
        self.assertEqual(app.text(S_TX), "12 30 ")
        self.assertEqual(app.get_sel(S_TX), (4, 4))

    def test_digits_overwrite_and_other_characters_are_dropped(self):
        app = self.app
        self.fresh("AA BB CC ", 3)
        type_keys(app, S_TX, "1")  # on a group start: the group's first digit
        self.assertEqual(app.text(S_TX), "AA 1B CC ")
        type_keys(app, S_TX, "f")  # the typed case stays; then over the space
        self.assertEqual(app.text(S_TX), "AA 1f CC ")
        self.assertEqual(app.get_sel(S_TX), (6, 6))
        for c in "gZ ,\u4e2d":
            press(app, S_TX, "Space" if c == " " else "G", ord(c))
        press(app, S_TX, "Return")
        self.assertEqual(app.text(S_TX), "AA 1f CC ")

    def test_backspace_and_delete_remove_whole_groups(self):
        app = self.app
        for key, text, caret, result, after in (
            ("Back", "AA BB CC ", 4, "AA CC ", 3),
            ("Delete", "AA BB CC ", 4, "AA CC ", 3),
            ("Back", "AA BB CC ", 3, "BB CC ", 0),
            ("Back", "AA BB C", 7, "AA BB ", 6),
            ("Delete", "AA BB CC ", 8, "AA BB ", 6),
            ("Delete", "AA BB CC ", 0, "BB CC ", 0),
        ):
            self.fresh(text, caret)
            press(app, S_TX, key)
            self.assertEqual((app.text(S_TX), app.get_sel(S_TX)), (result, (after, after)), (key, text, caret))

    def test_shift_arrows_select_nothing(self):
        app = self.app
        self.fresh("AA BB CC ", 3)
        app.send(WM_KEYDOWN, rig.VK["Shift"], 1, ctl=S_TX)
        for key in ("Left", "Right", "Home", "End"):
            press(app, S_TX, key)
        app.send(WM_KEYUP, rig.VK["Shift"], 0xC0000001, ctl=S_TX)
        self.assertEqual(app.get_sel(S_TX), (3, 3))
        press(app, S_TX, "Left")  # over the space, between the A digits
        self.assertEqual(app.get_sel(S_TX), (1, 1))

    def test_line_moves_keep_the_layout_when_typing(self):
        # A long hex text runs over several lines; Down and Up move by lines
        # and may land on a space, where the next digit must not break it.
        app = self.app
        text = "".join("%02X " % (i % 256) for i in range(200))
        for start in range(0, 90, 1):
            self.fresh(text, start)
            press(app, S_TX, "Down")
            at = app.get_sel(S_TX)[0]
            self.assertNotEqual(at % 3, 2, "caret left on a space at %d" % at)
        self.fresh(text, 30)
        press(app, S_TX, "Down")
        type_keys(app, S_TX, "5")
        t = app.text(S_TX)
        self.assertEqual(len(t), len(text))
        self.assertTrue(valid_layout(t))

    def test_mouse_keeps_the_caret_off_spaces_and_widens_a_selection(self):
        app = self.app
        self.fresh("AA BB CC DD ")
        x, y = char_pos(app, S_TX, 5)
        app.mouse(S_TX, x + 1, y + 3, "click")
        self.assertEqual(app.get_sel(S_TX), (4, 4))
        x4, _ = char_pos(app, S_TX, 4)
        x7, _ = char_pos(app, S_TX, 7)
        app.mouse(S_TX, x4 + 1, y + 3, "down")
        app.mouse(S_TX, x7 + 1, y + 3, "up")
        self.assertEqual(app.get_sel(S_TX), (3, 9))
        # A lone digit at the end is finished by a release there.
        self.fresh("12 3")
        x, y = char_pos(app, S_TX, 3)
        app.mouse(S_TX, x + 30, y + 3, "click")
        self.assertEqual(app.text(S_TX), "12 03 ")

    def test_block_caret_is_as_wide_as_the_character_before_it(self):
        app = self.app

        def caret_at(text, at):
            # A key that moves nothing rebuilds the caret for the place it is.
            self.fresh(text, at)
            press(app, S_TX, "Insert")
            hwnd, (x, y, w, h) = app.caret()
            self.assertEqual(x, char_pos(app, S_TX, at)[0])
            return hwnd, w, h

        hwnd, w_x, h = caret_at("AA BB ", 0)   # "x" at the start
        self.assertEqual(hwnd, app.find(S_TX))
        _, w_space1, h1 = caret_at("AA BB ", 3)
        _, w_space2, _ = caret_at("11 22 33 ", 6)
        _, w_one1, _ = caret_at("11 22 33 ", 1)
        _, w_one2, _ = caret_at("21 22 33 ", 4)
        self.assertEqual(w_space1, w_space2)
        self.assertEqual(w_one1, w_one2)
        self.assertEqual(h, h1)
        self.assertGreater(h, 4)
        # The area's font is proportional here: a space is narrower.
        self.assertLess(w_space1, w_x)
        self.assertLess(w_space1, w_one1)
        # No caret while more than one character is selected.
        self.fresh("AA BB CC ")
        app.send(EM_SETSEL, 3, 6, ctl=S_TX)
        press(app, S_TX, "Insert")
        self.assertEqual(app.caret()[0], 0)
        app.send(EM_SETSEL, 3, 4, ctl=S_TX)   # one character: a caret again
        press(app, S_TX, "Insert")
        self.assertEqual(app.caret()[0], app.find(S_TX))


class Conversions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = rig.Session.get()

    def start(self, locale="zh_CN.UTF-8"):
        app = self.s.start("linkbench", locale=locale)
        self.addCleanup(app.close)
        return app

    def limit(self, app, ctl):
        return app.send(EM_GETLIMITTEXT, 0, 0, ctl=ctl)

    def test_send_area_hello_both_ways_and_its_limits(self):
        app = self.start()
        for area, box in ((S_TX, S_TX_HEX), (N_TX, N_TX_HEX)):
            self.assertEqual(self.limit(app, area), 1048576)
            app.set_text(area, "Hello")
            app.click(box)
            self.assertEqual(app.text(area), "48 65 6C 6C 6F ")
            self.assertEqual(self.limit(app, area), 3145728)
            app.click(box)
            self.assertEqual(app.text(area), "Hello")
            self.assertEqual(self.limit(app, area), 1048576)

    def test_receive_displays_convert_both_ways(self):
        app = self.start()
        for area, box in ((S_RX, S_RX_HEX), (N_RX, N_RX_HEX)):
            self.assertEqual(self.limit(app, area), 1048576)
            app.set_text(area, "Hi\r\n")
            app.click(box)
            self.assertEqual(app.text(area), "48 69 0D 0A ")
            self.assertEqual(self.limit(app, area), 3145728)
            app.click(box)
            self.assertEqual(app.text(area), "Hi\r\n")
            self.assertEqual(self.limit(app, area), 1048576)

    def test_zero_bytes_are_kept_as_listed_stand_ins(self):
        app = self.start()
        app.click(S_TX_HEX)
        app.set_text(S_TX, "00 41 00 07 ")
        app.click(S_TX_HEX)
        self.assertEqual(app.text(S_TX), "\x07A\x07\x07")
        app.click(S_TX_HEX)
        self.assertEqual(app.text(S_TX), "00 41 00 07 ")

    def test_runs_of_spaces_in_hex_text_give_one_byte_per_token(self):
        # Hex text pasted or set with doubled, leading or trailing spaces:
        # unchecking "16进制" reads each token once.
        app = self.start()
        for area, box in ((S_TX, S_TX_HEX), (N_TX, N_TX_HEX)):
            app.click(box)
            app.set_text(area, "  41  42   00 43  ")
            app.click(box)
            self.assertEqual(app.text(area), "AB\x07C", area)
            app.click(box)
            self.assertEqual(app.text(area), "41 42 00 43 ", area)
            app.click(box)

    def test_long_text_with_zeros_near_its_end(self):
        app = self.start()
        data = [(i * 37 + 11) % 255 + 1 for i in range(5000)]
        for at in (4094, 4095, 4096, 4999):
            data[at] = 0
        hex_text = "".join("%02X " % b for b in data)
        app.click(S_TX_HEX)
        app.set_text(S_TX, hex_text)
        app.click(S_TX_HEX)
        self.assertLess(len(app.text(S_TX)), 6000)  # text now: one character per byte or pair
        app.click(S_TX_HEX)
        back = app.text(S_TX)
        self.assertTrue(back == hex_text, "hex after the round trip differs at %d" % next(
            (i for i, (a, b) in enumerate(zip(back, hex_text)) if a != b), min(len(back), len(hex_text))))

    def test_every_byte_value_survives_text_and_hex_on_each_code_page(self):
        for locale in ("zh_CN.UTF-8", "en_US.UTF-8"):
            app = self.start(locale)
            hex_text = every_byte_hex()
            app.click(S_TX_HEX)
            app.set_text(S_TX, hex_text)
            app.click(S_TX_HEX)   # to text: the area holds bytes the control cannot all show
            app.click(S_TX_HEX)   # back to hex
            self.assertEqual(app.text(S_TX), hex_text, locale)
            app.click(S_TX_HEX)
            app.click(S_TX_HEX)
            self.assertEqual(app.text(S_TX), hex_text, locale)
            app.close()

    def test_typed_text_is_read_as_code_page_bytes(self):
        for locale, expected in (("zh_CN.UTF-8", "D6 D0 CE C4 41 "), ("en_US.UTF-8", "3F 3F 41 ")):
            app = self.start(locale)
            app.focus(S_TX)
            for c in "\u4e2d\u6587A":
                app.send(WM_CHAR, ord(c), 1, ctl=S_TX)
            self.assertEqual(app.text(S_TX), "\u4e2d\u6587A")
            app.click(S_TX_HEX)
            self.assertEqual(app.text(S_TX), expected, locale)
            app.close()

    def test_clear_buttons_empty_the_areas(self):
        app = self.start()
        for area, button in ((S_TX, lb.IDC_S_TX_CLEAR), (N_TX, lb.IDC_N_TX_CLEAR),
                             (S_RX, lb.IDC_S_RX_CLEAR), (N_RX, lb.IDC_N_RX_CLEAR)):
            app.set_text(area, "abc")
            app.click(button)
            self.assertEqual(app.text(area), "", area)


if __name__ == "__main__":
    rig.main()
