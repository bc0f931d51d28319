"""Sessions, orders, queries and events against a simulated front."""

import asyncio
import time

import pytest

import orvex
from orvex import ContingentCondition, Direction, OffsetFlag, OrderStatus, ParkedOrderStatus

from conftest import INVESTOR, PASSWORD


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


def events_until(session, done, timeout=10):
    seen = []
    for event in session.events(timeout=timeout):
        seen.append(event)
        if done(seen):
            return seen
    raise AssertionError(f"not all expected events came; got {seen}")


def test_a_fill_yields_order_and_trade_events_equal_to_the_queries(session, quote):
    key = session.buy_open(quote.instrument_id, quote.ask_price1, 2)

    def filled(seen):
        return (any(isinstance(e, orvex.TradeEvent) and e.trade.order_ref == key.order_ref for e in seen)
                and any(isinstance(e, orvex.OrderEvent) and key.matches(e.order)
                        and e.order.order_status is OrderStatus.ALL_TRADED for e in seen))
    seen = events_until(session, filled)
    returns = [e.order for e in seen if isinstance(e, orvex.OrderEvent) and key.matches(e.order)]
    trades = [e.trade for e in seen if isinstance(e, orvex.TradeEvent) and e.trade.order_ref == key.order_ref]

    queried = [o for o in session.query_orders(quote.instrument_id) if key.matches(o)]
    assert queried == [returns[-1]]  # the last return is the order as the front keeps it
    order = queried[0]
    assert (order.direction, order.comb_offset_flag, order.order_status) == (
        Direction.BUY, (OffsetFlag.OPEN,), OrderStatus.ALL_TRADED)
    assert (order.instrument_id, order.limit_price, order.volume_total_original, order.volume_traded) == (
        quote.instrument_id, quote.ask_price1, 2, 2)
    assert returns[0].order_status is OrderStatus.UNKNOWN and not returns[0].order_sys_id

    assert session.query_trades(quote.instrument_id) == trades
    assert {(t.order_sys_id, t.direction, t.offset_flag, t.price) for t in trades} == {
        (order.order_sys_id, Direction.BUY, OffsetFlag.OPEN, quote.ask_price1)}
    assert sum(t.volume for t in trades) == 2


def test_a_resting_order_is_cancelled_by_its_return_and_by_its_key(session, quote):
    below = quote.lower_limit_price
    first = session.buy_open(quote.instrument_id, below)
    second = session.buy_open(quote.instrument_id, below)
    resting = events_until(session, lambda seen: any(
        isinstance(e, orvex.OrderEvent) and first.matches(e.order) and e.order.order_sys_id for e in seen))
    session.cancel([e.order for e in resting if isinstance(e, orvex.OrderEvent) and e.order.order_sys_id][-1])
    session.cancel(second)
    cancelled = set()
    events_until(session, lambda seen: cancelled.update(
        e.order.order_ref for e in seen[-1:] if isinstance(e, orvex.OrderEvent)
        and e.order.order_status is OrderStatus.CANCELED) or cancelled == {first.order_ref, second.order_ref})
    assert session.query_positions(quote.instrument_id) == []


def test_parked_and_conditional_orders_wait_at_the_front(session, quote):
    parked = session.park_order(quote.instrument_id, Direction.BUY, OffsetFlag.OPEN, quote.lower_limit_price)
    listed = session.query_parked_orders(quote.instrument_id)
    assert [(p.parked_order_id, p.status) for p in listed] == [(parked.parked_order_id, ParkedOrderStatus.NOT_SEND)]
    session.remove_parked_order(parked.parked_order_id)
    assert [p.status for p in session.query_parked_orders(quote.instrument_id)] == [ParkedOrderStatus.DELETED]

    # A buy once the last price exceeds the day's upper limit less a tick: it waits untouched.
    key = session.conditional_order(quote.instrument_id, Direction.BUY, OffsetFlag.OPEN, quote.ask_price1, 1,
                                    ContingentCondition.LAST_PRICE_GREATER_THAN_STOP_PRICE,
                                    quote.upper_limit_price - 1)
    assert int(key.order_ref) > int(parked.order_ref)
    waiting = session.wait_for(lambda e: isinstance(e, orvex.OrderEvent) and key.matches(e.order)
                               and e.order.order_status is OrderStatus.NOT_TOUCHED).order
    assert (waiting.contingent_condition, waiting.stop_price) == (
        ContingentCondition.LAST_PRICE_GREATER_THAN_STOP_PRICE, quote.upper_limit_price - 1)
    session.cancel(key)
    session.wait_for(lambda e: isinstance(e, orvex.OrderEvent) and key.matches(e.order)
                     and e.order.order_status is OrderStatus.CANCELED)


def test_paced_queries_leave_the_asyncio_loop_free(session, quote):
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
        accounts = await session.aio.query_trading_account()
        positions = await session.aio.query_positions()
        key = await session.aio.buy_open(quote.instrument_id, quote.ask_price1)
        async for event in session:
            if isinstance(event, orvex.TradeEvent) and event.trade.order_ref == key.order_ref:
                break
        after = await session.aio.query_positions(quote.instrument_id)
        running = False
        await ticking
        return stalls, accounts, positions, after

    stalls, accounts, positions, after = asyncio.run(trade())
    assert accounts[0].account_id == INVESTOR and positions == []
    assert [(p.instrument_id, p.position) for p in after] == [(quote.instrument_id, 1)]
    # Each of the three queries sleeps 200 ms in the library; the loop never waited for one.
    assert len(stalls) > 20 and max(stalls) < 0.1


@pytest.mark.parametrize("auto_relogin", [True, False])
def test_a_cut_connection_yields_disconnected_then_reconnected(front, folder, auto_relogin):
    from conftest import open_session
    with open_session(front, folder, auto_relogin=auto_relogin) as session:
        quote = session.query_market_data(session.query_instruments(product="rb")[0].instrument_id)[0]
        for _ in session.events(timeout=0):  # what came before
            pass
        front.ctl("disconnect", "--investor", INVESTOR)
        order = []
        for event in session.events(timeout=15 if auto_relogin else 3):
            if isinstance(event, (orvex.Disconnected, orvex.Reconnected, orvex.LoggedIn)):
                order.append(type(event))
            if len(order) == 3:
                break
        if auto_relogin:
            assert order == [orvex.Disconnected, orvex.Reconnected, orvex.LoggedIn]
            key = session.buy_open(quote.instrument_id, quote.ask_price1)
            session.wait_for(lambda e: isinstance(e, orvex.TradeEvent) and e.trade.order_ref == key.order_ref)
        else:
            assert order == [orvex.Disconnected, orvex.Reconnected]
            assert not session.logged_in
            with pytest.raises(orvex.RequestError) as refused:
                session.buy_open(quote.instrument_id, quote.ask_price1)
            assert refused.value.result == -1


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


def test_every_block_handed_over_is_released_once(session, quote):
    blocks = session.blocks
    handed = blocks.handed
    for _ in range(3):
        session.query_market_data(quote.instrument_id)
    session.query_products()
    session.query_instruments()
    filled = session.buy_open(quote.instrument_id, quote.ask_price1)
    resting = session.buy_open(quote.instrument_id, quote.lower_limit_price)
    session.wait_for(lambda e: isinstance(e, orvex.TradeEvent) and e.trade.order_ref == filled.order_ref)
    session.cancel(resting)
    session.wait_for(lambda e: isinstance(e, orvex.OrderEvent) and resting.matches(e.order)
                     and e.order.order_status is OrderStatus.CANCELED)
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
