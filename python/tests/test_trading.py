"""Sessions, orders as handles, queries and events against a simulated front."""

import asyncio
import ctypes
import logging
import re
import threading
import time

import pytest

import orvex
from orvex import ContingentCondition, Direction, OffsetFlag, OrderStatus, ParkedOrderStatus

from conftest import INVESTOR, Front, open_session


@pytest.mark.parametrize("step, options, error_id, message", [
    ("login", {}, 3, "CTP:不合法的登录"),
    ("connect", {"auth_code": "0000000000000000"}, 63, "CTP:客户端认证失败"),
])
def test_a_refusal_raises_refused_with_the_front_message(front, folder, step, options, error_id, message):
    with orvex.Session(front=front.address, investor=INVESTOR, workdir=folder / "s", **options) as session:
        with pytest.raises(orvex.Refused) as refused:
            session.connect(timeout=10)
            session.login("not-the-password")
    assert (refused.value.error_id, refused.value.message) == (error_id, message)
    assert refused.value.code == (orvex.Notify.LOGIN if step == "login" else orvex.Notify.AUTHENTICATE)


def test_a_front_that_never_answers_times_out(folder):
    with orvex.Session(front="tcp://127.0.0.1:1", workdir=folder / "s") as session:
        with pytest.raises(TimeoutError, match="tcp://127.0.0.1:1"):
            session.connect(timeout=1)


def test_a_filled_handle_agrees_with_the_queries(session, quote):
    with session.subscribe((orvex.OrderEvent, orvex.TradeEvent)) as seen:
        handle = session.buy_open(quote.instrument_id, quote.ask_price1, 2).wait(10)
        events = list(seen.events(timeout=0.3))
    assert (handle.status, handle.traded_volume, handle.remaining, handle.average_price) == (
        OrderStatus.ALL_TRADED, 2, 0, quote.ask_price1)
    queried = [o for o in session.query_orders(quote.instrument_id) if handle.matches(o)]
    assert queried == [handle.order]  # the last return is the order as the front keeps it
    assert (handle.order.direction, handle.order.comb_offset_flag) == (Direction.BUY, (OffsetFlag.OPEN,))
    assert session.query_trades(quote.instrument_id) == handle.trades
    # The same returns reached the subscriber, live.
    returns = [e for e in events if isinstance(e, orvex.OrderEvent) and handle.matches(e.order)]
    assert returns[0].order.order_status is OrderStatus.UNKNOWN and not returns[0].order.order_sys_id
    assert [e.trade for e in events if isinstance(e, orvex.TradeEvent)] == handle.trades
    assert not any(e.replayed for e in events)


def test_a_refused_order_raises_its_refusal_and_tells_every_subscriber(session, quote):
    with session.subscribe(orvex.ErrorReport) as first, session.subscribe() as second:
        handle = session.buy_open(quote.instrument_id, quote.upper_limit_price + 100 * quote.pre_settlement_price)
        with pytest.raises(orvex.Refused) as refused:
            handle.wait(10)
        assert (refused.value.error_id, refused.value.message) == (9009, "CTP:报单价格超出涨跌停板")
        assert refused.value.order_ref == handle.order_ref.strip() and handle.refusal is refused.value
        assert handle.is_done and handle.remaining == 0
        for subscriber in (first, second):
            report = subscriber.wait_for(orvex.ErrorReport, timeout=5)
            assert (report.error_id, report.order_ref, report.replayed) == (9009, handle.order_ref.strip(), False)
            assert report.refused.instrument_id == quote.instrument_id


def test_a_resting_order_is_cancelled_by_its_handle_and_by_its_return(session, quote):
    below = quote.lower_limit_price
    first = session.buy_open(quote.instrument_id, below)
    second = session.buy_open(quote.instrument_id, below)
    deadline = time.monotonic() + 10
    while first.status is not OrderStatus.NO_TRADE_QUEUEING and time.monotonic() < deadline:
        time.sleep(0.01)
    session.cancel(first.order)
    second.cancel()
    assert [h.wait(10).status for h in (first, second)] == [OrderStatus.CANCELED] * 2
    assert (first.traded_volume, first.remaining, first.average_price) == (0, 0, None)
    assert session.query_positions(quote.instrument_id) == []


