// CTP trader SDK data types and enumeration constants (6.7-series layouts).
// Our own stand-in for the vendor's header of the same name: same type, field and constant
// names, so that code written against it also builds against the vendor's SDK.
#if !defined(THOST_FTDCDATATYPE_H)
#define THOST_FTDCDATATYPE_H

// RESTART is fixed at 0 and the rest count up from it, so RESUME is 1, QUICK is 2 and NONE is 3.
// An entry inserted in the middle would renumber the later ones and change the value handed to the
// API. In CTP the mode is passed when subscribing to the private and public flows, before Init is
// called.
enum THOST_TE_RESUME_TYPE
{
	// Replays the flow from the start of the trading day, so a client must tolerate seeing orders
	// and trades again that it has already handled.
	THOST_TERT_RESTART = 0,
	// Continues after the last message received, which relies on the flow files the API keeps on
	// disk; if they are lost, the position in the flow is lost with them.
	THOST_TERT_RESUME,
	// Delivers what is sent after login, so earlier orders and trades have to be fetched by query.
	THOST_TERT_QUICK,
	THOST_TERT_NONE
};

// The array widths count the terminating NUL: 21 bytes hold at most 20 characters. Being arrays,
// these types cannot be assigned with =, and as function parameters they decay to pointers, where
// sizeof no longer gives the width. Copy with a bound and make sure the last byte stays NUL.
typedef char TThostFtdcTraderIDType[21];
typedef char TThostFtdcInvestorIDType[13];
typedef char TThostFtdcBrokerIDType[11];
typedef char TThostFtdcBrokerAbbrType[9];
typedef char TThostFtdcBrokerNameType[81];
typedef char TThostFtdcOldExchangeInstIDType[31];
typedef char TThostFtdcExchangeInstIDType[81];
// Twelve characters of text, not a number. Under string comparison "9" sorts after "10", so
// compare references as numbers or pad them to one width.
typedef char TThostFtdcOrderRefType[13];
typedef char TThostFtdcParticipantIDType[11];
typedef char TThostFtdcUserIDType[16];
typedef char TThostFtdcPasswordType[41];
typedef char TThostFtdcClientIDType[11];
// Holds 80 characters, against 30 for the old type on the next line. Copying from this type into
// the old one needs a length check, because a long combination or option code may not fit.
typedef char TThostFtdcInstrumentIDType[81];
typedef char TThostFtdcOldInstrumentIDType[31];
typedef char TThostFtdcInstrumentCodeType[31];
typedef char TThostFtdcMarketIDType[31];
typedef char TThostFtdcProductNameType[21];
typedef char TThostFtdcExchangeIDType[9];
typedef char TThostFtdcExchangeNameType[61];
typedef char TThostFtdcExchangeAbbrType[9];
typedef char TThostFtdcMacAddressType[21];
typedef char TThostFtdcSystemIDType[21];
// Eight characters as YYYYMMDD plus the NUL, so string order is also date order.
typedef char TThostFtdcDateType[9];
// Same nine bytes as the date type but written HH:MM:SS. The compiler sees the two as one type and
// will not report a date passed where a time is meant.
typedef char TThostFtdcTimeType[9];
typedef char TThostFtdcLongTimeType[13];
typedef char TThostFtdcInstrumentNameType[21];
typedef char TThostFtdcSettlementGroupIDType[9];
// Compared as text, so leading blanks are part of the value: "  123" and "123" are different keys.
// Keep the identifier exactly as received when sending it back.
typedef char TThostFtdcOrderSysIDType[21];
typedef char TThostFtdcTradeIDType[21];
// Fifteen characters plus the NUL, exactly enough for the longest dotted IPv4 text,
// 255.255.255.255.
typedef char TThostFtdcOldIPAddressType[16];
typedef char TThostFtdcIPAddressType[33];
typedef char TThostFtdcProductInfoType[11];
typedef char TThostFtdcProtocolInfoType[11];
typedef char TThostFtdcBusinessUnitType[21];
typedef char TThostFtdcIdentifiedCardNoType[51];
typedef char TThostFtdcOrderLocalIDType[13];
typedef char TThostFtdcUserNameType[81];
typedef char TThostFtdcPartyNameType[81];
// The width is in bytes. CTP sends Chinese text in GBK at two bytes a character, so 80 usable
// bytes hold 40 Chinese characters.
typedef char TThostFtdcErrorMsgType[81];
typedef char TThostFtdcFieldContentType[501];
typedef char TThostFtdcSystemNameType[41];
typedef char TThostFtdcContentType[501];
// One offset character per leg, up to four legs, then the NUL. A single-leg order uses element 0;
// "01" opens the first leg and closes the second.
typedef char TThostFtdcCombOffsetFlagType[5];
typedef char TThostFtdcCombHedgeFlagType[5];
typedef char TThostFtdcCurrencyIDType[4];
typedef char TThostFtdcAccountIDType[13];
typedef char TThostFtdcBranchIDType[9];
typedef char TThostFtdcInvestUnitIDType[17];
typedef char TThostFtdcParkedOrderIDType[13];
typedef char TThostFtdcParkedOrderActionIDType[13];
typedef char TThostFtdcOrderMemoType[13];
typedef char TThostFtdcInvestorGroupIDType[13];
typedef char TThostFtdcTelephoneType[41];
typedef char TThostFtdcAddressType[101];
typedef char TThostFtdcMobileType[41];
typedef char TThostFtdcNewsTypeType[3];
typedef char TThostFtdcAbstractType[81];
typedef char TThostFtdcComeFromType[21];
typedef char TThostFtdcURLLinkType[201];
typedef char TThostFtdcBankIDType[4];
typedef char TThostFtdcBankBrchIDType[5];
typedef char TThostFtdcBankNameType[101];
typedef char TThostFtdcBankBranchIDType[5];
typedef char TThostFtdcBankAccountType[41];
typedef char TThostFtdcBankSerialType[13];
typedef char TThostFtdcFutureBranchIDType[31];
typedef char TThostFtdcTradeCodeType[7];
typedef char TThostFtdcOperatorCodeType[17];
typedef char TThostFtdcIndividualNameType[51];
typedef char TThostFtdcLongIndividualNameType[161];
typedef char TThostFtdcAddInfoType[129];
typedef char TThostFtdcDigestTypeType[36];
typedef char TThostFtdcDeviceIDType[3];
typedef char TThostFtdcBankCodingForFutureType[33];
typedef char TThostFtdcOperNoType[17];
typedef char TThostFtdcAppIDType[33];
typedef char TThostFtdcAuthCodeType[17];
typedef char TThostFtdcLoginRemarkType[36];
typedef char TThostFtdcPasswordKeyType[129];
typedef char TThostFtdcSysVersionType[41];
typedef char TThostFtdcExchangeProductIDType[81];
// The product and instrument structures declare their ProductID with the instrument identifier
// type instead. Both are 81 bytes, so changing one width without the other would make copies
// between them unequal.
typedef char TThostFtdcProductIDType[81];
typedef char TThostFtdcOldProductIDType[31];
typedef char TThostFtdcTimeSpanType[9];
typedef char TThostFtdcCommandTypeType[65];

