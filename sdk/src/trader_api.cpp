// The stand-in trader API instance: its life cycle and requests (the threads: trader_api.h).
#include "sdk/src/trader_api.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace orvex::sdk {

namespace {

// The flow folder must exist (it may be created, one level; flow files are the investor's own)
// and be writable.
bool UsableFlowPath(const std::string& path) {
  if (!orvex::platform::IsDirectory(path) && !orvex::platform::MakeDirectory(path)) return false;
  return orvex::platform::DirectoryWritable(path);
}

}  // namespace

bool ParseFront(const char* text, FrontAddress* out) {
  if (text == nullptr) return false;
  std::string s = text;
  if (s.rfind("tcp://", 0) == 0) s = s.substr(6);
  else if (s.find("://") != std::string::npos) return false;
  std::size_t colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == s.size()) return false;
  out->host = s.substr(0, colon);
  out->port = s.substr(colon + 1);
  if (out->host.size() > 2 && out->host.front() == '[' && out->host.back() == ']')
    out->host = out->host.substr(1, out->host.size() - 2);
  return out->port.find_first_not_of("0123456789") == std::string::npos;
}

std::uint32_t OrderKey(const void* body, std::size_t offset) {
  return orvex::trace::KeyOf(static_cast<const char*>(body) + offset);
}

// ---- life cycle -------------------------------------------------------------------------------

TraderApi::TraderApi(std::string flowPath) : flowPath_(std::move(flowPath)) {}

TraderApi::~TraderApi() = default;

void TraderApi::Init() {
  std::lock_guard<std::mutex> lock(lifeMu_);
  if (started_ || released_) return;
  started_ = true;
  trace_.AttachFromEnvironment();
  // Loaded before either thread exists, because the hello sends these positions and reads advance
  // them.
  flow_ = orvex::sdk::LoadFlowPositions(flowPath_);
  callbacks_ = std::thread([this] { CallbackMain(); });
  // Set before the network thread starts: callbacks follow from its connection, and a Release made
  // inside one compares against this id.
  callbackId_ = callbacks_.get_id();
  network_ = std::thread([this] { NetworkMain(); });
}

int TraderApi::Join() {
  std::unique_lock<std::mutex> lock(lifeMu_);
  ++joiners_;
  lifeCv_.wait(lock, [this] { return released_; });
  // Lowered and signalled under lifeMu_, since FinishRelease destroys the instance once it sees
  // zero.
  --joiners_;
  lifeCv_.notify_all();
  return 0;
}

// The callback thread may be waiting on the condition variable or watching the socket, so both are
// signalled.
void TraderApi::StopCallbacks() {
  std::lock_guard<std::mutex> lock(queueMu_);
  queueStop_ = true;
  queue_.clear();
  queueCv_.notify_all();
  WakeCallbacks();
}

void TraderApi::Release() {
  // Set before the wake, so that the woken network thread finds it and leaves its loop.
  stopping_.store(true);
  Wake();
  if (network_.joinable()) network_.join();
  {
    std::lock_guard<std::mutex> read(readMu_);  // not while the callback thread reads it
    std::lock_guard<std::mutex> lock(connMu_);
    // ServeConnection returns without Drop when stopping, so an open connection is closed here.
    CloseConnectionLocked();
  }
  // A thread cannot join itself, so a Release from inside a callback must not reach the join
  // below.
  const bool onCallbackThread = callbacks_.joinable() && std::this_thread::get_id() == callbackId_;
  if (onCallbackThread) {
    // The callback thread finishes the callback that called us, then destroys the instance.
    std::lock_guard<std::mutex> lock(queueMu_);
    queueStop_ = true;
    queue_.clear();
    deleteOnExit_ = true;
    return;
  }
  StopCallbacks();
  if (callbacks_.joinable()) callbacks_.join();
  FinishRelease();
}

void TraderApi::CloseConnectionLocked() {
  net::Close(fd_);
  fd_ = net::kNoSocket;
  ready_ = false;
  watchFd_ = net::kNoSocket;
  ++connGen_;
}

void TraderApi::FinishRelease() {
  std::unique_lock<std::mutex> lock(lifeMu_);
  released_ = true;
  lifeCv_.notify_all();
  lifeCv_.wait(lock, [this] { return joiners_ == 0; });
  // Unlocked by hand, because the lock's destructor would otherwise touch a mutex that is already
  // destroyed.
  lock.unlock();
  delete this;
}

void TraderApi::Wake() { wake_.Signal(); }

void TraderApi::WakeCallbacks() { callbackWake_.Signal(); }

// ---- requests ---------------------------------------------------------------------------------

int TraderApi::Send(std::uint16_t type, bool isQuery, const void* body, std::size_t size, int requestId) {
  if (body == nullptr) return kNotConnected;
  std::lock_guard<std::mutex> lock(connMu_);
  if (!ready_ || fd_ == net::kNoSocket) return kNotConnected;
  // Checked before the rate limit, so a refused query takes no place in the window.
  if (isQuery && waitingQuery_ != 0) return kQueryWaiting;
  const auto now = Clock::now();
  if (maxPerSecond_ > 0) {
    // Sliding window of one second. With a limit of 2 and sends at 0 and 400 ms, a third at 900 ms
    // gets -3 and one at 1000 ms passes, as the first has expired. A limit of 0 turns the check
    // off.
    while (!recentSends_.empty() && now - recentSends_.front() >= std::chrono::seconds(1))
      recentSends_.pop_front();
    if (recentSends_.size() >= maxPerSecond_) return kOverRate;
    recentSends_.push_back(now);
  }
  // 0 means "no query waiting", so the counter skips it when it wraps after 4294967295.
  if (++nextRef_ == 0) nextRef_ = 1;
  if (isQuery) waitingQuery_ = nextRef_;
  wire::AppendFrame(out_, type, 0, requestId, nextRef_, nullptr, body, size);
  lastSend_ = now;
  // A failed write is reported by the network thread as a disconnection; the request counts as sent.
  if (!FlushLocked() || outSent_ < out_.size()) Wake();
  if (trace_.on() && type == wire::kReqOrderInsert)
    trace_.Stamp(orvex::trace::kRequestSent, OrderKey(body, offsetof(CThostFtdcInputOrderField, OrderRef)));
  return 0;
}

// Writes what the socket takes now. False when the link failed.
bool TraderApi::FlushLocked() {
  // Partial writes continue from outSent_: if 200 of 300 bytes are taken before the socket would
  // block, the other 100 stay for a later call.
  while (outSent_ < out_.size() && !writeFailed_) {
    const std::int64_t n = net::Send(fd_, out_.data() + outSent_, out_.size() - outSent_);
    if (n > 0) {
      outSent_ += static_cast<std::size_t>(n);
    } else if (n == net::kWouldBlock) {
      break;
    } else {
      writeFailed_ = true;
    }
  }
  // The buffer is emptied only once all of it is sent; until then new frames are appended behind
  // the unsent rest.
  if (outSent_ == out_.size()) {
    out_.clear();
    outSent_ = 0;
  }
  return !writeFailed_;
}

}  // namespace orvex::sdk

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath, const bool) {
  // A null or empty path means the current directory. Callers get nullptr when the folder cannot
  // be created or written.
  std::string path = (pszFlowPath != nullptr && pszFlowPath[0] != '\0') ? pszFlowPath : ".";
  if (!orvex::sdk::UsableFlowPath(path)) return nullptr;
  return new orvex::sdk::TraderApi(std::move(path));
}

const char* CThostFtdcTraderApi::GetApiVersion() { return orvex::sdk::kApiVersion; }
