// Header-order packed layouts of the CTP structures that travel as byte records.
// The instrument and market data records have layouts of their own (record_layouts.h).
#pragma once

#include "ThostFtdcUserApiStruct.h"
#include "trader/records/layout.h"

namespace orvex::records {

// PlainLayout<S>::type packs every field of S in header order.
template <class S>
struct PlainLayout;

// The primary template has no definition, so a structure can be packed only if it has a list like
// this one. Each Field takes its width and type from the member pointer, and Layout adds the
// widths up to get offsets: 9 + 9 + 11 + 16 + 41 bytes of text put FrontID at 86 and SessionID at
// 90. The ints are therefore not aligned and have to be copied bytewise. GFEXTime stands behind
// SysVersion, at 193, apart from the other exchange times at 107 to 152, so the times do not form
// one contiguous run.
template <>
struct PlainLayout<CThostFtdcRspUserLoginField> {
  using type = Layout<
      Field<&CThostFtdcRspUserLoginField::TradingDay>,
      Field<&CThostFtdcRspUserLoginField::LoginTime>,
      Field<&CThostFtdcRspUserLoginField::BrokerID>,
      Field<&CThostFtdcRspUserLoginField::UserID>,
      Field<&CThostFtdcRspUserLoginField::SystemName>,
      Field<&CThostFtdcRspUserLoginField::FrontID>,
      Field<&CThostFtdcRspUserLoginField::SessionID>,
      Field<&CThostFtdcRspUserLoginField::MaxOrderRef>,
      Field<&CThostFtdcRspUserLoginField::SHFETime>,
      Field<&CThostFtdcRspUserLoginField::DCETime>,
      Field<&CThostFtdcRspUserLoginField::CZCETime>,
      Field<&CThostFtdcRspUserLoginField::FFEXTime>,
      Field<&CThostFtdcRspUserLoginField::INETime>,
      Field<&CThostFtdcRspUserLoginField::SysVersion>,
      Field<&CThostFtdcRspUserLoginField::GFEXTime>>;
};

// Two texts, 11 + 16 = 27 bytes. PackText zeroes the last byte of each, so at most 10 and 15
// characters survive, and a source without a terminator is cut rather than running into the next
// field.
template <>
struct PlainLayout<CThostFtdcUserLogoutField> {
  using type = Layout<
      Field<&CThostFtdcUserLogoutField::BrokerID>,
      Field<&CThostFtdcUserLogoutField::UserID>>;
};

// 11 + 16 + 41 + 41 = 109 bytes. OldPassword at 27 and NewPassword at 68 have the same width, so
// exchanging the two lines would still satisfy the size check while a reader got them the wrong
// way round; in the packed image only their position tells them apart. A password that filled all
// 41 bytes would lose its last character to the NUL.
template <>
struct PlainLayout<CThostFtdcUserPasswordUpdateField> {
  using type = Layout<
      Field<&CThostFtdcUserPasswordUpdateField::BrokerID>,
      Field<&CThostFtdcUserPasswordUpdateField::UserID>,
      Field<&CThostFtdcUserPasswordUpdateField::OldPassword>,
      Field<&CThostFtdcUserPasswordUpdateField::NewPassword>>;
};

// AccountID (13 bytes) stands where the user password record has UserID (16), so OldPassword
// starts at 24 here and not at 27. CurrencyID closes the record at 106 and brings it to 110 bytes.
// It is a 4-byte text, which means that a three-letter code such as CNY fits exactly with its NUL.
template <>
struct PlainLayout<CThostFtdcTradingAccountPasswordUpdateField> {
  using type = Layout<
      Field<&CThostFtdcTradingAccountPasswordUpdateField::BrokerID>,
      Field<&CThostFtdcTradingAccountPasswordUpdateField::AccountID>,
      Field<&CThostFtdcTradingAccountPasswordUpdateField::OldPassword>,
      Field<&CThostFtdcTradingAccountPasswordUpdateField::NewPassword>,
      Field<&CThostFtdcTradingAccountPasswordUpdateField::CurrencyID>>;
};

// The leading texts, 11 + 13 + 31 + 13 + 16, and the flags, 1 + 1 + 5 + 5, place LimitPrice at 96,
// the same offset as in CThostFtdcOrderField. The two lists agree up to RequestID, which ends at
// 162, and part there: this one goes on with UserForceClose, the order with OrderLocalID. Offsets
// can be shared between the two records only within that prefix. IsAutoSuspend, UserForceClose and
// IsSwapOrder are 4-byte ints, unlike the one-char flags. InstrumentID is the 81-byte field at
// 261; the 31-byte reserve1 at 24 is a separate member.
template <>
struct PlainLayout<CThostFtdcInputOrderField> {
  using type = Layout<
      Field<&CThostFtdcInputOrderField::BrokerID>,
      Field<&CThostFtdcInputOrderField::InvestorID>,
      Field<&CThostFtdcInputOrderField::reserve1>,
      Field<&CThostFtdcInputOrderField::OrderRef>,
      Field<&CThostFtdcInputOrderField::UserID>,
      Field<&CThostFtdcInputOrderField::OrderPriceType>,
      Field<&CThostFtdcInputOrderField::Direction>,
      Field<&CThostFtdcInputOrderField::CombOffsetFlag>,
      Field<&CThostFtdcInputOrderField::CombHedgeFlag>,
      Field<&CThostFtdcInputOrderField::LimitPrice>,
      Field<&CThostFtdcInputOrderField::VolumeTotalOriginal>,
      Field<&CThostFtdcInputOrderField::TimeCondition>,
      Field<&CThostFtdcInputOrderField::GTDDate>,
      Field<&CThostFtdcInputOrderField::VolumeCondition>,
      Field<&CThostFtdcInputOrderField::MinVolume>,
      Field<&CThostFtdcInputOrderField::ContingentCondition>,
      Field<&CThostFtdcInputOrderField::StopPrice>,
      Field<&CThostFtdcInputOrderField::ForceCloseReason>,
      Field<&CThostFtdcInputOrderField::IsAutoSuspend>,
      Field<&CThostFtdcInputOrderField::BusinessUnit>,
      Field<&CThostFtdcInputOrderField::RequestID>,
      Field<&CThostFtdcInputOrderField::UserForceClose>,
      Field<&CThostFtdcInputOrderField::IsSwapOrder>,
      Field<&CThostFtdcInputOrderField::ExchangeID>,
      Field<&CThostFtdcInputOrderField::InvestUnitID>,
      Field<&CThostFtdcInputOrderField::AccountID>,
      Field<&CThostFtdcInputOrderField::CurrencyID>,
      Field<&CThostFtdcInputOrderField::ClientID>,
      Field<&CThostFtdcInputOrderField::reserve2>,
      Field<&CThostFtdcInputOrderField::MacAddress>,
      Field<&CThostFtdcInputOrderField::InstrumentID>,
      Field<&CThostFtdcInputOrderField::IPAddress>,
      Field<&CThostFtdcInputOrderField::OrderMemo>,
      Field<&CThostFtdcInputOrderField::SessionReqSeq>>;
};

// The record files depend on this list: layout_checks.cpp compares its offsets for ExchangeID
// (175), TradingDay (267), OrderSysID (280) and OrderStatus (302) with the constants in
// storage::field. Inserting, removing or resizing an entry moves all that follow it, so records
// written with the former list would be read at the wrong places. The reserve members (31, 31 and
// 16 bytes) hold their room for the same reason: leaving out reserve1 would move LimitPrice from
// 96 to 65. InsertDate to CancelTime are six 9-byte texts, so a swap among them does not change
// the total.
template <>
struct PlainLayout<CThostFtdcOrderField> {
  using type = Layout<
      Field<&CThostFtdcOrderField::BrokerID>,
      Field<&CThostFtdcOrderField::InvestorID>,
      Field<&CThostFtdcOrderField::reserve1>,
      Field<&CThostFtdcOrderField::OrderRef>,
      Field<&CThostFtdcOrderField::UserID>,
      Field<&CThostFtdcOrderField::OrderPriceType>,
      Field<&CThostFtdcOrderField::Direction>,
      Field<&CThostFtdcOrderField::CombOffsetFlag>,
      Field<&CThostFtdcOrderField::CombHedgeFlag>,
      Field<&CThostFtdcOrderField::LimitPrice>,
      Field<&CThostFtdcOrderField::VolumeTotalOriginal>,
      Field<&CThostFtdcOrderField::TimeCondition>,
      Field<&CThostFtdcOrderField::GTDDate>,
      Field<&CThostFtdcOrderField::VolumeCondition>,
      Field<&CThostFtdcOrderField::MinVolume>,
      Field<&CThostFtdcOrderField::ContingentCondition>,
      Field<&CThostFtdcOrderField::StopPrice>,
      Field<&CThostFtdcOrderField::ForceCloseReason>,
      Field<&CThostFtdcOrderField::IsAutoSuspend>,
      Field<&CThostFtdcOrderField::BusinessUnit>,
      Field<&CThostFtdcOrderField::RequestID>,
      Field<&CThostFtdcOrderField::OrderLocalID>,
      Field<&CThostFtdcOrderField::ExchangeID>,
      Field<&CThostFtdcOrderField::ParticipantID>,
      Field<&CThostFtdcOrderField::ClientID>,
      Field<&CThostFtdcOrderField::reserve2>,
      Field<&CThostFtdcOrderField::TraderID>,
      Field<&CThostFtdcOrderField::InstallID>,
      Field<&CThostFtdcOrderField::OrderSubmitStatus>,
      Field<&CThostFtdcOrderField::NotifySequence>,
      Field<&CThostFtdcOrderField::TradingDay>,
      Field<&CThostFtdcOrderField::SettlementID>,
      Field<&CThostFtdcOrderField::OrderSysID>,
      Field<&CThostFtdcOrderField::OrderSource>,
      Field<&CThostFtdcOrderField::OrderStatus>,
      Field<&CThostFtdcOrderField::OrderType>,
      Field<&CThostFtdcOrderField::VolumeTraded>,
      Field<&CThostFtdcOrderField::VolumeTotal>,
      Field<&CThostFtdcOrderField::InsertDate>,
      Field<&CThostFtdcOrderField::InsertTime>,
      Field<&CThostFtdcOrderField::ActiveTime>,
      Field<&CThostFtdcOrderField::SuspendTime>,
      Field<&CThostFtdcOrderField::UpdateTime>,
      Field<&CThostFtdcOrderField::CancelTime>,
      Field<&CThostFtdcOrderField::ActiveTraderID>,
      Field<&CThostFtdcOrderField::ClearingPartID>,
      Field<&CThostFtdcOrderField::SequenceNo>,
      Field<&CThostFtdcOrderField::FrontID>,
      Field<&CThostFtdcOrderField::SessionID>,
      Field<&CThostFtdcOrderField::UserProductInfo>,
      Field<&CThostFtdcOrderField::StatusMsg>,
      Field<&CThostFtdcOrderField::UserForceClose>,
      Field<&CThostFtdcOrderField::ActiveUserID>,
      Field<&CThostFtdcOrderField::BrokerOrderSeq>,
      Field<&CThostFtdcOrderField::RelativeOrderSysID>,
      Field<&CThostFtdcOrderField::ZCETotalTradedVolume>,
      Field<&CThostFtdcOrderField::IsSwapOrder>,
      Field<&CThostFtdcOrderField::BranchID>,
      Field<&CThostFtdcOrderField::InvestUnitID>,
      Field<&CThostFtdcOrderField::AccountID>,
      Field<&CThostFtdcOrderField::CurrencyID>,
      Field<&CThostFtdcOrderField::reserve3>,
      Field<&CThostFtdcOrderField::MacAddress>,
      Field<&CThostFtdcOrderField::InstrumentID>,
      Field<&CThostFtdcOrderField::ExchangeInstID>,
      Field<&CThostFtdcOrderField::IPAddress>,
      Field<&CThostFtdcOrderField::OrderMemo>,
      Field<&CThostFtdcOrderField::SessionReqSeq>>;
};

// Starts like an order up to UserID (84 bytes), then has ExchangeID at 84, TradeID at 93 and
// Direction at 114, which the record-file constants refer to together with TradingDay at 294.
// OrderSysID begins at 115, right behind the one-char Direction, and not at the 280 it has in an
// order. OffsetFlag and HedgeFlag are single chars, where the order has the 5-byte texts
// CombOffsetFlag and CombHedgeFlag. The 329 bytes before InstrumentID plus two 81-byte codes give
// 491.
template <>
struct PlainLayout<CThostFtdcTradeField> {
  using type = Layout<
      Field<&CThostFtdcTradeField::BrokerID>,
      Field<&CThostFtdcTradeField::InvestorID>,
      Field<&CThostFtdcTradeField::reserve1>,
      Field<&CThostFtdcTradeField::OrderRef>,
      Field<&CThostFtdcTradeField::UserID>,
      Field<&CThostFtdcTradeField::ExchangeID>,
      Field<&CThostFtdcTradeField::TradeID>,
      Field<&CThostFtdcTradeField::Direction>,
      Field<&CThostFtdcTradeField::OrderSysID>,
      Field<&CThostFtdcTradeField::ParticipantID>,
      Field<&CThostFtdcTradeField::ClientID>,
      Field<&CThostFtdcTradeField::TradingRole>,
      Field<&CThostFtdcTradeField::reserve2>,
      Field<&CThostFtdcTradeField::OffsetFlag>,
      Field<&CThostFtdcTradeField::HedgeFlag>,
      Field<&CThostFtdcTradeField::Price>,
      Field<&CThostFtdcTradeField::Volume>,
      Field<&CThostFtdcTradeField::TradeDate>,
      Field<&CThostFtdcTradeField::TradeTime>,
      Field<&CThostFtdcTradeField::TradeType>,
      Field<&CThostFtdcTradeField::PriceSource>,
      Field<&CThostFtdcTradeField::TraderID>,
      Field<&CThostFtdcTradeField::OrderLocalID>,
      Field<&CThostFtdcTradeField::ClearingPartID>,
      Field<&CThostFtdcTradeField::BusinessUnit>,
      Field<&CThostFtdcTradeField::SequenceNo>,
      Field<&CThostFtdcTradeField::TradingDay>,
      Field<&CThostFtdcTradeField::SettlementID>,
      Field<&CThostFtdcTradeField::BrokerOrderSeq>,
      Field<&CThostFtdcTradeField::TradeSource>,
      Field<&CThostFtdcTradeField::InvestUnitID>,
      Field<&CThostFtdcTradeField::InstrumentID>,
      Field<&CThostFtdcTradeField::ExchangeInstID>>;
};

// OrderActionRef is a 4-byte int while OrderRef is a 13-byte text, so the two references are not
// stored alike. Behind them RequestID, FrontID and SessionID are at 41, 45 and 49, ExchangeID at
// 53 and OrderSysID at 62. LimitPrice is at 84, not at an order's 96. Up to VolumeChange, which
// ends at 96, the list is the same as those of CThostFtdcOrderActionField and
// CThostFtdcParkedOrderActionField, and the three share these offsets; beyond that point only the
// first 143 bytes still match the parked action.
template <>
struct PlainLayout<CThostFtdcInputOrderActionField> {
  using type = Layout<
      Field<&CThostFtdcInputOrderActionField::BrokerID>,
      Field<&CThostFtdcInputOrderActionField::InvestorID>,
      Field<&CThostFtdcInputOrderActionField::OrderActionRef>,
      Field<&CThostFtdcInputOrderActionField::OrderRef>,
      Field<&CThostFtdcInputOrderActionField::RequestID>,
      Field<&CThostFtdcInputOrderActionField::FrontID>,
      Field<&CThostFtdcInputOrderActionField::SessionID>,
      Field<&CThostFtdcInputOrderActionField::ExchangeID>,
      Field<&CThostFtdcInputOrderActionField::OrderSysID>,
      Field<&CThostFtdcInputOrderActionField::ActionFlag>,
      Field<&CThostFtdcInputOrderActionField::LimitPrice>,
      Field<&CThostFtdcInputOrderActionField::VolumeChange>,
      Field<&CThostFtdcInputOrderActionField::UserID>,
      Field<&CThostFtdcInputOrderActionField::reserve1>,
      Field<&CThostFtdcInputOrderActionField::InvestUnitID>,
      Field<&CThostFtdcInputOrderActionField::reserve2>,
      Field<&CThostFtdcInputOrderActionField::MacAddress>,
      Field<&CThostFtdcInputOrderActionField::InstrumentID>,
      Field<&CThostFtdcInputOrderActionField::IPAddress>,
      Field<&CThostFtdcInputOrderActionField::OrderMemo>,
      Field<&CThostFtdcInputOrderActionField::SessionReqSeq>>;
};

// After the 96 bytes it shares with CThostFtdcInputOrderActionField this record inserts its date,
// time, trader, ID and status fields before UserID, which moves from 96 to 209. StatusMsg, 81
// bytes, follows UserID, and BranchID is put between reserve1 and InvestUnitID. The additions come
// to 203 bytes: 328 + 203 = 531. OrderLocalID at 139 and ActionLocalID at 152 are both 13-byte
// texts, so only the order of the two lines decides which is which in the image.
template <>
struct PlainLayout<CThostFtdcOrderActionField> {
  using type = Layout<
      Field<&CThostFtdcOrderActionField::BrokerID>,
      Field<&CThostFtdcOrderActionField::InvestorID>,
      Field<&CThostFtdcOrderActionField::OrderActionRef>,
      Field<&CThostFtdcOrderActionField::OrderRef>,
      Field<&CThostFtdcOrderActionField::RequestID>,
      Field<&CThostFtdcOrderActionField::FrontID>,
      Field<&CThostFtdcOrderActionField::SessionID>,
      Field<&CThostFtdcOrderActionField::ExchangeID>,
      Field<&CThostFtdcOrderActionField::OrderSysID>,
      Field<&CThostFtdcOrderActionField::ActionFlag>,
      Field<&CThostFtdcOrderActionField::LimitPrice>,
      Field<&CThostFtdcOrderActionField::VolumeChange>,
      Field<&CThostFtdcOrderActionField::ActionDate>,
      Field<&CThostFtdcOrderActionField::ActionTime>,
      Field<&CThostFtdcOrderActionField::TraderID>,
      Field<&CThostFtdcOrderActionField::InstallID>,
      Field<&CThostFtdcOrderActionField::OrderLocalID>,
      Field<&CThostFtdcOrderActionField::ActionLocalID>,
      Field<&CThostFtdcOrderActionField::ParticipantID>,
      Field<&CThostFtdcOrderActionField::ClientID>,
      Field<&CThostFtdcOrderActionField::BusinessUnit>,
      Field<&CThostFtdcOrderActionField::OrderActionStatus>,
      Field<&CThostFtdcOrderActionField::UserID>,
      Field<&CThostFtdcOrderActionField::StatusMsg>,
      Field<&CThostFtdcOrderActionField::reserve1>,
      Field<&CThostFtdcOrderActionField::BranchID>,
      Field<&CThostFtdcOrderActionField::InvestUnitID>,
      Field<&CThostFtdcOrderActionField::reserve2>,
      Field<&CThostFtdcOrderActionField::MacAddress>,
      Field<&CThostFtdcOrderActionField::InstrumentID>,
      Field<&CThostFtdcOrderActionField::IPAddress>,
      Field<&CThostFtdcOrderActionField::OrderMemo>,
      Field<&CThostFtdcOrderActionField::SessionReqSeq>>;
};

// RequestID follows OrderActionRef directly, without the OrderRef that the single action has
// between them, so FrontID is at 32 and SessionID at 36 instead of 45 and 49. No instrument, price
// or OrderSysID is carried. The reserve1 of this structure is 16 bytes wide, not 31 as in the
// order records: a reserve member's width comes from its type and cannot be inferred from its
// name. 82 + 16 + 21 + 33 = 152.
template <>
struct PlainLayout<CThostFtdcInputBatchOrderActionField> {
  using type = Layout<
      Field<&CThostFtdcInputBatchOrderActionField::BrokerID>,
      Field<&CThostFtdcInputBatchOrderActionField::InvestorID>,
      Field<&CThostFtdcInputBatchOrderActionField::OrderActionRef>,
      Field<&CThostFtdcInputBatchOrderActionField::RequestID>,
      Field<&CThostFtdcInputBatchOrderActionField::FrontID>,
      Field<&CThostFtdcInputBatchOrderActionField::SessionID>,
      Field<&CThostFtdcInputBatchOrderActionField::ExchangeID>,
      Field<&CThostFtdcInputBatchOrderActionField::UserID>,
      Field<&CThostFtdcInputBatchOrderActionField::InvestUnitID>,
      Field<&CThostFtdcInputBatchOrderActionField::reserve1>,
      Field<&CThostFtdcInputBatchOrderActionField::MacAddress>,
      Field<&CThostFtdcInputBatchOrderActionField::IPAddress>>;
};

// Follows the order list entry by entry up to ZCETotalTradedVolume at 547, so offsets up to there
// mean the same in both. Then it inserts ErrorID at 551 and the 81-byte ErrorMsg at 555, and what
// comes next lies 85 bytes later than in an order: IsSwapOrder at 636 rather than 551,
// InstrumentID at 720 rather than 635. The list ends with IPAddress, without an order's OrderMemo
// and SessionReqSeq, hence 847 - 17 + 85 = 915.
template <>
struct PlainLayout<CThostFtdcErrorConditionalOrderField> {
  using type = Layout<
      Field<&CThostFtdcErrorConditionalOrderField::BrokerID>,
      Field<&CThostFtdcErrorConditionalOrderField::InvestorID>,
      Field<&CThostFtdcErrorConditionalOrderField::reserve1>,
      Field<&CThostFtdcErrorConditionalOrderField::OrderRef>,
      Field<&CThostFtdcErrorConditionalOrderField::UserID>,
      Field<&CThostFtdcErrorConditionalOrderField::OrderPriceType>,
      Field<&CThostFtdcErrorConditionalOrderField::Direction>,
      Field<&CThostFtdcErrorConditionalOrderField::CombOffsetFlag>,
      Field<&CThostFtdcErrorConditionalOrderField::CombHedgeFlag>,
      Field<&CThostFtdcErrorConditionalOrderField::LimitPrice>,
      Field<&CThostFtdcErrorConditionalOrderField::VolumeTotalOriginal>,
      Field<&CThostFtdcErrorConditionalOrderField::TimeCondition>,
      Field<&CThostFtdcErrorConditionalOrderField::GTDDate>,
      Field<&CThostFtdcErrorConditionalOrderField::VolumeCondition>,
      Field<&CThostFtdcErrorConditionalOrderField::MinVolume>,
      Field<&CThostFtdcErrorConditionalOrderField::ContingentCondition>,
      Field<&CThostFtdcErrorConditionalOrderField::StopPrice>,
      Field<&CThostFtdcErrorConditionalOrderField::ForceCloseReason>,
      Field<&CThostFtdcErrorConditionalOrderField::IsAutoSuspend>,
      Field<&CThostFtdcErrorConditionalOrderField::BusinessUnit>,
      Field<&CThostFtdcErrorConditionalOrderField::RequestID>,
      Field<&CThostFtdcErrorConditionalOrderField::OrderLocalID>,
      Field<&CThostFtdcErrorConditionalOrderField::ExchangeID>,
      Field<&CThostFtdcErrorConditionalOrderField::ParticipantID>,
      Field<&CThostFtdcErrorConditionalOrderField::ClientID>,
      Field<&CThostFtdcErrorConditionalOrderField::reserve2>,
      Field<&CThostFtdcErrorConditionalOrderField::TraderID>,
      Field<&CThostFtdcErrorConditionalOrderField::InstallID>,
      Field<&CThostFtdcErrorConditionalOrderField::OrderSubmitStatus>,
      Field<&CThostFtdcErrorConditionalOrderField::NotifySequence>,
      Field<&CThostFtdcErrorConditionalOrderField::TradingDay>,
      Field<&CThostFtdcErrorConditionalOrderField::SettlementID>,
      Field<&CThostFtdcErrorConditionalOrderField::OrderSysID>,
      Field<&CThostFtdcErrorConditionalOrderField::OrderSource>,
      Field<&CThostFtdcErrorConditionalOrderField::OrderStatus>,
      Field<&CThostFtdcErrorConditionalOrderField::OrderType>,
      Field<&CThostFtdcErrorConditionalOrderField::VolumeTraded>,
      Field<&CThostFtdcErrorConditionalOrderField::VolumeTotal>,
      Field<&CThostFtdcErrorConditionalOrderField::InsertDate>,
      Field<&CThostFtdcErrorConditionalOrderField::InsertTime>,
      Field<&CThostFtdcErrorConditionalOrderField::ActiveTime>,
      Field<&CThostFtdcErrorConditionalOrderField::SuspendTime>,
      Field<&CThostFtdcErrorConditionalOrderField::UpdateTime>,
      Field<&CThostFtdcErrorConditionalOrderField::CancelTime>,
      Field<&CThostFtdcErrorConditionalOrderField::ActiveTraderID>,
      Field<&CThostFtdcErrorConditionalOrderField::ClearingPartID>,
      Field<&CThostFtdcErrorConditionalOrderField::SequenceNo>,
      Field<&CThostFtdcErrorConditionalOrderField::FrontID>,
      Field<&CThostFtdcErrorConditionalOrderField::SessionID>,
      Field<&CThostFtdcErrorConditionalOrderField::UserProductInfo>,
      Field<&CThostFtdcErrorConditionalOrderField::StatusMsg>,
      Field<&CThostFtdcErrorConditionalOrderField::UserForceClose>,
      Field<&CThostFtdcErrorConditionalOrderField::ActiveUserID>,
      Field<&CThostFtdcErrorConditionalOrderField::BrokerOrderSeq>,
      Field<&CThostFtdcErrorConditionalOrderField::RelativeOrderSysID>,
      Field<&CThostFtdcErrorConditionalOrderField::ZCETotalTradedVolume>,
      Field<&CThostFtdcErrorConditionalOrderField::ErrorID>,
      Field<&CThostFtdcErrorConditionalOrderField::ErrorMsg>,
      Field<&CThostFtdcErrorConditionalOrderField::IsSwapOrder>,
      Field<&CThostFtdcErrorConditionalOrderField::BranchID>,
      Field<&CThostFtdcErrorConditionalOrderField::InvestUnitID>,
      Field<&CThostFtdcErrorConditionalOrderField::AccountID>,
      Field<&CThostFtdcErrorConditionalOrderField::CurrencyID>,
      Field<&CThostFtdcErrorConditionalOrderField::reserve3>,
      Field<&CThostFtdcErrorConditionalOrderField::MacAddress>,
      Field<&CThostFtdcErrorConditionalOrderField::InstrumentID>,
      Field<&CThostFtdcErrorConditionalOrderField::ExchangeInstID>,
      Field<&CThostFtdcErrorConditionalOrderField::IPAddress>>;
};

// Identical to an input order through UserForceClose, which ends at 166. ExchangeID comes next, at
// 166 and not at 170, because IsSwapOrder is placed later, behind the parked-order ID, the two
// chars UserType and Status, and the error pair. ParkedOrderID is at 175, Status at 189 and
// ErrorID at 190. Near the end ClientID precedes InvestUnitID, the reverse of an input order, so
// lines copied from that list would exchange an 11-byte and a 17-byte field without altering the
// total of 475.
template <>
struct PlainLayout<CThostFtdcParkedOrderField> {
  using type = Layout<
      Field<&CThostFtdcParkedOrderField::BrokerID>,
      Field<&CThostFtdcParkedOrderField::InvestorID>,
      Field<&CThostFtdcParkedOrderField::reserve1>,
      Field<&CThostFtdcParkedOrderField::OrderRef>,
      Field<&CThostFtdcParkedOrderField::UserID>,
      Field<&CThostFtdcParkedOrderField::OrderPriceType>,
      Field<&CThostFtdcParkedOrderField::Direction>,
      Field<&CThostFtdcParkedOrderField::CombOffsetFlag>,
      Field<&CThostFtdcParkedOrderField::CombHedgeFlag>,
      Field<&CThostFtdcParkedOrderField::LimitPrice>,
      Field<&CThostFtdcParkedOrderField::VolumeTotalOriginal>,
      Field<&CThostFtdcParkedOrderField::TimeCondition>,
      Field<&CThostFtdcParkedOrderField::GTDDate>,
      Field<&CThostFtdcParkedOrderField::VolumeCondition>,
      Field<&CThostFtdcParkedOrderField::MinVolume>,
      Field<&CThostFtdcParkedOrderField::ContingentCondition>,
      Field<&CThostFtdcParkedOrderField::StopPrice>,
      Field<&CThostFtdcParkedOrderField::ForceCloseReason>,
      Field<&CThostFtdcParkedOrderField::IsAutoSuspend>,
      Field<&CThostFtdcParkedOrderField::BusinessUnit>,
      Field<&CThostFtdcParkedOrderField::RequestID>,
      Field<&CThostFtdcParkedOrderField::UserForceClose>,
      Field<&CThostFtdcParkedOrderField::ExchangeID>,
      Field<&CThostFtdcParkedOrderField::ParkedOrderID>,
      Field<&CThostFtdcParkedOrderField::UserType>,
      Field<&CThostFtdcParkedOrderField::Status>,
      Field<&CThostFtdcParkedOrderField::ErrorID>,
      Field<&CThostFtdcParkedOrderField::ErrorMsg>,
      Field<&CThostFtdcParkedOrderField::IsSwapOrder>,
      Field<&CThostFtdcParkedOrderField::AccountID>,
      Field<&CThostFtdcParkedOrderField::CurrencyID>,
      Field<&CThostFtdcParkedOrderField::ClientID>,
      Field<&CThostFtdcParkedOrderField::InvestUnitID>,
      Field<&CThostFtdcParkedOrderField::reserve2>,
      Field<&CThostFtdcParkedOrderField::MacAddress>,
      Field<&CThostFtdcParkedOrderField::InstrumentID>,
      Field<&CThostFtdcParkedOrderField::IPAddress>>;
};

// The first 143 bytes match CThostFtdcInputOrderActionField, through reserve1. There this record
// inserts ParkedOrderActionID (13), UserType (1), Status (1), ErrorID (4) and ErrorMsg (81),
// exactly 100 bytes, so InvestUnitID is at 243 instead of 143 and InstrumentID at 297 instead of
// 197. The end is 17 bytes shorter, as OrderMemo and SessionReqSeq are not in the list: 328 + 100
// - 17 = 411.
template <>
struct PlainLayout<CThostFtdcParkedOrderActionField> {
  using type = Layout<
      Field<&CThostFtdcParkedOrderActionField::BrokerID>,
      Field<&CThostFtdcParkedOrderActionField::InvestorID>,
      Field<&CThostFtdcParkedOrderActionField::OrderActionRef>,
      Field<&CThostFtdcParkedOrderActionField::OrderRef>,
      Field<&CThostFtdcParkedOrderActionField::RequestID>,
      Field<&CThostFtdcParkedOrderActionField::FrontID>,
      Field<&CThostFtdcParkedOrderActionField::SessionID>,
      Field<&CThostFtdcParkedOrderActionField::ExchangeID>,
      Field<&CThostFtdcParkedOrderActionField::OrderSysID>,
      Field<&CThostFtdcParkedOrderActionField::ActionFlag>,
      Field<&CThostFtdcParkedOrderActionField::LimitPrice>,
      Field<&CThostFtdcParkedOrderActionField::VolumeChange>,
      Field<&CThostFtdcParkedOrderActionField::UserID>,
      Field<&CThostFtdcParkedOrderActionField::reserve1>,
      Field<&CThostFtdcParkedOrderActionField::ParkedOrderActionID>,
      Field<&CThostFtdcParkedOrderActionField::UserType>,
      Field<&CThostFtdcParkedOrderActionField::Status>,
      Field<&CThostFtdcParkedOrderActionField::ErrorID>,
      Field<&CThostFtdcParkedOrderActionField::ErrorMsg>,
      Field<&CThostFtdcParkedOrderActionField::InvestUnitID>,
      Field<&CThostFtdcParkedOrderActionField::reserve2>,
      Field<&CThostFtdcParkedOrderActionField::MacAddress>,
      Field<&CThostFtdcParkedOrderActionField::InstrumentID>,
      Field<&CThostFtdcParkedOrderActionField::IPAddress>>;
};

// ParkedOrderID is at 24 here, while CThostFtdcParkedOrderField has it at 175, so the ID has to be
// taken from the structure or located with OffsetOf, not by an offset carried over from the other
// record. InvestorID and ParkedOrderID are neighbours of equal width, 13 bytes each, and would
// pass the 54-byte check if they were swapped.
template <>
struct PlainLayout<CThostFtdcRemoveParkedOrderField> {
  using type = Layout<
      Field<&CThostFtdcRemoveParkedOrderField::BrokerID>,
      Field<&CThostFtdcRemoveParkedOrderField::InvestorID>,
      Field<&CThostFtdcRemoveParkedOrderField::ParkedOrderID>,
      Field<&CThostFtdcRemoveParkedOrderField::InvestUnitID>>;
};

// Has the shape of the removal record above, with ParkedOrderActionID in the place of
// ParkedOrderID at 24. Both images are 54 bytes and hold nothing that names their type, so a
// reader must know from elsewhere which of the two it has been given.
template <>
struct PlainLayout<CThostFtdcRemoveParkedOrderActionField> {
  using type = Layout<
      Field<&CThostFtdcRemoveParkedOrderActionField::BrokerID>,
      Field<&CThostFtdcRemoveParkedOrderActionField::InvestorID>,
      Field<&CThostFtdcRemoveParkedOrderActionField::ParkedOrderActionID>,
      Field<&CThostFtdcRemoveParkedOrderActionField::InvestUnitID>>;
};

// Direction, OffsetFlag and HedgeFlag are single chars at 55, 56 and 57, which leaves the int
// MaxVolume at 58, off a 4-byte boundary. Reading it through a cast int pointer would be an
// unaligned access; Field::Unpack copies it with memcpy instead. The rest is text: 62 + 9 + 17 +
// 81 = 169 bytes.
template <>
struct PlainLayout<CThostFtdcQryMaxOrderVolumeField> {
  using type = Layout<
      Field<&CThostFtdcQryMaxOrderVolumeField::BrokerID>,
      Field<&CThostFtdcQryMaxOrderVolumeField::InvestorID>,
      Field<&CThostFtdcQryMaxOrderVolumeField::reserve1>,
      Field<&CThostFtdcQryMaxOrderVolumeField::Direction>,
      Field<&CThostFtdcQryMaxOrderVolumeField::OffsetFlag>,
      Field<&CThostFtdcQryMaxOrderVolumeField::HedgeFlag>,
      Field<&CThostFtdcQryMaxOrderVolumeField::MaxVolume>,
      Field<&CThostFtdcQryMaxOrderVolumeField::ExchangeID>,
      Field<&CThostFtdcQryMaxOrderVolumeField::InvestUnitID>,
      Field<&CThostFtdcQryMaxOrderVolumeField::InstrumentID>>;
};

// reserve1 comes first, ahead of BrokerID, so the broker starts at 31 and the investor at 42.
// Counts are 4-byte ints while money and prices are 8-byte doubles, and the two kinds alternate:
// Position is at 62, LongFrozenAmount at 74, OpenVolume at 90, OpenAmount at 98. Fourteen doubles
// from OpenAmount to SettlementPrice then fill 98 to 210. Many neighbours have equal width, so the
// 442-byte check would not notice two of them swapped. InstrumentID, at 353, is not the last
// field: OptionValue follows at 434.
template <>
struct PlainLayout<CThostFtdcInvestorPositionField> {
  using type = Layout<
      Field<&CThostFtdcInvestorPositionField::reserve1>,
      Field<&CThostFtdcInvestorPositionField::BrokerID>,
      Field<&CThostFtdcInvestorPositionField::InvestorID>,
      Field<&CThostFtdcInvestorPositionField::PosiDirection>,
      Field<&CThostFtdcInvestorPositionField::HedgeFlag>,
      Field<&CThostFtdcInvestorPositionField::PositionDate>,
      Field<&CThostFtdcInvestorPositionField::YdPosition>,
      Field<&CThostFtdcInvestorPositionField::Position>,
      Field<&CThostFtdcInvestorPositionField::LongFrozen>,
      Field<&CThostFtdcInvestorPositionField::ShortFrozen>,
      Field<&CThostFtdcInvestorPositionField::LongFrozenAmount>,
      Field<&CThostFtdcInvestorPositionField::ShortFrozenAmount>,
      Field<&CThostFtdcInvestorPositionField::OpenVolume>,
      Field<&CThostFtdcInvestorPositionField::CloseVolume>,
      Field<&CThostFtdcInvestorPositionField::OpenAmount>,
      Field<&CThostFtdcInvestorPositionField::CloseAmount>,
      Field<&CThostFtdcInvestorPositionField::PositionCost>,
      Field<&CThostFtdcInvestorPositionField::PreMargin>,
      Field<&CThostFtdcInvestorPositionField::UseMargin>,
      Field<&CThostFtdcInvestorPositionField::FrozenMargin>,
      Field<&CThostFtdcInvestorPositionField::FrozenCash>,
      Field<&CThostFtdcInvestorPositionField::FrozenCommission>,
      Field<&CThostFtdcInvestorPositionField::CashIn>,
      Field<&CThostFtdcInvestorPositionField::Commission>,
      Field<&CThostFtdcInvestorPositionField::CloseProfit>,
      Field<&CThostFtdcInvestorPositionField::PositionProfit>,
      Field<&CThostFtdcInvestorPositionField::PreSettlementPrice>,
      Field<&CThostFtdcInvestorPositionField::SettlementPrice>,
      Field<&CThostFtdcInvestorPositionField::TradingDay>,
      Field<&CThostFtdcInvestorPositionField::SettlementID>,
      Field<&CThostFtdcInvestorPositionField::OpenCost>,
      Field<&CThostFtdcInvestorPositionField::ExchangeMargin>,
      Field<&CThostFtdcInvestorPositionField::CombPosition>,
      Field<&CThostFtdcInvestorPositionField::CombLongFrozen>,
      Field<&CThostFtdcInvestorPositionField::CombShortFrozen>,
      Field<&CThostFtdcInvestorPositionField::CloseProfitByDate>,
      Field<&CThostFtdcInvestorPositionField::CloseProfitByTrade>,
      Field<&CThostFtdcInvestorPositionField::TodayPosition>,
      Field<&CThostFtdcInvestorPositionField::MarginRateByMoney>,
      Field<&CThostFtdcInvestorPositionField::MarginRateByVolume>,
      Field<&CThostFtdcInvestorPositionField::StrikeFrozen>,
      Field<&CThostFtdcInvestorPositionField::StrikeFrozenAmount>,
      Field<&CThostFtdcInvestorPositionField::AbandonFrozen>,
      Field<&CThostFtdcInvestorPositionField::ExchangeID>,
      Field<&CThostFtdcInvestorPositionField::YdStrikeFrozen>,
      Field<&CThostFtdcInvestorPositionField::InvestUnitID>,
      Field<&CThostFtdcInvestorPositionField::PositionCostOffset>,
      Field<&CThostFtdcInvestorPositionField::TasPosition>,
      Field<&CThostFtdcInvestorPositionField::TasPositionCost>,
      Field<&CThostFtdcInvestorPositionField::InstrumentID>,
      Field<&CThostFtdcInvestorPositionField::OptionValue>>;
};

// reserve1 leads here as well, but HedgeFlag comes before Direction, whereas the position record
// above has PosiDirection before HedgeFlag. Both are single chars, so a mix-up would keep the
// size. TradeID is at 66, Volume at 87 and OpenPrice at 91. Ten doubles run from CloseProfitByDate
// at 153 through SettlementPrice and end at 233. SpecPosiType is one char at 266, right before the
// two 81-byte codes: 267 + 162 = 429.
template <>
struct PlainLayout<CThostFtdcInvestorPositionDetailField> {
  using type = Layout<
      Field<&CThostFtdcInvestorPositionDetailField::reserve1>,
      Field<&CThostFtdcInvestorPositionDetailField::BrokerID>,
      Field<&CThostFtdcInvestorPositionDetailField::InvestorID>,
      Field<&CThostFtdcInvestorPositionDetailField::HedgeFlag>,
      Field<&CThostFtdcInvestorPositionDetailField::Direction>,
      Field<&CThostFtdcInvestorPositionDetailField::OpenDate>,
      Field<&CThostFtdcInvestorPositionDetailField::TradeID>,
      Field<&CThostFtdcInvestorPositionDetailField::Volume>,
      Field<&CThostFtdcInvestorPositionDetailField::OpenPrice>,
      Field<&CThostFtdcInvestorPositionDetailField::TradingDay>,
      Field<&CThostFtdcInvestorPositionDetailField::SettlementID>,
      Field<&CThostFtdcInvestorPositionDetailField::TradeType>,
      Field<&CThostFtdcInvestorPositionDetailField::reserve2>,
      Field<&CThostFtdcInvestorPositionDetailField::ExchangeID>,
      Field<&CThostFtdcInvestorPositionDetailField::CloseProfitByDate>,
      Field<&CThostFtdcInvestorPositionDetailField::CloseProfitByTrade>,
      Field<&CThostFtdcInvestorPositionDetailField::PositionProfitByDate>,
      Field<&CThostFtdcInvestorPositionDetailField::PositionProfitByTrade>,
      Field<&CThostFtdcInvestorPositionDetailField::Margin>,
      Field<&CThostFtdcInvestorPositionDetailField::ExchMargin>,
      Field<&CThostFtdcInvestorPositionDetailField::MarginRateByMoney>,
      Field<&CThostFtdcInvestorPositionDetailField::MarginRateByVolume>,
      Field<&CThostFtdcInvestorPositionDetailField::LastSettlementPrice>,
      Field<&CThostFtdcInvestorPositionDetailField::SettlementPrice>,
      Field<&CThostFtdcInvestorPositionDetailField::CloseVolume>,
      Field<&CThostFtdcInvestorPositionDetailField::CloseAmount>,
      Field<&CThostFtdcInvestorPositionDetailField::TimeFirstVolume>,
      Field<&CThostFtdcInvestorPositionDetailField::InvestUnitID>,
      Field<&CThostFtdcInvestorPositionDetailField::SpecPosiType>,
      Field<&CThostFtdcInvestorPositionDetailField::InstrumentID>,
      Field<&CThostFtdcInvestorPositionDetailField::CombInstrumentID>>;
};

// The two dates lead, and BrokerID and InvestorID appear only at 31 and 42, behind ExchangeID and
// SettlementID. ComTradeID at 55 and TradeID at 76 are both 21-byte texts, told apart in the image
// by position alone. LegID, LegMultiple and TradeGroupID are ints at 166, 170 and 205, the last
// two separated by the 31-byte reserve2. InstrumentID and CombInstrumentID start at 226 and 307
// and complete the 388 bytes.
template <>
struct PlainLayout<CThostFtdcInvestorPositionCombineDetailField> {
  using type = Layout<
      Field<&CThostFtdcInvestorPositionCombineDetailField::TradingDay>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::OpenDate>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::ExchangeID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::SettlementID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::BrokerID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::InvestorID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::ComTradeID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::TradeID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::reserve1>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::HedgeFlag>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::Direction>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::TotalAmt>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::Margin>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::ExchMargin>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::MarginRateByMoney>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::MarginRateByVolume>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::LegID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::LegMultiple>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::reserve2>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::TradeGroupID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::InvestUnitID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::InstrumentID>,
      Field<&CThostFtdcInvestorPositionCombineDetailField::CombInstrumentID>>;
};

// Amounts are doubles copied bit for bit, with no rounding. The two IDs take 24 bytes and 21
// doubles follow, so the k-th of them, counted from zero, is at 24 + 8k: PreBalance (k = 3) at 48,
// Balance (k = 17) at 160, Available (k = 18) at 168. TradingDay and SettlementID interrupt the
// run at 192, after which Credit is at 205; CurrencyID at 253 interrupts it again. With so many
// neighbours of equal width no size check could reveal two amounts exchanged, so the sequence has
// to be compared with the header line by line.
template <>
struct PlainLayout<CThostFtdcTradingAccountField> {
  using type = Layout<
      Field<&CThostFtdcTradingAccountField::BrokerID>,
      Field<&CThostFtdcTradingAccountField::AccountID>,
      Field<&CThostFtdcTradingAccountField::PreMortgage>,
      Field<&CThostFtdcTradingAccountField::PreCredit>,
      Field<&CThostFtdcTradingAccountField::PreDeposit>,
      Field<&CThostFtdcTradingAccountField::PreBalance>,
      Field<&CThostFtdcTradingAccountField::PreMargin>,
      Field<&CThostFtdcTradingAccountField::InterestBase>,
      Field<&CThostFtdcTradingAccountField::Interest>,
      Field<&CThostFtdcTradingAccountField::Deposit>,
      Field<&CThostFtdcTradingAccountField::Withdraw>,
      Field<&CThostFtdcTradingAccountField::FrozenMargin>,
      Field<&CThostFtdcTradingAccountField::FrozenCash>,
      Field<&CThostFtdcTradingAccountField::FrozenCommission>,
      Field<&CThostFtdcTradingAccountField::CurrMargin>,
      Field<&CThostFtdcTradingAccountField::CashIn>,
      Field<&CThostFtdcTradingAccountField::Commission>,
      Field<&CThostFtdcTradingAccountField::CloseProfit>,
      Field<&CThostFtdcTradingAccountField::PositionProfit>,
      Field<&CThostFtdcTradingAccountField::Balance>,
      Field<&CThostFtdcTradingAccountField::Available>,
      Field<&CThostFtdcTradingAccountField::WithdrawQuota>,
      Field<&CThostFtdcTradingAccountField::Reserve>,
      Field<&CThostFtdcTradingAccountField::TradingDay>,
      Field<&CThostFtdcTradingAccountField::SettlementID>,
      Field<&CThostFtdcTradingAccountField::Credit>,
      Field<&CThostFtdcTradingAccountField::Mortgage>,
      Field<&CThostFtdcTradingAccountField::ExchangeMargin>,
      Field<&CThostFtdcTradingAccountField::DeliveryMargin>,
      Field<&CThostFtdcTradingAccountField::ExchangeDeliveryMargin>,
      Field<&CThostFtdcTradingAccountField::ReserveBalance>,
      Field<&CThostFtdcTradingAccountField::CurrencyID>,
      Field<&CThostFtdcTradingAccountField::PreFundMortgageIn>,
      Field<&CThostFtdcTradingAccountField::PreFundMortgageOut>,
      Field<&CThostFtdcTradingAccountField::FundMortgageIn>,
      Field<&CThostFtdcTradingAccountField::FundMortgageOut>,
      Field<&CThostFtdcTradingAccountField::FundMortgageAvailable>,
      Field<&CThostFtdcTradingAccountField::MortgageableFund>,
      Field<&CThostFtdcTradingAccountField::SpecProductMargin>,
      Field<&CThostFtdcTradingAccountField::SpecProductFrozenMargin>,
      Field<&CThostFtdcTradingAccountField::SpecProductCommission>,
      Field<&CThostFtdcTradingAccountField::SpecProductFrozenCommission>,
      Field<&CThostFtdcTradingAccountField::SpecProductPositionProfit>,
      Field<&CThostFtdcTradingAccountField::SpecProductCloseProfit>,
      Field<&CThostFtdcTradingAccountField::SpecProductPositionProfitByAlg>,
      Field<&CThostFtdcTradingAccountField::SpecProductExchangeMargin>,
      Field<&CThostFtdcTradingAccountField::BizType>,
      Field<&CThostFtdcTradingAccountField::FrozenSwap>,
      Field<&CThostFtdcTradingAccountField::RemainSwap>>;
};

// Content is a 501-byte text at 41, so one record carries at most 500 characters of it. PackText
// copies it as 62 words of 8 bytes and a 5-byte tail, and stops early at the first word that holds
// a NUL. The bytes after that point are zero only because Layout::Pack clears the whole buffer
// first; calling Field::Pack alone on a used buffer would leave old text there. 41 + 501 + 13 + 4
// = 559.
template <>
struct PlainLayout<CThostFtdcSettlementInfoField> {
  using type = Layout<
      Field<&CThostFtdcSettlementInfoField::TradingDay>,
      Field<&CThostFtdcSettlementInfoField::SettlementID>,
      Field<&CThostFtdcSettlementInfoField::BrokerID>,
      Field<&CThostFtdcSettlementInfoField::InvestorID>,
      Field<&CThostFtdcSettlementInfoField::SequenceNo>,
      Field<&CThostFtdcSettlementInfoField::Content>,
      Field<&CThostFtdcSettlementInfoField::AccountID>,
      Field<&CThostFtdcSettlementInfoField::CurrencyID>>;
};

// SettlementID is an int at 42, behind 11 + 13 + 9 + 9 bytes of text, and layout_checks.cpp fixes
// that offset; in the settlement text record above it is at 9. ConfirmDate and ConfirmTime are
// 9-byte texts, just enough for eight characters in the form YYYYMMDD or HH:MM:SS and a NUL.
template <>
struct PlainLayout<CThostFtdcSettlementInfoConfirmField> {
  using type = Layout<
      Field<&CThostFtdcSettlementInfoConfirmField::BrokerID>,
      Field<&CThostFtdcSettlementInfoConfirmField::InvestorID>,
      Field<&CThostFtdcSettlementInfoConfirmField::ConfirmDate>,
      Field<&CThostFtdcSettlementInfoConfirmField::ConfirmTime>,
      Field<&CThostFtdcSettlementInfoConfirmField::SettlementID>,
      Field<&CThostFtdcSettlementInfoConfirmField::AccountID>,
      Field<&CThostFtdcSettlementInfoConfirmField::CurrencyID>>;
};

// InvestorID comes before BrokerID, the reverse of the order records: the investor is at 0 and the
// broker at 13. A reader that expected the 11-byte broker first would split both IDs at the wrong
// byte. IsActive is a 4-byte int at 170, while IsOrderFreq and IsOpenVolLimit are single chars at
// 392 and 393 that close the record. InvestorName (81 bytes) and Address (101) are cut by bytes
// and not by characters, so a text in a multi-byte encoding that fills its field can end in half a
// character.
template <>
struct PlainLayout<CThostFtdcInvestorField> {
  using type = Layout<
      Field<&CThostFtdcInvestorField::InvestorID>,
      Field<&CThostFtdcInvestorField::BrokerID>,
      Field<&CThostFtdcInvestorField::InvestorGroupID>,
      Field<&CThostFtdcInvestorField::InvestorName>,
      Field<&CThostFtdcInvestorField::IdentifiedCardType>,
      Field<&CThostFtdcInvestorField::IdentifiedCardNo>,
      Field<&CThostFtdcInvestorField::IsActive>,
      Field<&CThostFtdcInvestorField::Telephone>,
      Field<&CThostFtdcInvestorField::Address>,
      Field<&CThostFtdcInvestorField::OpenDate>,
      Field<&CThostFtdcInvestorField::Mobile>,
      Field<&CThostFtdcInvestorField::CommModelID>,
      Field<&CThostFtdcInvestorField::MarginModelID>,
      Field<&CThostFtdcInvestorField::IsOrderFreq>,
      Field<&CThostFtdcInvestorField::IsOpenVolLimit>>;
};

// InvestorID leads again, with BrokerID at 13 and ExchangeID at 24. IsActive is an int at 44.
// ClientIDType and BizType are one char each, at 48 and 58, on either side of the 9-byte BranchID.
// ExchangeID and BranchID have the same width, so the size of 76 would not show them exchanged.
template <>
struct PlainLayout<CThostFtdcTradingCodeField> {
  using type = Layout<
      Field<&CThostFtdcTradingCodeField::InvestorID>,
      Field<&CThostFtdcTradingCodeField::BrokerID>,
      Field<&CThostFtdcTradingCodeField::ExchangeID>,
      Field<&CThostFtdcTradingCodeField::ClientID>,
      Field<&CThostFtdcTradingCodeField::IsActive>,
      Field<&CThostFtdcTradingCodeField::ClientIDType>,
      Field<&CThostFtdcTradingCodeField::BranchID>,
      Field<&CThostFtdcTradingCodeField::BizType>,
      Field<&CThostFtdcTradingCodeField::InvestUnitID>>;
};

// 9 + 61 + 1 = 71 bytes. ExchangeProperty is a plain char and is copied as it is, so this record
// does not have to end in a NUL: only array members have their last byte cleared.
template <>
struct PlainLayout<CThostFtdcExchangeField> {
  using type = Layout<
      Field<&CThostFtdcExchangeField::ExchangeID>,
      Field<&CThostFtdcExchangeField::ExchangeName>,
      Field<&CThostFtdcExchangeField::ExchangeProperty>>;
};

// layout_checks.cpp pins ExchangeID at 52 and ProductID at 137. ProductID is the 81-byte member
// and not the 31-byte reserve1 at offset 0, so the leading bytes of the record must not be taken
// for the product code. PositionType, PositionDateType and CloseDealType are three chars at 90, 91
// and 92 with no NUL after them; the text TradeCurrencyID starts at 93. Two more chars close the
// record behind the codes: 137 + 81 + 81 + 1 + 1 = 301.
template <>
struct PlainLayout<CThostFtdcProductField> {
  using type = Layout<
      Field<&CThostFtdcProductField::reserve1>,
      Field<&CThostFtdcProductField::ProductName>,
      Field<&CThostFtdcProductField::ExchangeID>,
      Field<&CThostFtdcProductField::ProductClass>,
      Field<&CThostFtdcProductField::VolumeMultiple>,
      Field<&CThostFtdcProductField::PriceTick>,
      Field<&CThostFtdcProductField::MaxMarketOrderVolume>,
      Field<&CThostFtdcProductField::MinMarketOrderVolume>,
      Field<&CThostFtdcProductField::MaxLimitOrderVolume>,
      Field<&CThostFtdcProductField::MinLimitOrderVolume>,
      Field<&CThostFtdcProductField::PositionType>,
      Field<&CThostFtdcProductField::PositionDateType>,
      Field<&CThostFtdcProductField::CloseDealType>,
      Field<&CThostFtdcProductField::TradeCurrencyID>,
      Field<&CThostFtdcProductField::MortgageFundUseRange>,
      Field<&CThostFtdcProductField::reserve2>,
      Field<&CThostFtdcProductField::UnderlyingMultiple>,
      Field<&CThostFtdcProductField::ProductID>,
      Field<&CThostFtdcProductField::ExchangeProductID>,
      Field<&CThostFtdcProductField::OpenLimitControlLevel>,
      Field<&CThostFtdcProductField::OrderFreqControlLevel>>;
};

// This is the full image, 602 bytes. The byte record is 599 because IsTrading, a 4-byte int at 206
// here, takes one byte there, which puts PositionType at 210 in this image and at 207 in that one.
// The five dates from CreateDate to EndDelivDate are 9 bytes each and fill 160 to 205. Four
// reserve members of 31 bytes lie at 0, 61, 92 and 229; the four 81-byte codes start behind them
// at 278, with InstrumentID first.
template <>
struct PlainLayout<CThostFtdcInstrumentField> {
  using type = Layout<
      Field<&CThostFtdcInstrumentField::reserve1>,
      Field<&CThostFtdcInstrumentField::ExchangeID>,
      Field<&CThostFtdcInstrumentField::InstrumentName>,
      Field<&CThostFtdcInstrumentField::reserve2>,
      Field<&CThostFtdcInstrumentField::reserve3>,
      Field<&CThostFtdcInstrumentField::ProductClass>,
      Field<&CThostFtdcInstrumentField::DeliveryYear>,
      Field<&CThostFtdcInstrumentField::DeliveryMonth>,
      Field<&CThostFtdcInstrumentField::MaxMarketOrderVolume>,
      Field<&CThostFtdcInstrumentField::MinMarketOrderVolume>,
      Field<&CThostFtdcInstrumentField::MaxLimitOrderVolume>,
      Field<&CThostFtdcInstrumentField::MinLimitOrderVolume>,
      Field<&CThostFtdcInstrumentField::VolumeMultiple>,
      Field<&CThostFtdcInstrumentField::PriceTick>,
      Field<&CThostFtdcInstrumentField::CreateDate>,
      Field<&CThostFtdcInstrumentField::OpenDate>,
      Field<&CThostFtdcInstrumentField::ExpireDate>,
      Field<&CThostFtdcInstrumentField::StartDelivDate>,
      Field<&CThostFtdcInstrumentField::EndDelivDate>,
      Field<&CThostFtdcInstrumentField::InstLifePhase>,
      Field<&CThostFtdcInstrumentField::IsTrading>,
      Field<&CThostFtdcInstrumentField::PositionType>,
      Field<&CThostFtdcInstrumentField::PositionDateType>,
      Field<&CThostFtdcInstrumentField::LongMarginRatio>,
      Field<&CThostFtdcInstrumentField::ShortMarginRatio>,
      Field<&CThostFtdcInstrumentField::MaxMarginSideAlgorithm>,
      Field<&CThostFtdcInstrumentField::reserve4>,
      Field<&CThostFtdcInstrumentField::StrikePrice>,
      Field<&CThostFtdcInstrumentField::OptionsType>,
      Field<&CThostFtdcInstrumentField::UnderlyingMultiple>,
      Field<&CThostFtdcInstrumentField::CombinationType>,
      Field<&CThostFtdcInstrumentField::InstrumentID>,
      Field<&CThostFtdcInstrumentField::ExchangeInstID>,
      Field<&CThostFtdcInstrumentField::ProductID>,
      Field<&CThostFtdcInstrumentField::UnderlyingInstrID>>;
};

// Header order puts TradingDay first, LastPrice at 80 and Volume at 136. The byte record arranges
// the quote differently and drops the two reserve members, so offsets from this 532-byte image
// must not be used on it. Depth levels take 24 bytes each from 217 on: BidPrice1 is at 217,
// AskPrice1 at 229, BidPrice2 at 241 and AskVolume5 at 333. AveragePrice comes only behind the
// five levels, at 337. Prices are copied unchanged, so the largest double, which CTP sends for a
// price it does not have, arrives as that same value.
template <>
struct PlainLayout<CThostFtdcDepthMarketDataField> {
  using type = Layout<
      Field<&CThostFtdcDepthMarketDataField::TradingDay>,
      Field<&CThostFtdcDepthMarketDataField::reserve1>,
      Field<&CThostFtdcDepthMarketDataField::ExchangeID>,
      Field<&CThostFtdcDepthMarketDataField::reserve2>,
      Field<&CThostFtdcDepthMarketDataField::LastPrice>,
      Field<&CThostFtdcDepthMarketDataField::PreSettlementPrice>,
      Field<&CThostFtdcDepthMarketDataField::PreClosePrice>,
      Field<&CThostFtdcDepthMarketDataField::PreOpenInterest>,
      Field<&CThostFtdcDepthMarketDataField::OpenPrice>,
      Field<&CThostFtdcDepthMarketDataField::HighestPrice>,
      Field<&CThostFtdcDepthMarketDataField::LowestPrice>,
      Field<&CThostFtdcDepthMarketDataField::Volume>,
      Field<&CThostFtdcDepthMarketDataField::Turnover>,
      Field<&CThostFtdcDepthMarketDataField::OpenInterest>,
      Field<&CThostFtdcDepthMarketDataField::ClosePrice>,
      Field<&CThostFtdcDepthMarketDataField::SettlementPrice>,
      Field<&CThostFtdcDepthMarketDataField::UpperLimitPrice>,
      Field<&CThostFtdcDepthMarketDataField::LowerLimitPrice>,
      Field<&CThostFtdcDepthMarketDataField::PreDelta>,
      Field<&CThostFtdcDepthMarketDataField::CurrDelta>,
      Field<&CThostFtdcDepthMarketDataField::UpdateTime>,
      Field<&CThostFtdcDepthMarketDataField::UpdateMillisec>,
      Field<&CThostFtdcDepthMarketDataField::BidPrice1>,
      Field<&CThostFtdcDepthMarketDataField::BidVolume1>,
      Field<&CThostFtdcDepthMarketDataField::AskPrice1>,
      Field<&CThostFtdcDepthMarketDataField::AskVolume1>,
      Field<&CThostFtdcDepthMarketDataField::BidPrice2>,
      Field<&CThostFtdcDepthMarketDataField::BidVolume2>,
      Field<&CThostFtdcDepthMarketDataField::AskPrice2>,
      Field<&CThostFtdcDepthMarketDataField::AskVolume2>,
      Field<&CThostFtdcDepthMarketDataField::BidPrice3>,
      Field<&CThostFtdcDepthMarketDataField::BidVolume3>,
      Field<&CThostFtdcDepthMarketDataField::AskPrice3>,
      Field<&CThostFtdcDepthMarketDataField::AskVolume3>,
      Field<&CThostFtdcDepthMarketDataField::BidPrice4>,
      Field<&CThostFtdcDepthMarketDataField::BidVolume4>,
      Field<&CThostFtdcDepthMarketDataField::AskPrice4>,
      Field<&CThostFtdcDepthMarketDataField::AskVolume4>,
      Field<&CThostFtdcDepthMarketDataField::BidPrice5>,
      Field<&CThostFtdcDepthMarketDataField::BidVolume5>,
      Field<&CThostFtdcDepthMarketDataField::AskPrice5>,
      Field<&CThostFtdcDepthMarketDataField::AskVolume5>,
      Field<&CThostFtdcDepthMarketDataField::AveragePrice>,
      Field<&CThostFtdcDepthMarketDataField::ActionDay>,
      Field<&CThostFtdcDepthMarketDataField::InstrumentID>,
      Field<&CThostFtdcDepthMarketDataField::ExchangeInstID>,
      Field<&CThostFtdcDepthMarketDataField::BandingUpperPrice>,
      Field<&CThostFtdcDepthMarketDataField::BandingLowerPrice>>;
};

// InvestorRange, one char at 31, sits between reserve1 and BrokerID, which puts the broker at 32.
// HedgeFlag at 56 is followed by four doubles from 57 on: long by money, long by volume, short by
// money, short by volume. They have the same type and width, so exchanging two of them would
// compile and keep the 200 bytes, yet hand a reader a by-volume figure where it expects one by
// money. IsRelative is an int at 89.
template <>
struct PlainLayout<CThostFtdcInstrumentMarginRateField> {
  using type = Layout<
      Field<&CThostFtdcInstrumentMarginRateField::reserve1>,
      Field<&CThostFtdcInstrumentMarginRateField::InvestorRange>,
      Field<&CThostFtdcInstrumentMarginRateField::BrokerID>,
      Field<&CThostFtdcInstrumentMarginRateField::InvestorID>,
      Field<&CThostFtdcInstrumentMarginRateField::HedgeFlag>,
      Field<&CThostFtdcInstrumentMarginRateField::LongMarginRatioByMoney>,
      Field<&CThostFtdcInstrumentMarginRateField::LongMarginRatioByVolume>,
      Field<&CThostFtdcInstrumentMarginRateField::ShortMarginRatioByMoney>,
      Field<&CThostFtdcInstrumentMarginRateField::ShortMarginRatioByVolume>,
      Field<&CThostFtdcInstrumentMarginRateField::IsRelative>,
      Field<&CThostFtdcInstrumentMarginRateField::ExchangeID>,
      Field<&CThostFtdcInstrumentMarginRateField::InvestUnitID>,
      Field<&CThostFtdcInstrumentMarginRateField::InstrumentID>>;
};

// Has the same 56-byte head as the margin rate but no HedgeFlag, so the rates start at 56 instead
// of 57. Six doubles follow as open, close and close-today pairs, by money first:
// CloseTodayRatioByMoney is at 56 + 4 * 8 = 88. BizType is one char at 113, between ExchangeID and
// InvestUnitID. 131 + 81 = 212 bytes.
template <>
struct PlainLayout<CThostFtdcInstrumentCommissionRateField> {
  using type = Layout<
      Field<&CThostFtdcInstrumentCommissionRateField::reserve1>,
      Field<&CThostFtdcInstrumentCommissionRateField::InvestorRange>,
      Field<&CThostFtdcInstrumentCommissionRateField::BrokerID>,
      Field<&CThostFtdcInstrumentCommissionRateField::InvestorID>,
      Field<&CThostFtdcInstrumentCommissionRateField::OpenRatioByMoney>,
      Field<&CThostFtdcInstrumentCommissionRateField::OpenRatioByVolume>,
      Field<&CThostFtdcInstrumentCommissionRateField::CloseRatioByMoney>,
      Field<&CThostFtdcInstrumentCommissionRateField::CloseRatioByVolume>,
      Field<&CThostFtdcInstrumentCommissionRateField::CloseTodayRatioByMoney>,
      Field<&CThostFtdcInstrumentCommissionRateField::CloseTodayRatioByVolume>,
      Field<&CThostFtdcInstrumentCommissionRateField::ExchangeID>,
      Field<&CThostFtdcInstrumentCommissionRateField::BizType>,
      Field<&CThostFtdcInstrumentCommissionRateField::InvestUnitID>,
      Field<&CThostFtdcInstrumentCommissionRateField::InstrumentID>>;
};

// BrokerID comes before reserve1 here, the other way round from the instrument margin rate, and
// neither InvestorRange nor InvestorID is carried. The four ratios keep the same order but start
// at 43 instead of 57, and ExchangeID follows them at 75 with no IsRelative in between. 84 + 81 =
// 165 bytes.
template <>
struct PlainLayout<CThostFtdcExchangeMarginRateField> {
  using type = Layout<
      Field<&CThostFtdcExchangeMarginRateField::BrokerID>,
      Field<&CThostFtdcExchangeMarginRateField::reserve1>,
      Field<&CThostFtdcExchangeMarginRateField::HedgeFlag>,
      Field<&CThostFtdcExchangeMarginRateField::LongMarginRatioByMoney>,
      Field<&CThostFtdcExchangeMarginRateField::LongMarginRatioByVolume>,
      Field<&CThostFtdcExchangeMarginRateField::ShortMarginRatioByMoney>,
      Field<&CThostFtdcExchangeMarginRateField::ShortMarginRatioByVolume>,
      Field<&CThostFtdcExchangeMarginRateField::ExchangeID>,
      Field<&CThostFtdcExchangeMarginRateField::InstrumentID>>;
};

// The head is that of the exchange margin rate, 43 bytes, and twelve doubles follow in three
// groups of four: the unprefixed ratios, the Exch ones and the No ones. Each group runs long by
// money, long by volume, short by money, short by volume, so item k of group g, both from zero, is
// at 43 + 32g + 8k. NoShortMarginRatioByMoney (g = 2, k = 2) is thus at 123. There is no
// ExchangeID, so InstrumentID follows at once at 139 and ends the record at 220.
template <>
struct PlainLayout<CThostFtdcExchangeMarginRateAdjustField> {
  using type = Layout<
      Field<&CThostFtdcExchangeMarginRateAdjustField::BrokerID>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::reserve1>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::HedgeFlag>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::LongMarginRatioByMoney>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::LongMarginRatioByVolume>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::ShortMarginRatioByMoney>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::ShortMarginRatioByVolume>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::ExchLongMarginRatioByMoney>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::ExchLongMarginRatioByVolume>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::ExchShortMarginRatioByMoney>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::ExchShortMarginRatioByVolume>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::NoLongMarginRatioByMoney>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::NoLongMarginRatioByVolume>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::NoShortMarginRatioByMoney>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::NoShortMarginRatioByVolume>,
      Field<&CThostFtdcExchangeMarginRateAdjustField::InstrumentID>>;
};

// The four commission figures are not together: the ByVolume pair is at 57 and 65, but the ByTrade
// pair stands behind InstrumentID, at 180 and 188. Moving the second pair up beside the first
// would keep the 196 bytes and still shift ExchangeID, InvestUnitID and InstrumentID by 16.
template <>
struct PlainLayout<CThostFtdcInstrumentOrderCommRateField> {
  using type = Layout<
      Field<&CThostFtdcInstrumentOrderCommRateField::reserve1>,
      Field<&CThostFtdcInstrumentOrderCommRateField::InvestorRange>,
      Field<&CThostFtdcInstrumentOrderCommRateField::BrokerID>,
      Field<&CThostFtdcInstrumentOrderCommRateField::InvestorID>,
      Field<&CThostFtdcInstrumentOrderCommRateField::HedgeFlag>,
      Field<&CThostFtdcInstrumentOrderCommRateField::OrderCommByVolume>,
      Field<&CThostFtdcInstrumentOrderCommRateField::OrderActionCommByVolume>,
      Field<&CThostFtdcInstrumentOrderCommRateField::ExchangeID>,
      Field<&CThostFtdcInstrumentOrderCommRateField::InvestUnitID>,
      Field<&CThostFtdcInstrumentOrderCommRateField::InstrumentID>,
      Field<&CThostFtdcInstrumentOrderCommRateField::OrderCommByTrade>,
      Field<&CThostFtdcInstrumentOrderCommRateField::OrderActionCommByTrade>>;
};

// MarginPriceType, Algorithm and AvailIncludeCloseProfit are single chars at 24, 25 and 26, and
// OptionRoyaltyPriceType is a fourth at 31, behind the 4-byte CurrencyID. No NUL separates the
// first three from each other or from the currency, so they must be read one at a time and not as
// a text. AccountID stands last, at 32, away from InvestorID at 11 although both are 13 bytes: 32
// + 13 = 45.
template <>
struct PlainLayout<CThostFtdcBrokerTradingParamsField> {
  using type = Layout<
      Field<&CThostFtdcBrokerTradingParamsField::BrokerID>,
      Field<&CThostFtdcBrokerTradingParamsField::InvestorID>,
      Field<&CThostFtdcBrokerTradingParamsField::MarginPriceType>,
      Field<&CThostFtdcBrokerTradingParamsField::Algorithm>,
      Field<&CThostFtdcBrokerTradingParamsField::AvailIncludeCloseProfit>,
      Field<&CThostFtdcBrokerTradingParamsField::CurrencyID>,
      Field<&CThostFtdcBrokerTradingParamsField::OptionRoyaltyPriceType>,
      Field<&CThostFtdcBrokerTradingParamsField::AccountID>>;
};

// The three algorithm IDs are chars at 51, 52 and 53, directly before the 81-byte InstrumentID at
// 54. They are stored as character codes, so an ID of '1' is the byte 0x31 in the image and not
// the number 1. ExchangeID comes ahead of reserve1, at 11, which leaves reserve1 at 20.
template <>
struct PlainLayout<CThostFtdcBrokerTradingAlgosField> {
  using type = Layout<
      Field<&CThostFtdcBrokerTradingAlgosField::BrokerID>,
      Field<&CThostFtdcBrokerTradingAlgosField::ExchangeID>,
      Field<&CThostFtdcBrokerTradingAlgosField::reserve1>,
      Field<&CThostFtdcBrokerTradingAlgosField::HandlePositionAlgoID>,
      Field<&CThostFtdcBrokerTradingAlgosField::FindMarginRateAlgoID>,
      Field<&CThostFtdcBrokerTradingAlgosField::HandleTradingAccountAlgoID>,
      Field<&CThostFtdcBrokerTradingAlgosField::InstrumentID>>;
};

// SequenceSeries is a 2-byte short at 25, so UserID starts at 27. Taking it for a 4-byte int, like
// SequenceNo at 52, would put all that follows two bytes too late. FieldContent is a 501-byte text
// at 56 and keeps at most 500 characters. InvestUnitID follows it at 557 and ends the record at
// 574.
template <>
struct PlainLayout<CThostFtdcTradingNoticeField> {
  using type = Layout<
      Field<&CThostFtdcTradingNoticeField::BrokerID>,
      Field<&CThostFtdcTradingNoticeField::InvestorRange>,
      Field<&CThostFtdcTradingNoticeField::InvestorID>,
      Field<&CThostFtdcTradingNoticeField::SequenceSeries>,
      Field<&CThostFtdcTradingNoticeField::UserID>,
      Field<&CThostFtdcTradingNoticeField::SendTime>,
      Field<&CThostFtdcTradingNoticeField::SequenceNo>,
      Field<&CThostFtdcTradingNoticeField::FieldContent>,
      Field<&CThostFtdcTradingNoticeField::InvestUnitID>>;
};

// Carries much the same members as the notice record above in another order: SendTime at 24 and
// FieldContent at 33 come before SequenceSeries at 534 and SequenceNo at 536. InvestorRange and
// UserID are not in this structure, which accounts for the difference in size: 574 - 1 - 16 = 557.
// Only BrokerID and InvestUnitID's closing position are alike, so the two images need separate
// decoders.
template <>
struct PlainLayout<CThostFtdcTradingNoticeInfoField> {
  using type = Layout<
      Field<&CThostFtdcTradingNoticeInfoField::BrokerID>,
      Field<&CThostFtdcTradingNoticeInfoField::InvestorID>,
      Field<&CThostFtdcTradingNoticeInfoField::SendTime>,
      Field<&CThostFtdcTradingNoticeInfoField::FieldContent>,
      Field<&CThostFtdcTradingNoticeInfoField::SequenceSeries>,
      Field<&CThostFtdcTradingNoticeInfoField::SequenceNo>,
      Field<&CThostFtdcTradingNoticeInfoField::InvestUnitID>>;
};

// ExchangeInstID comes before InstrumentID here, at 95 and 176, whereas the order, trade,
// instrument and market data lists have InstrumentID first. Both are 81 bytes, so following the
// other lists would swap the two codes and still give 257. InstrumentStatus is a char at 80,
// TradingSegmentSN an int at 81 and EnterReason a char at 94. SettlementGroupID, at 40, lies
// between the two 31-byte reserve members.
template <>
struct PlainLayout<CThostFtdcInstrumentStatusField> {
  using type = Layout<
      Field<&CThostFtdcInstrumentStatusField::ExchangeID>,
      Field<&CThostFtdcInstrumentStatusField::reserve1>,
      Field<&CThostFtdcInstrumentStatusField::SettlementGroupID>,
      Field<&CThostFtdcInstrumentStatusField::reserve2>,
      Field<&CThostFtdcInstrumentStatusField::InstrumentStatus>,
      Field<&CThostFtdcInstrumentStatusField::TradingSegmentSN>,
      Field<&CThostFtdcInstrumentStatusField::EnterTime>,
      Field<&CThostFtdcInstrumentStatusField::EnterReason>,
      Field<&CThostFtdcInstrumentStatusField::ExchangeInstID>,
      Field<&CThostFtdcInstrumentStatusField::InstrumentID>>;
};

// NewsType is a 3-byte text, so two characters fit before its NUL, while NewsUrgency next to it is
// a bare char at 29. The long texts are Abstract (81 bytes at 39), Content (501 at 141) and
// URLLink (201 at 642). Their room is fixed: a short bulletin takes the same 874 bytes as a long
// one, with zeros behind each text.
template <>
struct PlainLayout<CThostFtdcBulletinField> {
  using type = Layout<
      Field<&CThostFtdcBulletinField::ExchangeID>,
      Field<&CThostFtdcBulletinField::TradingDay>,
      Field<&CThostFtdcBulletinField::BulletinID>,
      Field<&CThostFtdcBulletinField::SequenceNo>,
      Field<&CThostFtdcBulletinField::NewsType>,
      Field<&CThostFtdcBulletinField::NewsUrgency>,
      Field<&CThostFtdcBulletinField::SendTime>,
      Field<&CThostFtdcBulletinField::Abstract>,
      Field<&CThostFtdcBulletinField::ComeFrom>,
      Field<&CThostFtdcBulletinField::Content>,
      Field<&CThostFtdcBulletinField::URLLink>,
      Field<&CThostFtdcBulletinField::MarketID>>;
};

// 4 + 5 + 101 + 4 = 114 bytes. BankID has the width of an int but is a text of at most three
// characters, so it must not be read as a number. IsActive, at 110, is a real int of the same
// width.
template <>
struct PlainLayout<CThostFtdcTransferBankField> {
  using type = Layout<
      Field<&CThostFtdcTransferBankField::BankID>,
      Field<&CThostFtdcTransferBankField::BankBrchID>,
      Field<&CThostFtdcTransferBankField::BankName>,
      Field<&CThostFtdcTransferBankField::IsActive>>;
};

// Holds the three bank texts of the transfer bank record, moved on by the 11 bytes of BrokerID:
// BankID is at 11, BankBrchID at 15 and BankName at 20. There is no IsActive, so the total is 121.
// The member is spelled BankBrchID in these two structures and BankBranchID in the transfer
// records below; a member pointer with the wrong spelling does not compile.
template <>
struct PlainLayout<CThostFtdcContractBankField> {
  using type = Layout<
      Field<&CThostFtdcContractBankField::BrokerID>,
      Field<&CThostFtdcContractBankField::BankID>,
      Field<&CThostFtdcContractBankField::BankBrchID>,
      Field<&CThostFtdcContractBankField::BankName>>;
};

// PlateSerial leads as an int at 0, followed by TradeDate at 4 and TradingDay at 13, two separate
// 9-byte texts. BankSerial is a 13-byte text at 93 but FutureSerial an int at 175, so the two
// serials are not stored alike. AccountID at 149 and InvestorID at 162 are neighbours of equal
// width, as are the doubles TradeAmount, CustFee and BrokerFee from 235 on; a swap inside either
// group would leave the 403 bytes unchanged.
template <>
struct PlainLayout<CThostFtdcTransferSerialField> {
  using type = Layout<
      Field<&CThostFtdcTransferSerialField::PlateSerial>,
      Field<&CThostFtdcTransferSerialField::TradeDate>,
      Field<&CThostFtdcTransferSerialField::TradingDay>,
      Field<&CThostFtdcTransferSerialField::TradeTime>,
      Field<&CThostFtdcTransferSerialField::TradeCode>,
      Field<&CThostFtdcTransferSerialField::SessionID>,
      Field<&CThostFtdcTransferSerialField::BankID>,
      Field<&CThostFtdcTransferSerialField::BankBranchID>,
      Field<&CThostFtdcTransferSerialField::BankAccType>,
      Field<&CThostFtdcTransferSerialField::BankAccount>,
      Field<&CThostFtdcTransferSerialField::BankSerial>,
      Field<&CThostFtdcTransferSerialField::BrokerID>,
      Field<&CThostFtdcTransferSerialField::BrokerBranchID>,
      Field<&CThostFtdcTransferSerialField::FutureAccType>,
      Field<&CThostFtdcTransferSerialField::AccountID>,
      Field<&CThostFtdcTransferSerialField::InvestorID>,
      Field<&CThostFtdcTransferSerialField::FutureSerial>,
      Field<&CThostFtdcTransferSerialField::IdCardType>,
      Field<&CThostFtdcTransferSerialField::IdentifiedCardNo>,
      Field<&CThostFtdcTransferSerialField::CurrencyID>,
      Field<&CThostFtdcTransferSerialField::TradeAmount>,
      Field<&CThostFtdcTransferSerialField::CustFee>,
      Field<&CThostFtdcTransferSerialField::BrokerFee>,
      Field<&CThostFtdcTransferSerialField::AvailabilityFlag>,
      Field<&CThostFtdcTransferSerialField::OperatorCode>,
      Field<&CThostFtdcTransferSerialField::BankNewAccount>,
      Field<&CThostFtdcTransferSerialField::ErrorID>,
      Field<&CThostFtdcTransferSerialField::ErrorMsg>>;
};

// The first date is named TradeDay in this structure, not TradingDay. CustomerName has 51 bytes at
// 166 and LongCustomerName 161 at 246; both are packed, each cut to its own width, so up to 50
// bytes of text survive in the first and 160 in the second. RegDate at 222 and OutDate at 231 are
// equal in width and follow the one-char OpenOrDestroy at 221. TID is an int at 240, then two
// chars, CustType and BankAccType, lead up to the long name: 246 + 161 = 407.
template <>
struct PlainLayout<CThostFtdcAccountregisterField> {
  using type = Layout<
      Field<&CThostFtdcAccountregisterField::TradeDay>,
      Field<&CThostFtdcAccountregisterField::BankID>,
      Field<&CThostFtdcAccountregisterField::BankBranchID>,
      Field<&CThostFtdcAccountregisterField::BankAccount>,
      Field<&CThostFtdcAccountregisterField::BrokerID>,
      Field<&CThostFtdcAccountregisterField::BrokerBranchID>,
      Field<&CThostFtdcAccountregisterField::AccountID>,
      Field<&CThostFtdcAccountregisterField::IdCardType>,
      Field<&CThostFtdcAccountregisterField::IdentifiedCardNo>,
      Field<&CThostFtdcAccountregisterField::CustomerName>,
      Field<&CThostFtdcAccountregisterField::CurrencyID>,
      Field<&CThostFtdcAccountregisterField::OpenOrDestroy>,
      Field<&CThostFtdcAccountregisterField::RegDate>,
      Field<&CThostFtdcAccountregisterField::OutDate>,
      Field<&CThostFtdcAccountregisterField::TID>,
      Field<&CThostFtdcAccountregisterField::CustType>,
      Field<&CThostFtdcAccountregisterField::BankAccType>,
      Field<&CThostFtdcAccountregisterField::LongCustomerName>>;
};

// InstallID at 347 comes before FutureSerial at 351, while CThostFtdcNotifyQueryAccountField has
// the two the other way round. Both are ints, so copying the order from there would not disturb
// the 927-byte check. The amounts start behind CurrencyID: TradeAmount at 376 and
// FutureFetchAmount at 384, then the one-char FeePayFlag pushes CustFee to 393 and BrokerFee to
// 401. Message (129 bytes) is at 409 and Digest (36) at 538. DeviceID is a text of only 3 bytes.
// TransferStatus, a char at 680, stands just ahead of ErrorID.
template <>
struct PlainLayout<CThostFtdcRspTransferField> {
  using type = Layout<
      Field<&CThostFtdcRspTransferField::TradeCode>,
      Field<&CThostFtdcRspTransferField::BankID>,
      Field<&CThostFtdcRspTransferField::BankBranchID>,
      Field<&CThostFtdcRspTransferField::BrokerID>,
      Field<&CThostFtdcRspTransferField::BrokerBranchID>,
      Field<&CThostFtdcRspTransferField::TradeDate>,
      Field<&CThostFtdcRspTransferField::TradeTime>,
      Field<&CThostFtdcRspTransferField::BankSerial>,
      Field<&CThostFtdcRspTransferField::TradingDay>,
      Field<&CThostFtdcRspTransferField::PlateSerial>,
      Field<&CThostFtdcRspTransferField::LastFragment>,
      Field<&CThostFtdcRspTransferField::SessionID>,
      Field<&CThostFtdcRspTransferField::CustomerName>,
      Field<&CThostFtdcRspTransferField::IdCardType>,
      Field<&CThostFtdcRspTransferField::IdentifiedCardNo>,
      Field<&CThostFtdcRspTransferField::CustType>,
      Field<&CThostFtdcRspTransferField::BankAccount>,
      Field<&CThostFtdcRspTransferField::BankPassWord>,
      Field<&CThostFtdcRspTransferField::AccountID>,
      Field<&CThostFtdcRspTransferField::Password>,
      Field<&CThostFtdcRspTransferField::InstallID>,
      Field<&CThostFtdcRspTransferField::FutureSerial>,
      Field<&CThostFtdcRspTransferField::UserID>,
      Field<&CThostFtdcRspTransferField::VerifyCertNoFlag>,
      Field<&CThostFtdcRspTransferField::CurrencyID>,
      Field<&CThostFtdcRspTransferField::TradeAmount>,
      Field<&CThostFtdcRspTransferField::FutureFetchAmount>,
      Field<&CThostFtdcRspTransferField::FeePayFlag>,
      Field<&CThostFtdcRspTransferField::CustFee>,
      Field<&CThostFtdcRspTransferField::BrokerFee>,
      Field<&CThostFtdcRspTransferField::Message>,
      Field<&CThostFtdcRspTransferField::Digest>,
      Field<&CThostFtdcRspTransferField::BankAccType>,
      Field<&CThostFtdcRspTransferField::DeviceID>,
      Field<&CThostFtdcRspTransferField::BankSecuAccType>,
      Field<&CThostFtdcRspTransferField::BrokerIDByBank>,
      Field<&CThostFtdcRspTransferField::BankSecuAcc>,
      Field<&CThostFtdcRspTransferField::BankPwdFlag>,
      Field<&CThostFtdcRspTransferField::SecuPwdFlag>,
      Field<&CThostFtdcRspTransferField::OperNo>,
      Field<&CThostFtdcRspTransferField::RequestID>,
      Field<&CThostFtdcRspTransferField::TID>,
      Field<&CThostFtdcRspTransferField::TransferStatus>,
      Field<&CThostFtdcRspTransferField::ErrorID>,
      Field<&CThostFtdcRspTransferField::ErrorMsg>,
      Field<&CThostFtdcRspTransferField::LongCustomerName>>;
};

// Matches the transfer reply above for the first 347 bytes, then has FutureSerial before
// InstallID. UserID at 355 through CurrencyID, which ends at 376, are at the same offsets again.
// The transfer amounts, fees and Message are not carried, so Digest follows at 376, and
// BankUseAmount and BankFetchAmount stand behind TID, at 518 and 526. Against the reply, 162 bytes
// of amounts, fee fields and Message and the one-byte TransferStatus are gone and two doubles are
// added: 927 - 163 + 16 = 780.
template <>
struct PlainLayout<CThostFtdcNotifyQueryAccountField> {
  using type = Layout<
      Field<&CThostFtdcNotifyQueryAccountField::TradeCode>,
      Field<&CThostFtdcNotifyQueryAccountField::BankID>,
      Field<&CThostFtdcNotifyQueryAccountField::BankBranchID>,
      Field<&CThostFtdcNotifyQueryAccountField::BrokerID>,
      Field<&CThostFtdcNotifyQueryAccountField::BrokerBranchID>,
      Field<&CThostFtdcNotifyQueryAccountField::TradeDate>,
      Field<&CThostFtdcNotifyQueryAccountField::TradeTime>,
      Field<&CThostFtdcNotifyQueryAccountField::BankSerial>,
      Field<&CThostFtdcNotifyQueryAccountField::TradingDay>,
      Field<&CThostFtdcNotifyQueryAccountField::PlateSerial>,
      Field<&CThostFtdcNotifyQueryAccountField::LastFragment>,
      Field<&CThostFtdcNotifyQueryAccountField::SessionID>,
      Field<&CThostFtdcNotifyQueryAccountField::CustomerName>,
      Field<&CThostFtdcNotifyQueryAccountField::IdCardType>,
      Field<&CThostFtdcNotifyQueryAccountField::IdentifiedCardNo>,
      Field<&CThostFtdcNotifyQueryAccountField::CustType>,
      Field<&CThostFtdcNotifyQueryAccountField::BankAccount>,
      Field<&CThostFtdcNotifyQueryAccountField::BankPassWord>,
      Field<&CThostFtdcNotifyQueryAccountField::AccountID>,
      Field<&CThostFtdcNotifyQueryAccountField::Password>,
      Field<&CThostFtdcNotifyQueryAccountField::FutureSerial>,
      Field<&CThostFtdcNotifyQueryAccountField::InstallID>,
      Field<&CThostFtdcNotifyQueryAccountField::UserID>,
      Field<&CThostFtdcNotifyQueryAccountField::VerifyCertNoFlag>,
      Field<&CThostFtdcNotifyQueryAccountField::CurrencyID>,
      Field<&CThostFtdcNotifyQueryAccountField::Digest>,
      Field<&CThostFtdcNotifyQueryAccountField::BankAccType>,
      Field<&CThostFtdcNotifyQueryAccountField::DeviceID>,
      Field<&CThostFtdcNotifyQueryAccountField::BankSecuAccType>,
      Field<&CThostFtdcNotifyQueryAccountField::BrokerIDByBank>,
      Field<&CThostFtdcNotifyQueryAccountField::BankSecuAcc>,
      Field<&CThostFtdcNotifyQueryAccountField::BankPwdFlag>,
      Field<&CThostFtdcNotifyQueryAccountField::SecuPwdFlag>,
      Field<&CThostFtdcNotifyQueryAccountField::OperNo>,
      Field<&CThostFtdcNotifyQueryAccountField::RequestID>,
      Field<&CThostFtdcNotifyQueryAccountField::TID>,
      Field<&CThostFtdcNotifyQueryAccountField::BankUseAmount>,
      Field<&CThostFtdcNotifyQueryAccountField::BankFetchAmount>,
      Field<&CThostFtdcNotifyQueryAccountField::ErrorID>,
      Field<&CThostFtdcNotifyQueryAccountField::ErrorMsg>,
      Field<&CThostFtdcNotifyQueryAccountField::LongCustomerName>>;
};

}  // namespace orvex::records