// These are plain aliases of int, not distinct types. Swapping a front number and a session number
// in a call compiles without a warning.
typedef int TThostFtdcIPPortType;
typedef int TThostFtdcSettlementIDType;
// Counts lots as an int. Open interest uses the double-based large volume type further down, so
// the two print and convert differently.
typedef int TThostFtdcVolumeType;
typedef int TThostFtdcFrontIDType;
typedef int TThostFtdcSessionIDType;
typedef int TThostFtdcSequenceNoType;
typedef int TThostFtdcMillisecType;
typedef int TThostFtdcRequestIDType;
typedef int TThostFtdcOrderActionRefType;
typedef int TThostFtdcInstallIDType;
typedef int TThostFtdcErrorIDType;
typedef int TThostFtdcTIDType;
typedef int TThostFtdcTradingSegmentSNType;
// A four-byte flag holding 0 or 1, unlike the one-byte enumerated boolean declared later, which
// holds the characters '0' and '1'.
typedef int TThostFtdcBoolType;
typedef int TThostFtdcLegIDType;
typedef int TThostFtdcLegMultipleType;
typedef int TThostFtdcTradeGroupIDType;
typedef int TThostFtdcSessionReqSeqType;
typedef int TThostFtdcBulletinIDType;
typedef int TThostFtdcFutureSerialType;
typedef int TThostFtdcPlateSerialType;
typedef int TThostFtdcYearType;
typedef int TThostFtdcMonthType;
// A short, two bytes on common platforms, while the other sequence numbers here are ints. Reading
// it with an int-sized copy would take in bytes of the next field.
typedef short TThostFtdcSequenceSeriesType;

