#!/usr/bin/env python3
"""A whole trading session through liborvex_ctp.so with the orvex package (python/orvex).

Prints every event, each line starting with its notification code: connect, log in,
confirm the settlement statement, query the account and the positions, place a limit order that
fills and one that rests, cancel the resting one, log out.

    python3 examples/trading_session.py --front tcp://127.0.0.1:10130 --password orvex-sim-2026
"""
import argparse
import os
import pathlib
import sys

try:
    import orvex
except ImportError:  # run from the source tree
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "python"))
    import orvex

def say(line):
    print(line, flush=True)


def describe(event):
    """One line for an event: its code, its kind and what matters in it."""
    kind = type(event).__name__
    if isinstance(event, orvex.Status):
        return f"[{event.code}] {kind} {event.tag} {event.message}"
    if isinstance(event, (orvex.ErrorReport, orvex.ErrorPush)):
        return f"[{event.code}] {kind} error {event.error_id}: {event.message}"
    if not isinstance(event, orvex.RecordEvent):
        return f"[{event.code}] {kind} {getattr(event, 'message', '')}"
    r = event.record
    if isinstance(event, orvex.LoggedIn):
        detail = f"trading day {r.trading_day}, front {r.front_id}, session {r.session_id}"
    elif isinstance(event, orvex.OrderEvent):
        detail = (f"{r.instrument_id} ref {r.order_ref.strip()} {r.direction.name} {r.limit_price:g} x "
                  f"{r.volume_total_original}: {r.order_status.name} ({r.status_msg})")
    elif isinstance(event, orvex.TradeEvent):
        detail = f"{r.instrument_id} ref {r.order_ref.strip()} {r.direction.name} {r.volume} at {r.price:g}"
    elif isinstance(event, orvex.QuoteEvent):
        detail = f"{r.instrument_id} last {r.last_price:g} bid {r.bid_price1:g} ask {r.ask_price1:g}"
    elif event.code == orvex.Notify.QRY_TRADING_ACCOUNT:
        detail = f"balance {r.balance:.2f} available {r.available:.2f}"
    elif event.code == orvex.Notify.QRY_INSTRUMENT:
        detail = f"{r.instrument_id} {r.instrument_name} tick {r.price_tick:g}"
    elif event.code == orvex.Notify.SETTLEMENT_INFO:
        detail = f"statement of {r.trading_day}, piece {r.sequence_no}"
    else:
        detail = repr(r)[:120]
    return f"[{event.code}] {kind} {detail}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", default=None, help="liborvex_ctp.so (default: $ORVEX_LIBRARY or build/bin)")
    parser.add_argument("--front", default="tcp://127.0.0.1:10130")
    parser.add_argument("--broker", default="9999")
    parser.add_argument("--investor", default="100001")
    parser.add_argument("--password", default=os.environ.get("ORVEX_SIM_PASSWORD", "orvex-sim-2026"))
    parser.add_argument("--product", default="rb", help="trade the first listed contract of this product")
    parser.add_argument("--instrument", default=None, help="trade this contract instead")
    parser.add_argument("--workdir", default="session-data", help="folder for the flow and data files")
    args = parser.parse_args()

    session = orvex.Session(library=args.library, front=args.front, broker=args.broker, investor=args.investor,
                            workdir=args.workdir)

    def step(what, action):
        """Prints the events that came so far, then does `action` and says what it gave. The
        events it causes are left for the next show(), which may be waiting for one of them."""
        show(0)
        result = action()
        say(f"-> {what}" + ("" if result is None else f": {result}"))
        return result

    def show(timeout, match=lambda event: False):
        """Prints the events that came, until one matches or none came for `timeout` seconds."""
        for event in session.events(timeout=timeout):
            say(describe(event))
            if match(event):
                return event
        if timeout:
            raise TimeoutError("an expected event did not come")

    try:
        step("connect", session.connect)
        say(f"library {session.library_version} sdk {session.api_version}")
        step("login", lambda: session.login(args.password).trading_day)
        statement = session.confirm_settlement()
        step("confirm_settlement", lambda: f"statement of {statement.trading_day}, {len(statement.text)} characters")
        account = session.query_trading_account()[0]
        step("query_trading_account", lambda: f"available {account.available:.2f}")
        step("query_positions", lambda: len(session.query_positions()))
        instrument = args.instrument or session.query_instruments(product=args.product)[0].instrument_id
        quote = session.query_market_data(instrument)[0]
        step("query_market_data", lambda: f"{instrument} bid {quote.bid_price1:g} ask {quote.ask_price1:g}")

        # A buy at the ask fills; a buy at the day's lower limit rests until cancelled.
        filled = step("buy_open at the ask", lambda: session.buy_open(instrument, quote.ask_price1))
        show(10, lambda e: isinstance(e, orvex.TradeEvent) and e.trade.order_ref == filled.order_ref)
        resting = step("buy_open at the lower limit", lambda: session.buy_open(instrument, quote.lower_limit_price))
        show(10, lambda e: isinstance(e, orvex.OrderEvent) and resting.matches(e.order)
             and e.order.order_status is orvex.OrderStatus.NO_TRADE_QUEUEING)
        step("cancel", lambda: session.cancel(resting))
        show(10, lambda e: isinstance(e, orvex.OrderEvent) and resting.matches(e.order)
             and e.order.order_status is orvex.OrderStatus.CANCELED)
        step("logout", lambda: session.logout().user_id)
        show(0)
    except (orvex.Error, TimeoutError) as failure:
        say(f"session failed: {failure}")
        return 1
    finally:
        session.close()
    say("session done")
    return 0


if __name__ == "__main__":
    sys.exit(main())
