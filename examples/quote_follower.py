#!/usr/bin/env python3
"""A small strategy under asyncio, on order handles: keep one buy order resting a few ticks under
the bid.

It starts once the day's replay after the login is over (CaughtUp), so that nothing of an earlier
run is taken for its own. Every half second it asks for the quote and moves its target to the
bid less `--ticks` ticks. It keeps at most one order working: with none it places one at the
target; when the target moved away from it, it cancels it and places the next at the new
target once the cancel is through. It stops after `--seconds`, or once its order filled, cancels
what still works and logs out. Refusals are printed with their code and text, from the handle.

    python3 examples/quote_follower.py --front tcp://127.0.0.1:10130 --seconds 20
"""
import argparse
import asyncio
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

QUOTE, ORDER = int(orvex.Notify.QRY_DEPTH_MARKET_DATA), int(orvex.Notify.RTN_ORDER)


async def follow(session: orvex.Session, args: argparse.Namespace) -> None:
    # Contracts expire: without --instrument, the first listed contract of the product.
    listed = await session.aio.query_instruments(instrument=args.instrument,
                                                 product=None if args.instrument else args.product)
    if not listed:
        raise SystemExit(f"no contract {args.instrument or 'of ' + args.product} is listed today")
    instrument, tick = listed[0].instrument_id, listed[0].price_tick
    working: "orvex.OrderHandle | None" = None
    loop = asyncio.get_running_loop()
    stop_at = loop.time() + args.seconds
    filled = False
    while loop.time() < stop_at and not filled:
        quote = (await session.aio.query_market_data(instrument))[0]
        target = quote.bid_price1 - args.ticks * tick
        print(f"[{QUOTE}] quote {instrument} bid {quote.bid_price1:g} ask {quote.ask_price1:g} -> target {target:g}",
              flush=True)
        if working is not None and working.is_done:
            filled = working.status is orvex.OrderStatus.ALL_TRADED
            print(f"[{ORDER}] order {working.price:g}: {name(working.status)}", flush=True)
            working = None
        if working is None and not filled:
            working = await session.aio.buy_open(instrument, target)
            try:
                await working.accepted(10)
                print(f"[{ORDER}] order {target:g} working: {name(working.status)} (ref {working.order_ref.strip()})",
                      flush=True)
            except orvex.Refused as refused:
                print(f"[{refused.code}] refused: error {refused.error_id}: {refused.message}", flush=True)
                working = None
        elif working is not None and abs(working.price - target) >= tick / 2:
            print(f"   cancel {working.price:g}: the target moved to {target:g}", flush=True)
            working.cancel()
            await working.done(10)
            filled = working.status is orvex.OrderStatus.ALL_TRADED
            working = None
        await asyncio.sleep(0.5)
    print("filled" if filled else f"{args.seconds} s passed", flush=True)
    if working is not None and not working.is_done:  # still working: cancel it and see it go
        working.cancel()
        await working.done(10)
        print(f"[{ORDER}] order {working.price:g}: {name(working.status)}", flush=True)


def main() -> int:
    parser = argparse.ArgumentParser(description=(__doc__ or "").splitlines()[0])
    parser.add_argument("--library", default=None, help="liborvex_ctp.so (default: $ORVEX_LIBRARY or build/bin)")
    parser.add_argument("--front", default="tcp://127.0.0.1:10130")
    parser.add_argument("--investor", default="100001")
    parser.add_argument("--password", default=os.environ.get("ORVEX_SIM_PASSWORD", "orvex-sim-2026"))
    parser.add_argument("--product", default="rb")
    parser.add_argument("--instrument", default=None, help="follow this contract instead")
    parser.add_argument("--ticks", type=int, default=2, help="how far under the bid the order rests")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--workdir", default="session-data")
    args = parser.parse_args()

    with orvex.Session(library=args.library, front=args.front, investor=args.investor,
                       workdir=args.workdir) as session:
        session.connect()
        login = session.login(args.password)
        print(f"[{int(orvex.Notify.LOGIN)}] logged in, trading day {login.trading_day}", flush=True)
        session.wait_caught_up()  # the day's replay, however long: the strategy starts on live returns
        session.confirm_settlement()
        account = session.query_trading_account()[0]
        print(f"[{int(orvex.Notify.QRY_TRADING_ACCOUNT)}] available {account.available:.2f}", flush=True)
        asyncio.run(follow(session, args))
        session.logout()
        print(f"[{int(orvex.Notify.LOGOUT)}] logged out", flush=True)
    print("session done")
    return 0


if __name__ == "__main__":
    sys.exit(main())
