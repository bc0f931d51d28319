// CTP trader SDK structures (6.7-series field lists and widths).
// Our own stand-in for the vendor's header of the same name. Field order is the vendor's header
// order: the packed byte records and the record files depend on it.
#if !defined(THOST_FTDCSTRUCT_H)
#define THOST_FTDCSTRUCT_H

#include "ThostFtdcUserApiDataType.h"

// Outcome that CTP passes along with a reply. With four-byte ints the fields take 85 bytes, and
// natural alignment rounds the structure up to 88, so its size differs between packed and unpacked
// builds.
struct CThostFtdcRspInfoField
{
	// Zero means success. Decide on this number and not on the text, which may be filled in on
	// success too.
	TThostFtdcErrorIDType	ErrorID;
	TThostFtdcErrorMsgType	ErrorMsg;
};

// Sent after the front connects and before login, at fronts that demand client authentication. The
// members are character arrays, so there is no padding: 11 + 16 + 11 + 17 + 33 = 88 bytes.
struct CThostFtdcReqAuthenticateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcUserIDType	UserID;
	TThostFtdcProductInfoType	UserProductInfo;
	TThostFtdcAuthCodeType	AuthCode;
	TThostFtdcAppIDType	AppID;
};

// Echoes the request without the authentication code, so the two structures match only up to
// UserProductInfo and cannot be copied onto each other whole.
struct CThostFtdcRspAuthenticateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcUserIDType	UserID;
	TThostFtdcProductInfoType	UserProductInfo;
	TThostFtdcAppIDType	AppID;
	// One of the APP_TYPE codes, a character from '1' to '4'.
	TThostFtdcAppTypeType	AppType;
};

// Login request. The eleven character arrays before ClientIPPort add up to 224 bytes, so the port
// is aligned at that offset whether or not the structure is packed. The address after it ends at
// 261, which natural alignment rounds up to 264.
struct CThostFtdcReqUserLoginField
{
	TThostFtdcDateType	TradingDay;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcUserIDType	UserID;
	TThostFtdcPasswordType	Password;
	TThostFtdcProductInfoType	UserProductInfo;
	TThostFtdcProductInfoType	InterfaceProductInfo;
	TThostFtdcProtocolInfoType	ProtocolInfo;
	TThostFtdcMacAddressType	MacAddress;
	TThostFtdcPasswordType	OneTimePassword;
	// Keeps a 16-byte slot in place; the address itself belongs in ClientIPAddress at the end,
	// which is 33 bytes wide. Removing the slot would move LoginRemark and what follows.
	TThostFtdcOldIPAddressType	reserve1;
	TThostFtdcLoginRemarkType	LoginRemark;
	TThostFtdcIPPortType	ClientIPPort;
	TThostFtdcIPAddressType	ClientIPAddress;
};

// Login reply, and the source of the session identity that later order matching needs. The five
// arrays before FrontID take 86 bytes, so it sits at offset 86 when packed and at 88 under natural
// alignment.
struct CThostFtdcRspUserLoginField
{
	TThostFtdcDateType	TradingDay;
	TThostFtdcTimeType	LoginTime;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcUserIDType	UserID;
	TThostFtdcSystemNameType	SystemName;
	// Save this with SessionID at login. The pair, together with OrderRef, identifies an order
	// sent from this session, and a new login brings a new session number.
	TThostFtdcFrontIDType	FrontID;
	TThostFtdcSessionIDType	SessionID;
	// Highest order reference known for the login, as text. Convert it to a number and continue
	// above it: after "12" the next order uses "13". Reusing a lower reference in the same session
	// gets the order refused as a duplicate.
	TThostFtdcOrderRefType	MaxOrderRef;
	// Exchange clocks for working out the offset from local time. CTP can send dashes in place of
	// digits when an exchange has no time yet, so check the text before parsing.
	TThostFtdcTimeType	SHFETime;
	TThostFtdcTimeType	DCETime;
	TThostFtdcTimeType	CZCETime;
	TThostFtdcTimeType	FFEXTime;
	TThostFtdcTimeType	INETime;
	TThostFtdcSysVersionType	SysVersion;
	// Stands apart from the other exchange clocks, behind SysVersion, so the clocks cannot be
	// walked as one array.
	TThostFtdcTimeType	GFEXTime;
};

// Names the user to log out and takes the same form in the request and in the reply. The broker is
// part of the key because user codes are unique only within a broker.
struct CThostFtdcUserLogoutField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcUserIDType	UserID;
};

// Changes the login password of a user. The account password has its own structure below, and
// changing one does not change the other.
struct CThostFtdcUserPasswordUpdateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcUserIDType	UserID;
	TThostFtdcPasswordType	OldPassword;
	TThostFtdcPasswordType	NewPassword;
};

// Changes the password of a funds account, so it is keyed by account and currency instead of by
// user. CurrencyID comes after the two passwords, which matters when filling the structure with a
// positional initializer.
struct CThostFtdcTradingAccountPasswordUpdateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcPasswordType	OldPassword;
	TThostFtdcPasswordType	NewPassword;
	TThostFtdcCurrencyIDType	CurrencyID;
};

// Order request. The members up to RequestID stand in the same order as in the order report below,
// after which the layouts part. LimitPrice falls at offset 96 packed or aligned, but MinVolume is
// at 119 when packed and 120 when aligned.
struct CThostFtdcInputOrderField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	// Chosen by the client and must rise within a session. It is the link back to the request
	// until the exchange has assigned OrderSysID.
	TThostFtdcOrderRefType	OrderRef;
	TThostFtdcUserIDType	UserID;
	TThostFtdcOrderPriceTypeType	OrderPriceType;
	TThostFtdcDirectionType	Direction;
	// Element 0 is the offset for a single-leg order. Set the rest to NUL, since leftover
	// characters would be read as flags for further legs.
	TThostFtdcCombOffsetFlagType	CombOffsetFlag;
	TThostFtdcCombHedgeFlagType	CombHedgeFlag;
	// Carries the price when OrderPriceType is the limit code, and has to be a whole number of
	// ticks within the day's limits or the exchange refuses it.
	TThostFtdcPriceType	LimitPrice;
	// Size in lots, not in units of the underlying: 2 lots with a multiplier of 10 are entered as
	// 2, not 20.
	TThostFtdcVolumeType	VolumeTotalOriginal;
	TThostFtdcTimeConditionType	TimeCondition;
	// Has meaning together with the good-till-date time condition.
	TThostFtdcDateType	GTDDate;
	TThostFtdcVolumeConditionType	VolumeCondition;
	// Has meaning together with the minimum-volume condition.
	TThostFtdcVolumeType	MinVolume;
	TThostFtdcContingentConditionType	ContingentCondition;
	// Trigger price for contingent conditions other than immediate.
	TThostFtdcPriceType	StopPrice;
	// An ordinary order needs the character '0' here. Zero-filling the structure leaves NUL, which
	// is not a valid reason code, so set it explicitly.
	TThostFtdcForceCloseReasonType	ForceCloseReason;
	TThostFtdcBoolType	IsAutoSuspend;
	TThostFtdcBusinessUnitType	BusinessUnit;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcBoolType	UserForceClose;
	TThostFtdcBoolType	IsSwapOrder;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcClientIDType	ClientID;
	TThostFtdcOldIPAddressType	reserve2;
	TThostFtdcMacAddressType	MacAddress;
	// The instrument goes here, in the 81-byte field near the end. reserve1 near the top is a
	// 31-byte slot of the old type that holds the place of the members after it.
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcIPAddressType	IPAddress;
	TThostFtdcOrderMemoType	OrderMemo;
	TThostFtdcSessionReqSeqType	SessionReqSeq;
};