def test_a_refused_cancel_is_kept_in_the_handle(session, quote):
    filled = session.buy_open(quote.instrument_id, quote.ask_price1).wait(10)
    with session.subscribe(orvex.ErrorReport) as reports:
        session.cancel(filled)  # filled already: the front refuses
        report = reports.wait_for(lambda e: e.code == orvex.Notify.ORDER_ACTION, timeout=10)
    assert (report.error_id, report.refused.order_sys_id) == (26, filled.order_sys_id)
    assert filled.cancel_refusal is not None and filled.cancel_refusal.error_id == 26
    assert filled.status is OrderStatus.ALL_TRADED


def test_parked_and_conditional_orders_wait_at_the_front(session, quote):
    parked = session.park_order(quote.instrument_id, Direction.BUY, OffsetFlag.OPEN, quote.lower_limit_price)
    listed = session.query_parked_orders(quote.instrument_id)
    assert [(p.parked_order_id, p.status) for p in listed] == [(parked.parked_order_id, ParkedOrderStatus.NOT_SEND)]
    session.remove_parked_order(parked.parked_order_id)
    assert [p.status for p in session.query_parked_orders(quote.instrument_id)] == [ParkedOrderStatus.DELETED]

    # A buy once the last price exceeds the day's upper limit less a tick: it waits untouched.
    handle = session.conditional_order(quote.instrument_id, Direction.BUY, OffsetFlag.OPEN, quote.ask_price1, 1,
                                       ContingentCondition.LAST_PRICE_GREATER_THAN_STOP_PRICE,
                                       quote.upper_limit_price - 1)
    assert int(handle.order_ref) > int(parked.order_ref)
    deadline = time.monotonic() + 10
    while handle.status is not OrderStatus.NOT_TOUCHED and time.monotonic() < deadline:
        time.sleep(0.01)
    assert (handle.order.contingent_condition, handle.order.stop_price) == (
        ContingentCondition.LAST_PRICE_GREATER_THAN_STOP_PRICE, quote.upper_limit_price - 1)
    handle.cancel()
    assert handle.wait(10).status is OrderStatus.CANCELED


def test_the_asyncio_loop_stays_free_and_requests_do_not_queue_behind_a_wait(session, quote):
    async def trade():
        loop = asyncio.get_running_loop()
        stalls = []
        running = True

        async def ticker():
            while running:
                before = loop.time()
                await asyncio.sleep(0.005)
                stalls.append(loop.time() - before - 0.005)
        ticking = asyncio.create_task(ticker())
        # A wait for an event that never comes holds up nothing else.
        waiting = asyncio.create_task(session.aio.wait_for(orvex.LoggedOut, timeout=None))
        started = loop.time()
        accounts = await session.aio.query_trading_account()
        handle = await session.aio.buy_open(quote.instrument_id, quote.ask_price1)
        await handle.done(10)
        after = await session.aio.query_positions(quote.instrument_id)
        took = loop.time() - started
        waiting.cancel()
        with pytest.raises(asyncio.CancelledError):
            await waiting
        running = False
        await ticking
        return stalls, accounts, after, took

    stalls, accounts, after, took = asyncio.run(trade())
    assert accounts[0].account_id == INVESTOR
    assert [(p.instrument_id, p.position) for p in after] == [(quote.instrument_id, 1)]
    # Two queries sleep 200 ms each in the library; the loop never waited for one.
    assert len(stalls) > 20 and max(stalls) < 0.1 and took < 5


@pytest.mark.parametrize("awaited", ["wait_for", "connect"])
def test_a_cancelled_await_ends_at_once(folder, front, awaited):
    """Ctrl-C in asyncio.run cancels the main task: whatever it awaited gives up at once."""
    address = "tcp://127.0.0.1:1" if awaited == "connect" else front.address
    with orvex.Session(front=address, investor=INVESTOR, workdir=folder / "s") as session:
        if awaited == "wait_for":
            session.connect()

        async def main():
            call = (session.aio.wait_for(orvex.LoggedOut, timeout=None) if awaited == "wait_for"
                    else session.aio.connect(timeout=None))
            task = asyncio.create_task(call)
            await asyncio.sleep(0.2)
            started = time.monotonic()
            task.cancel()
            with pytest.raises(asyncio.CancelledError):
                await task
            return time.monotonic() - started
        assert asyncio.run(main()) < 2.0  # the wait gives up, however long it had to run
    # No thread of the call is left waiting for the answer that never came.
    from orvex._waiting import _POOL
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline and len(_POOL._idle) < len(_aio_threads()):
        time.sleep(0.01)
    assert len(_POOL._idle) == len(_aio_threads())