// CTP marks a price that does not exist, such as a missing quote, with the largest double. Test
// for that before doing arithmetic or display.
typedef double TThostFtdcPriceType;
typedef double TThostFtdcMoneyType;
typedef double TThostFtdcRatioType;
typedef double TThostFtdcLargeVolumeType;
typedef double TThostFtdcUnderlyingMultipleType;

// These one-character types hold a printable code, not a small integer. A zero-filled structure
// leaves them at NUL, which differs from '0', so codes whose value is '0' must still be set
// explicitly.
typedef char TThostFtdcExchangePropertyType;
typedef char TThostFtdcIdCardTypeType;
typedef char TThostFtdcInvestorRangeType;
typedef char TThostFtdcOrderActionStatusType;
typedef char TThostFtdcOrderStatusType;
typedef char TThostFtdcOrderSubmitStatusType;
// Tells today's rows from history rows with the PSD codes. The similarly named type on the next
// line takes the PDT codes, and both families use '1' and '2', so a mix-up goes unnoticed by the
// compiler.
typedef char TThostFtdcPositionDateType;
typedef char TThostFtdcPositionDateTypeType;
typedef char TThostFtdcTradingRoleType;
typedef char TThostFtdcProductClassType;
typedef char TThostFtdcInstLifePhaseType;
typedef char TThostFtdcDirectionType;
typedef char TThostFtdcPositionTypeType;
// Position direction starts at '1' for net, while trade direction uses '0' and '1'. The character
// '1' therefore means sell in one and net in the other, and a value must be mapped, not copied,
// between them.
typedef char TThostFtdcPosiDirectionType;
typedef char TThostFtdcHedgeFlagType;
typedef char TThostFtdcClientIDTypeType;
typedef char TThostFtdcOrderPriceTypeType;
typedef char TThostFtdcOffsetFlagType;
typedef char TThostFtdcForceCloseReasonType;
typedef char TThostFtdcOrderTypeType;
typedef char TThostFtdcTimeConditionType;
typedef char TThostFtdcVolumeConditionType;
typedef char TThostFtdcContingentConditionType;
typedef char TThostFtdcActionFlagType;
typedef char TThostFtdcOrderSourceType;
typedef char TThostFtdcTradeTypeType;
typedef char TThostFtdcSpecPosiTypeType;
typedef char TThostFtdcPriceSourceType;
typedef char TThostFtdcInstrumentStatusType;
typedef char TThostFtdcInstStatusEnterReasonType;
typedef char TThostFtdcParkedOrderStatusType;
typedef char TThostFtdcUserTypeType;
typedef char TThostFtdcTradeSourceType;
typedef char TThostFtdcBizTypeType;
typedef char TThostFtdcNewsUrgencyType;
typedef char TThostFtdcFutureAccTypeType;
typedef char TThostFtdcBankAccTypeType;
typedef char TThostFtdcCustTypeType;
typedef char TThostFtdcOpenOrDestroyType;
typedef char TThostFtdcAvailabilityFlagType;
typedef char TThostFtdcLastFragmentType;
typedef char TThostFtdcYesNoIndicatorType;
typedef char TThostFtdcFeePayFlagType;
typedef char TThostFtdcPwdFlagType;
typedef char TThostFtdcTransferStatusType;
typedef char TThostFtdcAppTypeType;
typedef char TThostFtdcMarginPriceTypeType;
typedef char TThostFtdcAlgorithmType;
typedef char TThostFtdcIncludeCloseProfitType;
typedef char TThostFtdcOptionRoyaltyPriceTypeType;
typedef char TThostFtdcHandlePositionAlgoIDType;
typedef char TThostFtdcFindMarginRateAlgoIDType;
typedef char TThostFtdcHandleTradingAccountAlgoIDType;
typedef char TThostFtdcCloseDealTypeType;
typedef char TThostFtdcMortgageFundUseRangeType;
typedef char TThostFtdcMaxMarginSideAlgorithmType;
typedef char TThostFtdcOptionsTypeType;
typedef char TThostFtdcCombinationTypeType;
typedef char TThostFtdcOpenLimitControlLevelType;
typedef char TThostFtdcOrderFreqControlLevelType;
// Holds '0' or '1' as characters. Both are non-zero, so a bare if on the field is true even for
// false; compare with THOST_FTDC_EBL_True.
typedef char TThostFtdcEnumBoolType;

