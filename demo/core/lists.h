// The client's twelve lists: their IDs, containers, columns and empty texts.
#pragma once

#include <array>
#include <string_view>

namespace orvex::client {

enum ListId : int {
  kPositionsList = 101,
  kDetailsList = 102,
  kPendingList = 103,
  kConditionalList = 104,
  kParkedList = 105,
  kConfigOutputList = 106,
  kTodayOrdersList = 201,
  kTodayTradesList = 202,
  kProductsList = 302,
  kInstrumentsList = 303,
  kCachedOrdersList = 304,
  kCachedTradesList = 305,
};

struct ListSpec {
  ListId id;
  std::string_view container;
  std::string_view titles;
  std::string_view widths;
  std::string_view emptyText;
  bool indexColumn;
};

// In creation order.
inline constexpr std::array<ListSpec, 12> kListSpecs{{
    {kPositionsList, "外形框_账户持仓列表",
     "名称|代码|多空|成本价|数量|持仓盈亏|平仓盈亏|开仓量|平仓量|占用保证金|结算价|开仓成本",
     "45|50|40|60|40|60|60|45|45|70|60|70|45", "无账户持仓记录！", true},
    {kDetailsList, "外形框_持仓明细列表",
     "名称|代码|开仓日期|买卖|开仓价|数量|持仓盈亏|平仓盈亏|平仓量|结算价|昨结算价|占用保证金",
     "45|50|65|40|58|40|65|65|45|58|58|70", "无持仓明细记录！", true},
    {kPendingList, "外形框_账户当前挂单", "名称|代码|报单时间|开平|买卖|价格|数量|已成|报单编号|报单引用|状态",
     "45|50|65|36|36|55|40|40|70|100|120", "无挂单记录！", true},
    {kConditionalList, "外形框_账户条件单", "名称|代码|报单时间|开平|买卖|价格|数量|已成|报单编号|报单引用|状态",
     "45|50|65|36|36|55|40|40|80|100|110", "无条件单记录！", true},
    {kParkedList, "外形框_预埋单列表", "名称|代码|报单时间|开平|买卖|价格|数量|交易所|报单编号|报单引用|状态",
     "45|50|65|36|36|55|40|40|70|100|120", "无预埋单记录！", false},
    {kConfigOutputList, "外形框_交易配置查询列表", "输出数据文本串", "580", "无数据记录！", false},
    {kTodayOrdersList, "外形框_当日委托列表", "名称|代码|报单时间|开平|买卖|价格|数量|已成|报单编号|报单引用|状态",
     "45|50|65|36|36|55|40|40|90|90|140", "无当日委托记录！", true},
    {kTodayTradesList, "外形框_当日成交列表",
     "名称|代码|成交日期|成交时间|开平|买卖|价格|数量|类型|报单引用|成交编号",
     "45|50|65|65|46|46|55|50|50|90|90", "无当日成交记录！", true},
    {kProductsList, "外形框_品种信息列表",
     "品种名称|品种代码|交易所|合约乘数|价格位数|最大下单量|最小下单量|商品乘数|品种类型",
     "130|70|60|60|60|70|70|70|60|60", "无品种信息记录！", true},
    {kInstrumentsList, "外形框_合约信息列表",
     "合约名称|合约代码|交易所|品种|合约乘数|最小价位|最大下单量|最小下单量|多空保证金率|类型",
     "90|90|50|50|60|60|70|70|80|50|50", "无合约信息记录！", true},
    {kCachedOrdersList, "外形框_缓存报单列表",
     "品种名称|合约代码|报单时间|开平|买卖|价格|数量|已成|报单编号|报单引用|状态",
     "65|65|65|36|36|55|40|40|70|100|120", "无缓存报单记录！", true},
    {kCachedTradesList, "外形框_缓存成交列表",
     "品种名称|合约代码|成交日期|成交时间|开平|买卖|价格|数量|类型|报单引用|成交编号",
     "65|65|65|65|36|36|55|40|50|80|120", "无缓存成交记录！", true},
}};

const ListSpec* FindListSpec(int id);

}  // namespace orvex::client
