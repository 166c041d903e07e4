#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: firmware files from the hex
fixtures of the firmware tests, everything else built here. Run it from any
folder; the files it writes are committed. A target's corpus may also hold
files found by fuzzing that are worth keeping."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
FIXTURES = os.path.join(HERE, "..", "tests", "firmware", "fixtures")


def fixture(name):
    text = []
    with open(os.path.join(FIXTURES, name)) as f:
        for line in f:
            if not line.startswith("#"):
                text.append(line)
    return bytes.fromhex(" ".join(text).replace("0x", ""))


def twos(data):
    return (0x100 - (sum(data) & 0xFF)) & 0xFF


def frame(group, command, p1=0, p2=0, p3=0, p4=0):
    b = bytes([0xA5, 0x5B, group, command]) + struct.pack("<HHHH", p1, p2, p3, p4)
    return b + bytes([twos(b)])


def reply(group, command, status, rest=b""):
    body = bytes([status]) + rest + b"\0" * (7 - len(rest))
    b = bytes([0xA5, 0x5B, group, command]) + body
    return b + bytes([twos(b)])


def data_reply(group, command, status, data, p2=None, p34=b"\0\0\0\0"):
    n = len(data) if p2 is None else p2
    head = reply(group, command, status, struct.pack("<BH", 0, n) + p34)
    r = head + bytes([twos(data)]) + data
    return r + b"\0" * (270 - len(r))


def block(entries, code, version=1):
    body = b""
    for pcb, qty, name in entries:
        n = name.encode() + b"\0"
        body += bytes([len(n) + 5, 1, pcb, qty, len(n)]) + n
    body += bytes([len(code) + 2, 2]) + code
    b = bytes([version, 0]) + body
    return bytes([version, twos(b)]) + body


def edid():
    e = bytearray(256)
    e[0:8] = b"\x00\xff\xff\xff\xff\xff\xff\x00"
    for i in range(8, 255):
        e[i] = (i * 13) & 0xFF
    e[255] = twos(e[:255])
    return bytes(e)


IMAGE_KEY = b"5C07E1B94D2A86F03B7C9E14A2D85F60"


def legacy_block(command, p1, p2, ver1, ver2, image):
    head = b"DON'T MODIFY THIS FILE MANNUALLY!".ljust(64, b"\0") + b"FIRMWARE FOR MergedFW".ljust(64, b"\0")
    head += bytes([0x20, command]) + struct.pack("<HHHHI", p1, p2, ver1, ver2, len(image))
    head += bytes([twos(head)])
    scrambled = bytes((((b ^ IMAGE_KEY[i % 32]) + IMAGE_KEY[i % 32]) & 0xFF) for i, b in enumerate(image))
    return head + scrambled


def pattern(n):
    return bytes(((i * 7 + 1) & 0xFF) for i in range(n))


def pieces(*answers, late=False, split=False):
    out = b""
    for a in answers:
        out += struct.pack("<H", len(a) | (0x4000 if late else 0) | (0x8000 if split else 0)) + a
    return out


def link(op, send_length, *answers, trace=0, **kw):
    return bytes([op, trace]) + struct.pack("<H", send_length) + pieces(*answers, **kw)


