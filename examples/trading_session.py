#!/usr/bin/env python3
"""A whole trading session through liborvex_ctp.so, from Python with ctypes only.

Loads the library, drives the service object's operation table by slot number and prints every
notification as it comes (text mode): connect, log in, confirm the settlement statement, query
the account and the positions, place a limit order that fills and one that rests, cancel the
resting one, log out.

    python3 examples/trading_session.py --library build/bin/liborvex_ctp.so \
        --front tcp://127.0.0.1:10130 --password orvex-sim-2026
"""
import argparse
import ctypes
import os
import queue
import sys
import tempfile
import threading
import time

# Slot numbers of the operation table (trader/orvex_ctp.h).
SLOT_INITIALIZE = 2
SLOT_CONNECT = 3
SLOT_REQ_USER_LOGIN = 4
SLOT_REQ_QRY_SETTLEMENT_INFO_CONFIRM = 5
SLOT_REQ_QRY_SETTLEMENT_INFO = 6
SLOT_REQ_SETTLEMENT_INFO_CONFIRM = 7
SLOT_REQ_USER_LOGOUT = 8
SLOT_REQ_QRY_TRADING_ACCOUNT = 11
SLOT_REQ_QRY_INVESTOR_POSITION = 12
SLOT_REQ_ORDER_INSERT = 32
SLOT_REQ_ORDER_ACTION = 33
SLOT_REQ_QRY_INSTRUMENT = 41
SLOT_REQ_QRY_DEPTH_MARKET_DATA = 42
SLOT_GET_API_VERSION = 54
SLOT_GET_LIBRARY_VERSION = 55

NOTIFY_STATUS = 97100
NOTIFY_FRONT_READY = 97101
NOTIFY_LOGIN = 97103
NOTIFY_SETTLEMENT_INFO = 97104
NOTIFY_SETTLEMENT_CONFIRM = 97105
NOTIFY_LOGOUT = 97109
NOTIFY_QRY_SETTLEMENT_CONFIRM = 97111
NOTIFY_QRY_TRADING_ACCOUNT = 97203
NOTIFY_QRY_POSITION = 97204
NOTIFY_QRY_INSTRUMENT = 97303
NOTIFY_QRY_DEPTH_MARKET_DATA = 97304
NOTIFY_ORDER_INSERT = 97802
NOTIFY_RTN_ORDER = 97810
NOTIFY_RTN_TRADE = 97811

Callback = ctypes.CFUNCTYPE(None, ctypes.c_int32, ctypes.c_int32, ctypes.c_ssize_t, ctypes.c_void_p)

c_char_p = ctypes.c_char_p
c_int32 = ctypes.c_int32
c_double = ctypes.c_double
c_uint8 = ctypes.c_uint8
c_void_p = ctypes.c_void_p

# Signatures of the slots used here (after the object pointer).
SIGNATURES = {
    SLOT_INITIALIZE: (c_int32, [c_char_p, c_char_p, Callback, c_uint8, c_uint8, c_uint8]),
    SLOT_CONNECT: (c_int32, [c_char_p] * 5),
    SLOT_REQ_USER_LOGIN: (c_int32, [c_char_p]),
    SLOT_REQ_QRY_SETTLEMENT_INFO_CONFIRM: (c_int32, []),
    SLOT_REQ_QRY_SETTLEMENT_INFO: (c_int32, []),
    SLOT_REQ_SETTLEMENT_INFO_CONFIRM: (c_int32, [c_int32]),
    SLOT_REQ_USER_LOGOUT: (c_int32, []),
    SLOT_REQ_QRY_TRADING_ACCOUNT: (c_int32, []),
    SLOT_REQ_QRY_INVESTOR_POSITION: (c_int32, [c_char_p]),
    SLOT_REQ_ORDER_INSERT: (c_int32, [c_char_p, c_char_p, c_char_p, c_char_p, c_int32, c_double, c_int32,
                                      c_int32, c_int32, c_int32, c_int32, c_double]),
    SLOT_REQ_ORDER_ACTION: (c_int32, [c_char_p, c_char_p, c_int32]),
    SLOT_REQ_QRY_INSTRUMENT: (c_int32, [c_char_p, c_char_p, c_char_p]),
    SLOT_REQ_QRY_DEPTH_MARKET_DATA: (c_int32, [c_char_p]),
    SLOT_GET_API_VERSION: (c_char_p, []),
    SLOT_GET_LIBRARY_VERSION: (c_char_p, []),
}


