"""The session's thread fed notifications as the library sends them, without a front: replay
marks, refusals tied to their orders, handles that count each trade once, subscribers."""

import asyncio
import threading
import time

import pytest

import orvex
from orvex import Direction, Notify, OffsetFlag, OrderStatus
from orvex.records import InputOrder, Order, RspUserLogin, Trade

from test_tables_and_input import record


class Feed:
    """A session handed what the test puts, as the library's callback hands it its copies."""

    def __init__(self, folder, **options):
        self.session = orvex.Session(workdir=folder / "s", **options)
        self.session._pump_thread = threading.Thread(target=self.session._timers, daemon=True)
        self.session._pump_thread.start()

    def put(self, code, payload=b"", info=1, tag=None):
        data = payload.raw if isinstance(payload, orvex.Record) else payload.encode("gbk") if isinstance(
            payload, str) else payload
        self.session._take((int(code), 1, info, data, tag))

    def login(self, session_id=7, max_ref="10"):
        self.put(Notify.LOGIN, record(RspUserLogin, front_id=1, session_id=session_id, trading_day="20260309",
                                      max_order_ref=max_ref))

    def close(self):
        self.session.close()


@pytest.fixture
def feed(folder):
    fed = Feed(folder, caught_up_quiet=0.3)
    yield fed
    fed.close()


def order(ref, status, session_id=7, sys_id="", traded=0, volume=2):
    return record(Order, order_ref=ref, front_id=1, session_id=session_id, exchange_id="SHFE", order_sys_id=sys_id,
                  order_status=status, instrument_id="rb2610", volume_traded=traded, volume_total_original=volume,
                  trading_day="20260309")


def trade(trade_id, sys_id, lots=1, price=3500.0):
    return record(Trade, trade_id=trade_id, order_sys_id=sys_id, exchange_id="SHFE", direction=Direction.BUY,
                  volume=lots, price=price, trading_day="20260309", instrument_id="rb2610")


def handle(session, ref, session_id=7, lots=2, price=3500.0):
    placed = orvex.OrderHandle(session, "rb2610", "SHFE", f"{ref:>12}", 1, session_id, Direction.BUY, OffsetFlag.OPEN,
                               price, lots)
    session._orders.add(placed)
    return placed


def test_the_replay_is_marked_until_caught_up_and_trades_seen_before_are_known(feed, folder):
    with feed.session.subscribe((orvex.TradeEvent, orvex.OrderEvent, orvex.CaughtUp)) as seen:
        feed.login()
        feed.put(Notify.RTN_ORDER, order("1", OrderStatus.ALL_TRADED, sys_id="5", traded=1))
        feed.put(Notify.RTN_TRADE, trade("T1", "5"))
        feed.put(Notify.CAUGHT_UP, "私有流回放完毕", info=1)
        feed.put(Notify.RTN_TRADE, trade("T2", "5"))
        feed.put(Notify.RTN_TRADE, trade("T1", "5"))  # sent again
        events = [seen.get(5) for _ in range(5)]
    assert [(type(e).__name__, getattr(e, "replayed", None), getattr(e, "seen_before", None)) for e in events] == [
        ("OrderEvent", True, None), ("TradeEvent", True, False), ("CaughtUp", None, None),
        ("TradeEvent", False, False), ("TradeEvent", False, True)]
    assert feed.session.caught_up and feed.session.wait_caught_up(0)
    # Another process on the same workdir knows them too.
    feed.close()
    other = Feed(folder)
    try:
        with other.session.subscribe(orvex.TradeEvent) as seen:
            other.login()
            other.put(Notify.RTN_TRADE, trade("T2", "5"))
            other.put(Notify.RTN_TRADE, trade("T3", "5"))
            assert [seen.get(5).seen_before for _ in range(2)] == [True, False]
    finally:
        other.close()


def test_without_the_sdks_mark_the_replay_ends_when_the_flow_goes_quiet(folder):
    feed = Feed(folder, caught_up_quiet=1.0)
    with feed.session.subscribe((orvex.TradeEvent, orvex.CaughtUp)) as seen:
        feed.login()
        feed.put(Notify.CAUGHT_UP, "无法判断回放结束", info=0)  # the vendor's SDK: the library cannot tell
        for n in range(4):
            feed.put(Notify.RTN_TRADE, trade(f"T{n}", "5"))
            last = time.monotonic()
            time.sleep(0.1)  # returns keep coming: still the replay
        assert [seen.get(5).replayed for _ in range(4)] == [True] * 4
        caught_up = seen.get(5)
        assert isinstance(caught_up, orvex.CaughtUp) and not caught_up.exact
        assert time.monotonic() - last >= 1.0 - 0.02, "only once the flow was quiet for caught_up_quiet"
        feed.put(Notify.RTN_TRADE, trade("T9", "5"))
        assert seen.get(5).replayed is False
    feed.close()