// Direction
#define THOST_FTDC_D_Buy '0'
#define THOST_FTDC_D_Sell '1'

// Offset flag
#define THOST_FTDC_OF_Open '0'
#define THOST_FTDC_OF_Close '1'
#define THOST_FTDC_OF_ForceClose '2'
// SHFE and INE tell today's positions from earlier ones and need this flag to close today's; a
// plain close there applies to earlier positions.
#define THOST_FTDC_OF_CloseToday '3'
#define THOST_FTDC_OF_CloseYesterday '4'
#define THOST_FTDC_OF_ForceOff '5'
#define THOST_FTDC_OF_LocalForceClose '6'

// Hedge flag
#define THOST_FTDC_HF_Speculation '1'
#define THOST_FTDC_HF_Arbitrage '2'
#define THOST_FTDC_HF_Hedge '3'
// The character '4' is skipped, so the codes cannot be produced by counting from '1'.
#define THOST_FTDC_HF_MarketMaker '5'
#define THOST_FTDC_HF_SpecHedge '6'
#define THOST_FTDC_HF_HedgeSpec '7'

// Order price type
#define THOST_FTDC_OPT_AnyPrice '1'
#define THOST_FTDC_OPT_LimitPrice '2'
#define THOST_FTDC_OPT_BestPrice '3'
#define THOST_FTDC_OPT_LastPrice '4'
#define THOST_FTDC_OPT_LastPricePlusOneTicks '5'
#define THOST_FTDC_OPT_LastPricePlusTwoTicks '6'
#define THOST_FTDC_OPT_LastPricePlusThreeTicks '7'
#define THOST_FTDC_OPT_AskPrice1 '8'
#define THOST_FTDC_OPT_AskPrice1PlusOneTicks '9'
// The codes go on with letters after '9'. In ASCII '9' + 1 is ':', so stepping through the price
// types by arithmetic fails here.
#define THOST_FTDC_OPT_AskPrice1PlusTwoTicks 'A'
#define THOST_FTDC_OPT_AskPrice1PlusThreeTicks 'B'
#define THOST_FTDC_OPT_BidPrice1 'C'
#define THOST_FTDC_OPT_BidPrice1PlusOneTicks 'D'
#define THOST_FTDC_OPT_BidPrice1PlusTwoTicks 'E'
#define THOST_FTDC_OPT_BidPrice1PlusThreeTicks 'F'
#define THOST_FTDC_OPT_FiveLevelPrice 'G'

// Time condition
#define THOST_FTDC_TC_IOC '1'
#define THOST_FTDC_TC_GFS '2'
#define THOST_FTDC_TC_GFD '3'
#define THOST_FTDC_TC_GTD '4'
#define THOST_FTDC_TC_GTC '5'
#define THOST_FTDC_TC_GFA '6'

// Volume condition
#define THOST_FTDC_VC_AV '1'
#define THOST_FTDC_VC_MV '2'
// Combined with an immediate-or-cancel time condition this gives fill-or-kill, while any volume
// with the same time condition gives fill-and-kill: for 10 lots with 6 on offer, the first trades
// 0 and the second trades 6.
#define THOST_FTDC_VC_CV '3'

// Contingent condition
#define THOST_FTDC_CC_Immediately '1'
#define THOST_FTDC_CC_Touch '2'
#define THOST_FTDC_CC_TouchProfit '3'
#define THOST_FTDC_CC_ParkedOrder '4'
#define THOST_FTDC_CC_LastPriceGreaterThanStopPrice '5'
#define THOST_FTDC_CC_LastPriceGreaterEqualStopPrice '6'
#define THOST_FTDC_CC_LastPriceLesserThanStopPrice '7'
#define THOST_FTDC_CC_LastPriceLesserEqualStopPrice '8'
#define THOST_FTDC_CC_AskPriceGreaterThanStopPrice '9'
#define THOST_FTDC_CC_AskPriceGreaterEqualStopPrice 'A'
#define THOST_FTDC_CC_AskPriceLesserThanStopPrice 'B'
#define THOST_FTDC_CC_AskPriceLesserEqualStopPrice 'C'
#define THOST_FTDC_CC_BidPriceGreaterThanStopPrice 'D'
#define THOST_FTDC_CC_BidPriceGreaterEqualStopPrice 'E'
#define THOST_FTDC_CC_BidPriceLesserThanStopPrice 'F'
// The value is 'H', not 'G', so the run of letters has a gap here.
#define THOST_FTDC_CC_BidPriceLesserEqualStopPrice 'H'

