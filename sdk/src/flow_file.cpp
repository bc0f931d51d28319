/*
 * Keeps the public and private flow positions as two lines of text in one file of the flow folder.
 * Saving pads the text to a fixed size and overwrites the file from its start, so nothing of a
 * longer earlier record remains. Loading skips the padding and takes each line on its own.
 */
#include "sdk/src/flow_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace orvex::sdk {
namespace {

std::string PathIn(const std::string& folder, const char* name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Empty texts are written as "-" so that the fields stay space-separated.
std::string Field(const std::string& s) { return s.empty() ? "-" : s; }
std::string Unfield(const std::string& s) { return s == "-" ? std::string() : s; }

}  // namespace

FlowPositions LoadFlowPositions(const std::string& folder) {
  FlowPositions p;
  std::ifstream in(PathIn(folder, kFlowFileName));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string topic;
    ls >> topic;
    if (topic == "public") {
      std::string day;
      std::uint32_t seq = 0;
      // Assigned only when the whole line parses; a cut-off line leaves its flow at the empty
      // defaults.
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

FlowPositionsWriter::~FlowPositionsWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool FlowPositionsWriter::Save(const FlowPositions& p) {
  std::ostringstream text;
  text << "public " << Field(p.public_day) << ' ' << p.public_seq << '\n'
       << "private " << Field(p.private_broker) << ' ' << Field(p.private_investor) << ' '
       << Field(p.private_day) << ' ' << p.private_seq << '\n';
  std::string s = text.str();
  // Refused before the file is touched, so the previous record stays. With all texts empty the
  // record is 11 + 16 = 27 bytes, and 229 newlines fill it up.
  if (s.size() > kFlowRecordSize) return false;
  s.resize(kFlowRecordSize, '\n');  // blank lines pad the record to its fixed size
  // No O_TRUNC: the old record must survive until the write replaces it.
  if (fd_ < 0) fd_ = ::open(PathIn(folder_, kFlowFileName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  if (::pwrite(fd_, s.data(), s.size(), 0) == static_cast<ssize_t>(s.size())) return true;
  ::close(fd_);  // opened again on the next write
  fd_ = -1;
  return false;
}

}  // namespace orvex::sdk