def test_a_refusal_is_tied_to_its_order_by_reference_and_terms(feed):
    feed.login()
    mine = handle(feed.session, 11)
    other = handle(feed.session, 12)
    with feed.session.subscribe(orvex.ErrorReport) as reports:
        for ref, price in ((11, 3500.0), (12, 3999.0)):  # the second names 12 with other terms
            feed.put(Notify.ORDER_INSERT_ERROR, "报单录入错误通知错误：31 原因：CTP:资金不足", info=0)
            feed.put(Notify.REFUSED_ORDER, record(InputOrder, order_ref=f"{ref:>12}", instrument_id="rb2610",
                                                  direction=Direction.BUY, volume_total_original=2, limit_price=price),
                     info=31)
        first, second = reports.get(5), reports.get(5)
    assert (first.error_id, first.message, first.order_ref, first.refused.limit_price) == (
        31, "CTP:资金不足", "11", 3500.0)
    assert second.order_ref == "12"
    with pytest.raises(orvex.Refused) as refused:
        mine.wait(1)
    assert (refused.value.error_id, refused.value.order_ref) == (31, "11")
    assert not other.is_done and other.refusal is None


def test_a_handle_counts_each_trade_once_and_an_unheard_order_is_lost(feed):
    feed.login(session_id=7)
    filled = handle(feed.session, 11, lots=3)
    unheard = handle(feed.session, 12)
    feed.put(Notify.RTN_ORDER, order(f"{11:>12}", OrderStatus.NO_TRADE_QUEUEING, sys_id="  77", volume=3))
    for trade_id, lots, price in (("T1", 1, 3500.0), ("T2", 2, 3501.0), ("T1", 1, 3500.0)):
        feed.put(Notify.RTN_TRADE, trade(trade_id, "  77", lots, price))
    feed.put(Notify.RTN_ORDER, order(f"{11:>12}", OrderStatus.ALL_TRADED, sys_id="  77", traded=3, volume=3))
    assert filled.wait(5) is filled
    assert (filled.traded_volume, filled.remaining, [t.trade_id for t in filled.trades]) == (3, 0, ["T1", "T2"])
    assert filled.average_price == pytest.approx((3500.0 + 2 * 3501.0) / 3)
    # A new login whose whole replay never names order 12: the front never had it.
    feed.login(session_id=8)
    feed.put(Notify.CAUGHT_UP, "私有流回放完毕", info=1)
    with pytest.raises(orvex.OrderLost):
        unheard.wait(5)


def test_subscribers_each_get_every_event_and_a_full_queue_says_so(feed):
    fast = feed.session.subscribe()
    small = feed.session.subscribe(orvex.Status, maxsize=2)
    latest = feed.session.subscribe(orvex.Status, maxsize=2, overflow="drop_oldest")
    for n in range(4):
        feed.put(Notify.STATUS, f"note {n}", info=0, tag=b"t")
    assert [fast.get(5).message for _ in range(4)] == ["note 0", "note 1", "note 2", "note 3"]
    assert [small.get(5).message for _ in range(2)] == ["note 0", "note 1"]
    with pytest.raises(orvex.Overflow) as overflow:
        small.get(1)
    assert overflow.value.dropped == 2
    assert [latest.get(5).message for _ in range(2)] == ["note 2", "note 3"]
    for subscriber in (fast, small, latest):
        subscriber.close()


def test_waiting_for_an_event_takes_it_from_nobody(feed):
    with feed.session.subscribe(orvex.Status) as reader:
        found = []
        waiter = threading.Thread(target=lambda: found.append(
            feed.session.wait_for(lambda e: isinstance(e, orvex.Status) and e.message == "b", timeout=5)))
        waiter.start()
        time.sleep(0.1)
        for text in ("a", "b", "c"):
            feed.put(Notify.STATUS, text, info=0, tag=b"t")
        waiter.join(5)
        assert [e.message for e in found] == ["b"]
        assert [reader.get(5).message for _ in range(3)] == ["a", "b", "c"]


def test_a_cancelled_async_reader_leaves_at_once(feed):
    async def main():
        with feed.session.subscribe() as subscription:
            task = asyncio.create_task(subscription.wait_for_async(orvex.LoggedOut, timeout=None))
            await asyncio.sleep(0.05)
            task.cancel()
            with pytest.raises(asyncio.CancelledError):
                await task
            feed.put(Notify.STATUS, "after", info=0, tag=b"t")
            return (await subscription.get_async(5)).message
    assert asyncio.run(main()) == "after"


def test_a_replay_cut_short_ends_the_wait_for_it(feed):
    feed.login()
    waiting = []
    waiter = threading.Thread(target=lambda: waiting.append(_outcome(feed.session.wait_caught_up)))
    waiter.start()
    time.sleep(0.05)
    feed.put(Notify.STATUS, "CTP连接已断开!", info=0, tag="CTP连接".encode("gbk"))  # no login follows
    waiter.join(5)
    assert waiting == [orvex.NotConnected]


def _outcome(call):
    try:
        return call()
    except Exception as error:
        return type(error)


def test_a_thread_python_started_keeps_its_own_state_when_the_kept_ones_are_freed():
    states = orvex._library.ThreadStates()
    kept, go, done = threading.Event(), threading.Event(), []

    def python_thread():
        states.keep()  # as if the library called back on it
        kept.set()
        go.wait(10)
        done.append(sum(range(1000)))  # still runs on its state

    thread = threading.Thread(target=python_thread)
    thread.start()
    assert kept.wait(10)
    states.drop()
    go.set()
    thread.join(10)
    assert done == [499500]