// State of an order as reported by CTP. The same order is reported repeatedly as it moves on, so
// apply a report as an update to the stored order, not as a new one. Find the stored order by
// FrontID, SessionID and OrderRef, or by ExchangeID and OrderSysID once that is known.
struct CThostFtdcOrderField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcOrderRefType	OrderRef;
	TThostFtdcUserIDType	UserID;
	TThostFtdcOrderPriceTypeType	OrderPriceType;
	TThostFtdcDirectionType	Direction;
	TThostFtdcCombOffsetFlagType	CombOffsetFlag;
	TThostFtdcCombHedgeFlagType	CombHedgeFlag;
	TThostFtdcPriceType	LimitPrice;
	TThostFtdcVolumeType	VolumeTotalOriginal;
	TThostFtdcTimeConditionType	TimeCondition;
	TThostFtdcDateType	GTDDate;
	TThostFtdcVolumeConditionType	VolumeCondition;
	TThostFtdcVolumeType	MinVolume;
	TThostFtdcContingentConditionType	ContingentCondition;
	TThostFtdcPriceType	StopPrice;
	TThostFtdcForceCloseReasonType	ForceCloseReason;
	TThostFtdcBoolType	IsAutoSuspend;
	TThostFtdcBusinessUnitType	BusinessUnit;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcOrderLocalIDType	OrderLocalID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcParticipantIDType	ParticipantID;
	TThostFtdcClientIDType	ClientID;
	TThostFtdcOldExchangeInstIDType	reserve2;
	TThostFtdcTraderIDType	TraderID;
	TThostFtdcInstallIDType	InstallID;
	// Says how the last request on the order fared (insert, cancel or modify), while OrderStatus
	// further down says where the order stands. A refused cancel shows here as '5' while the order
	// itself may still be queueing.
	TThostFtdcOrderSubmitStatusType	OrderSubmitStatus;
	TThostFtdcSequenceNoType	NotifySequence;
	TThostFtdcDateType	TradingDay;
	TThostFtdcSettlementIDType	SettlementID;
	// Empty until the exchange has accepted the order, so it cannot key the first reports. It is
	// unique only within an exchange and must be paired with ExchangeID.
	TThostFtdcOrderSysIDType	OrderSysID;
	TThostFtdcOrderSourceType	OrderSource;
	TThostFtdcOrderStatusType	OrderStatus;
	TThostFtdcOrderTypeType	OrderType;
	// Running total for the order, not the size of the latest fill. To get the new fill, subtract
	// the previous value: 3 then 5 means 2 more lots.
	TThostFtdcVolumeType	VolumeTraded;
	// Lots still open, despite the word total. For an order of 10 with 3 traded this is 7.
	TThostFtdcVolumeType	VolumeTotal;
	TThostFtdcDateType	InsertDate;
	TThostFtdcTimeType	InsertTime;
	TThostFtdcTimeType	ActiveTime;
	TThostFtdcTimeType	SuspendTime;
	TThostFtdcTimeType	UpdateTime;
	TThostFtdcTimeType	CancelTime;
	TThostFtdcTraderIDType	ActiveTraderID;
	TThostFtdcParticipantIDType	ClearingPartID;
	TThostFtdcSequenceNoType	SequenceNo;
	// Tells orders of this session from those of other logins of the same investor, which arrive
	// on the same private flow and may carry equal references.
	TThostFtdcFrontIDType	FrontID;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcProductInfoType	UserProductInfo;
	// Readable status text in GBK. It often holds the refusal reason given by the exchange, but
	// the status codes should drive the logic.
	TThostFtdcErrorMsgType	StatusMsg;
	TThostFtdcBoolType	UserForceClose;
	TThostFtdcUserIDType	ActiveUserID;
	TThostFtdcSequenceNoType	BrokerOrderSeq;
	TThostFtdcOrderSysIDType	RelativeOrderSysID;
	TThostFtdcVolumeType	ZCETotalTradedVolume;
	// An int flag that sits before BranchID here, while the order request has it straight after
	// UserForceClose.
	TThostFtdcBoolType	IsSwapOrder;
	TThostFtdcBranchIDType	BranchID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcOldIPAddressType	reserve3;
	TThostFtdcMacAddressType	MacAddress;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcExchangeInstIDType	ExchangeInstID;
	TThostFtdcIPAddressType	IPAddress;
	TThostFtdcOrderMemoType	OrderMemo;
	TThostFtdcSessionReqSeqType	SessionReqSeq;
};

// One fill. An order may produce several, so sum their volumes per order: fills of 4 and 6
// complete an order of 10. There is no front or session number here, which leaves ExchangeID with
// OrderSysID as the dependable link to the order.
struct CThostFtdcTradeField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcOrderRefType	OrderRef;
	TThostFtdcUserIDType	UserID;
	TThostFtdcExchangeIDType	ExchangeID;
	// Not unique by itself. When one investor is on both sides of a match, the buy and the sell
	// carry the same number, so add ExchangeID and Direction to the key when dropping duplicates
	// after a replay.
	TThostFtdcTradeIDType	TradeID;
	TThostFtdcDirectionType	Direction;
	TThostFtdcOrderSysIDType	OrderSysID;
	TThostFtdcParticipantIDType	ParticipantID;
	TThostFtdcClientIDType	ClientID;
	TThostFtdcTradingRoleType	TradingRole;
	TThostFtdcOldExchangeInstIDType	reserve2;
	// A single character, whereas the order carries an array with one flag per leg.
	TThostFtdcOffsetFlagType	OffsetFlag;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcPriceType	Price;
	TThostFtdcVolumeType	Volume;
	// May differ from TradingDay below. A night session belongs to the next trading day, so a fill
	// on Friday evening counts towards Monday.
	TThostFtdcDateType	TradeDate;
	TThostFtdcTimeType	TradeTime;
	TThostFtdcTradeTypeType	TradeType;
	TThostFtdcPriceSourceType	PriceSource;
	TThostFtdcTraderIDType	TraderID;
	TThostFtdcOrderLocalIDType	OrderLocalID;
	TThostFtdcParticipantIDType	ClearingPartID;
	TThostFtdcBusinessUnitType	BusinessUnit;
	TThostFtdcSequenceNoType	SequenceNo;
	TThostFtdcDateType	TradingDay;
	TThostFtdcSettlementIDType	SettlementID;
	TThostFtdcSequenceNoType	BrokerOrderSeq;
	TThostFtdcTradeSourceType	TradeSource;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcExchangeInstIDType	ExchangeInstID;
};

// Request to cancel or change an order. Name the target either by FrontID, SessionID and OrderRef,
// or by ExchangeID and OrderSysID; the second pair also reaches orders whose session numbers are
// not at hand.
struct CThostFtdcInputOrderActionField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	// Numbers the action itself and is separate from OrderRef, which names the order acted on.
	TThostFtdcOrderActionRefType	OrderActionRef;
	TThostFtdcOrderRefType	OrderRef;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcFrontIDType	FrontID;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOrderSysIDType	OrderSysID;
	// '0' cancels and '3' modifies. LimitPrice and VolumeChange below matter to a modification,
	// not to a cancel.
	TThostFtdcActionFlagType	ActionFlag;
	TThostFtdcPriceType	LimitPrice;
	TThostFtdcVolumeType	VolumeChange;
	TThostFtdcUserIDType	UserID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcOldIPAddressType	reserve2;
	TThostFtdcMacAddressType	MacAddress;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcIPAddressType	IPAddress;
	TThostFtdcOrderMemoType	OrderMemo;
	TThostFtdcSessionReqSeqType	SessionReqSeq;
};

// Report about an action on an order. The first twelve members, up to VolumeChange, match the
// request above; then ActionDate takes the place of UserID, so copy by name beyond that point.
struct CThostFtdcOrderActionField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOrderActionRefType	OrderActionRef;
	TThostFtdcOrderRefType	OrderRef;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcFrontIDType	FrontID;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOrderSysIDType	OrderSysID;
	TThostFtdcActionFlagType	ActionFlag;
	TThostFtdcPriceType	LimitPrice;
	TThostFtdcVolumeType	VolumeChange;
	TThostFtdcDateType	ActionDate;
	TThostFtdcTimeType	ActionTime;
	TThostFtdcTraderIDType	TraderID;
	TThostFtdcInstallIDType	InstallID;
	TThostFtdcOrderLocalIDType	OrderLocalID;
	// Local number of the action, next to OrderLocalID, which is that of the order. Both have the
	// same type, so swapping them compiles.
	TThostFtdcOrderLocalIDType	ActionLocalID;
	TThostFtdcParticipantIDType	ParticipantID;
	TThostFtdcClientIDType	ClientID;
	TThostFtdcBusinessUnitType	BusinessUnit;
	// Takes the OAS letters 'a' to 'c', not the order status codes, although the letters overlap
	// with 'a' to 'c' there.
	TThostFtdcOrderActionStatusType	OrderActionStatus;
	TThostFtdcUserIDType	UserID;
	TThostFtdcErrorMsgType	StatusMsg;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcBranchIDType	BranchID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcOldIPAddressType	reserve2;
	TThostFtdcMacAddressType	MacAddress;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcIPAddressType	IPAddress;
	TThostFtdcOrderMemoType	OrderMemo;
	TThostFtdcSessionReqSeqType	SessionReqSeq;
};

// Has no OrderRef, OrderSysID or instrument, so it cannot point at one order. Its scope comes from
// FrontID, SessionID and ExchangeID along with the investor.
struct CThostFtdcInputBatchOrderActionField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOrderActionRefType	OrderActionRef;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcFrontIDType	FrontID;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcUserIDType	UserID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcOldIPAddressType	reserve1;
	TThostFtdcMacAddressType	MacAddress;
	TThostFtdcIPAddressType	IPAddress;
};

