// Text-record tables: for each CTP structure, its delivery capacity, separator and the
// fields in output order with how each one is written.
#pragma once

#include "ThostFtdcUserApiStruct.h"
#include "trader/records/text_fields.h"

namespace orvex::records {

// Maps a CTP structure type to the TextRecord that renders it, resolved entirely at compile time
// through the nested type alias. The primary template is only declared, so using it for a
// structure without a specialization fails to compile. TextRecord::Write walks the listed fields
// in order and emits values and separators but no field names, so a reader can tell values apart
// only by position, and inserting, removing or reordering an entry shifts what follows. The first
// number is exposed as kCapacity and does not limit Write, whose buffer must hold kMaxChars bytes,
// a sum that grows with each field added.
template <class S>
struct TextLayout;

// Order record.
template <>
struct TextLayout<CThostFtdcOrderField> {
  using S = CThostFtdcOrderField;
  using type = TextRecord<2048, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeInstID>,
      Text<&S::ExchangeID>,
      Text<&S::InvestorID>,
      Text<&S::BrokerID>,
      Text<&S::BranchID>,
      Text<&S::CurrencyID>,
      Text<&S::AccountID>,
      Text<&S::UserID>,
      Text<&S::ParticipantID>,
      Text<&S::ClientID>,
      Text<&S::ActiveUserID>,
      Text<&S::TraderID>,
      Text<&S::ActiveTraderID>,
      Text<&S::ClearingPartID>,
      Text<&S::BusinessUnit>,
      Text<&S::OrderSysID>,
      Text<&S::OrderLocalID>,
      Text<&S::OrderRef>,
      Text<&S::InvestUnitID>,
      Text<&S::UserProductInfo>,
      Text<&S::MacAddress>,
      Text<&S::IPAddress>,
      Text<&S::StatusMsg>,
      Text<&S::RelativeOrderSysID>,
      Text<&S::TradingDay>,
      Text<&S::InsertDate>,
      Text<&S::GTDDate>,
      Text<&S::InsertTime>,
      Text<&S::ActiveTime>,
      Text<&S::SuspendTime>,
      Text<&S::CancelTime>,
      Text<&S::UpdateTime>,
      FirstCode<&S::CombOffsetFlag>,
      FirstCode<&S::CombHedgeFlag>,
      Int<&S::SequenceNo>,
      Int<&S::BrokerOrderSeq>,
      Code<&S::OrderType>,
      Code<&S::OrderStatus>,
      Code<&S::OrderSource>,
      Code<&S::Direction>,
      Fixed<&S::LimitPrice>,
      Int<&S::VolumeTotalOriginal>,
      Int<&S::VolumeTraded>,
      Int<&S::VolumeTotal>,
      Int<&S::ZCETotalTradedVolume>,
      Code<&S::TimeCondition>,
      Code<&S::VolumeCondition>,
      Int<&S::MinVolume>,
      Code<&S::OrderPriceType>,
      Code<&S::ContingentCondition>,
      Fixed<&S::StopPrice>,
      Code<&S::ForceCloseReason>,
      Int<&S::IsAutoSuspend>,
      Code<&S::OrderSubmitStatus>,
      Int<&S::NotifySequence>,
      Int<&S::UserForceClose>,
      Int<&S::IsSwapOrder>,
      Int<&S::SettlementID>,
      Int<&S::InstallID>,
      Int<&S::RequestID>,
      Int<&S::FrontID>,
      Int<&S::SessionID>>;
};

// Trade record.
template <>
struct TextLayout<CThostFtdcTradeField> {
  using S = CThostFtdcTradeField;
  using type = TextRecord<2048, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeInstID>,
      Text<&S::ExchangeID>,
      Text<&S::InvestorID>,
      Text<&S::BrokerID>,
      Text<&S::UserID>,
      Text<&S::ParticipantID>,
      Text<&S::ClientID>,
      Text<&S::TraderID>,
      Text<&S::ClearingPartID>,
      Text<&S::BusinessUnit>,
      Text<&S::TradeID>,
      Text<&S::InvestUnitID>,
      Text<&S::OrderSysID>,
      Text<&S::OrderLocalID>,
      Text<&S::OrderRef>,
      Text<&S::TradingDay>,
      Text<&S::TradeDate>,
      Text<&S::TradeTime>,
      Int<&S::SettlementID>,
      Int<&S::BrokerOrderSeq>,
      Code<&S::TradingRole>,
      Int<&S::SequenceNo>,
      Code<&S::TradeType>,
      Code<&S::Direction>,
      Code<&S::OffsetFlag>,
      Fixed<&S::Price>,
      Int<&S::Volume>,
      Code<&S::TradeSource>,
      Code<&S::PriceSource>,
      Code<&S::HedgeFlag>>;
};

// Order-entry record.
template <>
struct TextLayout<CThostFtdcInputOrderField> {
  using S = CThostFtdcInputOrderField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::UserID>,
      Text<&S::AccountID>,
      Text<&S::CurrencyID>,
      Text<&S::InvestUnitID>,
      Text<&S::BusinessUnit>,
      Text<&S::MacAddress>,
      Text<&S::IPAddress>,
      Text<&S::ClientID>,
      Text<&S::OrderRef>,
      Text<&S::GTDDate>,
      FirstCode<&S::CombOffsetFlag>,
      FirstCode<&S::CombHedgeFlag>,
      Code<&S::OrderPriceType>,
      Code<&S::Direction>,
      Fixed<&S::LimitPrice>,
      Int<&S::VolumeTotalOriginal>,
      Code<&S::TimeCondition>,
      Code<&S::VolumeCondition>,
      Int<&S::MinVolume>,
      Code<&S::ContingentCondition>,
      Fixed<&S::StopPrice>,
      Code<&S::ForceCloseReason>,
      Int<&S::IsAutoSuspend>,
      Int<&S::UserForceClose>,
      Int<&S::IsSwapOrder>,
      Int<&S::RequestID>>;
};

// Order-action request record.
template <>
struct TextLayout<CThostFtdcInputOrderActionField> {
  using S = CThostFtdcInputOrderActionField;
  using type = TextRecord<512, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeID>,
      Text<&S::InvestorID>,
      Text<&S::BrokerID>,
      Text<&S::UserID>,
      Text<&S::OrderRef>,
      Text<&S::InvestUnitID>,
      Text<&S::OrderSysID>,
      Text<&S::MacAddress>,
      Text<&S::IPAddress>,
      Int<&S::OrderActionRef>,
      Int<&S::RequestID>,
      Code<&S::ActionFlag>,
      Fixed<&S::LimitPrice>,
      Int<&S::VolumeChange>,
      Int<&S::FrontID>,
      Int<&S::SessionID>>;
};

// Order-action error record.
template <>
struct TextLayout<CThostFtdcOrderActionField> {
  using S = CThostFtdcOrderActionField;
  using type = TextRecord<2048, Separator::kSlashT,
      Text<&S::InstrumentID>,
      Text<&S::InvestorID>,
      Text<&S::BrokerID>,
      Text<&S::UserID>,
      Text<&S::ClientID>,
      Text<&S::ParticipantID>,
      Text<&S::OrderSysID>,
      Text<&S::ActionDate>,
      Text<&S::ActionTime>,
      Text<&S::TraderID>,
      Text<&S::OrderLocalID>,
      Text<&S::ActionLocalID>,
      Int<&S::SessionID>,  // not carried elsewhere; with FrontID it keys the order
      Text<&S::BusinessUnit>,
      Text<&S::StatusMsg>,
      Text<&S::OrderRef>,
      Text<&S::InvestUnitID>,
      Text<&S::MacAddress>,
      Text<&S::IPAddress>,
      Int<&S::OrderActionRef>,
      Code<&S::ActionFlag>,
      Fixed<&S::LimitPrice>,
      Int<&S::VolumeChange>,
      Code<&S::OrderActionStatus>,
      Int<&S::InstallID>,
      Int<&S::RequestID>,
      Int<&S::FrontID>>;
};

// Batch order-action record; hosts receive at most its first 1023 characters.
template <>
struct TextLayout<CThostFtdcInputBatchOrderActionField> {
  using S = CThostFtdcInputBatchOrderActionField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Int<&S::OrderActionRef>,
      Int<&S::RequestID>,
      Int<&S::FrontID>,
      Int<&S::SessionID>,
      Text<&S::ExchangeID>,
      Text<&S::UserID>,
      Text<&S::InvestUnitID>,
      Text<&S::reserve1>,
      Text<&S::MacAddress>,
      Text<&S::IPAddress>>;
};

// Conditional-order error record.
template <>
struct TextLayout<CThostFtdcErrorConditionalOrderField> {
  using S = CThostFtdcErrorConditionalOrderField;
  using type = TextRecord<2048, Separator::kSlashT,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeInstID>,
      Text<&S::ExchangeID>,
      Text<&S::InvestorID>,
      Text<&S::BrokerID>,
      Text<&S::BranchID>,
      Text<&S::AccountID>,
      Text<&S::CurrencyID>,
      Text<&S::UserID>,
      Text<&S::ParticipantID>,
      Text<&S::ClientID>,
      Text<&S::TraderID>,
      Text<&S::ActiveUserID>,
      Text<&S::CombOffsetFlag>,
      Text<&S::OrderLocalID>,
      Text<&S::OrderSysID>,
      Text<&S::OrderRef>,
      Text<&S::InvestUnitID>,
      Text<&S::CombHedgeFlag>,
      Text<&S::BusinessUnit>,
      Text<&S::TradingDay>,
      Text<&S::InsertDate>,
      Text<&S::InsertTime>,
      Text<&S::ActiveTime>,
      Text<&S::SuspendTime>,
      Text<&S::UpdateTime>,
      Text<&S::CancelTime>,
      Text<&S::ActiveTraderID>,
      Text<&S::ClearingPartID>,
      Text<&S::GTDDate>,
      Text<&S::UserProductInfo>,
      Text<&S::StatusMsg>,
      Text<&S::ErrorMsg>,
      Text<&S::RelativeOrderSysID>,
      Text<&S::IPAddress>,
      Text<&S::MacAddress>,
      Code<&S::OrderPriceType>,
      Code<&S::Direction>,
      Fixed<&S::LimitPrice>,
      Int<&S::VolumeTotalOriginal>,
      Code<&S::TimeCondition>,
      Code<&S::VolumeCondition>,
      Int<&S::MinVolume>,
      Code<&S::ContingentCondition>,
      Fixed<&S::StopPrice>,
      Code<&S::ForceCloseReason>,
      Int<&S::IsAutoSuspend>,
      Int<&S::RequestID>,
      Int<&S::InstallID>,
      Code<&S::OrderSubmitStatus>,
      Int<&S::NotifySequence>,
      Int<&S::SettlementID>,
      Code<&S::OrderSource>,
      Code<&S::OrderStatus>,
      Code<&S::OrderType>,
      Int<&S::VolumeTraded>,
      Int<&S::VolumeTotal>,
      Int<&S::SequenceNo>,
      Int<&S::FrontID>,
      Int<&S::UserForceClose>,
      Int<&S::BrokerOrderSeq>,
      Int<&S::ZCETotalTradedVolume>,
      Int<&S::ErrorID>,
      Int<&S::IsSwapOrder>>;
};

// Parked-order record.
template <>
struct TextLayout<CThostFtdcParkedOrderField> {
  using S = CThostFtdcParkedOrderField;
  using type = TextRecord<2048, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::UserID>,
      Text<&S::ClientID>,
      Text<&S::CurrencyID>,
      Text<&S::AccountID>,
      Text<&S::InvestUnitID>,
      Text<&S::BusinessUnit>,
      Text<&S::MacAddress>,
      Text<&S::IPAddress>,
      Text<&S::GTDDate>,
      Text<&S::ParkedOrderID>,
      Text<&S::OrderRef>,
      Text<&S::CombOffsetFlag>,
      Text<&S::CombHedgeFlag>,
      Code<&S::Status>,
      Code<&S::OrderPriceType>,
      Code<&S::Direction>,
      Fixed<&S::LimitPrice>,
      Int<&S::VolumeTotalOriginal>,
      Int<&S::MinVolume>,
      Code<&S::ContingentCondition>,
      Fixed<&S::StopPrice>,
      Code<&S::ForceCloseReason>,
      Int<&S::IsAutoSuspend>,
      Int<&S::UserForceClose>,
      Int<&S::IsSwapOrder>,
      Code<&S::TimeCondition>,
      Code<&S::VolumeCondition>>;
};

// Parked order-action record.
template <>
struct TextLayout<CThostFtdcParkedOrderActionField> {
  using S = CThostFtdcParkedOrderActionField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::UserID>,
      Text<&S::InvestUnitID>,
      Text<&S::MacAddress>,
      Text<&S::IPAddress>,
      Text<&S::OrderRef>,
      Text<&S::ParkedOrderActionID>,
      Code<&S::Status>,
      Fixed<&S::LimitPrice>,
      Int<&S::VolumeChange>,
      Code<&S::ActionFlag>,
      Int<&S::OrderActionRef>,
      Int<&S::RequestID>,
      Int<&S::FrontID>,
      Int<&S::SessionID>,
      Code<&S::UserType>,
      Int<&S::ErrorID>,
      Text<&S::ErrorMsg>>;
};

// Parked-order removal record.
template <>
struct TextLayout<CThostFtdcRemoveParkedOrderField> {
  using S = CThostFtdcRemoveParkedOrderField;
  using type = TextRecord<1024, Separator::kSlashT,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::ParkedOrderID>,
      Text<&S::InvestUnitID>>;
};

// Parked order-action removal record.
template <>
struct TextLayout<CThostFtdcRemoveParkedOrderActionField> {
  using S = CThostFtdcRemoveParkedOrderActionField;
  using type = TextRecord<1024, Separator::kSlashT,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::ParkedOrderActionID>,
      Text<&S::InvestUnitID>>;
};

// Maximum order volume record.
template <>
struct TextLayout<CThostFtdcQryMaxOrderVolumeField> {
  using S = CThostFtdcQryMaxOrderVolumeField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeID>,
      Code<&S::Direction>,
      Code<&S::OffsetFlag>,
      Int<&S::MaxVolume>>;
};

// Position record.
template <>
struct TextLayout<CThostFtdcInvestorPositionField> {
  using S = CThostFtdcInvestorPositionField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::TradingDay>,
      Text<&S::ExchangeID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::InvestUnitID>,
      Code<&S::PositionDate>,
      Int<&S::SettlementID>,
      Code<&S::HedgeFlag>,
      Code<&S::PosiDirection>,
      Int<&S::YdPosition>,
      Int<&S::TodayPosition>,
      Int<&S::Position>,
      Int<&S::CombPosition>,
      Int<&S::OpenVolume>,
      Int<&S::CloseVolume>,
      Fixed<&S::OpenAmount>,
      Fixed<&S::CloseAmount>,
      Fixed<&S::PositionCost>,
      Fixed<&S::OpenCost>,
      Fixed<&S::Commission>,
      Fixed<&S::CloseProfit>,
      Fixed<&S::PositionProfit>,
      Fixed<&S::CloseProfitByDate>,
      Fixed<&S::CloseProfitByTrade>,
      Fixed<&S::CashIn>,
      Fixed<&S::PreSettlementPrice>,
      Fixed<&S::SettlementPrice>,
      Fixed<&S::PreMargin>,
      Fixed<&S::UseMargin>,
      Fixed<&S::ExchangeMargin>,
      Fixed<&S::MarginRateByMoney>,
      Fixed<&S::MarginRateByVolume>,
      Fixed<&S::FrozenMargin>,
      Fixed<&S::FrozenCash>,
      Fixed<&S::FrozenCommission>,
      Int<&S::CombLongFrozen>,
      Int<&S::CombShortFrozen>,
      Int<&S::StrikeFrozen>,
      Fixed<&S::StrikeFrozenAmount>,
      Int<&S::AbandonFrozen>,
      Int<&S::YdStrikeFrozen>,
      Int<&S::LongFrozen>,
      Int<&S::ShortFrozen>,
      Fixed<&S::LongFrozenAmount>,
      Fixed<&S::ShortFrozenAmount>,
      Fixed<&S::PositionCostOffset>,
      Int<&S::TasPosition>,
      Fixed<&S::TasPositionCost>>;
};

// Position detail record.
template <>
struct TextLayout<CThostFtdcInvestorPositionDetailField> {
  using S = CThostFtdcInvestorPositionDetailField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::InvestUnitID>,
      Text<&S::TradingDay>,
      Text<&S::OpenDate>,
      Text<&S::TradeID>,
      Int<&S::SettlementID>,
      Code<&S::TradeType>,
      Code<&S::HedgeFlag>,
      Code<&S::Direction>,
      Int<&S::Volume>,
      Fixed<&S::OpenPrice>,
      Fixed<&S::CloseProfitByDate>,
      Fixed<&S::CloseProfitByTrade>,
      Fixed<&S::PositionProfitByDate>,
      Fixed<&S::PositionProfitByTrade>,
      Fixed<&S::Margin>,
      Fixed<&S::ExchMargin>,
      Fixed<&S::MarginRateByMoney>,
      Fixed<&S::MarginRateByVolume>,
      Fixed<&S::LastSettlementPrice>,
      Fixed<&S::SettlementPrice>,
      Int<&S::CloseVolume>,
      Fixed<&S::CloseAmount>,
      Int<&S::TimeFirstVolume>,
      Code<&S::SpecPosiType>,
      Text<&S::CombInstrumentID>>;
};

// Combined position detail record.
template <>
struct TextLayout<CThostFtdcInvestorPositionCombineDetailField> {
  using S = CThostFtdcInvestorPositionCombineDetailField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::TradingDay>,
      Text<&S::OpenDate>,
      Text<&S::ExchangeID>,
      Int<&S::SettlementID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::ComTradeID>,
      Text<&S::TradeID>,
      Code<&S::HedgeFlag>,
      Code<&S::Direction>,
      Int<&S::TotalAmt>,
      Fixed<&S::Margin>,
      Fixed<&S::ExchMargin>,
      Fixed<&S::MarginRateByMoney>,
      Fixed<&S::MarginRateByVolume>,
      Int<&S::LegID>,
      Int<&S::LegMultiple>,
      Int<&S::TradeGroupID>,
      Text<&S::InvestUnitID>,
      Text<&S::InstrumentID>,
      Text<&S::CombInstrumentID>>;
};

// Trading account record.
template <>
struct TextLayout<CThostFtdcTradingAccountField> {
  using S = CThostFtdcTradingAccountField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::BrokerID>,
      Text<&S::AccountID>,
      Text<&S::TradingDay>,
      Text<&S::CurrencyID>,
      Int<&S::SettlementID>,
      Code<&S::BizType>,
      Fixed<&S::CloseProfit>,
      Fixed<&S::PositionProfit>,
      Fixed<&S::Commission>,
      Fixed<&S::Available>,
      Fixed<&S::WithdrawQuota>,
      Fixed<&S::Deposit>,
      Fixed<&S::Withdraw>,
      Fixed<&S::CurrMargin>,
      Fixed<&S::ExchangeMargin>,
      Fixed<&S::ExchangeDeliveryMargin>,
      Fixed<&S::DeliveryMargin>,
      Fixed<&S::Reserve>,
      Fixed<&S::ReserveBalance>,
      Fixed<&S::Balance>,
      Fixed<&S::PreBalance>,
      Fixed<&S::PreMargin>,
      Fixed<&S::PreDeposit>,
      Fixed<&S::FrozenMargin>,
      Fixed<&S::FrozenCash>,
      Fixed<&S::FrozenCommission>,
      Fixed<&S::CashIn>>;
};

// Login record.
template <>
struct TextLayout<CThostFtdcRspUserLoginField> {
  using S = CThostFtdcRspUserLoginField;
  using type = TextRecord<256, Separator::kTabSpace,
      Text<&S::TradingDay>,
      Text<&S::LoginTime>,
      Text<&S::BrokerID>,
      Text<&S::UserID>,
      Text<&S::SystemName>,
      Text<&S::SHFETime>,
      Text<&S::DCETime>,
      Text<&S::CZCETime>,
      Text<&S::FFEXTime>,
      Text<&S::INETime>,
      Text<&S::MaxOrderRef>,
      Int<&S::FrontID>,
      Int<&S::SessionID>>;
};

// Logout record.
template <>
struct TextLayout<CThostFtdcUserLogoutField> {
  using S = CThostFtdcUserLogoutField;
  using type = TextRecord<128, Separator::kTab,
      Text<&S::BrokerID>,
      Text<&S::UserID>>;
};

// Settlement statement record.
template <>
struct TextLayout<CThostFtdcSettlementInfoField> {
  using S = CThostFtdcSettlementInfoField;
  using type = TextRecord<2048, Separator::kTab,
      Text<&S::TradingDay>,
      Int<&S::SettlementID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Int<&S::SequenceNo>,
      Text<&S::Content>,
      Text<&S::AccountID>,
      Text<&S::CurrencyID>>;
};

// Settlement confirmation record.
template <>
struct TextLayout<CThostFtdcSettlementInfoConfirmField> {
  using S = CThostFtdcSettlementInfoConfirmField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::ConfirmDate>,
      Text<&S::ConfirmTime>,
      Int<&S::SettlementID>,
      Text<&S::AccountID>,
      Text<&S::CurrencyID>>;
};

// User password change record.
template <>
struct TextLayout<CThostFtdcUserPasswordUpdateField> {
  using S = CThostFtdcUserPasswordUpdateField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::BrokerID>,
      Text<&S::UserID>,
      Text<&S::OldPassword>,
      Text<&S::NewPassword>>;
};

// Account password change record.
template <>
struct TextLayout<CThostFtdcTradingAccountPasswordUpdateField> {
  using S = CThostFtdcTradingAccountPasswordUpdateField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::AccountID>,
      Text<&S::BrokerID>,
      Text<&S::OldPassword>,
      Text<&S::NewPassword>,
      Text<&S::CurrencyID>>;
};

// Investor record.
template <>
struct TextLayout<CThostFtdcInvestorField> {
  using S = CThostFtdcInvestorField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::InvestorID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorGroupID>,
      Text<&S::InvestorName>,
      Code<&S::IdentifiedCardType>,
      Text<&S::IdentifiedCardNo>,
      Int<&S::IsActive>,
      Text<&S::Telephone>,
      Text<&S::Address>,
      Text<&S::OpenDate>,
      Text<&S::Mobile>,
      Text<&S::CommModelID>,
      Text<&S::MarginModelID>>;
};

// Trading code record.
template <>
struct TextLayout<CThostFtdcTradingCodeField> {
  using S = CThostFtdcTradingCodeField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::InvestorID>,
      Text<&S::BrokerID>,
      Text<&S::ExchangeID>,
      Text<&S::ClientID>,
      Int<&S::IsActive>,
      Code<&S::ClientIDType>,
      Text<&S::BranchID>,
      Code<&S::BizType>,
      Text<&S::InvestUnitID>>;
};

// Exchange record.
template <>
struct TextLayout<CThostFtdcExchangeField> {
  using S = CThostFtdcExchangeField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::ExchangeID>,
      Text<&S::ExchangeName>,
      Code<&S::ExchangeProperty>>;
};

// Product record.
template <>
struct TextLayout<CThostFtdcProductField> {
  using S = CThostFtdcProductField;
  using type = TextRecord<512, Separator::kTab,
      Text<&S::ProductID>,
      Text<&S::ProductName>,
      Text<&S::ExchangeID>,
      Text<&S::ExchangeProductID>,
      Code<&S::ProductClass>,
      Int<&S::VolumeMultiple>,
      Fixed<&S::PriceTick>,
      Int<&S::MaxMarketOrderVolume>,
      Int<&S::MinMarketOrderVolume>,
      Int<&S::MaxLimitOrderVolume>,
      Int<&S::MinLimitOrderVolume>,
      Code<&S::PositionType>,
      Code<&S::PositionDateType>,
      Code<&S::CloseDealType>,
      Text<&S::TradeCurrencyID>,
      Code<&S::MortgageFundUseRange>,
      Fixed<&S::UnderlyingMultiple>>;
};

// Instrument record.
template <>
struct TextLayout<CThostFtdcInstrumentField> {
  using S = CThostFtdcInstrumentField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::InstrumentName>,
      Text<&S::ExchangeID>,
      Text<&S::ExchangeInstID>,
      Text<&S::ProductID>,
      Text<&S::UnderlyingInstrID>,
      Int<&S::IsTrading>,
      Code<&S::ProductClass>,
      Int<&S::VolumeMultiple>,
      Fixed<&S::PriceTick>,
      Int<&S::MaxMarketOrderVolume>,
      Int<&S::MinMarketOrderVolume>,
      Int<&S::MaxLimitOrderVolume>,
      Int<&S::MinLimitOrderVolume>,
      Fixed<&S::LongMarginRatio>,
      Fixed<&S::ShortMarginRatio>,
      Text<&S::CreateDate>,
      Text<&S::OpenDate>,
      Text<&S::ExpireDate>,
      Text<&S::StartDelivDate>,
      Text<&S::EndDelivDate>,
      Int<&S::DeliveryMonth>,
      Int<&S::DeliveryYear>,
      Code<&S::InstLifePhase>,
      Code<&S::PositionType>,
      Code<&S::PositionDateType>,
      Code<&S::MaxMarginSideAlgorithm>,
      Code<&S::OptionsType>,
      Code<&S::CombinationType>>;
};

// Market data record.
template <>
struct TextLayout<CThostFtdcDepthMarketDataField> {
  using S = CThostFtdcDepthMarketDataField;
  using type = TextRecord<2048, Separator::kTab,
      Text<&S::TradingDay>,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeID>,
      Text<&S::ActionDay>,
      Text<&S::UpdateTime>,
      Int<&S::UpdateMillisec>,
      Fixed<&S::LastPrice>,
      Fixed<&S::AveragePrice>,
      Fixed<&S::BidPrice1>,
      Int<&S::BidVolume1>,
      Fixed<&S::AskPrice1>,
      Int<&S::AskVolume1>,
      Fixed<&S::PreSettlementPrice>,
      Fixed<&S::OpenPrice>,
      Fixed<&S::PreClosePrice>,
      Fixed<&S::HighestPrice>,
      Fixed<&S::LowestPrice>,
      Int<&S::Volume>,
      Fixed<&S::Turnover>,
      Fixed<&S::OpenInterest>,
      Fixed<&S::UpperLimitPrice>,
      Fixed<&S::LowerLimitPrice>,
      Fixed<&S::BandingUpperPrice>,
      Fixed<&S::BandingLowerPrice>>;
};

// Instrument margin rate record.
template <>
struct TextLayout<CThostFtdcInstrumentMarginRateField> {
  using S = CThostFtdcInstrumentMarginRateField;
  using type = TextRecord<128, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::ExchangeID>,
      Text<&S::InvestUnitID>,
      Fixed<&S::LongMarginRatioByMoney>,
      Fixed<&S::LongMarginRatioByVolume>,
      Fixed<&S::ShortMarginRatioByMoney>,
      Fixed<&S::ShortMarginRatioByVolume>,
      Code<&S::InvestorRange>,
      Code<&S::HedgeFlag>,
      Int<&S::IsRelative>>;
};

// Instrument commission rate record.
template <>
struct TextLayout<CThostFtdcInstrumentCommissionRateField> {
  using S = CThostFtdcInstrumentCommissionRateField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::ExchangeID>,
      Text<&S::InvestUnitID>,
      Fixed<&S::OpenRatioByMoney>,
      Fixed<&S::CloseRatioByMoney>,
      Fixed<&S::CloseRatioByVolume>,
      Fixed<&S::CloseTodayRatioByMoney>,
      Fixed<&S::CloseTodayRatioByVolume>,
      Code<&S::InvestorRange>,
      Code<&S::BizType>>;
};

// Exchange margin rate record.
template <>
struct TextLayout<CThostFtdcExchangeMarginRateField> {
  using S = CThostFtdcExchangeMarginRateField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::BrokerID>,
      Text<&S::ExchangeID>,
      Fixed<&S::LongMarginRatioByMoney>,
      Fixed<&S::LongMarginRatioByVolume>,
      Fixed<&S::ShortMarginRatioByMoney>,
      Fixed<&S::ShortMarginRatioByVolume>,
      Code<&S::HedgeFlag>>;
};

// Exchange margin rate adjustment record.
template <>
struct TextLayout<CThostFtdcExchangeMarginRateAdjustField> {
  using S = CThostFtdcExchangeMarginRateAdjustField;
  using type = TextRecord<512, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::BrokerID>,
      Fixed<&S::ExchLongMarginRatioByMoney>,
      Fixed<&S::ExchLongMarginRatioByVolume>,
      Fixed<&S::ExchShortMarginRatioByMoney>,
      Fixed<&S::ExchShortMarginRatioByVolume>,
      Fixed<&S::LongMarginRatioByMoney>,
      Fixed<&S::LongMarginRatioByVolume>,
      Fixed<&S::ShortMarginRatioByMoney>,
      Fixed<&S::ShortMarginRatioByVolume>,
      Fixed<&S::NoLongMarginRatioByMoney>,
      Fixed<&S::NoLongMarginRatioByVolume>,
      Fixed<&S::NoShortMarginRatioByMoney>,
      Fixed<&S::NoShortMarginRatioByVolume>,
      Code<&S::HedgeFlag>>;
};

// Order commission rate record.
template <>
struct TextLayout<CThostFtdcInstrumentOrderCommRateField> {
  using S = CThostFtdcInstrumentOrderCommRateField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::InstrumentID>,
      Fixed<&S::OrderCommByVolume>,
      Fixed<&S::OrderActionCommByVolume>,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::InvestUnitID>,
      Text<&S::ExchangeID>,
      Code<&S::InvestorRange>,
      Code<&S::HedgeFlag>>;
};

// Broker trading parameters record.
template <>
struct TextLayout<CThostFtdcBrokerTradingParamsField> {
  using S = CThostFtdcBrokerTradingParamsField;
  using type = TextRecord<128, Separator::kTab,
      Text<&S::BrokerID>,
      Text<&S::InvestorID>,
      Text<&S::AccountID>,
      Text<&S::CurrencyID>,
      Code<&S::MarginPriceType>,
      Code<&S::Algorithm>,
      Code<&S::AvailIncludeCloseProfit>,
      Code<&S::OptionRoyaltyPriceType>>;
};

// Broker trading algorithms record.
template <>
struct TextLayout<CThostFtdcBrokerTradingAlgosField> {
  using S = CThostFtdcBrokerTradingAlgosField;
  using type = TextRecord<256, Separator::kTab,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeID>,
      Text<&S::BrokerID>,
      Code<&S::HandlePositionAlgoID>,
      Code<&S::FindMarginRateAlgoID>,
      Code<&S::HandleTradingAccountAlgoID>>;
};

// Trading notice record.
template <>
struct TextLayout<CThostFtdcTradingNoticeField> {
  using S = CThostFtdcTradingNoticeField;
  using type = TextRecord<1024, Separator::kSlashT,
      Text<&S::InvestorID>,
      Text<&S::UserID>,
      Text<&S::BrokerID>,
      Text<&S::InvestUnitID>,
      Text<&S::SendTime>,
      Code<&S::InvestorRange>,
      Int<&S::SequenceSeries>,
      Int<&S::SequenceNo>,
      Text<&S::FieldContent>>;
};

// Trading notice return record.
template <>
struct TextLayout<CThostFtdcTradingNoticeInfoField> {
  using S = CThostFtdcTradingNoticeInfoField;
  using type = TextRecord<1024, Separator::kSlashT,
      Text<&S::InvestorID>,
      Text<&S::BrokerID>,
      Text<&S::InvestUnitID>,
      Text<&S::SendTime>,
      Int<&S::SequenceSeries>,
      Int<&S::SequenceNo>,
      Text<&S::FieldContent>>;
};

// Instrument status record.
template <>
struct TextLayout<CThostFtdcInstrumentStatusField> {
  using S = CThostFtdcInstrumentStatusField;
  using type = TextRecord<512, Separator::kSlashT,
      Text<&S::InstrumentID>,
      Text<&S::ExchangeInstID>,
      Text<&S::ExchangeID>,
      Text<&S::SettlementGroupID>,
      Text<&S::EnterTime>,
      Code<&S::InstrumentStatus>,
      Int<&S::TradingSegmentSN>,
      Code<&S::EnterReason>>;
};

// Exchange bulletin record.
template <>
struct TextLayout<CThostFtdcBulletinField> {
  using S = CThostFtdcBulletinField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::Abstract>,
      Text<&S::ExchangeID>,
      Text<&S::TradingDay>,
      Int<&S::BulletinID>,
      Int<&S::SequenceNo>,
      Text<&S::NewsType>,
      Code<&S::NewsUrgency>,
      Text<&S::SendTime>,
      Text<&S::ComeFrom>,
      Text<&S::Content>,
      Text<&S::URLLink>,
      Text<&S::MarketID>>;
};

// Transfer bank record.
template <>
struct TextLayout<CThostFtdcTransferBankField> {
  using S = CThostFtdcTransferBankField;
  using type = TextRecord<128, Separator::kTab,
      Text<&S::BankID>,
      Text<&S::BankBrchID>,
      Text<&S::BankName>,
      Int<&S::IsActive>>;
};

// Transfer serial record.
template <>
struct TextLayout<CThostFtdcTransferSerialField> {
  using S = CThostFtdcTransferSerialField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::InvestorID>,
      Text<&S::AccountID>,
      Text<&S::IdentifiedCardNo>,
      Text<&S::BankAccount>,
      Text<&S::BankNewAccount>,
      Text<&S::BrokerID>,
      Text<&S::BrokerBranchID>,
      Text<&S::BankID>,
      Text<&S::BankBranchID>,
      Text<&S::CurrencyID>,
      Text<&S::TradeDate>,
      Text<&S::TradingDay>,
      Text<&S::TradeTime>,
      Text<&S::TradeCode>,
      Text<&S::OperatorCode>,
      Text<&S::BankSerial>,
      Int<&S::FutureSerial>,
      Int<&S::PlateSerial>,
      Fixed<&S::TradeAmount>,
      Fixed<&S::CustFee>,
      Fixed<&S::BrokerFee>,
      Code<&S::AvailabilityFlag>,
      Code<&S::IdCardType>,
      Code<&S::FutureAccType>,
      Code<&S::BankAccType>,
      Int<&S::SessionID>,
      Int<&S::ErrorID>,
      Text<&S::ErrorMsg>>;
};

// Bank account registration record.
template <>
struct TextLayout<CThostFtdcAccountregisterField> {
  using S = CThostFtdcAccountregisterField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::AccountID>,
      Text<&S::CustomerName>,
      Text<&S::LongCustomerName>,
      Text<&S::IdentifiedCardNo>,
      Text<&S::BankAccount>,
      Text<&S::BrokerID>,
      Text<&S::BrokerBranchID>,
      Text<&S::BankID>,
      Text<&S::BankBranchID>,
      Text<&S::CurrencyID>,
      Text<&S::TradeDay>,
      Text<&S::RegDate>,
      Text<&S::OutDate>,
      Int<&S::TID>,
      Code<&S::IdCardType>,
      Code<&S::OpenOrDestroy>,
      Code<&S::CustType>,
      Code<&S::BankAccType>>;
};

// Contract bank record.
template <>
struct TextLayout<CThostFtdcContractBankField> {
  using S = CThostFtdcContractBankField;
  using type = TextRecord<128, Separator::kTab,
      Text<&S::BankID>,
      Text<&S::BankBrchID>,
      Text<&S::BankName>,
      Text<&S::BrokerID>>;
};

// Bank transfer record.
template <>
struct TextLayout<CThostFtdcRspTransferField> {
  using S = CThostFtdcRspTransferField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::AccountID>,
      Text<&S::CustomerName>,
      Text<&S::LongCustomerName>,
      Text<&S::UserID>,
      Text<&S::IdentifiedCardNo>,
      Text<&S::BankAccount>,
      Text<&S::Password>,
      Text<&S::BankPassWord>,
      Text<&S::BrokerID>,
      Text<&S::BankSecuAcc>,
      Text<&S::BrokerIDByBank>,
      Text<&S::BankID>,
      Text<&S::BankBranchID>,
      Text<&S::DeviceID>,
      Text<&S::CurrencyID>,
      Text<&S::Digest>,
      Text<&S::Message>,
      Text<&S::OperNo>,
      Text<&S::TradingDay>,
      Text<&S::TradeDate>,
      Text<&S::TradeTime>,
      Text<&S::TradeCode>,
      Text<&S::BankSerial>,
      Int<&S::FutureSerial>,
      Int<&S::PlateSerial>,
      Code<&S::LastFragment>,
      Fixed<&S::TradeAmount>,
      Fixed<&S::FutureFetchAmount>,
      Code<&S::FeePayFlag>,
      Fixed<&S::CustFee>,
      Fixed<&S::BrokerFee>,
      Code<&S::BankAccType>,
      Code<&S::BankSecuAccType>,
      Code<&S::BankPwdFlag>,
      Code<&S::SecuPwdFlag>,
      Int<&S::TID>,
      Code<&S::TransferStatus>,
      Code<&S::IdCardType>,
      Code<&S::CustType>,
      Code<&S::VerifyCertNoFlag>,
      Int<&S::InstallID>,
      Int<&S::RequestID>,
      Int<&S::SessionID>,
      Int<&S::ErrorID>,
      Text<&S::ErrorMsg>>;
};

// Bank balance record.
template <>
struct TextLayout<CThostFtdcNotifyQueryAccountField> {
  using S = CThostFtdcNotifyQueryAccountField;
  using type = TextRecord<1024, Separator::kTab,
      Text<&S::BankID>,
      Text<&S::BrokerID>>;
};

}  // namespace orvex::records
