#!/usr/bin/env python3
"""A small strategy on events, under asyncio: keep one buy order resting a few ticks under the bid.

Every half second the quote is asked for; each QuoteEvent moves the target price to the bid less
`--ticks` ticks. The strategy keeps at most one order working: with none it places one at the
target; when the target moved away from it, it cancels it, and the next quote places a new one.
It stops after `--seconds`, or once its order filled, cancels what still works and logs out. The
queries run off the loop (session.aio); the orders go out from the loop itself.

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

from orvex import OrderStatus

FINISHED = {OrderStatus.ALL_TRADED, OrderStatus.CANCELED}


class Follower:
    """The strategy's state: the order it works (its key and its last return) and its target."""

    def __init__(self, session, instrument, tick, ticks):
        self.session, self.instrument, self.tick, self.ticks = session, instrument, tick, ticks
        self.key = None  # the working order, from its placing until it is filled or cancelled
        self.order = None  # its last return
        self.cancelling = False
        self.filled = False

    def on_quote(self, quote):
        target = quote.bid_price1 - self.ticks * self.tick
        print(f"[{quote_code}] quote {quote.instrument_id} bid {quote.bid_price1:g} ask {quote.ask_price1:g}"
              f" -> target {target:g}", flush=True)
        if self.key is None:
            self.key = self.session.buy_open(self.instrument, target)
            self.order, self.cancelling = None, False
            print(f"   place buy {target:g} (ref {self.key.order_ref.strip()})", flush=True)
        elif (self.order is not None and self.order.order_sys_id and not self.cancelling
              and abs(self.order.limit_price - target) >= self.tick / 2):
            self.session.cancel(self.order)
            self.cancelling = True
            print(f"   cancel {self.order.limit_price:g}: the target moved to {target:g}", flush=True)

    def on_order(self, order):
        if self.key is None or not self.key.matches(order):
            return
        self.order = order
        print(f"[{order_code}] order {order.limit_price:g}: {order.order_status.name}", flush=True)
        if order.order_status in FINISHED:
            self.filled = order.order_status is OrderStatus.ALL_TRADED
            self.key = None


quote_code, order_code = int(orvex.Notify.QRY_DEPTH_MARKET_DATA), int(orvex.Notify.RTN_ORDER)


async def follow(session, args):
    # Contracts expire: without --instrument, the first listed contract of the product.
    listed = await session.aio.query_instruments(instrument=args.instrument, product=None if args.instrument else args.product)
    if not listed:
        raise SystemExit(f"no contract {args.instrument or 'of ' + args.product} is listed today")
    instrument = listed[0]
    follower = Follower(session, instrument.instrument_id, instrument.price_tick, args.ticks)

    async def ask_quotes():
        while True:
            await session.aio.query_market_data(instrument.instrument_id)  # answered as a QuoteEvent
            await asyncio.sleep(0.5)

    asker = asyncio.create_task(ask_quotes())

    async def react():
        async for event in session:
            if isinstance(event, orvex.QuoteEvent):
                follower.on_quote(event.quote)
            elif isinstance(event, orvex.OrderEvent):
                follower.on_order(event.order)
                if follower.filled:
                    return
            elif isinstance(event, orvex.ErrorReport):
                print(f"[{event.code}] refused: error {event.error_id}: {event.message}", flush=True)
    try:
        await asyncio.wait_for(react(), args.seconds)
    except asyncio.TimeoutError:
        pass
    asker.cancel()
    print("filled" if follower.filled else f"{args.seconds} s passed", flush=True)
    if follower.key is not None:  # still working: cancel it and see it go
        if follower.order is not None and follower.order.order_sys_id:
            session.cancel(follower.order)
        else:
            session.cancel(follower.key)
        async for event in session:
            if isinstance(event, orvex.OrderEvent):
                follower.on_order(event.order)
                if follower.key is None:
                    break


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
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
        print(f"[{login_code}] logged in, trading day {login.trading_day}", flush=True)
        session.confirm_settlement()
        account = session.query_trading_account()[0]
        print(f"[{account_code}] available {account.available:.2f}", flush=True)
        asyncio.run(follow(session, args))
        session.logout()
        print(f"[{logout_code}] logged out", flush=True)
    print("session done")


login_code, account_code, logout_code = (int(orvex.Notify.LOGIN), int(orvex.Notify.QRY_TRADING_ACCOUNT),
                                         int(orvex.Notify.LOGOUT))

if __name__ == "__main__":
    sys.exit(main())