// An order report with an error added. It follows the order structure member by member up to
// ZCETotalTradedVolume, where ErrorID and ErrorMsg come in and push the rest along. It ends at
// IPAddress, without the memo and request sequence.
struct CThostFtdcErrorConditionalOrderField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcOrderRefType	OrderRef;
	TThostFtdcUserIDType	UserID;
	TThostFtdcOrderPriceTypeType	OrderPriceType;
	TThostFtdcDirectionType	Direction;
	TThostFtdcCombOffsetFlagType	CombOffsetFlag;
	TThostFtdcCombHedgeFlagType	CombHedgeFlag;
	TThostFtdcPriceType	LimitPrice;
	TThostFtdcVolumeType	VolumeTotalOriginal;
	TThostFtdcTimeConditionType	TimeCondition;
	TThostFtdcDateType	GTDDate;
	TThostFtdcVolumeConditionType	VolumeCondition;
	TThostFtdcVolumeType	MinVolume;
	TThostFtdcContingentConditionType	ContingentCondition;
	TThostFtdcPriceType	StopPrice;
	TThostFtdcForceCloseReasonType	ForceCloseReason;
	TThostFtdcBoolType	IsAutoSuspend;
	TThostFtdcBusinessUnitType	BusinessUnit;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcOrderLocalIDType	OrderLocalID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcParticipantIDType	ParticipantID;
	TThostFtdcClientIDType	ClientID;
	TThostFtdcOldExchangeInstIDType	reserve2;
	TThostFtdcTraderIDType	TraderID;
	TThostFtdcInstallIDType	InstallID;
	TThostFtdcOrderSubmitStatusType	OrderSubmitStatus;
	TThostFtdcSequenceNoType	NotifySequence;
	TThostFtdcDateType	TradingDay;
	TThostFtdcSettlementIDType	SettlementID;
	TThostFtdcOrderSysIDType	OrderSysID;
	TThostFtdcOrderSourceType	OrderSource;
	TThostFtdcOrderStatusType	OrderStatus;
	TThostFtdcOrderTypeType	OrderType;
	TThostFtdcVolumeType	VolumeTraded;
	TThostFtdcVolumeType	VolumeTotal;
	TThostFtdcDateType	InsertDate;
	TThostFtdcTimeType	InsertTime;
	TThostFtdcTimeType	ActiveTime;
	TThostFtdcTimeType	SuspendTime;
	TThostFtdcTimeType	UpdateTime;
	TThostFtdcTimeType	CancelTime;
	TThostFtdcTraderIDType	ActiveTraderID;
	TThostFtdcParticipantIDType	ClearingPartID;
	TThostFtdcSequenceNoType	SequenceNo;
	TThostFtdcFrontIDType	FrontID;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcProductInfoType	UserProductInfo;
	TThostFtdcErrorMsgType	StatusMsg;
	TThostFtdcBoolType	UserForceClose;
	TThostFtdcUserIDType	ActiveUserID;
	TThostFtdcSequenceNoType	BrokerOrderSeq;
	TThostFtdcOrderSysIDType	RelativeOrderSysID;
	TThostFtdcVolumeType	ZCETotalTradedVolume;
	TThostFtdcErrorIDType	ErrorID;
	TThostFtdcErrorMsgType	ErrorMsg;
	TThostFtdcBoolType	IsSwapOrder;
	TThostFtdcBranchIDType	BranchID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcOldIPAddressType	reserve3;
	TThostFtdcMacAddressType	MacAddress;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcExchangeInstIDType	ExchangeInstID;
	TThostFtdcIPAddressType	IPAddress;
};

// Order held by the CTP side for later sending. It follows the order request up to UserForceClose;
// ExchangeID comes next here, while IsSwapOrder is moved behind the error members.
struct CThostFtdcParkedOrderField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcOrderRefType	OrderRef;
	TThostFtdcUserIDType	UserID;
	TThostFtdcOrderPriceTypeType	OrderPriceType;
	TThostFtdcDirectionType	Direction;
	TThostFtdcCombOffsetFlagType	CombOffsetFlag;
	TThostFtdcCombHedgeFlagType	CombHedgeFlag;
	TThostFtdcPriceType	LimitPrice;
	TThostFtdcVolumeType	VolumeTotalOriginal;
	TThostFtdcTimeConditionType	TimeCondition;
	TThostFtdcDateType	GTDDate;
	TThostFtdcVolumeConditionType	VolumeCondition;
	TThostFtdcVolumeType	MinVolume;
	TThostFtdcContingentConditionType	ContingentCondition;
	TThostFtdcPriceType	StopPrice;
	TThostFtdcForceCloseReasonType	ForceCloseReason;
	TThostFtdcBoolType	IsAutoSuspend;
	TThostFtdcBusinessUnitType	BusinessUnit;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcBoolType	UserForceClose;
	TThostFtdcExchangeIDType	ExchangeID;
	// Key for removing the parked order. It is not an OrderRef or an OrderSysID, although it has
	// the same 13-byte width as OrderRef.
	TThostFtdcParkedOrderIDType	ParkedOrderID;
	TThostFtdcUserTypeType	UserType;
	// One of the PAOS codes: '1' not sent, '2' sent, '3' deleted. When it has been sent, the
	// result is in ErrorID and ErrorMsg below.
	TThostFtdcParkedOrderStatusType	Status;
	TThostFtdcErrorIDType	ErrorID;
	TThostFtdcErrorMsgType	ErrorMsg;
	TThostFtdcBoolType	IsSwapOrder;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcClientIDType	ClientID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcOldIPAddressType	reserve2;
	TThostFtdcMacAddressType	MacAddress;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcIPAddressType	IPAddress;
};

// A cancel or change held for later. Its first fourteen members, up to reserve1, match the
// immediate action request; the parked identifier then comes where InvestUnitID stands in the
// other.
struct CThostFtdcParkedOrderActionField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOrderActionRefType	OrderActionRef;
	TThostFtdcOrderRefType	OrderRef;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcFrontIDType	FrontID;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOrderSysIDType	OrderSysID;
	TThostFtdcActionFlagType	ActionFlag;
	TThostFtdcPriceType	LimitPrice;
	TThostFtdcVolumeType	VolumeChange;
	TThostFtdcUserIDType	UserID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcParkedOrderActionIDType	ParkedOrderActionID;
	TThostFtdcUserTypeType	UserType;
	TThostFtdcParkedOrderStatusType	Status;
	TThostFtdcErrorIDType	ErrorID;
	TThostFtdcErrorMsgType	ErrorMsg;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcOldIPAddressType	reserve2;
	TThostFtdcMacAddressType	MacAddress;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcIPAddressType	IPAddress;
};

// Removes a parked order. The parked-action structure below has the same 54-byte shape, 11 + 13 +
// 13 + 17, and differs only in which identifier it carries, so casting between them would go
// unnoticed while naming the wrong kind of object.
struct CThostFtdcRemoveParkedOrderField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcParkedOrderIDType	ParkedOrderID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
};

// Removes a parked action, and needs the action's own identifier, not that of a parked order.
struct CThostFtdcRemoveParkedOrderActionField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcParkedOrderActionIDType	ParkedOrderActionID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
};

// Serves as both question and answer: the caller fills in instrument, direction, offset and hedge
// flag, and the reply brings MaxVolume. The answer depends on those four, so one figure cannot be
// reused for opening and closing.
struct CThostFtdcQryMaxOrderVolumeField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcDirectionType	Direction;
	TThostFtdcOffsetFlagType	OffsetFlag;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcVolumeType	MaxVolume;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Summary position row. One instrument can produce several rows, split by PosiDirection, HedgeFlag
// and PositionDate, so include those in the key and add rows up; storing by instrument alone would
// let one row overwrite another.
struct CThostFtdcInvestorPositionField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcPosiDirectionType	PosiDirection;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcPositionDateType	PositionDate;
	// Yesterday's position as it stood at the start of the day. It does not shrink as lots are
	// closed, so do not use it as the amount still closable.
	TThostFtdcVolumeType	YdPosition;
	// Current total. What is left of the earlier position is Position minus TodayPosition: 8 in
	// total with 3 from today leaves 5.
	TThostFtdcVolumeType	Position;
	// Lots tied up by working orders, to be taken off when working out what can still be closed.
	TThostFtdcVolumeType	LongFrozen;
	TThostFtdcVolumeType	ShortFrozen;
	TThostFtdcMoneyType	LongFrozenAmount;
	TThostFtdcMoneyType	ShortFrozenAmount;
	TThostFtdcVolumeType	OpenVolume;
	TThostFtdcVolumeType	CloseVolume;
	TThostFtdcMoneyType	OpenAmount;
	TThostFtdcMoneyType	CloseAmount;
	// Cost on the settlement basis, which is reset to the settlement price for positions carried
	// overnight. OpenCost below stays on the opening price, so the two agree for lots opened today
	// and part afterwards.
	TThostFtdcMoneyType	PositionCost;
	TThostFtdcMoneyType	PreMargin;
	TThostFtdcMoneyType	UseMargin;
	TThostFtdcMoneyType	FrozenMargin;
	TThostFtdcMoneyType	FrozenCash;
	TThostFtdcMoneyType	FrozenCommission;
	TThostFtdcMoneyType	CashIn;
	TThostFtdcMoneyType	Commission;
	TThostFtdcMoneyType	CloseProfit;
	TThostFtdcMoneyType	PositionProfit;
	TThostFtdcPriceType	PreSettlementPrice;
	TThostFtdcPriceType	SettlementPrice;
	TThostFtdcDateType	TradingDay;
	TThostFtdcSettlementIDType	SettlementID;
	// Includes the contract multiplier. The average opening price is OpenCost / (Position *
	// multiplier): 70000 / (2 * 10) = 3500. Check Position first, because a fully closed row
	// remains with zero lots.
	TThostFtdcMoneyType	OpenCost;
	TThostFtdcMoneyType	ExchangeMargin;
	TThostFtdcVolumeType	CombPosition;
	TThostFtdcVolumeType	CombLongFrozen;
	TThostFtdcVolumeType	CombShortFrozen;
	// Profit measured from the previous settlement price for older lots, while the next member
	// measures from the opening price. Lots opened at 100, settled at 110 and closed at 115 give 5
	// per unit here and 15 there.
	TThostFtdcMoneyType	CloseProfitByDate;
	TThostFtdcMoneyType	CloseProfitByTrade;
	TThostFtdcVolumeType	TodayPosition;
	TThostFtdcRatioType	MarginRateByMoney;
	TThostFtdcRatioType	MarginRateByVolume;
	TThostFtdcVolumeType	StrikeFrozen;
	TThostFtdcMoneyType	StrikeFrozenAmount;
	TThostFtdcVolumeType	AbandonFrozen;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcVolumeType	YdStrikeFrozen;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcMoneyType	PositionCostOffset;
	TThostFtdcVolumeType	TasPosition;
	TThostFtdcMoneyType	TasPositionCost;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcMoneyType	OptionValue;
};

