// Parked orders ('o') and parked cancels ('a'): numbered, kept until released or removed, and
// stored as they change so that a restart finds them. Releasing them is the engine's.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "simfront/base/log.h"
#include "simfront/engine/order.h"
#include "simfront/store/store.h"

namespace orvex::sim {

struct Parked {
  char kind = 'o';
  std::string broker, investor;
  int front_id = 0, session_id = 0;
  CThostFtdcParkedOrderField order{};
  CThostFtdcParkedOrderActionField action{};

  char& Status() { return kind == 'o' ? order.Status : action.Status; }
  char Status() const { return kind == 'o' ? order.Status : action.Status; }
  std::string Id() const;
  std::string Instrument() const;
  bool Of(const Caller& c) const { return broker == c.broker && investor == c.investor; }
  Caller Sender() const { return Caller{front_id, session_id, broker, investor}; }
};

class ParkedBook {
 public:
  ParkedBook(Store& store, Log& log) : store_(store), log_(log) {}

  // A new parked order or cancel of the caller, not yet sent: stored with its new number.
  void Add(const Caller& c, CThostFtdcParkedOrderField& q);
  void Add(const Caller& c, CThostFtdcParkedOrderActionField& q);
  // Marks the caller's parked order or cancel `id` removed; 0 or the refusal's error ID.
  int Remove(char kind, const Caller& c, const std::string& id);
  void Save(const Parked& p);

  std::vector<std::unique_ptr<Parked>>& all() { return parked_; }
  // Those of the caller's investor, in the order they came: its requests and queries read
  // these, not every investor's.
  const std::vector<Parked*>& OfInvestor(const Caller& c) const;
  // Rows of the store; false when they cannot be read.
  bool Load();
  // Forgets those sent or removed (a settlement): false when the store refuses.
  bool DropDone();
  void Clear();

 private:
  Parked& Push(char kind, const Caller& c);
  void Keep(std::unique_ptr<Parked> p);
  std::string NextId();

  Store& store_;
  Log& log_;
  std::vector<std::unique_ptr<Parked>> parked_;
  std::map<std::pair<std::string, std::string>, std::vector<Parked*>> by_investor_;
  long long next_ = 1;
};

}  // namespace orvex::sim
