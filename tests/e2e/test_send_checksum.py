#!/usr/bin/env python3
"""The pane's checksum on send ("发送设置"), end to end on a pty COM port and
on TCP: the Modbus example's preview and bytes on the wire, every choice's
preview in wire order, CR LF outside the checksum and the checksum on every
pass of a loop send, 取消 keeping the choice, a command-list entry with its
own checksum, and a file send left as it is; on UDP the datagrams keep their
size and the checksum rides with the last one, and a command-list message
over 1472 bytes is refused with nothing sent."""
import rig
import lb_ids as lb
from peers import LinkbenchCase, TakingPeer, expect_box, fresh_path, single_send, wait_count
from sendtools_rig import (IDCANCEL, IDOK, WARNING, Serial, Tcp, ToolsCase, add_entry, closed, dblclick_row,
                           open_command_list, set_checksums)

MODBUS_READ = "01 03 00 00 00 01"
CHECK = "123456789"
CHECK_HEX = "31 32 33 34 35 36 37 38 39"
# The choices in the order of the list, with what each appends to CHECK.
CHOICES = [("无", ""), ("Modbus CRC16", " 37 4B"), ("CRC16-CCITT (XModem)", " 31 C3"), ("CRC32", " 26 39 F4 CB"),
           ("累加和", " DD"), ("异或", " 31")]