// Force close reason
#define THOST_FTDC_FCC_NotForceClose '0'
#define THOST_FTDC_FCC_LackDeposit '1'
#define THOST_FTDC_FCC_ClientOverPositionLimit '2'
#define THOST_FTDC_FCC_MemberOverPositionLimit '3'
#define THOST_FTDC_FCC_NotMultiple '4'
#define THOST_FTDC_FCC_Violation '5'
#define THOST_FTDC_FCC_Other '6'
#define THOST_FTDC_FCC_PersonDeliv '7'

// Action flag
#define THOST_FTDC_AF_Delete '0'
// Modify is '3', not '1'; the two actions are not neighbours.
#define THOST_FTDC_AF_Modify '3'

// Order status
#define THOST_FTDC_OST_AllTraded '0'
#define THOST_FTDC_OST_PartTradedQueueing '1'
#define THOST_FTDC_OST_PartTradedNotQueueing '2'
#define THOST_FTDC_OST_NoTradeQueueing '3'
#define THOST_FTDC_OST_NoTradeNotQueueing '4'
#define THOST_FTDC_OST_Canceled '5'
// From here the status codes are lowercase letters, not digits. CTP reports this state after
// taking an order and before the exchange has answered, so it is not an error and not final.
#define THOST_FTDC_OST_Unknown 'a'
#define THOST_FTDC_OST_NotTouched 'b'
#define THOST_FTDC_OST_Touched 'c'

// Order submit status
#define THOST_FTDC_OSS_InsertSubmitted '0'
#define THOST_FTDC_OSS_CancelSubmitted '1'
#define THOST_FTDC_OSS_ModifySubmitted '2'
#define THOST_FTDC_OSS_Accepted '3'
#define THOST_FTDC_OSS_InsertRejected '4'
#define THOST_FTDC_OSS_CancelRejected '5'
#define THOST_FTDC_OSS_ModifyRejected '6'

// Order action status
#define THOST_FTDC_OAS_Submitted 'a'
#define THOST_FTDC_OAS_Accepted 'b'
#define THOST_FTDC_OAS_Rejected 'c'

// Order source
#define THOST_FTDC_OSRC_Participant '0'
#define THOST_FTDC_OSRC_Administrator '1'

// Order type
#define THOST_FTDC_ORDT_Normal '0'
#define THOST_FTDC_ORDT_DeriveFromQuote '1'
#define THOST_FTDC_ORDT_DeriveFromCombination '2'
#define THOST_FTDC_ORDT_Combination '3'
#define THOST_FTDC_ORDT_ConditionalOrder '4'
#define THOST_FTDC_ORDT_Swap '5'

// Trade type
#define THOST_FTDC_TRDT_SplitCombination '#'
// The one trade type outside the digits, so code that turns the character into an index by
// subtracting '0' would get a negative number.
#define THOST_FTDC_TRDT_Common '0'
#define THOST_FTDC_TRDT_OptionsExecution '1'
#define THOST_FTDC_TRDT_OTC '2'
#define THOST_FTDC_TRDT_EFPDerived '3'
#define THOST_FTDC_TRDT_CombinationDerived '4'
#define THOST_FTDC_TRDT_BlockTrade '5'

// Trading role
#define THOST_FTDC_ER_Broker '1'
#define THOST_FTDC_ER_Host '2'
#define THOST_FTDC_ER_Maker '3'

// Price source
#define THOST_FTDC_PSRC_LastPrice '0'
#define THOST_FTDC_PSRC_Buy '1'
#define THOST_FTDC_PSRC_Sell '2'
#define THOST_FTDC_PSRC_OTC '3'

// Trade source
#define THOST_FTDC_TSRC_NORMAL '0'
#define THOST_FTDC_TSRC_QUERY '1'

// Position direction
#define THOST_FTDC_PD_Net '1'
#define THOST_FTDC_PD_Long '2'
#define THOST_FTDC_PD_Short '3'

// Position date
#define THOST_FTDC_PSD_Today '1'
#define THOST_FTDC_PSD_History '2'

// Position date type
#define THOST_FTDC_PDT_UseHistory '1'
#define THOST_FTDC_PDT_NoUseHistory '2'