def seeds():
    s = {}
    # Settings.ini: an action byte and a pick byte, then the file.
    s["inifile/settings.ini"] = b"\x01\x02" + (
        b"[WARNING]\r\nNOTE=DON'T MODIFY THIS FILE MANUALLY!\r\n\r\n[Control mode]\r\nMode=1\r\n\r\n"
        b"[COM port]\r\nBaudrate=57600\r\n\r\n[TCP control device list]\r\nDevice No.1=[Matrix] - [Static IP] - "
        b"[127.0.0.1] - [0.0.0.0] - [255.0.0.0] - [00-1C-91-03-A2-11] - [Same Subnet]\r\n\r\n"
        b"[In  device name]\r\nDevice1=DVD\r\n\r\n[Pre-Setting value]\r\nvalue1=1,2,3,4,5,6,7,8\r\n")
    s["inifile/damaged.ini"] = b"\x00\x00" + (
        b"Mode=0\n[Control mode\nMode=abc\n; comment\n[a]\nK=1\nk=2\n[A]\nk=3\n=x\n[]\n[b]c]\nx = y = z \n")
    s["inifile/latin1.ini"] = b"\x03\x00" + (
        b"[TCP control device list]\nDevice No.1=[Salle \xe9t\xe9]\n[Caf\xc3\xa9]\nk=\xc3\xa9\n")
    pkg = fixture("two_parts.fw2.hex")
    s["package/two_parts.fw2"] = pkg
    s["package/cut_in_second_part.fw2"] = pkg[: len(pkg) - 30]
    s["package/empty.fw2"] = b""
    s["bif/tree.bif"] = fixture("tree.bif.hex")
    s["bif/cut.bif"] = fixture("tree.bif.hex")[:500]

    fw = legacy_block(1, 1, 0, 1, 5, pattern(40)) + legacy_block(2, 1, 0, 1, 2, pattern(9))
    fw += legacy_block(2, 5, 3, 2, 0, pattern(20)) + legacy_block(2, 5, 4, 2, 0, pattern(20))
    s["legacyfw/main_slave_inputs.fw"] = fw
    s["legacyfw/damaged_second_header.fw"] = fw[:40 + 143 + 5] + b"x" + fw[40 + 143 + 6:]
    s["legacyfw/image_past_end.fw"] = fw[:-7]
    s["legacyfw/empty.fw"] = b""

    main = block([(0, 1, "Main"), (5, 2, "Input"), (6, 2, "Output")], b"\x00\xa1\x1f\x00")
    s["boardinfo/three_boards"] = bytes([2, 4]) + b"\x12\x34\x56\x78" + main
    s["boardinfo/no_code"] = bytes([1, 3]) + b"abc" + block([(1, 1, "Board")], b"")
    s["boardinfo/entry_runs_past"] = bytes([1, 2]) + b"\x00\x01" + main[:-3]

    e = edid()
    s["edid/good.bin"] = e
    s["edid/257_bytes.bin"] = e + b"\x42"
    s["edid/128_bytes.bin"] = e[:128]
    s["edid/sum_off_by_one.bin"] = e[:255] + bytes([(e[255] + 1) & 0xFF])

    power = reply(0x10, 0x01, 0x00, b"\x01")
    s["linkreceive/plain"] = link(0, 0, power)
    s["linkreceive/plain_split_late"] = link(0, 0, power, trace=1, late=True, split=True)
    s["linkreceive/edid_read_one_chunk"] = link(1, 0, reply(3, 5, 0xAA), data_reply(3, 5, 0x56, e))
    s["linkreceive/edid_read_two_chunks"] = link(
        1, 0, reply(3, 5, 0xAA), data_reply(3, 5, 0xAA, e[:128]), data_reply(3, 5, 0x56, e[128:]))
    s["linkreceive/edid_write"] = link(2, 256, reply(3, 7, 0xAA), reply(3, 7, 0x00))
    s["linkreceive/part_direct"] = link(3, 300, reply(0x10, 2, 0xAA), reply(0x10, 2, 0), reply(0x10, 2, 0x44),
                                        reply(0x10, 2, 0))
    s["linkreceive/part_erased"] = link(4, 20, reply(0x20, 1, 0xAA), reply(0x20, 1, 0), reply(0x20, 1, 0),
                                        reply(0x20, 1, 0), b"", reply(1, 1, 0, b"\x08"))
    s["linkreceive/reboot"] = link(5, 0, b"", reply(1, 1, 0xFF), reply(1, 1, 0, b"\x08"), trace=1)
    s["linkreceive/info_write"] = link(6, 300, reply(0x20, 7, 0), reply(0x20, 7, 0), reply(0x20, 7, 0), trace=1)
    info = pattern(100)
    s["linkreceive/info_read"] = link(7, 0, reply(0x20, 8, 0, b"\0\0\0\0\x64\0"),
                                      data_reply(0x20, 8, 0, info, p2=0, p34=b"\0\0\0\0"))

    # The virtual matrix: flags, fault kind, count, code, layout, expected code, then pieces.
    def session(flags, body, fault=(0, 0, 0), expect=(0, 0)):
        kind, count, code = fault
        layout, ecode = expect
        return bytes([flags, kind, count]) + struct.pack("<H", code) + bytes([layout]) + struct.pack(">H", ecode) + body

    status = frame(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3)
    s["simsession/status"] = session(0, pieces(status, frame(1, 1), frame(1, 2), frame(1, 3)))
    s["simsession/split_with_noise"] = session(0, pieces(b"\x00\x11" + status[:5], status[5:] + b"\xa5", split=True))
    s["simsession/edid_read"] = session(0, pieces(frame(3, 5, 0xF001), frame(3, 5, 0x00AA), frame(3, 5, 0),
                                                  frame(3, 5, 0x00FF)))
    chunk = frame(3, 7, 0x0056, 256) + bytes([twos(e)]) + e
    s["simsession/edid_write"] = session(2, pieces(frame(3, 8, 0x00F0), frame(3, 7, 0xF001), chunk),
                                         expect=(0, 0x0307))
    s["simsession/edid_read_refused"] = session(1, pieces(frame(3, 5, 0xF001), frame(3, 5, 0x00AA)),
                                                fault=(2, 0, 0x8305))
    s["simsession/board_info_read"] = session(0, pieces(frame(0x20, 8, 1, 0, 0), frame(0x20, 8, 1, 0, 0, 0xAA00)))
    s.update(module_seeds())
    return s


