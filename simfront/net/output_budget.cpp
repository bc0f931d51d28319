#include "simfront/net/output_budget.h"

#include <iterator>

namespace orvex::sim {

void OutputBudget::Remove(Id id) {
  auto it = held_.find(id);
  if (it == held_.end()) return;
  const Held& h = it->second;
  Owner& o = owners_[h.owner];
  by_held_.erase({o.held, h.owner});
  o.sessions.erase({h.bytes, id});
  o.held -= h.bytes;
  total_ -= h.bytes;
  if (o.sessions.empty()) owners_.erase(h.owner);
  else by_held_.insert({o.held, h.owner});
  held_.erase(it);
}

void OutputBudget::Set(Id id, const std::string& owner, std::size_t bytes) {
  if (auto it = held_.find(id); it != held_.end() && it->second.bytes == bytes && it->second.owner == owner) return;
  Remove(id);
  if (bytes == 0) return;
  held_[id] = Held{owner, bytes};
  Owner& o = owners_[owner];
  by_held_.erase({o.held, owner});
  o.sessions.insert({bytes, id});
  o.held += bytes;
  total_ += bytes;
  by_held_.insert({o.held, owner});
}

OutputBudget::Id OutputBudget::Next(const std::function<bool(Id)>& stalled) const {
  // Over the budget only (an attack or a crowd of slow readers): a walk over the sessions that
  // hold something is affordable then, and stalling is a matter of time, not of an event.
  Id first = nullptr;
  std::size_t most = 0;
  for (const auto& [name, o] : owners_) {
    std::size_t sum = 0;
    Id largest = nullptr;
    for (auto s = o.sessions.rbegin(); s != o.sessions.rend(); ++s) {
      if (!stalled(s->second)) continue;
      if (largest == nullptr) largest = s->second;
      sum += s->first;
    }
    if (largest != nullptr && sum > most) {
      most = sum;
      first = largest;
    }
  }
  if (first != nullptr || by_held_.empty()) return first;
  const Owner& o = owners_.at(std::prev(by_held_.end())->second);
  return std::prev(o.sessions.end())->second;
}

}  // namespace orvex::sim
