"""The generated tables against the library's lists, the reading of the library's texts, bad
input at the boundary (refused by the package before anything reaches the library), the closing
orders of positions, and records as frames."""

import difflib
import math
import struct
import subprocess
import sys

import pytest

import orvex
from orvex import Direction, OffsetFlag, PosiDirection, PositionDate
from orvex.events import Decoder
from orvex.enums import Notify

from conftest import REPO, built, third_party


def differences(committed_name, printed, source):
    committed = (REPO / "python" / "orvex" / committed_name).read_text(encoding="utf-8")
    if printed == committed:
        return ""
    return "".join(difflib.unified_diff(committed.splitlines(True), printed.splitlines(True),
                                        f"python/orvex/{committed_name}", source, n=1))


def test_generated_tables_agree_with_the_library():
    program = built("ORVEX_PYTHON_TABLES", "orvex_python_tables")
    if not program.is_file():
        pytest.skip(f"no table printer at {program} (cmake --build build --target orvex_python_tables)")
    printed = subprocess.run([str(program)], capture_output=True, text=True, check=True, timeout=60).stdout
    # The typed classes are printed from the committed tables: both must be refreshed together.
    types = subprocess.run([sys.executable, str(REPO / "python" / "tables" / "print_types.py")], capture_output=True,
                           text=True, check=True, timeout=60).stdout
    diff = (differences("_generated.py", printed, "the library's lists")
            + differences("_types.py", types, "print_types.py"))
    if diff:
        pytest.fail("python/orvex/_generated.py or _types.py differs from the library's lists; refresh them with "
                    "cmake --build build --target orvex_python_tables_update\n" + diff[:6000])


def message(code, text, info=0, tag=None, decoder=None):
    return (decoder or Decoder())(int(code), 1, info, text.encode("gbk"), tag.encode("gbk") if tag else None)


@pytest.mark.parametrize("code, text, expected", [
    (Notify.LOGIN, "登录响应错误：3 原因：CTP:不合法的登录", (3, "CTP:不合法的登录")),
    (Notify.ORDER_INSERT, "报单录入错误：31 原因：CTP:资金不足", (31, "CTP:资金不足")),
    # 97816 has no label: the library writes "未知操作".
    (Notify.CONDITIONAL_ORDER_ERROR, "未知操作错误：-1 原因：原因：两次", (-1, "原因：两次")),
    # Cut to 255 bytes by the library: what is left of the message is kept.
    (Notify.QRY_ORDER, "查询委托错误：9005 原因：CTP:请求字", (9005, "CTP:请求字")),
    (Notify.QRY_ORDER, "not an error report", (None, "not an error report")),
])
def test_error_reports_are_read_into_error_id_and_message(code, text, expected):
    event = message(code, text)
    assert isinstance(event, orvex.ErrorReport) and event.code is code
    assert (event.error_id, event.message, event.text) == (*expected, text)


def test_the_library_texts_that_are_not_errors():
    assert message(Notify.QRY_ORDER, "投资者该合约未报单!") == orvex.EmptyAnswer(Notify.QRY_ORDER, "投资者该合约未报单!")
    assert message(Notify.ERROR, "CTP:查询未就绪，请稍后重试", info=90) == orvex.ErrorPush(
        Notify.ERROR, 90, "CTP:查询未就绪，请稍后重试")
    assert isinstance(message(97999, "?"), orvex.Unknown)
    assert message(Notify.CAUGHT_UP, "私有流回放完毕", info=1) == orvex.CaughtUp(Notify.CAUGHT_UP, True, "私有流回放完毕")
    decoder = Decoder()
    seen = [message(Notify.FRONT_READY, "就绪", info=1, decoder=decoder),
            message(Notify.STATUS, "CTP连接已断开!", info=1, tag="CTP连接", decoder=decoder),
            message(Notify.STATUS, "CTP心跳超时警告!", info=1, tag="心跳警告连接", decoder=decoder),
            message(Notify.FRONT_READY, "就绪", info=1, decoder=decoder),
            message(Notify.FRONT_READY, "就绪", info=1, decoder=decoder)]
    assert [type(e) for e in seen] == [orvex.FrontReady, orvex.Disconnected, orvex.Status, orvex.Reconnected,
                                       orvex.FrontReady]
    assert (seen[1].tag, seen[1].message) == ("CTP连接", "CTP连接已断开!")