// One row per opening trade, where the summary above adds them together. Use it when the open date
// or price of single lots matters, for example to see which lots a close will use up first.
struct CThostFtdcInvestorPositionDetailField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcDirectionType	Direction;
	TThostFtdcDateType	OpenDate;
	// Number of the opening trade. Exchanges may reuse numbers on another day, so pair it with
	// OpenDate and ExchangeID.
	TThostFtdcTradeIDType	TradeID;
	// Lots still open from this trade, with the closed ones counted in CloseVolume. A row with
	// zero here is used up but can still be returned, so skip it when adding up open lots.
	TThostFtdcVolumeType	Volume;
	TThostFtdcPriceType	OpenPrice;
	TThostFtdcDateType	TradingDay;
	TThostFtdcSettlementIDType	SettlementID;
	TThostFtdcTradeTypeType	TradeType;
	TThostFtdcOldInstrumentIDType	reserve2;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcMoneyType	CloseProfitByDate;
	TThostFtdcMoneyType	CloseProfitByTrade;
	// By date compares with the last settlement price, by trade with the opening price. Do not add
	// the two, since they measure the same lots in different ways.
	TThostFtdcMoneyType	PositionProfitByDate;
	TThostFtdcMoneyType	PositionProfitByTrade;
	TThostFtdcMoneyType	Margin;
	TThostFtdcMoneyType	ExchMargin;
	TThostFtdcRatioType	MarginRateByMoney;
	TThostFtdcRatioType	MarginRateByVolume;
	TThostFtdcPriceType	LastSettlementPrice;
	TThostFtdcPriceType	SettlementPrice;
	TThostFtdcVolumeType	CloseVolume;
	TThostFtdcMoneyType	CloseAmount;
	TThostFtdcVolumeType	TimeFirstVolume;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	// '#' is a common position and '0' a TAS one.
	TThostFtdcSpecPosiTypeType	SpecPosiType;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcInstrumentIDType	CombInstrumentID;
};

// Shows how single positions are tied into combinations, with one row per leg. CombInstrumentID
// names the combination and InstrumentID the leg.
struct CThostFtdcInvestorPositionCombineDetailField
{
	TThostFtdcDateType	TradingDay;
	TThostFtdcDateType	OpenDate;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcSettlementIDType	SettlementID;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	// Number of the combining trade, while TradeID below is that of the trade behind the leg.
	// Group legs by this one.
	TThostFtdcTradeIDType	ComTradeID;
	TThostFtdcTradeIDType	TradeID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcDirectionType	Direction;
	TThostFtdcVolumeType	TotalAmt;
	TThostFtdcMoneyType	Margin;
	TThostFtdcMoneyType	ExchMargin;
	TThostFtdcRatioType	MarginRateByMoney;
	TThostFtdcRatioType	MarginRateByVolume;
	TThostFtdcLegIDType	LegID;
	// Lots of this leg per combination, so legs of one combination may differ in size: 3
	// combinations with a multiple of 2 hold 6 lots of the leg.
	TThostFtdcLegMultipleType	LegMultiple;
	TThostFtdcOldInstrumentIDType	reserve2;
	TThostFtdcTradeGroupIDType	TradeGroupID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcInstrumentIDType	CombInstrumentID;
};

// Funds of one account in one currency. The two leading arrays take 24 bytes, so the 21 amounts
// after them are aligned either way. TradingDay starts at 192 and ends at 201, which puts
// SettlementID at 201 when packed and at 204 when aligned.
struct CThostFtdcTradingAccountField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcMoneyType	PreMortgage;
	TThostFtdcMoneyType	PreCredit;
	TThostFtdcMoneyType	PreDeposit;
	TThostFtdcMoneyType	PreBalance;
	TThostFtdcMoneyType	PreMargin;
	TThostFtdcMoneyType	InterestBase;
	TThostFtdcMoneyType	Interest;
	TThostFtdcMoneyType	Deposit;
	TThostFtdcMoneyType	Withdraw;
	TThostFtdcMoneyType	FrozenMargin;
	// Cash held for working orders, such as option premium, separate from the margin and
	// commission holds beside it.
	TThostFtdcMoneyType	FrozenCash;
	TThostFtdcMoneyType	FrozenCommission;
	// Margin in use now, while PreMargin above is that of the previous settlement.
	TThostFtdcMoneyType	CurrMargin;
	TThostFtdcMoneyType	CashIn;
	TThostFtdcMoneyType	Commission;
	TThostFtdcMoneyType	CloseProfit;
	TThostFtdcMoneyType	PositionProfit;
	// Equity including floating profit, so it moves with prices even when no trade takes place.
	TThostFtdcMoneyType	Balance;
	// Money free for new orders, already net of margin in use and frozen amounts. Subtracting the
	// frozen members again would count them twice.
	TThostFtdcMoneyType	Available;
	TThostFtdcMoneyType	WithdrawQuota;
	TThostFtdcMoneyType	Reserve;
	TThostFtdcDateType	TradingDay;
	TThostFtdcSettlementIDType	SettlementID;
	TThostFtdcMoneyType	Credit;
	TThostFtdcMoneyType	Mortgage;
	TThostFtdcMoneyType	ExchangeMargin;
	TThostFtdcMoneyType	DeliveryMargin;
	TThostFtdcMoneyType	ExchangeDeliveryMargin;
	TThostFtdcMoneyType	ReserveBalance;
	// Amounts in different currencies arrive as separate records, so do not add them without
	// converting.
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcMoneyType	PreFundMortgageIn;
	TThostFtdcMoneyType	PreFundMortgageOut;
	TThostFtdcMoneyType	FundMortgageIn;
	TThostFtdcMoneyType	FundMortgageOut;
	TThostFtdcMoneyType	FundMortgageAvailable;
	TThostFtdcMoneyType	MortgageableFund;
	// The eight SpecProduct members from here repeat margin, commission and profit for specially
	// treated products. They are kept apart from the general members above and are not
	// replacements for them.
	TThostFtdcMoneyType	SpecProductMargin;
	TThostFtdcMoneyType	SpecProductFrozenMargin;
	TThostFtdcMoneyType	SpecProductCommission;
	TThostFtdcMoneyType	SpecProductFrozenCommission;
	TThostFtdcMoneyType	SpecProductPositionProfit;
	TThostFtdcMoneyType	SpecProductCloseProfit;
	TThostFtdcMoneyType	SpecProductPositionProfitByAlg;
	TThostFtdcMoneyType	SpecProductExchangeMargin;
	TThostFtdcBizTypeType	BizType;
	TThostFtdcMoneyType	FrozenSwap;
	TThostFtdcMoneyType	RemainSwap;
};

// One piece of a settlement statement. The text comes in many records, so append them in arrival
// order: 1200 bytes arrive as 500, 500 and 200.
struct CThostFtdcSettlementInfoField
{
	TThostFtdcDateType	TradingDay;
	TThostFtdcSettlementIDType	SettlementID;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcSequenceNoType	SequenceNo;
	// Join the raw bytes before decoding. A two-byte GBK character can be cut at the end of one
	// piece and continue in the next, and decoding the pieces singly would spoil it.
	TThostFtdcContentType	Content;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcCurrencyIDType	CurrencyID;
};

// Confirms the settlement statement. CTP refuses orders for a trading day until the investor has
// confirmed, so this belongs after login and before the first order. An empty reply to the
// matching query means that nothing is confirmed yet.
struct CThostFtdcSettlementInfoConfirmField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcDateType	ConfirmDate;
	TThostFtdcTimeType	ConfirmTime;
	TThostFtdcSettlementIDType	SettlementID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcCurrencyIDType	CurrencyID;
};