class PaneChecksum:
    """The cases, for a pane connected to its peer (Serial or Tcp)."""

    def choose(self, index):
        kw = {"serial": index} if self.pane == 0 else {"net": index}
        return set_checksums(self.app, **kw)[self.pane]

    def test_the_modbus_example_is_previewed_and_sent_in_wire_order(self):
        app, peer = self.app, self.peer
        app.click(self.tx_hex)
        app.set_text(self.tx_area, MODBUS_READ)
        self.assertEqual(self.choose(1), "01 03 00 00 00 01 84 0A")
        single_send(app, self.send_button, self.counter, 8)
        self.assertEqual(peer.got(8), bytes.fromhex("01 03 00 00 00 01 84 0A"))

    def test_every_choice_in_the_preview_and_on_the_wire(self):
        app, peer = self.app, self.peer
        app.set_text(self.tx_area, CHECK)
        app.menu(lb.IDM_SEND_SETTINGS)
        dlg = app.wait_dialog("发送设置")
        combo, preview = ((lb.IDC_SS_S_CHECKSUM, lb.IDC_SS_S_PREVIEW), (lb.IDC_SS_N_CHECKSUM, lb.IDC_SS_N_PREVIEW))[
            self.pane]
        self.assertEqual(app.combo(combo, win=dlg), (0, [name for name, _ in CHOICES]))
        for index, (_, tail) in enumerate(CHOICES):
            app.select(combo, index, win=dlg)
            self.assertEqual(app.text(preview, win=dlg), CHECK_HEX + tail)
        app.click(IDOK, win=dlg)
        closed(app, dlg)
        # The last choice (XOR) goes out; CR LF before the data is not part of it.
        app.click(self.tx_newline)
        single_send(app, self.send_button, self.counter, 2 + 9 + 1)
        self.assertEqual(peer.got(12), b"\r\n" + CHECK.encode() + b"\x31")

    def test_cancel_keeps_the_choice_and_a_loop_checks_every_pass(self):
        app, peer = self.app, self.peer
        self.choose(4)  # 累加和
        app.menu(lb.IDM_SEND_SETTINGS)
        dlg = app.wait_dialog("发送设置")
        combo = (lb.IDC_SS_S_CHECKSUM, lb.IDC_SS_N_CHECKSUM)[self.pane]
        self.assertEqual(app.combo(combo, win=dlg)[0], 4)
        app.select(combo, 3, win=dlg)
        app.click(IDCANCEL, win=dlg)
        closed(app, dlg)
        app.set_text(self.tx_area, "AB")
        app.set_text(self.interval, "50")
        app.click(self.tx_loop)
        app.click(self.send_button)
        self.assertEqual(peer.got(9, 5)[:9], b"AB\x83" * 3)
        app.click(self.send_button)
        got = peer.got(1, 0.2)
        self.assertEqual(got, b"AB\x83" * (len(got) // 3))

    def test_an_entry_keeps_its_own_checksum_and_a_file_is_sent_as_it_is(self):
        app, peer = self.app, self.peer
        self.choose(1)  # Modbus on the pane
        cl = open_command_list(app)
        self.target(cl)
        add_entry(app, cl, "plain", data=MODBUS_READ, hex=True)
        add_entry(app, cl, "xmodem", data=CHECK)
        app.click(lb.IDC_CL_SEND_ALL, win=cl)
        self.assertEqual(peer.got(15), bytes.fromhex(MODBUS_READ) + CHECK.encode())
        app.click(lb.IDC_CL_EDIT, win=cl)  # the last entry added is selected
        dlg = app.wait_dialog("命令")
        app.select(lb.IDC_CE_CHECKSUM, 2, win=dlg)
        app.click(IDOK, win=dlg)
        closed(app, dlg)
        peer.clear()
        dblclick_row(app, cl, lb.IDC_CL_LIST, 1)
        self.assertEqual(peer.got(11), CHECK.encode() + b"\x31\xC3")
        # A file goes out byte for byte, whatever the pane's checksum.
        data = bytes((i * 7 + 3) & 0xFF for i in range(700))
        path = fresh_path(self, "checksum-file.bin")
        with open(path, "wb") as f:
            f.write(data)
        peer.clear()
        sent = int(app.text(self.counter))
        file_box = (lb.IDC_S_TX_FILE, lb.IDC_N_TX_FILE)[self.pane]
        app.click(file_box)
        app.file_dialog(r"T:\checksum-file.bin")
        app.sync()
        self.assertEqual(self.choose(1), "", "no preview while a file is sent")
        single_send(app, self.send_button, self.counter, sent + 700)
        self.assertEqual(peer.got(700), data)


class PaneChecksumSerial(Serial, PaneChecksum, ToolsCase):
    pass


class PaneChecksumTcp(Tcp, PaneChecksum, ToolsCase):
    pass


class UdpChecksum(LinkbenchCase):
    def udp(self, port):
        app = self.app
        app.select(lb.IDC_PROTOCOL, 0)
        app.ip_set(lb.IDC_TARGET_IP, self.s.PEER)
        app.set_text(lb.IDC_TARGET_PORT, str(port))
        peer = TakingPeer(self.s.peer_popen, "udp", self.s.PEER, port)
        self.addCleanup(peer.stop)
        self.assertEqual(peer.line(), "ready")
        app.click(lb.IDC_SESSION)
        app.wait_text(lb.IDC_NET_STATUS, lambda t: "UDP" in t)
        return peer

    def test_datagrams_keep_their_size_and_the_checksum_rides_with_the_last(self):
        app = self.app
        peer = self.udp(47060)
        set_checksums(app, net=3)  # CRC32
        for length, sizes in ((300, [128, 128, 48]), (128, [132]), (129, [128, 5])):
            text = "".join(chr(0x21 + i % 90) for i in range(length))
            app.set_text(lb.IDC_N_TX_AREA, text)
            before = int(app.text(lb.IDC_N_SENT))
            single_send(app, lb.IDC_N_SEND, lb.IDC_N_SENT, before + length + 4)
            self.assertEqual(peer.got(length + 4)[:length], text.encode())
            self.assertEqual(peer.dgrams(), sizes)
            peer.say("clear")

    def test_a_message_over_1472_bytes_is_refused_and_nothing_goes_out(self):
        app = self.app
        peer = self.udp(47061)
        cl = open_command_list(app)
        app.select(lb.IDC_CL_TARGET, 1, win=cl)
        add_entry(app, cl, "fits", data=" ".join(["5A"] * 1470), hex=True, checksum=1)
        add_entry(app, cl, "too long", data=" ".join(["5A"] * 1471), hex=True, checksum=1)
        dblclick_row(app, cl, lb.IDC_CL_LIST, 0)
        wait_count(app, lb.IDC_N_SENT, 1472)
        self.assertEqual(peer.dgrams(), [1472])
        dblclick_row(app, cl, lb.IDC_CL_LIST, 1)
        expect_box(self, app, WARNING, "消息长度为1473字节，超过一个UDP数据报的上限1472字节，未发送。", cl, icon="warning")
        app.wait_text(lb.IDC_CL_STATE, "已停止", win=cl)
        self.assertEqual(peer.dgrams(), [1472])
        self.assertEqual(app.text(lb.IDC_N_SENT), "1472")


if __name__ == "__main__":
    rig.main()
