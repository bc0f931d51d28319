// The engine's parked orders: requests, queries and their release. Compiled with GBK literals.
#include "simfront/engine/parked.h"

#include <cstring>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/engine/engine.h"
#include "simfront/engine/query_filter.h"

namespace orvex::sim {

using wire::GetText;
using wire::SetText;

namespace {

// What a parked order or cancel gets when it is stored: its owner, and not sent yet.
template <class Q>
void StampParked(Q& q, const Caller& c) {
  // Whatever the client sent in these fields is overwritten, so the record's owner is the caller
  // and it starts as not sent.
  SetText(q.BrokerID, c.broker);
  SetText(q.InvestorID, c.investor);
  q.UserType = THOST_FTDC_UT_Investor;
  q.Status = THOST_FTDC_PAOS_NotSend;
  q.ErrorID = 0;
  q.ErrorMsg[0] = '\0';
}

// Records how a release went.
template <class Q>
void MarkSent(Q& q, int error) {
  // Send means the release was tried, whether accepted or refused; ErrorID and ErrorMsg tell the
  // two apart. Either way the entry no longer counts as NotSend, so ReleaseParked passes over it
  // from then on.
  q.Status = THOST_FTDC_PAOS_Send;
  q.ErrorID = error;
  SetText(q.ErrorMsg, error ? wire::FindError(error).message : "");
}

}  // namespace

// Only the body that matches `kind` is filled in; the other stays zeroed, so the ID has to be read
// from the right one.
std::string Parked::Id() const { return GetText(kind == 'o' ? order.ParkedOrderID : action.ParkedOrderActionID); }

std::string Parked::Instrument() const { return GetText(kind == 'o' ? order.InstrumentID : action.InstrumentID); }

// ---- the book -----------------------------------------------------------------------------------

Parked& ParkedBook::Push(char kind, const Caller& c) {
  // The entry comes back with an empty body that Add fills. It lives on the heap, so the returned
  // reference and the index's pointers stay valid when parked_ grows.
  auto p = std::make_unique<Parked>();
  p->kind = kind;
  p->broker = c.broker;
  p->investor = c.investor;
  p->front_id = c.front_id;
  p->session_id = c.session_id;
  Keep(std::move(p));
  return *parked_.back();
}

void ParkedBook::Keep(std::unique_ptr<Parked> p) {
  // The index takes its plain pointer before the move below empties `p`. parked_ owns the entry;
  // by_investor_ only points at it.
  by_investor_[{p->broker, p->investor}].push_back(p.get());
  parked_.push_back(std::move(p));
}

const std::vector<Parked*>& ParkedBook::OfInvestor(const Caller& c) const {
  // One shared empty list lets an investor with nothing parked get a reference too, without an
  // index entry being made for him.
  static const std::vector<Parked*> kNone;
  auto it = by_investor_.find({c.broker, c.investor});
  return it == by_investor_.end() ? kNone : it->second;
}

// Orders and cancels draw on the same counter: with next_ at 7 the order gets 7, right-aligned in
// 12 places, and a cancel after it gets 8.
std::string ParkedBook::NextId() { return Aligned12(next_++); }

void ParkedBook::Add(const Caller& c, CThostFtdcParkedOrderField& q) {
  // Stamp and number go into `q` before it is copied, so the caller's record and the kept one
  // agree. Save comes last because the row takes its ID and bytes from the body.
  StampParked(q, c);
  SetText(q.ParkedOrderID, NextId());
  Parked& p = Push('o', c);
  p.order = q;
  Save(p);
}

void ParkedBook::Add(const Caller& c, CThostFtdcParkedOrderActionField& q) {
  StampParked(q, c);
  SetText(q.ParkedOrderActionID, NextId());
  Parked& p = Push('a', c);
  p.action = q;
  Save(p);
}

int ParkedBook::Remove(char kind, const Caller& c, const std::string& id) {
  for (Parked* p : OfInvestor(c)) {
    // IDs are stored padded on the left, so the padding is trimmed before comparing; `id` must
    // come in trimmed, as RemoveParked and RemoveParkedAction do.
    if (p->kind != kind || Trim(p->Id().c_str()) != id) continue;
    if (p->Status() == THOST_FTDC_PAOS_Send) return wire::kErrParkedOrderSent;
    if (p->Status() == THOST_FTDC_PAOS_Deleted) return wire::kErrParkedOrderDeleted;
    // The entry is marked, not erased, so queries still show it and a second removal answers that
    // it is already deleted.
    p->Status() = THOST_FTDC_PAOS_Deleted;
    Save(*p);
    return wire::kErrNone;
  }
  return wire::kErrParkedOrderNotFound;
}

void ParkedBook::Save(const Parked& p) {
  ParkedRow row;
  row.kind = p.kind;
  row.id = p.Id();
  row.broker = p.broker;
  row.investor = p.investor;
  row.front_id = p.front_id;
  row.session_id = p.session_id;
  // The body is the struct's raw bytes. Load accepts them only at the same size, so a change to
  // the struct's size makes rows written before it unreadable.
  if (p.kind == 'o') row.body.assign(reinterpret_cast<const char*>(&p.order), sizeof(p.order));
  else row.body.assign(reinterpret_cast<const char*>(&p.action), sizeof(p.action));
  if (!store_.day().PutParked(row))
    log_.Warn("parked order %s not stored: %s", row.id.c_str(), store_.last_error().c_str());
}

bool ParkedBook::Load() {
  const Rows<ParkedRow> rows = store_.day().ListParked();
  for (const ParkedRow& row : rows) {
    auto p = std::make_unique<Parked>();
    p->kind = row.kind;
    p->broker = row.broker;
    p->investor = row.investor;
    p->front_id = row.front_id;
    p->session_id = row.session_id;
    // A row of unknown kind or with a body of another size is skipped: it is not kept and does not
    // move next_.
    if (row.kind == 'o' && row.body.size() == sizeof(p->order)) std::memcpy(&p->order, row.body.data(), sizeof(p->order));
    else if (row.kind == 'a' && row.body.size() == sizeof(p->action)) std::memcpy(&p->action, row.body.data(), sizeof(p->action));
    else continue;
    // New numbers must lie above every loaded one: after rows 3, 9 and 5 the next is 10. Removed
    // and sent rows count too, so their numbers are not given out again.
    next_ = std::max(next_, Number(Trim(p->Id().c_str())) + 1);
    Keep(std::move(p));
  }
  return rows.ok;
}

bool ParkedBook::DropDone() {
  // Rows go from the store only, up to the first failure; the entries in memory stay until Clear.
  for (auto& p : parked_)
    if (p->Status() != THOST_FTDC_PAOS_NotSend && !store_.day().DeleteParked(p->kind, p->Id())) return false;
  return true;
}

void ParkedBook::Clear() {
  // The pointers go before the entries they point at. next_ is left alone, so numbering goes on
  // after a clear.
  by_investor_.clear();
  parked_.clear();
}

// ---- the engine's requests and queries ------------------------------------------------------------

int Engine::ParkedInsert(const Caller& c, CThostFtdcParkedOrderField& q) {
  const Instrument* ins = universe_.FindInstrument(GetText(q.InstrumentID));
  // The exchange may be left empty, but one that is given must be the instrument's own.
  if (ins == nullptr || (q.ExchangeID[0] != '\0' && GetText(q.ExchangeID) != ins->field.ExchangeID))
    return wire::kErrInstrumentNotFound;
  // Only the form is checked here. What Insert refuses at release ends up in the record through
  // MarkSent.
  if (q.VolumeTotalOriginal <= 0 || (q.Direction != THOST_FTDC_D_Buy && q.Direction != THOST_FTDC_D_Sell) ||
      !ValidOffset(q.CombOffsetFlag[0]))
    return wire::kErrBadField;
  if (FindAccount(c.broker, c.investor) == nullptr) return wire::kErrInvestorNotFound;
  // Filled in even when the client left it empty, so that a query by exchange finds the order.
  std::memcpy(q.ExchangeID, ins->field.ExchangeID, sizeof(q.ExchangeID));
  parked_.Add(c, q);
  return wire::kErrNone;
}

// The caller's own order with exchange number `sys` (and the exchange and instrument, when
// named): order numbers are sequential, so anything wider would let others' orders be probed.
const Order* Engine::OwnOrderBySys(const Caller& c, const CThostFtdcParkedOrderActionField& q) const {
  // Looked up by its key on each exchange it may be on: the day's orders are not scanned.
  const std::string sys = Trim(q.OrderSysID);
  for (const auto& ex : universe_.exchanges) {
    if (q.ExchangeID[0] != '\0' && GetText(q.ExchangeID) != GetText(ex.ExchangeID)) continue;
    // The same number may exist on several exchanges, so a miss or another investor's order moves
    // on to the next exchange instead of ending the search.
    const std::size_t* n = by_sys_.find(SysKey(GetText(ex.ExchangeID), sys));
    if (n == nullptr) continue;
    const Order& o = orders_[*n];
    if (o.acct->broker == c.broker && o.acct->investor == c.investor &&
        (q.InstrumentID[0] == '\0' || GetText(q.InstrumentID) == GetText(o.f.InstrumentID)))
      return &o;
  }
  return nullptr;
}

int Engine::ParkedAction(const Caller& c, CThostFtdcParkedOrderActionField& q) {
  if (q.ActionFlag != THOST_FTDC_AF_Delete) return wire::kErrBadActionField;
  if (q.OrderSysID[0] == '\0' && q.OrderRef[0] == '\0') return wire::kErrBadActionField;
  if (FindAccount(c.broker, c.investor) == nullptr) return wire::kErrInvestorNotFound;
  // A cancel by exchange number takes its order's instrument when it names none, so that it
  // goes out when that instrument opens.
  if (q.OrderSysID[0] != '\0') {
    const Order* own = OwnOrderBySys(c, q);
    // An unknown number and another investor's order get the same answer.
    if (own == nullptr) return wire::kErrOrderNotFound;
    std::memcpy(q.InstrumentID, own->f.InstrumentID, sizeof(q.InstrumentID));
  }
  parked_.Add(c, q);
  return wire::kErrNone;
}

int Engine::RemoveParked(const Caller& c, const CThostFtdcRemoveParkedOrderField& q) {
  return parked_.Remove('o', c, Trim(q.ParkedOrderID));
}

int Engine::RemoveParkedAction(const Caller& c, const CThostFtdcRemoveParkedOrderActionField& q) {
  return parked_.Remove('a', c, Trim(q.ParkedOrderActionID));
}

void Engine::ParkedOrders(const Caller& c, const CThostFtdcQryParkedOrderField& q,
                          const std::function<void(const CThostFtdcParkedOrderField&)>& out) {
  for (const Parked* p : parked_.OfInvestor(c))
    if (p->kind == 'o' && Match(q.InstrumentID, p->order.InstrumentID) &&
        Match(q.ExchangeID, p->order.ExchangeID))
      out(p->order);
}

void Engine::ParkedActions(const Caller& c, const CThostFtdcQryParkedOrderActionField& q,
                           const std::function<void(const CThostFtdcParkedOrderActionField&)>& out) {
  for (const Parked* p : parked_.OfInvestor(c))
    if (p->kind == 'a' && Match(q.InstrumentID, p->action.InstrumentID) &&
        Match(q.ExchangeID, p->action.ExchangeID))
      out(p->action);
}

// A parked order goes out as an order of its parking session: that session's reference, unless
// the session used it since (then a fresh one). A refusal reaches the investor's flow.
bool Engine::ReleaseOrder(Parked& p) {
  const std::optional<std::size_t> inst = universe_.IndexOf(p.Instrument());
  // False leaves the order NotSend, so a later ReleaseParked tries it again.
  if (!inst || StatusOf(*inst) != THOST_FTDC_IS_Continous) return false;  // waits for its market to open
  const Caller c = p.Sender();
  CThostFtdcInputOrderField q = InputOf(p.order);
  // Emptied only when the parking session already has an order under this reference; Insert would
  // otherwise meet a duplicate.
  if (by_ref_.count(RefKey(c.front_id, c.session_id, Trim(q.OrderRef)))) q.OrderRef[0] = '\0';
  const int e = Insert(c, q);
  MarkSent(p.order, e);
  if (e != wire::kErrNone) PushInsertError(c, q, e);
  return true;
}

void Engine::ReleaseAction(Parked& p) {
  const Caller c = p.Sender();
  CThostFtdcOrderActionField refused{};
  // Unlike an order, a cancel does not wait for continuous trading: it goes out at once, and its
  // result is final even when refused.
  const int e = Action(c, ActionOf(p.action), &refused);
  MarkSent(p.action, e);
  if (e != wire::kErrNone) PushActionError(c, refused, e);
}

int Engine::ReleaseParked(const std::string& instrument) {
  int sent = 0;
  for (auto& p : parked_.all()) {
    if (p->Status() != THOST_FTDC_PAOS_NotSend) continue;
    // An empty `instrument` releases for all instruments.
    if (!instrument.empty() && p->Instrument() != instrument) continue;
    if (p->kind == 'o' && !ReleaseOrder(*p)) continue;
    if (p->kind == 'a') ReleaseAction(*p);
    // Saved after the release has set the status, so a restart does not find the entry as unsent.
    parked_.Save(*p);
    // Counts refused entries as well, but not orders still waiting for their market.
    ++sent;
  }
  if (sent > 0) log_.Info("released %d parked order(s)%s%s", sent, instrument.empty() ? "" : " of ", instrument.c_str());
  return sent;
}

}  // namespace orvex::sim