// Investor master data. InvestorID comes before BrokerID here, unlike in most request structures,
// so a positional initializer copied from a query would swap the two.
struct CThostFtdcInvestorField
{
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorGroupIDType	InvestorGroupID;
	TThostFtdcPartyNameType	InvestorName;
	TThostFtdcIdCardTypeType	IdentifiedCardType;
	TThostFtdcIdentifiedCardNoType	IdentifiedCardNo;
	TThostFtdcBoolType	IsActive;
	TThostFtdcTelephoneType	Telephone;
	TThostFtdcAddressType	Address;
	TThostFtdcDateType	OpenDate;
	TThostFtdcMobileType	Mobile;
	TThostFtdcInvestorIDType	CommModelID;
	TThostFtdcInvestorIDType	MarginModelID;
	// A character flag, '0' or '1', unlike the int IsActive above. Testing it without a comparison
	// is true in both cases.
	TThostFtdcEnumBoolType	IsOrderFreq;
	TThostFtdcEnumBoolType	IsOpenVolLimit;
};

// Trading code of an investor at an exchange. An investor has separate codes per exchange and per
// hedge type, so look one up by ExchangeID and ClientIDType together.
struct CThostFtdcTradingCodeField
{
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcClientIDType	ClientID;
	TThostFtdcBoolType	IsActive;
	TThostFtdcClientIDTypeType	ClientIDType;
	TThostFtdcBranchIDType	BranchID;
	TThostFtdcBizTypeType	BizType;
	TThostFtdcInvestUnitIDType	InvestUnitID;
};

struct CThostFtdcExchangeField
{
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcExchangeNameType	ExchangeName;
	TThostFtdcExchangePropertyType	ExchangeProperty;
};

// Rules shared by the contracts of a product. ProductID and ExchangeProductID use the 81-byte
// instrument type, and reserve1 and reserve2 hold 31-byte slots.
struct CThostFtdcProductField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcProductNameType	ProductName;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcProductClassType	ProductClass;
	TThostFtdcVolumeType	VolumeMultiple;
	TThostFtdcPriceType	PriceTick;
	TThostFtdcVolumeType	MaxMarketOrderVolume;
	TThostFtdcVolumeType	MinMarketOrderVolume;
	TThostFtdcVolumeType	MaxLimitOrderVolume;
	TThostFtdcVolumeType	MinLimitOrderVolume;
	TThostFtdcPositionTypeType	PositionType;
	// '1' means positions keep a today and history split and '2' means they do not. It decides
	// whether a close has to tell today's lots from older ones.
	TThostFtdcPositionDateTypeType	PositionDateType;
	TThostFtdcCloseDealTypeType	CloseDealType;
	TThostFtdcCurrencyIDType	TradeCurrencyID;
	TThostFtdcMortgageFundUseRangeType	MortgageFundUseRange;
	TThostFtdcOldInstrumentIDType	reserve2;
	TThostFtdcUnderlyingMultipleType	UnderlyingMultiple;
	TThostFtdcInstrumentIDType	ProductID;
	TThostFtdcInstrumentIDType	ExchangeProductID;
	TThostFtdcOpenLimitControlLevelType	OpenLimitControlLevel;
	TThostFtdcOrderFreqControlLevelType	OrderFreqControlLevel;
};

// Contract terms that pricing, margin and order checks build on. The four reserve members are
// old-width slots; the identifiers to read are the four 81-byte members at the end.
struct CThostFtdcInstrumentField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInstrumentNameType	InstrumentName;
	TThostFtdcOldExchangeInstIDType	reserve2;
	TThostFtdcOldInstrumentIDType	reserve3;
	TThostFtdcProductClassType	ProductClass;
	TThostFtdcYearType	DeliveryYear;
	TThostFtdcMonthType	DeliveryMonth;
	// Separate limits apply to market and limit orders. A larger size must be split: 1200 lots
	// with a maximum of 500 becomes 500, 500 and 200.
	TThostFtdcVolumeType	MaxMarketOrderVolume;
	TThostFtdcVolumeType	MinMarketOrderVolume;
	TThostFtdcVolumeType	MaxLimitOrderVolume;
	TThostFtdcVolumeType	MinLimitOrderVolume;
	// Units of the underlying per lot. Contract value is price * multiplier * lots: 3500 * 10 * 2
	// = 70000.
	TThostFtdcVolumeType	VolumeMultiple;
	// Ticks such as 0.2 have no exact binary form, so a remainder test on prices misleads. Divide,
	// round to a whole number and multiply back: 3512.4 / 0.2 gives 17562 ticks.
	TThostFtdcPriceType	PriceTick;
	TThostFtdcDateType	CreateDate;
	TThostFtdcDateType	OpenDate;
	TThostFtdcDateType	ExpireDate;
	TThostFtdcDateType	StartDelivDate;
	TThostFtdcDateType	EndDelivDate;
	TThostFtdcInstLifePhaseType	InstLifePhase;
	TThostFtdcBoolType	IsTrading;
	TThostFtdcPositionTypeType	PositionType;
	TThostFtdcPositionDateTypeType	PositionDateType;
	TThostFtdcRatioType	LongMarginRatio;
	TThostFtdcRatioType	ShortMarginRatio;
	// With '1' margin is charged on the larger side only: 100 long and 60 short costs 100, not
	// 160.
	TThostFtdcMaxMarginSideAlgorithmType	MaxMarginSideAlgorithm;
	TThostFtdcOldInstrumentIDType	reserve4;
	// Has meaning for options. Check ProductClass or OptionsType before using it, since futures
	// have no strike.
	TThostFtdcPriceType	StrikePrice;
	TThostFtdcOptionsTypeType	OptionsType;
	TThostFtdcUnderlyingMultipleType	UnderlyingMultiple;
	TThostFtdcCombinationTypeType	CombinationType;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcExchangeInstIDType	ExchangeInstID;
	TThostFtdcInstrumentIDType	ProductID;
	TThostFtdcInstrumentIDType	UnderlyingInstrID;
};

// Market snapshot, not a list of single trades. Prices that do not exist yet, such as the
// settlement price during the day or an empty quote side at a price limit, hold the largest double
// and must be filtered out before use.
struct CThostFtdcDepthMarketDataField
{
	TThostFtdcDateType	TradingDay;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOldExchangeInstIDType	reserve2;
	TThostFtdcPriceType	LastPrice;
	TThostFtdcPriceType	PreSettlementPrice;
	TThostFtdcPriceType	PreClosePrice;
	TThostFtdcLargeVolumeType	PreOpenInterest;
	TThostFtdcPriceType	OpenPrice;
	TThostFtdcPriceType	HighestPrice;
	TThostFtdcPriceType	LowestPrice;
	// Total since the start of the trading day. Volume between two snapshots is their difference:
	// 1500 after 1480 means 20 lots. It starts again on a new trading day, so a drop signals a new
	// day, not a negative trade.
	TThostFtdcVolumeType	Volume;
	TThostFtdcMoneyType	Turnover;
	TThostFtdcLargeVolumeType	OpenInterest;
	TThostFtdcPriceType	ClosePrice;
	TThostFtdcPriceType	SettlementPrice;
	TThostFtdcPriceType	UpperLimitPrice;
	TThostFtdcPriceType	LowerLimitPrice;
	TThostFtdcRatioType	PreDelta;
	TThostFtdcRatioType	CurrDelta;
	TThostFtdcTimeType	UpdateTime;
	// Milliseconds to add to UpdateTime, which has whole seconds only. "09:30:01" with 500 is
	// 34201500 ms after midnight.
	TThostFtdcMillisecType	UpdateMillisec;
	// The five levels are laid out one after another as bid price, bid volume, ask price, ask
	// volume. Because doubles and ints alternate, a level cannot be reached by stepping through an
	// array of doubles.
	TThostFtdcPriceType	BidPrice1;
	TThostFtdcVolumeType	BidVolume1;
	TThostFtdcPriceType	AskPrice1;
	TThostFtdcVolumeType	AskVolume1;
	// Many feeds carry one level only, in which case levels 2 to 5 have no valid prices.
	TThostFtdcPriceType	BidPrice2;
	TThostFtdcVolumeType	BidVolume2;
	TThostFtdcPriceType	AskPrice2;
	TThostFtdcVolumeType	AskVolume2;
	TThostFtdcPriceType	BidPrice3;
	TThostFtdcVolumeType	BidVolume3;
	TThostFtdcPriceType	AskPrice3;
	TThostFtdcVolumeType	AskVolume3;
	TThostFtdcPriceType	BidPrice4;
	TThostFtdcVolumeType	BidVolume4;
	TThostFtdcPriceType	AskPrice4;
	TThostFtdcVolumeType	AskVolume4;
	TThostFtdcPriceType	BidPrice5;
	TThostFtdcVolumeType	BidVolume5;
	TThostFtdcPriceType	AskPrice5;
	TThostFtdcVolumeType	AskVolume5;
	// Depending on the exchange this already includes the contract multiplier, so check the scale
	// before comparing it with LastPrice.
	TThostFtdcPriceType	AveragePrice;
	// Calendar date of the update, while TradingDay is the day it is booked to. Exchanges fill the
	// two differently during night sessions, so do not build a timestamp from them without
	// checking.
	TThostFtdcDateType	ActionDay;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcExchangeInstIDType	ExchangeInstID;
	TThostFtdcPriceType	BandingUpperPrice;
	TThostFtdcPriceType	BandingLowerPrice;
};

