// Starting from what a kill left: the spool's checks and the journal's recovery into the database.
#include "simfront/store/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "simfront/store/sql.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvex::sim {

using store_sql::Stmt;

namespace {
// Meta key: the store has kept batches in a spool with a head, or refused the start over it.
constexpr const char* kSpoolMeta = "flow_spool";
constexpr const char* kSpoolInUse = "in use";
constexpr const char* kSpoolRefused = "refused";
}  // namespace

// A spool the store has used that is gone, empty or without its head cannot tell whether it
// held a sent batch: the start is refused, as for a damaged one, until the operator moves the
// file away (a missing one gets an empty stand-in to move). A missing spool after such a
// refusal is the operator's doing; a spool from before the head is taken as it is.
bool Store::SpoolCanSay(const std::string& path) {
  const std::optional<std::string> meta = GetMeta(kSpoolMeta);
  if (!meta) return true;
  const FlowSpool::Found found = FlowSpool::Inspect(path);
  if (found == FlowSpool::Found::kWithHead || (found == FlowSpool::Found::kMissing && *meta == kSpoolRefused))
    return true;
  std::int64_t last = flow_.LastSeq();
  for (FlowJournal* journal : {journal_.get(), retired_.get()})
    for (const FlowRow& r : journal->ReadAll().rows) last = std::max(last, r.seq);
  static constexpr struct {
    FlowSpool::Found found;
    const char* what;
  } kWhat[] = {
      {FlowSpool::Found::kMissing, "is missing"},
      {FlowSpool::Found::kEmpty, "is empty"},
      {FlowSpool::Found::kHeadless, "has lost its head (cut short or overwritten)"},
  };
  const char* what = "";
  for (const auto& w : kWhat) if (w.found == found) what = w.what;
  error_ = path + " " + what + ", where this store kept sent batches on their way to the journal: flow rows after " +
           std::to_string(last) + " may be lost. ";
  if (found == FlowSpool::Found::kMissing) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    error_ += fd >= 0 ? "An empty file now stands in its place: move it away to start without it."
                      : "No empty file could stand in its place (" + std::string(std::strerror(errno)) + ").";
  } else {
    error_ += "Inspect it, then move it away to start without it.";
  }
  SetMeta(kSpoolMeta, kSpoolRefused);
  return false;
}

namespace {
// What damage at `scan.bad_at` may have cost, for the operator.
std::string LostRows(const JournalScan& scan) {
  std::string lost = "flow rows after " + std::to_string(scan.last_seq_before);
  if (scan.damaged()) lost += " and before " + std::to_string(scan.first_seq_after);
  return lost + " may be lost (every whole record is now in the database). ";
}
}  // namespace

// Rows of the journals the database lacks were sent to clients but their commit never happened:
// they go into the database before anything else runs. Only a torn last write may be dropped:
// whole records after bad bytes mean the bytes between held returns clients may have seen, so
// the front does not start; the journal is moved aside, never emptied, for the operator. The
// spool's batch, when it holds one, goes in with them. There are two journals: the one being
// written and the one retired to be emptied on the commit thread (see CommitIfDue).
bool Store::RecoverJournal() {
  const FlowJournal* journals[] = {journal_.get(), retired_.get()};
  for (const FlowJournal* journal : journals) {
    const std::string aside = journal->path() + ".damaged";
    struct stat st {};
    if (::stat(aside.c_str(), &st) == 0) {
      error_ = aside + " holds a damaged flow journal (see the log of the start that found it): inspect it, then move it away to start without it";
      return false;
    }
  }
  const JournalScan scans[] = {journal_->ReadAll(), retired_->ReadAll()};
  // A batch held by the spool was sent; the journal may hold it too (a row goes in once). A head
  // its records contradict in one field is damaged there: the records say what the batch was.
  const std::string& held = spool_->HeldAtOpen();
  const std::string wrong = spool_->wrong_head_field();
  const JournalScan spooled =
      !wrong.empty() ? ScanFlowRecords(spool_->held_run())
                     : ScanFlowRecords(held, [this](std::int64_t seq) { return spool_->HeldAtOpenHas(seq); });
  // Every row up to the last one kept in a block is in the database (blocks are committed with
  // every row before them); after it a row is put back once, as a row of its own.
  const std::int64_t in_blocks = flow_.LastSeqInBlocks();
  if (!scans[0].rows.empty() || !scans[1].rows.empty() || !spooled.rows.empty()) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    for (const JournalScan* rows : {&scans[0], &scans[1], &spooled}) {
      for (const FlowRow& r : rows->rows) {
        if (r.seq <= in_blocks) continue;
        if (!flow_.Insert(r, true)) {
          error_ = sqlite3_errmsg(db_);
          Exec("ROLLBACK");
          return false;
        }
      }
    }
    if (!Exec("COMMIT")) return false;
  }
  for (std::size_t k = 0; k < 2; ++k) {
    const JournalScan& scan = scans[k];
    if (!scan.damaged()) continue;
    const std::string& path = journals[k]->path();
    const std::string aside = path + ".damaged";
    error_ = path + " is damaged at byte " + std::to_string(scan.bad_at) + " with " +
             std::to_string(scan.records_after) + " whole record(s) after it: " + LostRows(scan);
    if (::rename(path.c_str(), aside.c_str()) == 0)
      error_ += "The journal was moved to " + aside + " for inspection; the front starts once it is moved away.";
    else
      error_ += "It could not be moved to " + aside + " (" + std::strerror(errno) + "): it is left as it is.";
    return false;
  }
  if (!wrong.empty()) {
    error_ = spool_->path() + "'s head is damaged: its " + wrong + " is wrong: the batch it held (flow rows up to " +
             std::to_string(spooled.last_seq_before) + ") is whole and now in the database. Inspect it, then move it away to start without it.";
    SetMeta(kSpoolMeta, kSpoolRefused);
    return false;
  }
  // Its records were whole before it was marked held: anything less is damage, never a torn write.
  if (spooled.bad_at != held.size()) {
    error_ = spool_->path() + " is damaged at byte " + std::to_string(spooled.bad_at) + " of the " +
             std::to_string(held.size()) + " it holds: " + LostRows(spooled) +
             "Inspect it, then move it away to start without it.";
    SetMeta(kSpoolMeta, kSpoolRefused);
    return false;
  }
  flow_.Recovered();
  // The rows put back are in the write-ahead log: the files that held them are emptied once the
  // database file holds them too, else the journals keep them, the spool's batch with them.
  if (CopyLog()) {
    if (!journal_->Clear() || !retired_->Clear()) {
      error_ = "cannot empty the flow journal";
      return false;
    }
  } else {
    for (const FlowRow& r : spooled.rows) journal_->Add(r);
    if (journal_->has_pending() && !journal_->Write(power_safe_)) {
      error_ = "cannot write the flow journal: " + std::string(std::strerror(errno));
      return false;
    }
    if (retired_->size() > 0) retired_->AllCommittedBy(checkpointer_->commits());
  }
  spool_->Release();
  // Under --sync full no batch is ever held: a spool lost there loses nothing.
  if (!power_safe_ && GetMeta(kSpoolMeta) != kSpoolInUse && !SetMeta(kSpoolMeta, kSpoolInUse)) return false;
  return true;
}


}  // namespace orvex::sim