class Library:
    """The service object and its operation table."""

    def __init__(self, path):
        self.dll = ctypes.CDLL(path)
        self.dll.CreateTuObject.restype = c_void_p
        self.dll.DeleteTuObject.argtypes = [c_void_p]
        self.obj = self.dll.CreateTuObject()
        table = ctypes.cast(ctypes.c_void_p.from_address(self.obj).value, ctypes.POINTER(ctypes.c_void_p))
        self.slots = {}
        for slot, (restype, argtypes) in SIGNATURES.items():
            self.slots[slot] = ctypes.CFUNCTYPE(restype, c_void_p, *argtypes)(table[slot])

    def call(self, slot, *args):
        return self.slots[slot](self.obj, *args)

    def close(self):
        self.dll.DeleteTuObject(self.obj)


_output = threading.Lock()


def say(*parts):
    # One line, whole: the CTP thread and the main thread print alike, and print() writes the
    # text and its line end apart, so another thread's line could land between them.
    line = " ".join(str(p) for p in parts) + "\n"
    with _output:
        sys.stdout.write(line)
        sys.stdout.flush()


def gbk(data):
    return ctypes.string_at(data).decode("gbk", errors="replace") if data else ""


class Session:
    def __init__(self, lib):
        self.lib = lib
        self.events = queue.Queue()
        self.callback = Callback(self.on_notification)  # kept alive for the library's use

    def on_notification(self, code, is_last, info, data):
        # Runs on the CTP thread: copy what is needed, print, hand over to the main thread.
        text = gbk(data)
        tag = gbk(info) if code == NOTIFY_STATUS and info else ""
        say(f"[{code}] {tag + ' ' if tag else ''}{text}")
        self.events.put((code, is_last, info, text))

    def wait(self, codes, timeout=10.0, last=False, accept=lambda text: True):
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            try:
                code, is_last, info, text = self.events.get(timeout=remaining)
            except queue.Empty:
                return None
            if code in codes and (not last or is_last) and accept(text):
                return code, is_last, info, text