// Margin rates for an investor. Margin is the sum of a part by value and a part by lot: at 3500
// with multiplier 10, 2 lots, a ratio of 0.1 and nothing per lot, it is 3500 * 10 * 2 * 0.1 =
// 7000.
struct CThostFtdcInstrumentMarginRateField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcInvestorRangeType	InvestorRange;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcRatioType	LongMarginRatioByMoney;
	// Money per lot, hence the money type, although the name says ratio. Multiply it by lots
	// alone, not by price.
	TThostFtdcMoneyType	LongMarginRatioByVolume;
	TThostFtdcRatioType	ShortMarginRatioByMoney;
	TThostFtdcMoneyType	ShortMarginRatioByVolume;
	// When set, the rates are an addition to the exchange's rates and not the full rates, so using
	// them alone would understate the margin.
	TThostFtdcBoolType	IsRelative;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Commission rates, again with a part by value and a part by lot. At 3500 with multiplier 10, 2
// lots and a ratio of 0.0001, the first part is 7; a charge of 3 per lot would add 6.
struct CThostFtdcInstrumentCommissionRateField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcInvestorRangeType	InvestorRange;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcRatioType	OpenRatioByMoney;
	// An amount per lot, although it is declared with the ratio type, unlike the per-lot margin
	// members, which use the money type.
	TThostFtdcRatioType	OpenRatioByVolume;
	TThostFtdcRatioType	CloseRatioByMoney;
	TThostFtdcRatioType	CloseRatioByVolume;
	// Closing lots opened the same day has its own rates, which may be far above or below the
	// ordinary closing rates, so split a close into today's and older lots before pricing it.
	TThostFtdcRatioType	CloseTodayRatioByMoney;
	TThostFtdcRatioType	CloseTodayRatioByVolume;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcBizTypeType	BizType;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	// May hold a product code instead of the contract asked for when the rate is set for the whole
	// product. Match on the product as a fallback, or the reply will seem to belong to nothing.
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Rates at exchange level. There is no investor, range or relative flag, so the same figures serve
// as the base for every investor of the broker.
struct CThostFtdcExchangeMarginRateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcRatioType	LongMarginRatioByMoney;
	TThostFtdcMoneyType	LongMarginRatioByVolume;
	TThostFtdcRatioType	ShortMarginRatioByMoney;
	TThostFtdcMoneyType	ShortMarginRatioByVolume;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Three groups of four rates in the same order, long by money, long by volume, short by money,
// short by volume: first without a prefix, then with Exch, then with No. Ratio and money types
// alternate but are both doubles, so a shifted assignment compiles.
struct CThostFtdcExchangeMarginRateAdjustField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcRatioType	LongMarginRatioByMoney;
	TThostFtdcMoneyType	LongMarginRatioByVolume;
	TThostFtdcRatioType	ShortMarginRatioByMoney;
	TThostFtdcMoneyType	ShortMarginRatioByVolume;
	TThostFtdcRatioType	ExchLongMarginRatioByMoney;
	TThostFtdcMoneyType	ExchLongMarginRatioByVolume;
	TThostFtdcRatioType	ExchShortMarginRatioByMoney;
	TThostFtdcMoneyType	ExchShortMarginRatioByVolume;
	TThostFtdcRatioType	NoLongMarginRatioByMoney;
	TThostFtdcMoneyType	NoLongMarginRatioByVolume;
	TThostFtdcRatioType	NoShortMarginRatioByMoney;
	TThostFtdcMoneyType	NoShortMarginRatioByVolume;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Charges for placing and cancelling orders, apart from commission on fills. The by-volume pair
// stands before the identifiers, while the by-trade pair comes after InstrumentID at the end.
struct CThostFtdcInstrumentOrderCommRateField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcInvestorRangeType	InvestorRange;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcRatioType	OrderCommByVolume;
	TThostFtdcRatioType	OrderActionCommByVolume;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcRatioType	OrderCommByTrade;
	TThostFtdcRatioType	OrderActionCommByTrade;
};

// Broker settings that decide how margin and available funds are computed. A local calculation has
// to read them first, or its results will drift from the figures in the trading account.
struct CThostFtdcBrokerTradingParamsField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcMarginPriceTypeType	MarginPriceType;
	// Decides how floating profit enters available funds: '1' counts gains and losses, '2' losses
	// only, '3' gains only and '4' neither. With a floating gain of 100, '2' adds nothing.
	TThostFtdcAlgorithmType	Algorithm;
	TThostFtdcIncludeCloseProfitType	AvailIncludeCloseProfit;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcOptionRoyaltyPriceTypeType	OptionRoyaltyPriceType;
	TThostFtdcAccountIDType	AccountID;
};

// Selects the calculation variants per exchange and instrument. The three selectors share the
// characters '1' to '3', so a value put into the wrong one still looks valid.
struct CThostFtdcBrokerTradingAlgosField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcHandlePositionAlgoIDType	HandlePositionAlgoID;
	TThostFtdcFindMarginRateAlgoIDType	FindMarginRateAlgoID;
	TThostFtdcHandleTradingAccountAlgoIDType	HandleTradingAccountAlgoID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Notice as returned by a query. Its members are ordered differently from the pushed form below,
// which also lacks InvestorRange and UserID, so convert by name.
struct CThostFtdcTradingNoticeField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorRangeType	InvestorRange;
	TThostFtdcInvestorIDType	InvestorID;
	// A two-byte short after 25 bytes of characters, so it starts at 25 when packed and 26 when
	// aligned.
	TThostFtdcSequenceSeriesType	SequenceSeries;
	TThostFtdcUserIDType	UserID;
	TThostFtdcTimeType	SendTime;
	TThostFtdcSequenceNoType	SequenceNo;
	TThostFtdcFieldContentType	FieldContent;
	TThostFtdcInvestUnitIDType	InvestUnitID;
};

// Notice as pushed to the client. SequenceSeries and SequenceNo follow the text here, while in the
// queried form they come before it.
struct CThostFtdcTradingNoticeInfoField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcTimeType	SendTime;
	TThostFtdcFieldContentType	FieldContent;
	TThostFtdcSequenceSeriesType	SequenceSeries;
	TThostFtdcSequenceNoType	SequenceNo;
	TThostFtdcInvestUnitIDType	InvestUnitID;
};

// Announces a change of trading phase, such as from auction ordering to continuous trading. It
// describes the phase from EnterTime on, so keep the latest one per exchange and instrument.
struct CThostFtdcInstrumentStatusField
{
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOldExchangeInstIDType	reserve1;
	TThostFtdcSettlementGroupIDType	SettlementGroupID;
	TThostFtdcOldInstrumentIDType	reserve2;
	TThostFtdcInstrumentStatusType	InstrumentStatus;
	// Number of the trading segment, which tells apart phases that have the same status, for
	// instance two continuous sessions on one day.
	TThostFtdcTradingSegmentSNType	TradingSegmentSN;
	TThostFtdcTimeType	EnterTime;
	TThostFtdcInstStatusEnterReasonType	EnterReason;
	TThostFtdcExchangeInstIDType	ExchangeInstID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Exchange bulletin. NewsType is a two-character string while NewsUrgency is one character, so the
// first needs a string comparison and the second a plain one.
struct CThostFtdcBulletinField
{
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcDateType	TradingDay;
	TThostFtdcBulletinIDType	BulletinID;
	TThostFtdcSequenceNoType	SequenceNo;
	TThostFtdcNewsTypeType	NewsType;
	TThostFtdcNewsUrgencyType	NewsUrgency;
	TThostFtdcTimeType	SendTime;
	TThostFtdcAbstractType	Abstract;
	TThostFtdcComeFromType	ComeFrom;
	TThostFtdcContentType	Content;
	TThostFtdcURLLinkType	URLLink;
	TThostFtdcMarketIDType	MarketID;
};

// A bank known to the transfer system, with no broker in the record. IsActive follows 110 bytes of
// characters and so starts at 110 when packed and 112 when aligned.
struct CThostFtdcTransferBankField
{
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBrchIDType	BankBrchID;
	TThostFtdcBankNameType	BankName;
	TThostFtdcBoolType	IsActive;
};

// A bank that a given broker works with. It leads with BrokerID and has no active flag, so it is
// not interchangeable with the record above.
struct CThostFtdcContractBankField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBrchIDType	BankBrchID;
	TThostFtdcBankNameType	BankName;
};

