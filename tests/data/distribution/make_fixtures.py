#!/usr/bin/env python3
"""Writes the Distribution.dst fixtures from the record table, field by field (run once; the outputs are committed).

Texts: int32 length + bytes; integers: int32 little-endian; then int32 L1 + picture, int32 L2 + picture.
title.jpg is a 2x2 JPEG (colour #3366CC) saved once with QImage::save(..., "JPEG", 90).
"""
import struct
from pathlib import Path

HERE = Path(__file__).parent

# The 51 record properties in record order: (name, 's' text or 'i' int32).
TABLE = [
    ("AdminUpdateFile", "s"), ("ClientUpdateFile", "s"), ("CompanyName", "s"), ("CompHomepage", "s"),
    ("CompShortName", "s"), ("CustPayType", "i"), ("CustPayUrl", "s"), ("DataHost", "s"), ("DataHost2", "s"),
    ("DataPort", "i"), ("DataPort2", "i"), ("ImgCompTitleClassName", "s"), ("ImgSoftTitleClassName", "s"),
    ("ManageUpdateFile", "s"), ("SoftHelpUrl", "s"), ("SoftName", "s"), ("SoftStatement", "s"),
    ("TickHPort", "i"), ("TickHPort2", "i"), ("TickHPort3", "i"), ("TickHPort4", "i"), ("TickHPort5", "i"),
    ("TickPort", "i"), ("TickPort2", "i"), ("TickPort3", "i"), ("TickPort4", "i"), ("TickPort5", "i"),
    ("TradeHost", "s"), ("TradeHost2", "s"), ("TradeHost2B", "s"), ("TradeHost3", "s"), ("TradeHost3B", "s"),
    ("TradeHost4", "s"), ("TradeHost4B", "s"), ("TradeHost5", "s"), ("TradeHost5B", "s"), ("TradeHostB", "s"),
    ("TradeHostName", "s"), ("TradeHostName2", "s"), ("TradeHostName3", "s"), ("TradeHostName4", "s"),
    ("TradeHostName5", "s"), ("TradePort", "i"), ("TradePort2", "i"), ("TradePort3", "i"), ("TradePort4", "i"),
    ("TradePort5", "i"), ("UpdateHost", "s"), ("UpdatePort", "i"), ("UserRegType", "i"), ("UserRegUrl", "s"),
]

# 1x1 GIF89a, one red pixel.
GIF = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
       b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")
# 1x1 24-bit Windows bitmap, one blue pixel (B G R + 1 pad byte).
BMP = (b"BM" + struct.pack("<IHHI", 58, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, 4, 2835, 2835, 0, 0)
       + b"\xff\x00\x00\x00")
JPEG = (HERE / "title.jpg").read_bytes()


def record(**override):
    out = b""
    for number, (name, kind) in enumerate(TABLE, 1):
        value = override.get(name, name if kind == "s" else number)
        if kind == "s":
            data = value if isinstance(value, bytes) else value.encode("ascii")
            out += struct.pack("<i", len(data)) + data
        else:
            out += struct.pack("<i", value)
    return out


def picture(data):
    return struct.pack("<i", len(data)) + data


def write(name, data):
    (HERE / name).write_bytes(data)
    print(name, len(data))


full = record(CompanyName="塔恩谷".encode("gbk"), ImgSoftTitleClassName="TGIFImage", ImgCompTitleClassName="tbitmap")
print("full record", len(full), "gif", len(GIF), "bmp", len(BMP))
write("full.dst", full + picture(GIF) + picture(BMP))
write("no_pictures.dst", record(ImgSoftTitleClassName="TGIFImage", ImgCompTitleClassName="TBitmap")
      + struct.pack("<ii", 0, 0))
write("png_and_jpeg.dst", record(ImgSoftTitleClassName="TPngImage", ImgCompTitleClassName="TJPEGIMAGE")
      + picture(b"\x89PNG not decoded") + picture(JPEG))
write("bad_gif.dst", record(ImgSoftTitleClassName="TGIFImage") + picture(b"GIF89a broken"))

# A record of exactly 8192 bytes: SoftStatement padded; the picture count starts at 8192.
base = len(record(SoftStatement="", ImgSoftTitleClassName="TGIFImage"))
exact = record(SoftStatement="x" * (8192 - base), ImgSoftTitleClassName="TGIFImage")
assert len(exact) == 8192
write("record_8192.dst", exact + picture(GIF) + struct.pack("<i", 0))