def fields(text):
    return text.split("\t")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", default="./liborvex_ctp.so")
    parser.add_argument("--front", default="tcp://127.0.0.1:10130")
    parser.add_argument("--broker", default="9999")
    parser.add_argument("--investor", default="100001")
    parser.add_argument("--password", default=os.environ.get("ORVEX_SIM_PASSWORD", "orvex-sim-2026"))
    parser.add_argument("--product", default="rb", help="trade the first listed contract of this product")
    parser.add_argument("--instrument", default=None, help="trade this contract instead")
    parser.add_argument("--exchange", default="SHFE")
    parser.add_argument("--workdir", default=None, help="folder for the flow and data files")
    args = parser.parse_args()

    workdir = args.workdir or tempfile.mkdtemp(prefix="orvex-example-")
    os.makedirs(workdir, exist_ok=True)  # the SDK creates the flow folder itself, not its parents
    lib = Library(args.library)
    session = Session(lib)
    say("library", lib.call(SLOT_GET_LIBRARY_VERSION).decode(), "sdk", lib.call(SLOT_GET_API_VERSION).decode())

    def step(name, result):
        say(f"-> {name}: {result}")
        if result != 0:
            raise SystemExit(f"{name} failed with {result}")

    try:
        init = lib.call(SLOT_INITIALIZE, os.path.join(workdir, "flow").encode(), os.path.join(workdir, "data").encode(),
                        session.callback, 1, 1, 1)
        if init in (-1, -2):
            raise SystemExit(f"Initialize failed with {init}")
        step("Connect", lib.call(SLOT_CONNECT, args.front.encode(), None, None, args.broker.encode(),
                                 args.investor.encode()))
        if not session.wait({NOTIFY_FRONT_READY}, timeout=30):
            raise SystemExit("the front did not become ready")
        step("ReqUserLogin", lib.call(SLOT_REQ_USER_LOGIN, args.password.encode()))
        if not session.wait({NOTIFY_LOGIN}):
            raise SystemExit("no login answer")

        step("ReqQrySettlementInfoConfirm", lib.call(SLOT_REQ_QRY_SETTLEMENT_INFO_CONFIRM))
        confirmed = session.wait({NOTIFY_QRY_SETTLEMENT_CONFIRM}, timeout=3)
        if not confirmed:
            step("ReqQrySettlementInfo", lib.call(SLOT_REQ_QRY_SETTLEMENT_INFO))
            piece = session.wait({NOTIFY_SETTLEMENT_INFO}, last=True, timeout=15)
            settlement_id = int(fields(piece[3])[1]) if piece else 0
            step("ReqSettlementInfoConfirm", lib.call(SLOT_REQ_SETTLEMENT_INFO_CONFIRM, settlement_id))
            session.wait({NOTIFY_SETTLEMENT_CONFIRM})

        step("ReqQryTradingAccount", lib.call(SLOT_REQ_QRY_TRADING_ACCOUNT))
        session.wait({NOTIFY_QRY_TRADING_ACCOUNT}, last=True)
        step("ReqQryInvestorPosition", lib.call(SLOT_REQ_QRY_INVESTOR_POSITION, None))
        session.wait({NOTIFY_QRY_POSITION}, last=True, timeout=3)

        if args.instrument is None:
            step("ReqQryInstrument", lib.call(SLOT_REQ_QRY_INSTRUMENT, None, args.product.encode(), None))
            first = session.wait({NOTIFY_QRY_INSTRUMENT})
            if not first:
                raise SystemExit(f"no contract of product {args.product}")
            args.instrument = fields(first[3])[0]
            session.wait({NOTIFY_QRY_INSTRUMENT}, last=True)
        step("ReqQryDepthMarketData", lib.call(SLOT_REQ_QRY_DEPTH_MARKET_DATA, args.instrument.encode()))
        quote = session.wait({NOTIFY_QRY_DEPTH_MARKET_DATA}, last=True)
        if quote:
            q = fields(quote[3])
            bid, ask = float(q[8]), float(q[10])
            lower = float(q[21])
            # A buy at the ask fills; a buy at the lower limit rests.
            step("ReqOrderInsert (fills)", lib.call(SLOT_REQ_ORDER_INSERT, args.instrument.encode(),
                                                    args.exchange.encode(), b"1001", None, ord("0"), ask, 1,
                                                    ord("0"), 1, ord("2"), ord("1"), 0.0))
            session.wait({NOTIFY_RTN_TRADE, NOTIFY_ORDER_INSERT}, timeout=5)
            step("ReqOrderInsert (rests)", lib.call(SLOT_REQ_ORDER_INSERT, args.instrument.encode(),
                                                    args.exchange.encode(), b"1002", None, ord("0"),
                                                    max(lower, bid - 50 * (ask - bid or 1)), 1, ord("0"), 1,
                                                    ord("2"), ord("1"), 0.0))
            queued = session.wait({NOTIFY_RTN_ORDER, NOTIFY_ORDER_INSERT}, timeout=5,
                                  accept=lambda t: len(fields(t)) < 40 or fields(t)[38] == str(ord("3")))
            if queued and queued[0] == NOTIFY_RTN_ORDER:
                order = fields(queued[3])
                step("ReqOrderAction", lib.call(SLOT_REQ_ORDER_ACTION, order[2].encode(), order[16].encode(), 0))
                session.wait({NOTIFY_RTN_ORDER}, timeout=5, accept=lambda t: fields(t)[38] == str(ord("5")))

        step("ReqUserLogout", lib.call(SLOT_REQ_USER_LOGOUT))
        session.wait({NOTIFY_LOGOUT})
    finally:
        lib.close()
    say("session done")


if __name__ == "__main__":
    sys.exit(main())