def test_records_are_read_by_the_library_layout():
    order = orvex.records.Order
    raw = bytearray(order.SIZE)
    offsets = {name: offset for name, offset, _kind, _width in orvex._generated.RECORDS["CThostFtdcOrderField"][1]}
    struct.pack_into("<d", raw, offsets["LimitPrice"], 3512.5)
    raw[offsets["OrderStatus"]] = ord("5")
    raw[offsets["Direction"]] = ord("z")  # a code the SDK does not define stays a character
    name = "螺纹钢".encode("gbk")
    raw[offsets["InstrumentID"]:offsets["InstrumentID"] + len(name)] = name
    record = order(bytes(raw))
    assert (record.limit_price, record.order_status, record.direction, record.instrument_id, record.time_condition) \
        == (3512.5, orvex.OrderStatus.CANCELED, "z", "螺纹钢", None)
    with pytest.raises(AttributeError):
        record.limit_price = 1.0
    with pytest.raises(ValueError, match="847 bytes"):
        order(bytes(10))


@pytest.fixture(scope="module")
def unstarted():
    """A session that was never connected: whatever reaches the library fails with SessionClosed,
    so a ValueError or TypeError proves the package stopped the input first."""
    with orvex.Session(workdir="unused") as session:
        yield session


@pytest.mark.parametrize("call, error, text", [
    (lambda s: s.buy_open("rb2612" * 14, 3500.0), ValueError, "84 bytes in GBK; the field holds 80"),
    (lambda s: s.buy_open("rb😀", 3500.0), ValueError, "GBK cannot hold"),
    (lambda s: s.buy_open("rb\0x", 3500.0), ValueError, "NUL"),
    (lambda s: s.buy_open(2612, 3500.0), TypeError, "must be a str"),
    (lambda s: s.buy_open(None, 3500.0), ValueError, "instrument is required"),
    (lambda s: s.buy_open("rb2612", math.nan), ValueError, "price must be a finite"),
    (lambda s: s.buy_open("rb2612", -1.0), ValueError, "price must be a finite"),
    (lambda s: s.buy_open("rb2612", 3500.0, 0), ValueError, "volume must be a positive"),
    (lambda s: s.buy_open("rb2612", 3500.0, True), ValueError, "volume must be a positive"),
    (lambda s: s.buy_open("rb2612", 3500.0, 1.5), ValueError, "volume must be a positive"),
    (lambda s: s.place_order("rb2612", "buy", "0", 3500.0), ValueError, "direction must be one of BUY, SELL"),
    (lambda s: s.buy_open("rb2612", 3500.0, exchange="SHFE-LONG-NAME"), ValueError, "the field holds 8"),
    (lambda s: s.conditional_order("rb2612", "0", "0", 3500.0, 1, "1", 3400.0), ValueError, "other than"),
    (lambda s: s.cancel("rb2612"), TypeError, "an Order record or an OrderHandle"),
    (lambda s: s.query_positions(b"rb2612"), TypeError, "must be a str"),
])
def test_bad_input_is_refused_with_a_clear_message(unstarted, call, error, text):
    with pytest.raises(error, match=text.replace("(", r"\(")):
        call(unstarted)


def test_numpy_integers_are_whole_numbers(unstarted):
    numpy = third_party("numpy")
    # Past the package's checks: only the library, not started, stops it.
    with pytest.raises(orvex.NotConnected):
        unstarted.buy_open("rb2612", numpy.float64(3500.0), numpy.int64(3))
    with pytest.raises(ValueError, match="volume must be a positive"):
        unstarted.buy_open("rb2612", 3500.0, numpy.float64(3.0))


def test_a_library_that_is_not_there_is_named(tmp_path):
    with pytest.raises(orvex.LibraryNotFound, match=str(tmp_path / "nothing.so")):
        orvex.Session(library=tmp_path / "nothing.so")


def record(cls, **fields):
    """A record of `cls` with the given fields (by their Python names) set."""
    raw = bytearray(cls.SIZE)
    layout = {orvex.records.snake_case(name): (offset, kind, width)
              for name, offset, kind, width in orvex._generated.RECORDS[cls.STRUCTURE][1]}
    for name, value in fields.items():
        offset, kind, width = layout[name]
        if kind == "text":
            data = value.encode("gbk")
            raw[offset:offset + len(data)] = data
        elif kind == "char":
            raw[offset] = ord(value.value if hasattr(value, "value") else value)
        else:
            struct.pack_into({"int32": "<i", "double": "<d", "int16": "<h"}[kind], raw, offset, value)
    return cls(bytes(raw))


