// The front-wide budget of memory held for clients' output, and who is cut when it is spent.
// Memory is counted per owner: the account a session is logged in as, else its address. One
// account with many sessions that do not read (each of them under its own cap, all of them given
// every return of that account) then holds the most, and is cut before a client of another
// account that reads at its link's speed or replays its own day.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace orvex::sim {

class OutputBudget {
 public:
  using Id = const void*;  // a session

  // Session `id` now holds `bytes` for `owner`; 0 when it holds nothing (drained, or closed).
  void Set(Id id, const std::string& owner, std::size_t bytes);
  std::size_t total() const { return total_; }

  // The session to cut first, null when none holds anything. Sessions that do not read
  // (`stalled`) go first: the owner whose stalled sessions hold the most, its stalled session
  // holding the most. With none stalled, the owner holding the most, its session holding the most.
  Id Next(const std::function<bool(Id)>& stalled) const;

 private:
  struct Owner {
    std::size_t held = 0;
    std::set<std::pair<std::size_t, Id>> sessions;  // by what each holds
  };
  struct Held {
    std::string owner;
    std::size_t bytes = 0;
  };
  void Remove(Id id);

  std::unordered_map<Id, Held> held_;  // sessions holding something
  std::unordered_map<std::string, Owner> owners_;
  std::set<std::pair<std::size_t, std::string>> by_held_;  // owners by what they hold
  std::size_t total_ = 0;
};

}  // namespace orvex::sim