def _aio_threads():
    return [t for t in threading.enumerate() if t.name == "orvex-aio"]


@pytest.mark.parametrize("auto_relogin", [True, False])
def test_a_cut_connection_yields_disconnected_then_reconnected(front, folder, auto_relogin):
    with open_session(front, folder, auto_relogin=auto_relogin) as session:
        quote = session.query_market_data(session.query_instruments(product="rb")[0].instrument_id)[0]
        with session.subscribe((orvex.Disconnected, orvex.Reconnected, orvex.LoggedIn, orvex.CaughtUp)) as link:
            front.ctl("disconnect", "--investor", INVESTOR)
            order = [type(e) for e in link.events(timeout=15 if auto_relogin else 3)][:4]
        if auto_relogin:
            assert order == [orvex.Disconnected, orvex.Reconnected, orvex.LoggedIn, orvex.CaughtUp]
            assert session.buy_open(quote.instrument_id, quote.ask_price1).wait(10).traded_volume == 1
        else:
            assert order == [orvex.Disconnected, orvex.Reconnected]
            assert not session.logged_in
            with pytest.raises(orvex.NotConnected) as refused:
                session.buy_open(quote.instrument_id, quote.ask_price1)
            assert refused.value.result == -1 and isinstance(refused.value, orvex.RequestError)


def test_orders_are_paced_at_the_fronts_rate(folder):
    front = Front(folder, "--client-rate", "20")
    try:
        with open_session(front, folder) as session:
            instrument = session.query_instruments(product="rb")[0].instrument_id
            quote = session.query_market_data(instrument)[0]
            started = time.monotonic()
            handles = [session.buy_open(instrument, quote.lower_limit_price) for _ in range(50)]
            took = time.monotonic() - started
            assert len({h.order_ref for h in handles}) == 50 and took > 1.0
            session.pace = False
            with pytest.raises(orvex.RateLimited):
                for _ in range(50):
                    session.buy_open(instrument, quote.lower_limit_price)
    finally:
        front.stop()


def test_close_races_no_request(front, folder):
    """A request in another thread when close() comes ends with SessionClosed, never anything else."""
    session = open_session(front, folder)
    failures = []

    def query():
        try:
            while True:
                session.query_positions()
        except orvex.SessionClosed:
            pass
        except BaseException as error:  # what close() must never cause
            failures.append(error)
    worker = threading.Thread(target=query)
    worker.start()
    time.sleep(0.5)
    session.close()
    worker.join(10)
    assert not worker.is_alive() and failures == []


def test_closing_positions_splits_today_and_yesterday_on_shfe(front, folder):
    with open_session(front, folder, auto_relogin=True) as session:
        rb = session.query_instruments(product="rb")[0]
        quote = session.query_market_data(rb.instrument_id)[0]
        session.buy_open(rb.instrument_id, quote.ask_price1, 2).wait(10)
        with session.subscribe(orvex.CaughtUp) as relogin:
            front.ctl("settle")  # a new trading day: the two lots are yesterday's now
            relogin.wait_for(orvex.CaughtUp, timeout=30)
        session.confirm_settlement()
        quote = session.query_market_data(rb.instrument_id)[0]
        session.buy_open(rb.instrument_id, quote.ask_price1, 1).wait(10)
        handles = session.close_position(rb.instrument_id)
        assert sorted((h.offset, h.volume) for h in handles) == [(OffsetFlag.CLOSE, 2), (OffsetFlag.CLOSE_TODAY, 1)]
        assert [h.wait(10).status for h in handles] == [OrderStatus.ALL_TRADED] * 2
        assert [p.position for p in session.query_positions(rb.instrument_id)] in ([], [0], [0, 0])


def test_chinese_text_comes_back_decoded(session):
    names = {i.instrument_id: i.instrument_name for i in session.query_instruments(product="rb")}
    assert names and all(name.startswith("螺纹钢") for name in names.values())
    statement = session.confirm_settlement()
    assert "交易结算单" in statement.text and "模拟客户" in statement.text
    # The library's statement file (under the login's day) holds the same text, in its own lines.
    stored = session.settlement_text(session.trading_day)
    assert "".join(statement.text.split()) in "".join(stored.split())
    with pytest.raises(orvex.Refused) as refused:
        session.change_password("wrong-old-pass1", "new-pass-2026")
    assert refused.value.message == "CTP:原口令不匹配"