// Position type
#define THOST_FTDC_PT_Net '1'
#define THOST_FTDC_PT_Gross '2'

// Product class
#define THOST_FTDC_PC_Futures '1'
#define THOST_FTDC_PC_Options '2'
#define THOST_FTDC_PC_Combination '3'
#define THOST_FTDC_PC_Spot '4'
#define THOST_FTDC_PC_EFP '5'
#define THOST_FTDC_PC_SpotOption '6'
#define THOST_FTDC_PC_TAS '7'
#define THOST_FTDC_PC_MI 'I'

// Instrument life phase
#define THOST_FTDC_IP_NotStart '0'
#define THOST_FTDC_IP_Started '1'
#define THOST_FTDC_IP_Pause '2'
#define THOST_FTDC_IP_Expired '3'

// Options type
#define THOST_FTDC_CP_CallOptions '1'
#define THOST_FTDC_CP_PutOptions '2'

// Combination type
#define THOST_FTDC_COMBT_Future '0'
#define THOST_FTDC_COMBT_BUL '1'
#define THOST_FTDC_COMBT_BER '2'
#define THOST_FTDC_COMBT_STD '3'
#define THOST_FTDC_COMBT_STG '4'
#define THOST_FTDC_COMBT_PRT '5'
#define THOST_FTDC_COMBT_CAS '6'

// Largest-margin-side algorithm
#define THOST_FTDC_MMSA_NO '0'
#define THOST_FTDC_MMSA_YES '1'

// Instrument trading status
#define THOST_FTDC_IS_BeforeTrading '0'
#define THOST_FTDC_IS_NoTrading '1'
#define THOST_FTDC_IS_Continous '2'
#define THOST_FTDC_IS_AuctionOrdering '3'
#define THOST_FTDC_IS_AuctionBalance '4'
#define THOST_FTDC_IS_AuctionMatch '5'
#define THOST_FTDC_IS_Closed '6'

// Instrument status enter reason
#define THOST_FTDC_IER_Automatic '1'
#define THOST_FTDC_IER_Manual '2'
#define THOST_FTDC_IER_Fuse '3'

// Exchange property
#define THOST_FTDC_EXP_Normal '0'
#define THOST_FTDC_EXP_GenOrderByTrade '1'

// Parked order status
#define THOST_FTDC_PAOS_NotSend '1'
#define THOST_FTDC_PAOS_Send '2'
#define THOST_FTDC_PAOS_Deleted '3'

// User type
#define THOST_FTDC_UT_Investor '0'
#define THOST_FTDC_UT_Operator '1'
#define THOST_FTDC_UT_SuperUser '2'

// Investor range
#define THOST_FTDC_IR_All '1'
#define THOST_FTDC_IR_Group '2'
#define THOST_FTDC_IR_Single '3'

// Identity card type
#define THOST_FTDC_ICT_EID '0'
#define THOST_FTDC_ICT_IDCard '1'
#define THOST_FTDC_ICT_OfficerIDCard '2'
#define THOST_FTDC_ICT_PoliceIDCard '3'
#define THOST_FTDC_ICT_SoldierIDCard '4'
#define THOST_FTDC_ICT_HouseholdRegister '5'
#define THOST_FTDC_ICT_Passport '6'
#define THOST_FTDC_ICT_OtherCard 'x'

// Business type
#define THOST_FTDC_BZTP_Future '1'
#define THOST_FTDC_BZTP_Stock '2'

// Client ID type
#define THOST_FTDC_CIDT_Speculation '1'
#define THOST_FTDC_CIDT_Arbitrage '2'
#define THOST_FTDC_CIDT_Hedge '3'
#define THOST_FTDC_CIDT_MarketMaker '5'

// Margin price type
#define THOST_FTDC_MPT_PreSettlementPrice '1'
#define THOST_FTDC_MPT_SettlementPrice '2'
#define THOST_FTDC_MPT_AveragePrice '3'
#define THOST_FTDC_MPT_OpenPrice '4'

// Profit and loss algorithm
#define THOST_FTDC_AG_All '1'
#define THOST_FTDC_AG_OnlyLost '2'
#define THOST_FTDC_AG_OnlyGain '3'
#define THOST_FTDC_AG_None '4'

