"""orvex: trading through liborvex_ctp.so from Python, with ctypes only.

    import orvex
    with orvex.Session(front="tcp://127.0.0.1:10130") as session:
        session.connect()
        session.login("orvex-sim-2026")
        session.wait_caught_up()            # the day's replay is over: what follows is live
        session.confirm_settlement()
        order = session.buy_open("rb2610", 3500.0).wait(10)   # an OrderHandle, kept up to date
        with session.subscribe(orvex.TradeEvent) as trades:
            for event in trades.events(timeout=1):
                print(event.trade, event.replayed)

See Session for the requests, OrderHandle for orders, Subscription for events, orvex.events for
the events and orvex.records for the records.
"""

from . import enums, events, records
from .enums import (CHAR_ENUMS, LABELS, ActionFlag, ContingentCondition, Direction, ForceCloseReason, HedgeFlag,
                    InstLifePhase, InstrumentStatus, InstStatusEnterReason, Notify, OffsetFlag, OptionsType,
                    OrderActionStatus, OrderPriceType, OrderSource, OrderStatus, OrderSubmitStatus, OrderType,
                    ParkedOrderStatus, PosiDirection, PositionDate, PositionDateType, PositionType, PriceSource,
                    ProductClass, TimeCondition, TradeSource, TradeType, TradingRole, VolumeCondition)
from .errors import (Error, LibraryNotFound, NotConnected, OrderLost, Overflow, RateLimited, Refused, RequestError,
                     SessionClosed)
from .events import (Authenticated, CaughtUp, Disconnected, EmptyAnswer, ErrorPush, ErrorReport, Event, FrontReady,
                     InstrumentStatusEvent, LoggedIn, LoggedOut, OrderEvent, QuoteEvent, Reconnected, RecordEvent,
                     SettlementConfirmed, Status, TradeEvent, Unknown)
from .orders import CloseOrder, OrderHandle, OrderKey, plan_close
from .records import Record, to_frame
from .session import AsyncSession, Session, Statement
from .subscriptions import Subscription

__version__ = "2.19.8088"

__all__ = ["enums", "events", "records", "Session", "AsyncSession", "Statement", "OrderHandle", "OrderKey",
           "CloseOrder", "plan_close", "Subscription", "Record", "to_frame",
           "Error", "LibraryNotFound", "NotConnected", "OrderLost", "Overflow", "RateLimited", "Refused",
           "RequestError", "SessionClosed",
           "Event", "Status", "Disconnected", "FrontReady", "Reconnected", "Authenticated", "CaughtUp", "ErrorPush",
           "ErrorReport", "EmptyAnswer", "RecordEvent", "OrderEvent", "TradeEvent", "LoggedIn", "LoggedOut",
           "QuoteEvent", "SettlementConfirmed", "InstrumentStatusEvent", "Unknown",
           "Notify", "LABELS", "CHAR_ENUMS", "ActionFlag", "ContingentCondition", "Direction", "ForceCloseReason",
           "HedgeFlag", "InstLifePhase", "InstrumentStatus", "InstStatusEnterReason", "OffsetFlag", "OptionsType",
           "OrderActionStatus", "OrderPriceType", "OrderSource", "OrderStatus", "OrderSubmitStatus", "OrderType",
           "ParkedOrderStatus", "PosiDirection", "PositionDate", "PositionDateType", "PositionType", "PriceSource",
           "ProductClass", "TimeCondition", "TradeSource", "TradeType", "TradingRole", "VolumeCondition"]
