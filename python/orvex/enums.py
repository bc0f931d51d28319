"""The notification codes and the CTP character codes, as enums made from the library's tables.

``Notify.RTN_ORDER`` is 97810 (the header's ``NOTIFY_RTN_ORDER``); ``Direction.BUY`` is ``"0"``
(the SDK's ``THOST_FTDC_D_Buy``). Character enums are ``str`` enums, so a member compares equal
to its character.
"""

from ._names import member_name
from ._types import (CHAR_ENUMS, LABELS, ActionFlag, ContingentCondition, Direction, ForceCloseReason, HedgeFlag,
                     InstLifePhase, InstrumentStatus, InstStatusEnterReason, Notify, OffsetFlag, OptionsType,
                     OrderActionStatus, OrderPriceType, OrderSource, OrderStatus, OrderSubmitStatus, OrderType,
                     ParkedOrderStatus, PosiDirection, PositionDate, PositionDateType, PositionType, PriceSource,
                     ProductClass, TimeCondition, TradeSource, TradeType, TradingRole, VolumeCondition)

__all__ = ["Notify", "LABELS", "CHAR_ENUMS", "member_name", "ActionFlag", "ContingentCondition", "Direction",
           "ForceCloseReason", "HedgeFlag", "InstLifePhase", "InstrumentStatus", "InstStatusEnterReason", "OffsetFlag",
           "OptionsType", "OrderActionStatus", "OrderPriceType", "OrderSource", "OrderStatus", "OrderSubmitStatus",
           "OrderType", "ParkedOrderStatus", "PosiDirection", "PositionDate", "PositionDateType", "PositionType",
           "PriceSource", "ProductClass", "TimeCondition", "TradeSource", "TradeType", "TradingRole",
           "VolumeCondition"]
