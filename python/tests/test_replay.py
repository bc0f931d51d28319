"""A strategy on handles across an earlier process's day, a kill -9 of the front and an automatic
relogin: it counts exactly its own fills, and what the front replays is marked so."""

import subprocess
import sys
import textwrap
import time

import orvex
from orvex import OrderStatus

from conftest import INVESTOR, PASSWORD, REPO

# An earlier process of the host on the same workdir: one fill and one refused order.
EARLIER = textwrap.dedent("""
    import sys
    sys.path.insert(0, sys.argv[1])
    import orvex
    with orvex.Session(front=sys.argv[2], investor=sys.argv[3], workdir=sys.argv[4]) as s:
        s.connect()
        s.login(sys.argv[5])
        s.wait_caught_up(30)
        s.confirm_settlement()
        quote = s.query_market_data(s.query_instruments(product="rb")[0].instrument_id)[0]
        s.buy_open(quote.instrument_id, quote.ask_price1).wait(10)
        try:
            s.buy_open(quote.instrument_id, quote.upper_limit_price * 2).wait(10)
        except orvex.Refused as refused:
            print("refused", refused.order_ref)
""")


def replay_of(events, login):
    """The events of the replay that followed the `login`-th login (1 is the first)."""
    seen_logins, inside = 0, []
    for event in events:
        if isinstance(event, orvex.LoggedIn):
            seen_logins += 1
            continue
        if seen_logins == login:
            if isinstance(event, orvex.CaughtUp):
                return inside
            inside.append(event)
    raise AssertionError(f"login {login} has no CaughtUp among {len(events)} events")


def test_a_strategy_counts_exactly_its_own_fills_across_a_kill_of_the_front(front, folder):
    workdir = folder / "strategy"
    earlier = subprocess.run([sys.executable, "-c", EARLIER, str(REPO / "python"), front.address, INVESTOR,
                              str(workdir), PASSWORD], capture_output=True, text=True, timeout=120)
    assert earlier.returncode == 0, earlier.stdout + earlier.stderr
    old_refused_ref = earlier.stdout.split()[-1]

    with orvex.Session(front=front.address, investor=INVESTOR, workdir=workdir, auto_relogin=True,
                       wait_reconnect=60) as session:
        watched = session.subscribe((orvex.LoggedIn, orvex.CaughtUp, orvex.TradeEvent, orvex.ErrorReport))
        session.connect()
        session.login(PASSWORD)
        assert session.wait_caught_up(30)
        session.confirm_settlement()
        quote = session.query_market_data(session.query_instruments(product="rb")[0].instrument_id)[0]

        handles = [session.buy_open(quote.instrument_id, quote.ask_price1, lots) for lots in (1, 2, 3)]
        for handle in handles:
            handle.wait(10)
        front.kill_and_restart()
        # Sent while the front is down: it waits for the automatic relogin.
        handles.append(session.buy_open(quote.instrument_id, quote.ask_price1, 2))
        assert handles[-1].wait(60).status is OrderStatus.ALL_TRADED
        deadline = time.monotonic() + 30
        while not (session.caught_up and session.logged_in) and time.monotonic() < deadline:
            time.sleep(0.05)
        assert session.caught_up
        events = list(watched.events(timeout=0.5))

        # Exactly the strategy's own fills, each once, however often the front sent them.
        assert [h.traded_volume for h in handles] == [1, 2, 3, 2]
        for handle in handles:
            own = [t for t in session.query_trades(quote.instrument_id) if t.order_sys_id == handle.order_sys_id]
            assert sorted(t.trade_id for t in handle.trades) == sorted(t.trade_id for t in own)

        first, second = replay_of(events, 1), replay_of(events, 2)
        # The earlier process's day: replayed, its trade recorded in this workdir, its refusal tied
        # to no order of this process.
        old_trades = [e for e in first if isinstance(e, orvex.TradeEvent)]
        assert old_trades and all(e.replayed and e.seen_before for e in old_trades)
        for replay in (first, second):
            old_refusals = [e for e in replay if isinstance(e, orvex.ErrorReport)]
            assert [(e.order_ref, e.replayed, e.error_id) for e in old_refusals] == [(old_refused_ref, True, 9009)]
        # After the relogin the whole day comes again: every trade of the first four orders was
        # delivered before, the fourth order's (sent during the replay) were not.
        again = [e for e in second if isinstance(e, orvex.TradeEvent)]
        assert all(e.replayed for e in again)
        new_numbers = {e.trade.order_sys_id for e in again if not e.seen_before}
        assert new_numbers <= {handles[-1].order_sys_id}
        assert {t.order_sys_id for h in handles[:3] for t in h.trades} <= {e.trade.order_sys_id for e in again}
        live = [e for e in events if isinstance(e, orvex.TradeEvent) and not e.replayed]
        assert all(not e.seen_before for e in live)
        watched.close()
