#!/usr/bin/env python3
"""A whole trading session through liborvex_ctp.so with the orvex package (python/orvex).

Prints what happens, each line starting with its notification code: connect, log in, wait for
the end of the day's replay (however long the day: its returns are counted, not printed one by
one), confirm the settlement statement, query the account and a quote, place a limit order that
fills and one that rests, cancel the resting one, log out. The orders are handles: each is waited
on until it changes no more.

    python3 examples/trading_session.py --front tcp://127.0.0.1:10130 --password orvex-sim-2026
"""
import argparse
import collections
import logging
import os
import pathlib
import sys

try:
    import orvex
except ImportError:  # run from the source tree
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "python"))
    import orvex


def name(code: object) -> str:
    """An enum member's name, or the character of a code outside the enum."""
    return str(getattr(code, "name", code))


def say(line: str) -> None:
    print(line, flush=True)


def describe(event: orvex.Event) -> str:
    """One line for an event: its code, its kind and what matters in it."""
    kind = type(event).__name__
    if isinstance(event, orvex.Status):
        return f"[{event.code}] {kind} {event.tag} {event.message}"
    if isinstance(event, orvex.ErrorReport):
        return f"[{event.code}] {kind} error {event.error_id}: {event.message} (order {event.order_ref})"
    if isinstance(event, orvex.ErrorPush):
        return f"[{event.code}] {kind} error {event.error_id}: {event.message}"
    if isinstance(event, orvex.OrderEvent):
        o = event.order
        return (f"[{event.code}] {kind} {o.instrument_id} ref {o.order_ref.strip()} {name(o.direction)} {o.limit_price:g} x "
                f"{o.volume_total_original}: {name(o.order_status)} ({o.status_msg})")
    if isinstance(event, orvex.TradeEvent):
        t = event.trade
        return f"[{event.code}] {kind} {t.instrument_id} ref {t.order_ref.strip()} {name(t.direction)} {t.volume} at {t.price:g}"
    if isinstance(event, orvex.RecordEvent):
        return f"[{event.code}] {kind} {repr(event.record)[:120]}"
    return f"[{event.code}] {kind} {getattr(event, 'message', '')}"


def main() -> int:
    parser = argparse.ArgumentParser(description=(__doc__ or "").splitlines()[0])
    parser.add_argument("--library", default=None, help="liborvex_ctp.so (default: $ORVEX_LIBRARY or build/bin)")
    parser.add_argument("--front", default="tcp://127.0.0.1:10130")
    parser.add_argument("--broker", default="9999")
    parser.add_argument("--investor", default="100001")
    parser.add_argument("--password", default=os.environ.get("ORVEX_SIM_PASSWORD", "orvex-sim-2026"))
    parser.add_argument("--product", default="rb", help="trade the first listed contract of this product")
    parser.add_argument("--instrument", default=None, help="trade this contract instead")
    parser.add_argument("--workdir", default="session-data", help="folder for the flow and data files")
    parser.add_argument("--wait", type=float, default=10.0, help="seconds to wait for an answer or an order")
    args = parser.parse_args()
    # The library's own lines (its files written, its messages) come through logging, decoded.
    logging.basicConfig(level=logging.INFO, format="%(name)s: %(message)s", stream=sys.stdout)

    session = orvex.Session(library=args.library, front=args.front, broker=args.broker, investor=args.investor,
                            workdir=args.workdir)
    events = session.subscribe()
    replayed: "collections.Counter[str]" = collections.Counter()

    def show() -> None:
        """Prints the live events that came so far; the replayed ones are counted."""
        for event in events.events(timeout=0):
            if getattr(event, "replayed", False):
                replayed[type(event).__name__] += 1
            else:
                say(describe(event))

    try:
        session.connect()
        show()
        say(f"-> connect: library {session.library_version} sdk {session.api_version}")
        login = session.login(args.password)
        say(f"[{orvex.Notify.LOGIN}] logged in: trading day {login.trading_day}, front {login.front_id}, session "
            f"{login.session_id}")
        # A day of any size: the replay ends when it ends, not after a fixed time.
        session.wait_caught_up()
        show()
        say(f"-> the day's replay is over: {dict(replayed) or 'nothing'}")
        statement = session.confirm_settlement()
        say(f"-> confirm_settlement: statement of {statement.trading_day}, {len(statement.text)} characters")
        account = session.query_trading_account()[0]
        say(f"[{orvex.Notify.QRY_TRADING_ACCOUNT}] balance {account.balance:.2f} available {account.available:.2f}")
        positions = session.query_positions()
        say(f"[{orvex.Notify.QRY_POSITION}] {len(positions)} position records")
        instrument = args.instrument or session.query_instruments(product=args.product)[0].instrument_id
        quote = session.query_market_data(instrument)[0]
        say(f"[{orvex.Notify.QRY_DEPTH_MARKET_DATA}] {instrument} bid {quote.bid_price1:g} ask {quote.ask_price1:g}")

        # A buy at the ask fills; a buy at the day's lower limit rests until cancelled.
        filled = session.buy_open(instrument, quote.ask_price1).wait(args.wait)
        show()
        say(f"-> buy_open at the ask: {name(filled.status)} {filled.traded_volume} at {filled.average_price:g}")
        resting = session.buy_open(instrument, quote.lower_limit_price).wait_accepted(args.wait)
        show()
        say(f"-> buy_open at the lower limit: {name(resting.status)}, exchange order {resting.order_sys_id.strip()}")
        resting.cancel()
        resting.wait(args.wait)
        show()
        say(f"-> cancel: {name(resting.status)}")
        say(f"-> logout: {session.logout().user_id}")
        show()
    except (orvex.Error, TimeoutError) as failure:
        say(f"session failed: {failure}")
        return 1
    finally:
        session.close()
    say("session done")
    return 0


if __name__ == "__main__":
    sys.exit(main())