// Record of a finished or attempted transfer between bank and futures account. Check ErrorID and
// AvailabilityFlag before counting the amount, since failed and reversed transfers are listed too.
struct CThostFtdcTransferSerialField
{
	// Three serial numbers describe one transfer: this one from the transfer platform, BankSerial
	// as text from the bank, and FutureSerial from the futures side. Reconcile like with like.
	TThostFtdcPlateSerialType	PlateSerial;
	TThostFtdcDateType	TradeDate;
	TThostFtdcDateType	TradingDay;
	TThostFtdcTimeType	TradeTime;
	TThostFtdcTradeCodeType	TradeCode;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBranchIDType	BankBranchID;
	TThostFtdcBankAccTypeType	BankAccType;
	TThostFtdcBankAccountType	BankAccount;
	TThostFtdcBankSerialType	BankSerial;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcFutureBranchIDType	BrokerBranchID;
	TThostFtdcFutureAccTypeType	FutureAccType;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcFutureSerialType	FutureSerial;
	TThostFtdcIdCardTypeType	IdCardType;
	TThostFtdcIdentifiedCardNoType	IdentifiedCardNo;
	TThostFtdcCurrencyIDType	CurrencyID;
	// Amount moved. The direction is not in its sign but in TradeCode.
	TThostFtdcMoneyType	TradeAmount;
	TThostFtdcMoneyType	CustFee;
	TThostFtdcMoneyType	BrokerFee;
	TThostFtdcAvailabilityFlagType	AvailabilityFlag;
	TThostFtdcOperatorCodeType	OperatorCode;
	TThostFtdcBankAccountType	BankNewAccount;
	TThostFtdcErrorIDType	ErrorID;
	TThostFtdcErrorMsgType	ErrorMsg;
};

// Link between a bank account and a funds account. An entry may describe a link that has ended, so
// test OpenOrDestroy before offering the account for transfers.
struct CThostFtdcAccountregisterField
{
	TThostFtdcDateType	TradeDay;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBranchIDType	BankBranchID;
	TThostFtdcBankAccountType	BankAccount;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcFutureBranchIDType	BrokerBranchID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcIdCardTypeType	IdCardType;
	TThostFtdcIdentifiedCardNoType	IdentifiedCardNo;
	// Holds 50 bytes, against 160 for LongCustomerName at the end. Prefer the long one when it is
	// filled, as a longer name does not fit here.
	TThostFtdcIndividualNameType	CustomerName;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcOpenOrDestroyType	OpenOrDestroy;
	TThostFtdcDateType	RegDate;
	TThostFtdcDateType	OutDate;
	TThostFtdcTIDType	TID;
	TThostFtdcCustTypeType	CustType;
	TThostFtdcBankAccTypeType	BankAccType;
	TThostFtdcLongIndividualNameType	LongCustomerName;
};

// Request to move money. TradeCode sets the direction, so the same amounts with the wrong code
// would move funds the other way.
struct CThostFtdcReqTransferField
{
	TThostFtdcTradeCodeType	TradeCode;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBranchIDType	BankBranchID;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcFutureBranchIDType	BrokerBranchID;
	TThostFtdcDateType	TradeDate;
	TThostFtdcTimeType	TradeTime;
	TThostFtdcBankSerialType	BankSerial;
	TThostFtdcDateType	TradingDay;
	TThostFtdcPlateSerialType	PlateSerial;
	// Here '0' means last fragment, so a zero-filled byte does not say yes.
	TThostFtdcLastFragmentType	LastFragment;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcIndividualNameType	CustomerName;
	TThostFtdcIdCardTypeType	IdCardType;
	TThostFtdcIdentifiedCardNoType	IdentifiedCardNo;
	TThostFtdcCustTypeType	CustType;
	TThostFtdcBankAccountType	BankAccount;
	// Password of the bank account, while Password two members down is that of the funds account.
	// Both have the same type and are easily swapped.
	TThostFtdcPasswordType	BankPassWord;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcPasswordType	Password;
	TThostFtdcInstallIDType	InstallID;
	TThostFtdcFutureSerialType	FutureSerial;
	TThostFtdcUserIDType	UserID;
	TThostFtdcYesNoIndicatorType	VerifyCertNoFlag;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcMoneyType	TradeAmount;
	TThostFtdcMoneyType	FutureFetchAmount;
	// Says who bears the fee, with '0', '1' and '2' for the BEN, OUR and SHA codes.
	TThostFtdcFeePayFlagType	FeePayFlag;
	TThostFtdcMoneyType	CustFee;
	TThostFtdcMoneyType	BrokerFee;
	TThostFtdcAddInfoType	Message;
	TThostFtdcDigestTypeType	Digest;
	TThostFtdcBankAccTypeType	BankAccType;
	TThostFtdcDeviceIDType	DeviceID;
	TThostFtdcBankAccTypeType	BankSecuAccType;
	TThostFtdcBankCodingForFutureType	BrokerIDByBank;
	TThostFtdcBankAccountType	BankSecuAcc;
	// Says how the bank password is to be checked, and SecuPwdFlag does the same for the funds
	// password: '0' no check, '1' plain text, '2' encrypted. The flag has to agree with the form
	// the password is given in.
	TThostFtdcPwdFlagType	BankPwdFlag;
	TThostFtdcPwdFlagType	SecuPwdFlag;
	TThostFtdcOperNoType	OperNo;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcTIDType	TID;
	TThostFtdcTransferStatusType	TransferStatus;
	TThostFtdcLongIndividualNameType	LongCustomerName;
};

// Answer to a transfer request. It matches the request member by member up to TransferStatus;
// ErrorID and ErrorMsg then come in ahead of LongCustomerName, so a whole-structure copy would put
// the name over the error.
struct CThostFtdcRspTransferField
{
	TThostFtdcTradeCodeType	TradeCode;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBranchIDType	BankBranchID;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcFutureBranchIDType	BrokerBranchID;
	TThostFtdcDateType	TradeDate;
	TThostFtdcTimeType	TradeTime;
	TThostFtdcBankSerialType	BankSerial;
	TThostFtdcDateType	TradingDay;
	TThostFtdcPlateSerialType	PlateSerial;
	TThostFtdcLastFragmentType	LastFragment;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcIndividualNameType	CustomerName;
	TThostFtdcIdCardTypeType	IdCardType;
	TThostFtdcIdentifiedCardNoType	IdentifiedCardNo;
	TThostFtdcCustTypeType	CustType;
	TThostFtdcBankAccountType	BankAccount;
	TThostFtdcPasswordType	BankPassWord;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcPasswordType	Password;
	TThostFtdcInstallIDType	InstallID;
	TThostFtdcFutureSerialType	FutureSerial;
	TThostFtdcUserIDType	UserID;
	TThostFtdcYesNoIndicatorType	VerifyCertNoFlag;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcMoneyType	TradeAmount;
	TThostFtdcMoneyType	FutureFetchAmount;
	TThostFtdcFeePayFlagType	FeePayFlag;
	TThostFtdcMoneyType	CustFee;
	TThostFtdcMoneyType	BrokerFee;
	TThostFtdcAddInfoType	Message;
	TThostFtdcDigestTypeType	Digest;
	TThostFtdcBankAccTypeType	BankAccType;
	TThostFtdcDeviceIDType	DeviceID;
	TThostFtdcBankAccTypeType	BankSecuAccType;
	TThostFtdcBankCodingForFutureType	BrokerIDByBank;
	TThostFtdcBankAccountType	BankSecuAcc;
	TThostFtdcPwdFlagType	BankPwdFlag;
	TThostFtdcPwdFlagType	SecuPwdFlag;
	TThostFtdcOperNoType	OperNo;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcTIDType	TID;
	TThostFtdcTransferStatusType	TransferStatus;
	// Zero means the request was accepted without error. CTP reports the final result of a
	// transfer in its own message, so match that one by serial number before updating balances.
	TThostFtdcErrorIDType	ErrorID;
	TThostFtdcErrorMsgType	ErrorMsg;
	TThostFtdcLongIndividualNameType	LongCustomerName;
};

// Asks the bank for an account balance. It resembles the transfer request but has no amounts, fees
// or message, and FutureSerial comes before InstallID. Both are ints, so copying by position would
// swap them without a compile error.
struct CThostFtdcReqQueryAccountField
{
	TThostFtdcTradeCodeType	TradeCode;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBranchIDType	BankBranchID;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcFutureBranchIDType	BrokerBranchID;
	TThostFtdcDateType	TradeDate;
	TThostFtdcTimeType	TradeTime;
	TThostFtdcBankSerialType	BankSerial;
	TThostFtdcDateType	TradingDay;
	TThostFtdcPlateSerialType	PlateSerial;
	TThostFtdcLastFragmentType	LastFragment;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcIndividualNameType	CustomerName;
	TThostFtdcIdCardTypeType	IdCardType;
	TThostFtdcIdentifiedCardNoType	IdentifiedCardNo;
	TThostFtdcCustTypeType	CustType;
	TThostFtdcBankAccountType	BankAccount;
	TThostFtdcPasswordType	BankPassWord;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcPasswordType	Password;
	TThostFtdcFutureSerialType	FutureSerial;
	TThostFtdcInstallIDType	InstallID;
	TThostFtdcUserIDType	UserID;
	TThostFtdcYesNoIndicatorType	VerifyCertNoFlag;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcDigestTypeType	Digest;
	TThostFtdcBankAccTypeType	BankAccType;
	TThostFtdcDeviceIDType	DeviceID;
	TThostFtdcBankAccTypeType	BankSecuAccType;
	TThostFtdcBankCodingForFutureType	BrokerIDByBank;
	TThostFtdcBankAccountType	BankSecuAcc;
	TThostFtdcPwdFlagType	BankPwdFlag;
	TThostFtdcPwdFlagType	SecuPwdFlag;
	TThostFtdcOperNoType	OperNo;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcTIDType	TID;
	TThostFtdcLongIndividualNameType	LongCustomerName;
};

