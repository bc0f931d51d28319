#!/usr/bin/env python3
"""Close every position of the account, on every exchange, and wait until each close is done.

On SHFE and INE a position is answered and closed in two parts, today's lots with close-today
(平今) and older ones with close (平昨); elsewhere one close order takes the whole position.
Each closing order takes what the book offers within the day's limits. With `--open` the
example first opens one lot of the first contract of each product given (``rb,m,SA``: SHFE,
DCE, CZCE), so that there is something to close.

    python3 examples/close_everything.py --front tcp://127.0.0.1:10130 --open rb,m,SA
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


def name(code: object) -> str:
    """An enum member's name, or the character of a code outside the enum."""
    return str(getattr(code, "name", code))

POSITION = int(orvex.Notify.QRY_POSITION)


def show_positions(session: orvex.Session, title: str) -> "list[orvex.records.InvestorPosition]":
    held = [p for p in session.query_positions() if p.position > 0]
    print(f"[{POSITION}] {title}: {len(held)} position records", flush=True)
    for p in held:
        print(f"   {p.exchange_id:6} {p.instrument_id:8} {name(p.posi_direction)} {name(p.position_date)} {p.position} lots",
              flush=True)
    return held


def main() -> int:
    parser = argparse.ArgumentParser(description=(__doc__ or "").splitlines()[0])
    parser.add_argument("--library", default=None, help="liborvex_ctp.so (default: $ORVEX_LIBRARY or build/bin)")
    parser.add_argument("--front", default="tcp://127.0.0.1:10130")
    parser.add_argument("--investor", default="100001")
    parser.add_argument("--password", default=os.environ.get("ORVEX_SIM_PASSWORD", "orvex-sim-2026"))
    parser.add_argument("--open", default="", help="products to open one lot of first, comma-separated")
    parser.add_argument("--workdir", default="session-data")
    parser.add_argument("--wait", type=float, default=30.0, help="seconds each order may take")
    args = parser.parse_args()

    with orvex.Session(library=args.library, front=args.front, investor=args.investor,
                       workdir=args.workdir) as session:
        session.connect()
        login = session.login(args.password)
        print(f"[{int(orvex.Notify.LOGIN)}] logged in, trading day {login.trading_day}", flush=True)
        session.wait_caught_up()
        session.confirm_settlement()
        for product in [name for name in str(args.open).split(",") if name]:
            contract = session.query_instruments(product=product)[0]
            quote = session.query_market_data(contract.instrument_id)[0]
            opened = session.buy_open(contract.instrument_id, quote.upper_limit_price,
                                      exchange=contract.exchange_id).wait(args.wait)
            print(f"   opened {contract.exchange_id} {contract.instrument_id}: {opened.traded_volume} lot at "
                  f"{opened.average_price}", flush=True)
        show_positions(session, "before")
        failed = 0
        for handle in session.close_all():
            try:
                handle.wait(args.wait)
                print(f"   {handle.instrument_id} {handle.direction.name} {handle.offset.name} {handle.volume}: {name(handle.status)}, "
                      f"{handle.traded_volume} at {handle.average_price}", flush=True)
            except orvex.Refused as refused:
                failed += 1
                print(f"   {handle.instrument_id} {handle.offset.name}: refused {refused.error_id} {refused.message}",
                      flush=True)
        left = show_positions(session, "after")
        session.logout()
        print(f"[{int(orvex.Notify.LOGOUT)}] logged out", flush=True)
    if failed or left:
        print(f"not everything closed: {failed} refused, {len(left)} records left")
        return 1
    print("session done")
    return 0


if __name__ == "__main__":
    sys.exit(main())