def test_answers_are_returned_not_queued(session, quote):
    with session.subscribe() as everything:
        for _ in range(3):
            session.query_market_data(quote.instrument_id)
        session.query_instruments(product="rb")
        assert [e for e in everything.events(timeout=0.3) if isinstance(e, orvex.RecordEvent)] == []


def test_the_librarys_lines_go_to_logging_decoded_and_nothing_to_standard_output(session, caplog, capfd):
    capfd.readouterr()
    with caplog.at_level(logging.INFO, logger="orvex.library"):
        session.query_products()  # unfiltered: the library rewrites its product and instrument files
        session.query_instruments()
        assert session.settlement_text("20000103") is None
    written = capfd.readouterr()
    assert (written.out, written.err) == ("", "")
    logged = [(r.levelname, r.getMessage()) for r in caplog.records if r.name == "orvex.library"]
    patterns = [("INFO", r"\[品种文件\] 处理完成：替换 \d+ 条，新增 \d+ 条，总计 \d+ 条"),
                ("INFO", r"\[合约文件\] 覆盖写入完成：总计写入 \d+ 条合约信息"),
                ("WARNING", r"\[结算文件\] 文件不存在：.*DSS_20000103\.dat")]
    assert len(logged) == len(patterns), logged
    for (level, message), (want_level, pattern) in zip(logged, patterns):
        assert level == want_level and re.fullmatch(pattern, message), (level, message)


def test_the_librarys_messages_go_to_logging(folder, caplog, capfd):
    with orvex.Session(workdir=folder / "s") as session:
        session._start()
        capfd.readouterr()
        with caplog.at_level(logging.WARNING, logger="orvex.library"):
            # Initialized again without a callback: the library's message box says so.
            session._call("INITIALIZE", str(folder / "s" / "flow").encode() + b"/", str(folder / "s").encode(),
                          orvex._library.CALLBACK(), 0, 0, 0)
        written = capfd.readouterr()
    assert (written.out, written.err) == ("", "")
    assert [r.getMessage() for r in caplog.records if r.name == "orvex.library"] == [
        "[提示：] 请正确设置ORVEX应用实例的回调函数！"]


def interpreter_thread_states():
    """The addresses of the interpreter's thread states."""
    api = ctypes.pythonapi
    api.PyInterpreterState_Get.restype = ctypes.c_void_p
    api.PyInterpreterState_ThreadHead.restype = ctypes.c_void_p
    api.PyInterpreterState_ThreadHead.argtypes = [ctypes.c_void_p]
    api.PyThreadState_Next.restype = ctypes.c_void_p
    api.PyThreadState_Next.argtypes = [ctypes.c_void_p]
    found, state = set(), api.PyInterpreterState_ThreadHead(api.PyInterpreterState_Get())
    while state:
        found.add(state)
        state = api.PyThreadState_Next(state)
    return found


def test_the_sdk_threads_state_is_kept_for_the_session_and_freed_at_close(front, folder):
    with open_session(front, folder) as session:
        kept = {state for state in session._thread_states._kept.values() if state}
        assert kept and kept <= interpreter_thread_states()
        session.query_investor()  # notifications still come on it
    assert not kept & interpreter_thread_states()


def test_every_block_handed_over_is_released_once(session, quote):
    blocks = session.blocks
    handed = blocks.handed
    for _ in range(3):
        session.query_market_data(quote.instrument_id)
    session.query_products()
    session.query_instruments()
    filled = session.buy_open(quote.instrument_id, quote.ask_price1)
    resting = session.buy_open(quote.instrument_id, quote.lower_limit_price)
    filled.wait(10)
    resting.cancel()
    resting.wait(10)
    # The library appends to its record files after the host has heard of the return.
    deadline = time.monotonic() + 5
    while not session.cached_orders(session.trading_day) and time.monotonic() < deadline:
        time.sleep(0.05)
    looked_up = [session.cached_products(), session.cached_instruments(product="rb"),
                 session.cached_orders(session.trading_day), session.cached_trades(session.trading_day)]
    assert [len(found) > 0 for found in looked_up] == [True] * 4
    assert looked_up[2][0].order_ref == resting.order_ref and looked_up[3][0].order_ref == filled.order_ref
    assert session.settlement_text(session.trading_day)
    assert session.settlement_text("19990101") is None
    # Three quotes, the four lookups and the one that found the order file, one statement.
    assert blocks.handed - handed == 3 + 5 + 1
    assert (blocks.released, blocks.outstanding) == (blocks.handed, 0)