// Brings the balance. It matches the query above up to TID and then adds the two amounts and the
// error members.
struct CThostFtdcNotifyQueryAccountField
{
	TThostFtdcTradeCodeType	TradeCode;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBranchIDType	BankBranchID;
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcFutureBranchIDType	BrokerBranchID;
	TThostFtdcDateType	TradeDate;
	TThostFtdcTimeType	TradeTime;
	TThostFtdcBankSerialType	BankSerial;
	TThostFtdcDateType	TradingDay;
	TThostFtdcPlateSerialType	PlateSerial;
	TThostFtdcLastFragmentType	LastFragment;
	TThostFtdcSessionIDType	SessionID;
	TThostFtdcIndividualNameType	CustomerName;
	TThostFtdcIdCardTypeType	IdCardType;
	TThostFtdcIdentifiedCardNoType	IdentifiedCardNo;
	TThostFtdcCustTypeType	CustType;
	TThostFtdcBankAccountType	BankAccount;
	TThostFtdcPasswordType	BankPassWord;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcPasswordType	Password;
	TThostFtdcFutureSerialType	FutureSerial;
	TThostFtdcInstallIDType	InstallID;
	TThostFtdcUserIDType	UserID;
	TThostFtdcYesNoIndicatorType	VerifyCertNoFlag;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcDigestTypeType	Digest;
	TThostFtdcBankAccTypeType	BankAccType;
	TThostFtdcDeviceIDType	DeviceID;
	TThostFtdcBankAccTypeType	BankSecuAccType;
	TThostFtdcBankCodingForFutureType	BrokerIDByBank;
	TThostFtdcBankAccountType	BankSecuAcc;
	TThostFtdcPwdFlagType	BankPwdFlag;
	TThostFtdcPwdFlagType	SecuPwdFlag;
	TThostFtdcOperNoType	OperNo;
	TThostFtdcRequestIDType	RequestID;
	TThostFtdcTIDType	TID;
	// Usable balance at the bank, with the amount that can be withdrawn next to it. Read them
	// after ErrorID has been checked.
	TThostFtdcMoneyType	BankUseAmount;
	TThostFtdcMoneyType	BankFetchAmount;
	TThostFtdcErrorIDType	ErrorID;
	TThostFtdcErrorMsgType	ErrorMsg;
	TThostFtdcLongIndividualNameType	LongCustomerName;
};

// Filter for settlement confirmations. In the query structures from here on, CTP takes an empty
// string as no restriction, so zero the structure first; leftover bytes would act as a filter and
// quietly return nothing.
struct CThostFtdcQrySettlementInfoConfirmField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcCurrencyIDType	CurrencyID;
};

// TradingDay picks the statement: eight characters ask for one day and six, as YYYYMM, for a
// month. Left empty, it asks for the most recent one.
struct CThostFtdcQrySettlementInfoField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcDateType	TradingDay;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcCurrencyIDType	CurrencyID;
};

struct CThostFtdcQryInvestorField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
};

struct CThostFtdcQryTradingCodeField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcClientIDType	ClientID;
	TThostFtdcClientIDTypeType	ClientIDType;
	TThostFtdcInvestUnitIDType	InvestUnitID;
};

// Both an investor and an account can be given; the account stands last, behind the one-character
// BizType.
struct CThostFtdcQryTradingAccountField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcBizTypeType	BizType;
	TThostFtdcAccountIDType	AccountID;
};

// Filter for summary positions, 162 bytes of characters without padding: 11 + 13 + 31 + 9 + 17 +
// 81. The instrument goes in the last member, not in reserve1.
struct CThostFtdcQryInvestorPositionField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Same members and layout as the summary filter, but a separate type, so the compiler tells the
// two requests apart.
struct CThostFtdcQryInvestorPositionDetailField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Filters by the combination's code and not by that of a leg, as the last member shows.
struct CThostFtdcQryInvestorPositionCombineDetailField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	CombInstrumentID;
};

// Can narrow orders to one OrderSysID or to a span of insert times. Give the exchange together
// with the system number, since the number is unique only within an exchange.
struct CThostFtdcQryOrderField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOrderSysIDType	OrderSysID;
	// Start and end as HH:MM:SS with no date, so a span that passes midnight in a night session
	// cannot be written as start before end.
	TThostFtdcTimeType	InsertTimeStart;
	TThostFtdcTimeType	InsertTimeEnd;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Built like the order filter, but with TradeID in place of OrderSysID. It cannot select the fills
// of one order, so filter the results by OrderSysID.
struct CThostFtdcQryTradeField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcTradeIDType	TradeID;
	TThostFtdcTimeType	TradeTimeStart;
	TThostFtdcTimeType	TradeTimeEnd;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Selects parked orders; the next structure has the same members and selects parked actions. The
// two kinds are queried separately and carry different identifiers.
struct CThostFtdcQryParkedOrderField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

struct CThostFtdcQryParkedOrderActionField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

struct CThostFtdcQryTransferBankField
{
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBrchIDType	BankBrchID;
};

// Has no branch member, while the account registration filter below has BankBranchID.
struct CThostFtdcQryTransferSerialField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcBankIDType	BankID;
	TThostFtdcCurrencyIDType	CurrencyID;
};

struct CThostFtdcQryAccountregisterField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcAccountIDType	AccountID;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBranchIDType	BankBranchID;
	TThostFtdcCurrencyIDType	CurrencyID;
};

// Names the branch BankBrchID, as the bank records do, where the registration filter says
// BankBranchID. Both types are five bytes wide.
struct CThostFtdcQryContractBankField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcBankIDType	BankID;
	TThostFtdcBankBrchIDType	BankBrchID;
};

struct CThostFtdcQryBrokerTradingParamsField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcCurrencyIDType	CurrencyID;
	TThostFtdcAccountIDType	AccountID;
};

struct CThostFtdcQryBrokerTradingAlgosField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcInstrumentIDType	InstrumentID;
};

struct CThostFtdcQryExchangeField
{
	TThostFtdcExchangeIDType	ExchangeID;
};

// ProductClass is one character and has no empty string; NUL leaves it unset, while '1' limits the
// result to futures.
struct CThostFtdcQryProductField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcProductClassType	ProductClass;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInstrumentIDType	ProductID;
};

// Three old-width slots stand in front of the three wide identifiers. With the identifiers left
// empty the whole contract list comes back as many records, so collect them until the reply
// flagged as last.
struct CThostFtdcQryInstrumentField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOldExchangeInstIDType	reserve2;
	TThostFtdcOldInstrumentIDType	reserve3;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcExchangeInstIDType	ExchangeInstID;
	TThostFtdcInstrumentIDType	ProductID;
};

// Asks for a single snapshot over the trading connection and is no substitute for a market data
// subscription. ProductClass comes last here, while the product filter has it second.
struct CThostFtdcQryDepthMarketDataField
{
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInstrumentIDType	InstrumentID;
	TThostFtdcProductClassType	ProductClass;
};

// HedgeFlag has to be one of the HF characters, because rates differ by hedge type. A zero-filled
// flag matches no type and may bring back an empty result.
struct CThostFtdcQryInstrumentMarginRateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Has no hedge flag, as commission rates do not carry one either.
struct CThostFtdcQryInstrumentCommissionRateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Has no investor, in line with the exchange-level record it returns, but still needs the hedge
// flag.
struct CThostFtdcQryExchangeMarginRateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Like the filter above but without ExchangeID, so the instrument has to identify the contract by
// itself.
struct CThostFtdcQryExchangeMarginRateAdjustField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcHedgeFlagType	HedgeFlag;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Has neither ExchangeID nor InvestUnitID, although the record it returns carries both.
struct CThostFtdcQryInstrumentOrderCommRateField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcOldInstrumentIDType	reserve1;
	TThostFtdcInstrumentIDType	InstrumentID;
};

// Selects notices by investor and investment unit. There is no time or sequence member, so drop
// notices already seen by comparing SequenceNo in the results.
struct CThostFtdcQryTradingNoticeField
{
	TThostFtdcBrokerIDType	BrokerID;
	TThostFtdcInvestorIDType	InvestorID;
	TThostFtdcInvestUnitIDType	InvestUnitID;
};

// Looks up by the exchange's own instrument code, ExchangeInstID. There is no InstrumentID member,
// so a code taken from another structure must come from its ExchangeInstID.
struct CThostFtdcQryInstrumentStatusField
{
	TThostFtdcExchangeIDType	ExchangeID;
	TThostFtdcOldExchangeInstIDType	reserve1;
	TThostFtdcExchangeInstIDType	ExchangeInstID;
};

#endif