def position(instrument, exchange, side, date, lots, frozen=0):
    held = {"short_frozen" if side is PosiDirection.LONG else "long_frozen": frozen}
    return record(orvex.records.InvestorPosition, instrument_id=instrument, exchange_id=exchange, posi_direction=side,
                  position_date=date, position=lots, **held)


LONG, SHORT, TODAY, OLDER = PosiDirection.LONG, PosiDirection.SHORT, PositionDate.TODAY, PositionDate.HISTORY
SELL, BUY, CLOSE, CLOSE_TODAY = Direction.SELL, Direction.BUY, OffsetFlag.CLOSE, OffsetFlag.CLOSE_TODAY


@pytest.mark.parametrize("positions, options, expected", [
    # SHFE and INE answer today's and older lots apart and take them apart: 平今 and 平昨.
    ([position("rb2610", "SHFE", LONG, TODAY, 1), position("rb2610", "SHFE", LONG, OLDER, 2)], {},
     [("rb2610", SELL, CLOSE, 2), ("rb2610", SELL, CLOSE_TODAY, 1)]),
    ([position("sc2610", "INE", SHORT, TODAY, 3)], {}, [("sc2610", BUY, CLOSE_TODAY, 3)]),
    # Elsewhere one record and one close, whatever its lots' days.
    ([position("m2609", "DCE", LONG, TODAY, 4)], {}, [("m2609", SELL, CLOSE, 4)]),
    # Lots held by resting closing orders are not closed again.
    ([position("rb2610", "SHFE", LONG, OLDER, 5, frozen=2)], {}, [("rb2610", SELL, CLOSE, 3)]),
    ([position("m2609", "DCE", SHORT, TODAY, 2, frozen=2)], {}, []),
    # Part of a position: older lots first, or today's when asked.
    ([position("rb2610", "SHFE", LONG, TODAY, 2), position("rb2610", "SHFE", LONG, OLDER, 2)], {"volume": 3},
     [("rb2610", SELL, CLOSE, 2), ("rb2610", SELL, CLOSE_TODAY, 1)]),
    ([position("rb2610", "SHFE", LONG, TODAY, 2), position("rb2610", "SHFE", LONG, OLDER, 2)],
     {"volume": 3, "today_first": True}, [("rb2610", SELL, CLOSE_TODAY, 2), ("rb2610", SELL, CLOSE, 1)]),
    # Both sides of one contract; or one side only.
    ([position("m2609", "DCE", LONG, TODAY, 1), position("m2609", "DCE", SHORT, TODAY, 2)], {},
     [("m2609", SELL, CLOSE, 1), ("m2609", BUY, CLOSE, 2)]),
    ([position("m2609", "DCE", LONG, TODAY, 1), position("m2609", "DCE", SHORT, TODAY, 2)], {"direction": SHORT},
     [("m2609", BUY, CLOSE, 2)]),
])
def test_closing_orders_follow_each_exchanges_rule(positions, options, expected):
    planned = orvex.plan_close(positions, **options)
    assert [(o.instrument_id, o.direction, o.offset, o.volume) for o in planned] == expected


def test_records_become_a_frame():
    pandas = third_party("pandas")
    rows = [position("rb2610", "SHFE", LONG, TODAY, 1), position("m2609", "DCE", SHORT, OLDER, 2)]
    frame = orvex.to_frame(rows, ["instrument_id", "posi_direction", "position"])
    assert frame.to_dict("records") == [{"instrument_id": "rb2610", "posi_direction": "2", "position": 1},
                                        {"instrument_id": "m2609", "posi_direction": "3", "position": 2}]
    assert list(orvex.to_frame(rows).columns) == list(orvex.records.InvestorPosition.FIELDS)
    assert orvex.to_frame([], ["position"]).empty and isinstance(orvex.to_frame([]), pandas.DataFrame)
    with pytest.raises(TypeError, match="one kind"):
        orvex.to_frame(rows + [record(orvex.records.Trade)])
