/*
 * Turns flow positions into a small text record and back, one line starting with "public" and one
 * with "private", their fields split by spaces. Loading starts from empty positions and fills in
 * only the lines that parse, so a missing file and a line with missing fields both leave the
 * defaults. Saving builds the whole record first, then writes it from offset 0 through a handle
 * kept open between calls.
 */
#include "sdk/src/flow_file.h"

#include <sstream>

#include "platform/files.h"

namespace orvex::sdk {
namespace {

std::string PathIn(const std::string& folder, const char* name) { return orvex::platform::JoinPath(folder, name); }

// Empty texts are written as "-" so that the fields stay space-separated.
std::string Field(const std::string& s) { return s.empty() ? "-" : s; }
std::string Unfield(const std::string& s) { return s == "-" ? std::string() : s; }

}  // namespace

FlowPositions LoadFlowPositions(const std::string& folder) {
  FlowPositions p;
  std::string text;
  if (orvex::platform::File f = orvex::platform::Open(PathIn(folder, kFlowFileName), orvex::platform::OpenMode::kRead))
    orvex::platform::ReadAll(f, text);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string topic;
    ls >> topic;
    if (topic == "public") {
      std::string day;
      std::uint32_t seq = 0;
      // The fields go into locals first, so a line with a day but no number leaves both public
      // values at their defaults.
      if (ls >> day >> seq) {
        p.public_day = Unfield(day);
        p.public_seq = seq;
      }
    } else if (topic == "private") {
      std::string broker, investor, day;
      std::uint32_t seq = 0;
      if (ls >> broker >> investor >> day >> seq) {
        p.private_broker = Unfield(broker);
        p.private_investor = Unfield(investor);
        p.private_day = Unfield(day);
        p.private_seq = seq;
      }
    }
  }
  return p;
}

bool FlowPositionsWriter::Save(const FlowPositions& p) {
  std::ostringstream text;
  text << "public " << Field(p.public_day) << ' ' << p.public_seq << '\n'
       << "private " << Field(p.private_broker) << ' ' << Field(p.private_investor) << ' '
       << Field(p.private_day) << ' ' << p.private_seq << '\n';
  std::string s = text.str();
  // An oversized record is refused before the file is touched, so the positions stored last stay
  // as they are.
  if (s.size() > kFlowRecordSize) return false;
  s.resize(kFlowRecordSize, '\n');  // blank lines pad the record to its fixed size
  if (!file_) file_ = orvex::platform::Open(PathIn(folder_, kFlowFileName), orvex::platform::OpenMode::kWrite);
  if (!file_) return false;
  if (orvex::platform::WriteSome(file_, s.data(), s.size(), 0) == static_cast<std::int64_t>(s.size())) return true;
  file_.Close();  // opened again on the next write
  return false;
}

}  // namespace orvex::sdk