// Whether available funds include close profit
#define THOST_FTDC_ICP_Include '0'
// Not include is '2' and there is no '1', so the pair cannot be treated as a 0/1 flag.
#define THOST_FTDC_ICP_NotInclude '2'

// Option royalty price type
#define THOST_FTDC_ORPT_PreSettlementPrice '1'
// Skips to '4', the same character the margin price type uses for the open price.
#define THOST_FTDC_ORPT_OpenPrice '4'
#define THOST_FTDC_ORPT_MaxPreSettlementPrice '5'

// Position, margin-rate and account handling algorithms
#define THOST_FTDC_HPA_Base '1'
#define THOST_FTDC_HPA_DCE '2'
#define THOST_FTDC_HPA_CZCE '3'
#define THOST_FTDC_FMRA_Base '1'
#define THOST_FTDC_FMRA_DCE '2'
#define THOST_FTDC_FMRA_CZCE '3'
#define THOST_FTDC_HTAA_Base '1'
#define THOST_FTDC_HTAA_DCE '2'
#define THOST_FTDC_HTAA_CZCE '3'

// Close deal type
#define THOST_FTDC_CDT_Normal '0'
#define THOST_FTDC_CDT_SpecFirst '1'

// Mortgage fund use range
#define THOST_FTDC_MFUR_None '0'
#define THOST_FTDC_MFUR_Margin '1'
#define THOST_FTDC_MFUR_All '2'
#define THOST_FTDC_MFUR_CNY3 '3'

// Special position type
#define THOST_FTDC_SPOST_Common '#'
// Here '0' marks the special kind and '#' the common one, so '0' must not be read as the default.
#define THOST_FTDC_SPOST_Tas '0'

// Bank account type, futures account type
#define THOST_FTDC_BAT_BankBook '1'
#define THOST_FTDC_BAT_SavingCard '2'
#define THOST_FTDC_BAT_CreditCard '3'
#define THOST_FTDC_FAT_BankBook '1'
#define THOST_FTDC_FAT_SavingCard '2'
#define THOST_FTDC_FAT_CreditCard '3'

// Customer type
#define THOST_FTDC_CUSTT_Person '0'
#define THOST_FTDC_CUSTT_Institution '1'

// Account registration open or destroy
#define THOST_FTDC_OOD_Open '1'
// Destroy is '0' and open is '1', the reverse of the order in which they are listed.
#define THOST_FTDC_OOD_Destroy '0'

// Availability of a transfer serial
#define THOST_FTDC_AVAF_Invalid '0'
#define THOST_FTDC_AVAF_Valid '1'
#define THOST_FTDC_AVAF_Repeal '2'

// Yes / no indicator, last fragment, fee payer, password flag
#define THOST_FTDC_YNI_Yes '0'
// Yes is '0' and no is '1', opposite to the enumerated boolean at the end, where true is '1'. The
// last-fragment codes below follow this same order.
#define THOST_FTDC_YNI_No '1'
#define THOST_FTDC_LF_Yes '0'
#define THOST_FTDC_LF_No '1'
#define THOST_FTDC_FPF_BEN '0'
#define THOST_FTDC_FPF_OUR '1'
#define THOST_FTDC_FPF_SHA '2'
#define THOST_FTDC_BPWDF_NoCheck '0'
#define THOST_FTDC_BPWDF_BlankCheck '1'
#define THOST_FTDC_BPWDF_EncryptCheck '2'

// Transfer status
#define THOST_FTDC_TRFS_Normal '0'
#define THOST_FTDC_TRFS_Repealed '1'

// Client application type
#define THOST_FTDC_APP_TYPE_Investor '1'
#define THOST_FTDC_APP_TYPE_InvestorRelay '2'
#define THOST_FTDC_APP_TYPE_OperatorRelay '3'
#define THOST_FTDC_APP_TYPE_UnKnown '4'

// News urgency
#define THOST_FTDC_NU_Normal '1'
#define THOST_FTDC_NU_Urgent '2'

// Open-limit and order-frequency control levels
#define THOST_FTDC_PLCL_None '0'
#define THOST_FTDC_PLCL_Product '1'
#define THOST_FTDC_PLCL_Inst '2'
#define THOST_FTDC_OFCL_None '0'
#define THOST_FTDC_OFCL_Product '1'
#define THOST_FTDC_OFCL_Inst '2'

// Enumerated boolean
#define THOST_FTDC_EBL_False '0'
#define THOST_FTDC_EBL_True '1'

#endif
