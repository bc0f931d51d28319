// Whether SQLite's write-ahead log lost commits to damage. SQLite reads the log up to the first
// frame whose checksum fails and ignores the rest, so a damaged frame makes every commit after it
// vanish from the database without a word. Read before SQLite opens the database, which would
// start writing over the damage.
#pragma once

#include <cstdint>
#include <string>

namespace orvex::sim {

struct WalScan {
  std::uint64_t bad_at = 0;       // offset of the first frame that fails its check (or the head)
  std::size_t commits_after = 0;  // commits of this log found after it
  bool damaged() const { return commits_after > 0; }
};

// The log at `path` (absent or empty: nothing lost). A frame of this log is one with the log's
// salts; one that fails its checksum with a commit of this log after it is damage. A frame cut
// short at the end, the last frames written when the front died (a commit it never finished),
// and frames left from an earlier log are not. (A damaged last commit looks like an unfinished
// one: it is not told.)
WalScan ScanWriteAheadLog(const std::string& path);

}  // namespace orvex::sim