MODULE_HEADER = bytes.fromhex("FC FF BC BF A2 F9 C2 BF D5 F2 C9 D2 C4 F8 D2 B9")


def search_record(last, tag, dhcp=0):
    r = bytes([0x18, 0x98, 0x66, 0, 0x0C, last, 127, 0, 12, last, 127, 0, 0, 1, 255, 0, 0, 0])
    r += struct.pack(">HH", 8000, 5000) + tag.ljust(32, b"\0")[:32] + bytes([dhcp])
    return r


def datagram(data, port=0, own=False):
    return struct.pack("<H", len(data) | (port << 12) | (0x4000 if own else 0)) + data


def module_answer(op, dhcp, ip, status=0, bad_sum=False):
    f = MODULE_HEADER + bytes([op, 1, 2, dhcp]) + bytes(ip) + bytes(6) + bytes([status])
    return f + bytes([(sum(f) + (1 if bad_sum else 0)) & 0xFF])


def module_seeds():
    s = {}
    two = search_record(5, b"Hall A") + search_record(6, b"Hall B", 1)
    s["moduledatagram/two_modules"] = datagram(two) + datagram(two)
    s["moduledatagram/odd_sizes"] = datagram(two[:54]) + datagram(two[:56]) + datagram(b"") + datagram(b"#")
    s["moduledatagram/hostile_tag"] = datagram(search_record(7, b"x] - [Auto IP\r\n[y" + b"z" * 30))
    s["moduledatagram/own_and_other_port"] = datagram(two, own=True) + datagram(two, port=2)
    answer = bytes([0x18, 0x98, 0x66, 0, 0x0C, 5]) + bytes(68) + bytes([0, 0])
    s["moduledatagram/config_answers"] = datagram(answer, port=1) + datagram(answer[:75], port=1)
    query = module_answer(0x01, 0, [127, 0, 12, 5])
    s["moduleanswer/query"] = bytes([0]) + pieces(query)
    s["moduleanswer/query_split_late"] = bytes([0]) + pieces(query, late=True, split=True)
    s["moduleanswer/reset_refused"] = bytes([1]) + pieces(*[module_answer(0xFF, 1, [192, 168, 0, 100], 0xFF)] * 5)
    s["moduleanswer/bad_sums_then_silence"] = bytes([0]) + pieces(module_answer(1, 0, [1, 2, 3, 4], bad_sum=True),
                                                                  query[:20])
    return s


def main():
    for name, data in seeds().items():
        path = os.path.join(CORPUS, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    print("make_seeds: wrote %d seeds under %s" % (len(seeds()), CORPUS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
