#include "simfront/net/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "sdk/protocol/stage_trace.h"

namespace orvex::sim {
namespace {

// Every session's timers are checked once per kTickMs; under traffic a share at a time, at most
// kTickSliceMs apart, so that no batch waits for a walk over a thousand connections.
constexpr int kTickMs = 100;
constexpr int kTickSliceMs = 10;
constexpr int kIdleCommitMs = 2;

// The address alone, without brackets or port.
std::string AddressOf(const sockaddr_storage& a) {
  char host[INET6_ADDRSTRLEN] = "?";
  if (a.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, host, sizeof(host));
  if (a.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr, host, sizeof(host));
  return host;
}

std::string PeerName(const sockaddr_storage& a) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &v4->sin_addr, host, sizeof(host));
    port = ntohs(v4->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (a.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof(host));
    port = ntohs(v6->sin6_port);
  }
  return "[" + std::string(host) + "]:" + std::to_string(port);
}

}  // namespace

Server::Server(const Options& options, Store& store, Front& front, Log& log)
    : options_(options), store_(store), front_(front), log_(log) {
  front_.Attach(this);
  epoll_ = epoll_create1(EPOLL_CLOEXEC);  // before Start: a part above the loop may hand it descriptors first
}

Session* Server::Find(int fd, std::uint64_t serial) {
  auto it = sessions_.find(fd);
  if (it == sessions_.end() || it->second->serial != serial || it->second->gone) return nullptr;
  // Found to be answered (a hash done): it may log in and have output.
  Session& s = *it->second;
  Touch(s);
  if (!s.reindex_due) {
    s.reindex_due = true;
    reindex_.push_back(&s);
  }
  return &s;
}

void Server::ForEach(const std::function<void(Session&)>& fn) {
  touch_all_ = true;
  for (auto& [fd, s] : sessions_) fn(*s);
}

void Server::ForEachOf(const std::string& broker, const std::string& investor,
                       const std::function<void(Session&)>& fn) {
  IndexPending();
  auto it = by_investor_.find(broker + '\n' + investor);
  if (it == by_investor_.end()) return;
  const std::vector<Session*> of = it->second;  // `fn` may close one
  for (Session* s : of) {
    if (s->gone) continue;
    Touch(*s);
    fn(*s);
  }
}

void Server::Touch(Session& s) {
  if (s.in_batch || s.gone) return;
  s.in_batch = true;
  batch_.push_back(&s);
}

std::vector<Session*> Server::TakeBatch() {
  std::vector<Session*> batch;
  if (touch_all_) {
    batch.reserve(sessions_.size());
    for (auto& [fd, s] : sessions_) batch.push_back(s.get());
  } else {
    batch.swap(batch_);
  }
  for (Session* s : batch) s->in_batch = false;
  batch_.clear();
  touch_all_ = false;
  return batch;
}

void Server::Reindex(Session& s) {
  const std::string key = s.logged_in && !s.gone ? s.broker + '\n' + s.investor : std::string();
  if (key == s.indexed_as) return;
  Unindex(s);
  if (key.empty()) return;
  by_investor_[key].push_back(&s);
  s.indexed_as = key;
}

void Server::Unindex(Session& s) {
  if (s.indexed_as.empty()) return;
  auto it = by_investor_.find(s.indexed_as);
  if (it != by_investor_.end()) {
    std::erase(it->second, &s);
    if (it->second.empty()) by_investor_.erase(it);
  }
  s.indexed_as.clear();
}

void Server::IndexPending() {
  for (Session* s : reindex_) {
    s->reindex_due = false;
    Reindex(*s);
  }
  reindex_.clear();
}

namespace {

// A buffer larger than this, drained and unused for kIdleBufferMs, is given back: memory held for a
// client that once had much waiting counts against the budget like output waiting, and a client
// asking for big answers one after another keeps its buffer instead of growing a new one each time.
constexpr std::size_t kKeptBuffer = 64u << 10;
constexpr std::int64_t kIdleBufferMs = 1000;
// A session whose socket took none of its output for this long is not reading (see Next): a
// client reading at its link's pace takes some every few milliseconds while it has output waiting.
constexpr std::int64_t kReadingMs = 250;

std::string OwnerOf(const Session& s) {
  return s.logged_in ? "account " + s.broker + "/" + s.investor : "address " + s.address;
}

}  // namespace

void Server::Count(Session& s) {
  // A short string's bytes live in the session itself: only a heap buffer is held for it.
  static const std::size_t kInPlace = std::string().capacity();
  const std::size_t held = s.gone || s.out.capacity() <= kInPlace ? 0 : s.out.capacity();
  const int as = s.logged_in ? s.session_id : 0;
  if (held == s.counted && as == s.counted_as) return;  // most batches: nothing changed
  s.counted = held;
  s.counted_as = as;
  output_.Set(&s, OwnerOf(s), held);
}

// The per-connection cap alone lets max-connections clients that do not read hold that many caps
// of memory; over the front-wide budget, sessions are cut by owner (see OutputBudget).
void Server::KeepOutputBudget() {
  if (output_.total() <= options_.max_output) return;
  const std::int64_t now = NowMs();
  const auto stalled = [now](OutputBudget::Id id) {
    const auto* s = static_cast<const Session*>(id);
    return s->backlog() > 0 && now - s->last_send_ms >= kReadingMs;
  };
  while (output_.total() > options_.max_output) {
    auto* s = const_cast<Session*>(static_cast<const Session*>(output_.Next(stalled)));
    if (s == nullptr) break;
    log_.Warn("output waiting for all clients over %zu KiB: cutting %s, %zu KiB held for it (%s, %s)",
              options_.max_output >> 10, s->peer.c_str(), s->counted >> 10, OwnerOf(*s).c_str(),
              stalled(s) ? "not reading" : "reading");
    Close(*s, "client does not read its answers (front-wide output budget)");
  }
}

Server::~Server() {
  if (spare_fd_ >= 0) ::close(spare_fd_);
  for (auto& [fd, s] : sessions_) ::close(fd);
  for (auto& l : listeners_) ::close(l.fd);
  if (signals_ >= 0) ::close(signals_);
  if (epoll_ >= 0) ::close(epoll_);
}

// Room for every connection allowed and the front's own files, as far as the hard limit goes.
void Server::RaiseDescriptorLimit() {
  rlimit fds{};
  const rlim_t want = static_cast<rlim_t>(options_.max_connections) + 64;
  if (getrlimit(RLIMIT_NOFILE, &fds) != 0 || fds.rlim_cur >= want) return;
  fds.rlim_cur = std::min(want, fds.rlim_max);
  setrlimit(RLIMIT_NOFILE, &fds);
  if (fds.rlim_cur < want)
    log_.Warn("descriptors limited to %llu: fewer than --max-connections %u can be served",
              static_cast<unsigned long long>(fds.rlim_cur), options_.max_connections);
}

bool Server::Watch(int fd, std::uint32_t events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = fd;
  return epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0;
}

bool Server::WatchFor(int fd, std::uint32_t events, Watcher* watcher, bool listener) {
  if (!Watch(fd, events)) return false;
  watched_[fd] = Watched{watcher, listener};
  return true;
}

void Server::Rewatch(int fd, std::uint32_t events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = fd;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev);
}

void Server::Unwatch(int fd) {
  epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  watched_.erase(fd);
}

bool Server::OpenListeners(std::string* error) {
  int frontId = 0;
  for (const ListenAddress& a : options_.listen) {
    ++frontId;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* res = nullptr;
    const std::string port = std::to_string(a.port);
    if (getaddrinfo(a.host.c_str(), port.c_str(), &hints, &res) != 0 || res == nullptr) {
      *error = "cannot resolve listen address " + a.host;
      return false;
    }
    int fd = ::socket(res->ai_family, res->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, res->ai_protocol);
    int one = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    const bool ok = fd >= 0 && ::bind(fd, res->ai_addr, res->ai_addrlen) == 0 && ::listen(fd, 128) == 0;
    freeaddrinfo(res);
    if (!ok) {
      *error = "cannot listen on " + a.host + ":" + port + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return false;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof(bound);
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    listeners_.push_back(Listener{fd, frontId, "tcp://" + PeerName(bound)});
    Watch(fd, EPOLLIN);
  }
  return true;
}

bool Server::Start(std::string* error) {
  RaiseDescriptorLimit();
  spare_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  signals_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
  if (epoll_ < 0 || signals_ < 0) {
    *error = std::string("epoll/signalfd: ") + std::strerror(errno);
    return false;
  }
  Watch(signals_, EPOLLIN);
  if (front_.hash_pool() != nullptr) Watch(front_.hash_pool()->event_fd(), EPOLLIN);
  if (!OpenListeners(error)) return false;
  for (const Listener& l : listeners_) {
    log_.Info("listening %s (front %d)", l.url.c_str(), l.front_id);
    std::printf("listening %s\n", l.url.c_str());
  }
  std::fflush(stdout);
  return true;
}

bool Server::Run() {
  epoll_event events[64];
  for (;;) {
    // An open transaction is committed as soon as the loop finds nothing to do; a replay with
    // room in its socket goes on at once.
    const int wait = replay_ready_ || answered_ ? 0 : store_.InTransaction() ? kIdleCommitMs : kTickMs;
    int n = epoll_wait(epoll_, events, 64, wait);
    if (n < 0 && errno != EINTR) {
      log_.Warn("epoll_wait: %s", std::strerror(errno));
      return false;
    }
    // One transaction per batch, secured (see Store::Secure) before anything of it is written to
    // a client: what a client has seen is stored, and stored once per batch, not once per change
    // (the steps: main.cpp).
    const bool txn = store_.Begin();
    if (!txn) log_.Warn("store: cannot begin a transaction: %s", store_.last_error().c_str());
    for (int i = 0; i < n; ++i) {
      if (events[i].data.fd != signals_) {
        Dispatch(events[i].data.fd, events[i].events);
        continue;
      }
      signalfd_siginfo si{};
      [[maybe_unused]] ssize_t r = ::read(signals_, &si, sizeof(si));
      log_.Info("signal %u: stopping", si.ssi_signo);
      front_.engine().SaveMarket();
      if (txn) store_.Commit();
      for (auto& [sfd, s] : sessions_)
        if (s->out_sent < s->out.size()) Flush(*s);
      return true;
    }
    // Requests held behind an answer that has gone out are taken now, inside the batch.
    if (std::exchange(answered_, false)) ResumeReads();
    if (const std::int64_t now = NowMs(); now - last_tick_ms_ >= kTickSliceMs) Tick(now);
    front_.engine().Tick(NowMs());
    front_.engine().SaveMarketIfDue(NowMs(), n == 0);
    // Fail-stop: what this batch computed may rest on pages SQLite could not read.
    if (store_.damaged()) {
      log_.Warn("store: the database is damaged (%s): stopping without answering this batch",
                store_.last_error().c_str());
      return false;
    }
    EndBatch(txn, n == 0);
  }
}

// An event of the batch, to whatever owns the descriptor.
void Server::Dispatch(int fd, std::uint32_t events) {
  if (front_.hash_pool() != nullptr && fd == front_.hash_pool()->event_fd()) return RunHashCompletions();
  auto l = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.fd == fd; });
  if (l != listeners_.end()) return Accept(*l);
  if (auto w = watched_.find(fd); w != watched_.end()) return w->second.watcher->OnEvent(fd, events);
  auto it = sessions_.find(fd);
  if (it != sessions_.end()) OnSessionEvent(*it->second, events);
}

// The batch is secured, then written out; replays go on, connections over their limits are cut,
// and the sessions closed during the batch are dropped.
void Server::EndBatch(bool txn, bool idle) {
  if (txn && !store_.Secure()) {
    // Nothing of this batch may reach a client: it is not durable.
    log_.Warn("store: commit failed (%s): dropping the connections of this batch", store_.last_error().c_str());
    for (auto& [fd, s] : sessions_)
      if (s->out_sent < s->out.size()) Close(*s, "state not stored");
  }
  trace::FrontTrace().StampLatest(trace::kJournaled);
  const std::vector<Session*> batch = TakeBatch();
  for (Session* s : batch)
    if (s->out_sent < s->out.size()) Flush(*s);
  trace::FrontTrace().StampLatest(trace::kReturnSent);
  if (txn && !store_.WriteSpooled())
    log_.Warn("store: journal write and commit failed (%s): the flow spool keeps the returns sent",
              store_.last_error().c_str());
  replay_ready_ = false;
  for (Session* s : batch) {
    const bool sending = Front::Replaying(*s) || Front::Answering(*s);
    if (sending && s->backlog() < front_.replay_water() && !IsDoomed(*s)) {
      front_.ContinueReplay(*s);
      if (Front::Answering(*s) && !front_.ContinueAnswer(*s)) answered_ = true;
      Flush(*s);
      if ((Front::Replaying(*s) || Front::Answering(*s)) && s->backlog() < front_.replay_water()) {
        replay_ready_ = true;
        Touch(*s);  // goes on next batch
      }
    }
    // The cap covers everything queued: answers, pushes and heartbeats alike. A client cut off
    // here resumes from its flow position when its SDK reconnects.
    if (s->backlog() > options_.max_backlog) Close(*s, "client does not read its answers");
    if (s->closing && s->backlog() == 0) Close(*s, "too many failed attempts");
    Count(*s);
  }
  KeepOutputBudget();
  // Batches secured by the flow journal are committed after their returns went out, together.
  if (txn && !store_.CommitIfDue(idle))
    log_.Warn("store: commit failed (%s): the flow journal keeps the returns sent", store_.last_error().c_str());
  IndexPending();
  DropDoomed();
  heap_.Run();
}

void Server::DropDoomed() {
  if (!doomed_.empty()) std::erase_if(batch_, [](const Session* s) { return s->gone; });
  for (int fd : doomed_) {
    auto it = sessions_.find(fd);
    if (it == sessions_.end()) continue;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    LeaveTickRound(*it->second);
    sessions_.erase(it);
  }
  if (!doomed_.empty() && !accepting_) {
    if (spare_fd_ < 0) spare_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    SetAccepting(true);
  }
  doomed_.clear();
}

// Out of descriptors, a pending connection stays pending and epoll reports it again at once: the
// loop would spin on accept4. The spare descriptor is given up to take the connection and close
// it; without a spare, the listeners are left unwatched until a connection closes.
int Server::AcceptOrShed(int listen_fd, sockaddr_storage* peer) {
  for (;;) {
    socklen_t len = sizeof(*peer);
    const int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno != EMFILE && errno != ENFILE) return -1;
    if (spare_fd_ >= 0) {
      ::close(spare_fd_);
      const int shed = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (shed >= 0) ::close(shed);
      spare_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      WarnShed("out of file descriptors");
      if (shed >= 0) continue;
      return -1;
    }
    WarnShed("out of file descriptors, no spare: not accepting until a connection closes");
    SetAccepting(false);
    return -1;
  }
}

void Server::SetAccepting(bool on) {
  if (accepting_ == on) return;
  accepting_ = on;
  for (const Listener& l : listeners_) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = l.fd;
    epoll_ctl(epoll_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, l.fd, &ev);
  }
  for (const auto& [fd, w] : watched_) {
    if (!w.listener) continue;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epoll_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, fd, &ev);
  }
}

void Server::WarnShed(const char* why) {
  ++shed_since_warning_;
  const std::int64_t now = NowMs();
  if (now - last_shed_warning_ms_ < 1000) return;
  log_.Warn("connections closed as they came (%s): %zu since the last warning", why, shed_since_warning_);
  last_shed_warning_ms_ = now;
  shed_since_warning_ = 0;
}

void Server::Accept(const Listener& l) {
  for (;;) {
    sockaddr_storage peer{};
    int fd = AcceptOrShed(l.fd, &peer);
    if (fd < 0) return;
    const std::string address = AddressOf(peer);
    // Room is made by closing a connection that is doing nothing towards a login, of the address
    // holding the most: connections kept only until the login timeout closes them, then opened
    // again, cannot hold every place.
    if (sessions_.size() - doomed_.size() >= options_.max_connections && !MakeRoom(nullptr)) {
      ::close(fd);
      WarnShed("--max-connections reached");
      continue;
    }
    if (!TakeSlot(address) && !(MakeRoom(&address) && TakeSlot(address))) {
      ::close(fd);
      WarnShed("an address at its --connections-per-address");
      continue;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    auto s = std::make_unique<Session>();
    s->fd = fd;
    s->front_id = l.front_id;
    s->peer = PeerName(peer);
    s->serial = ++next_serial_;
    s->address = address;
    s->shared = Exempt(address);
    s->origin = s->shared ? s->peer : s->peer.substr(0, s->peer.rfind(':'));
    s->accepted_ms = s->last_recv_ms = s->last_send_ms = s->anonymous_since_ms = NowMs();
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    log_.Info("connection from %s on front %d", s->peer.c_str(), l.front_id);
    s->tick_slot = tick_round_.size();
    tick_round_.push_back(s.get());
    sessions_[fd] = std::move(s);
  }
}

bool Server::Exempt(const std::string& address) const {
  const std::vector<std::string>& exempt = options_.exempt_addresses;
  return std::find(exempt.begin(), exempt.end(), address) != exempt.end();
}

// One address may hold its share of the connections, unless it is exempt. Every connection is
// counted by its address, for MakeRoom.
bool Server::TakeSlot(const std::string& address) {
  unsigned& held = slots_[address];
  if (options_.connections_per_address != 0 && !Exempt(address) && held >= options_.connections_per_address)
    return false;
  ++held;
  return true;
}

void Server::ReleaseSlot(const std::string& address) {
  auto it = slots_.find(address);
  if (it != slots_.end() && --it->second == 0) slots_.erase(it);
}

// A connection of `address` (of the address holding the most connections, when null) that is not
// logged in and has nothing in flight is closed: one that has sent nothing since its Hello first,
// then one idle for a second, the oldest first. False when there is none.
bool Server::MakeRoom(const std::string* address) {
  const std::string* from = address;
  if (from == nullptr) {
    unsigned most = 0;
    for (const auto& [a, held] : slots_) {
      if (held <= most) continue;
      most = held;
      from = &a;
    }
    if (from == nullptr) return false;
  }
  constexpr std::int64_t kIdleMs = 1000;
  const std::int64_t now = NowMs();
  Session* silent = nullptr;
  Session* idle = nullptr;
  for (auto& [fd, s] : sessions_) {
    if (s->gone || s->logged_in || s->waiting || s->address != *from || Front::Answering(*s)) continue;
    if (s->last_request_ms == 0) {
      if (silent == nullptr || s->accepted_ms < silent->accepted_ms) silent = s.get();
    } else if (now - s->last_request_ms >= kIdleMs && (idle == nullptr || s->last_request_ms < idle->last_request_ms)) {
      idle = s.get();
    }
  }
  Session* victim = silent != nullptr ? silent : idle;
  if (victim == nullptr) return false;
  Close(*victim, "closed to make room: not logged in, nothing asked");
  return true;
}

void Server::WatchWrites(Session& s, bool on) {
  if (s.watching_writes == on) return;
  s.watching_writes = on;
  UpdateInterest(s);
}

void Server::UpdateInterest(Session& s) {
  epoll_event ev{};
  ev.events = (s.reads_paused ? 0u : static_cast<std::uint32_t>(EPOLLIN)) |
              (s.watching_writes ? static_cast<std::uint32_t>(EPOLLOUT) : 0u);
  ev.data.fd = s.fd;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, s.fd, &ev);
}

bool Server::IsDoomed(const Session& s) const {
  return std::find(doomed_.begin(), doomed_.end(), s.fd) != doomed_.end();
}

void Server::Close(Session& s, const char* why) {
  if (IsDoomed(s)) return;
  log_.Info("connection from %s closed: %s%s%s", s.peer.c_str(), why, s.logged_in ? ", was " : "",
            s.logged_in ? (s.broker + "/" + s.investor).c_str() : "");
  s.gone = true;
  s.alive->store(false);
  s.logged_in = false;  // no pushes to a closing session
  s.replay[0].pending = s.replay[1].pending = false;
  s.answer = nullptr;
  s.out.clear();
  s.out_sent = 0;
  Count(s);
  Unindex(s);
  ReleaseSlot(s.address);  // its place is free for the batch's next accepts
  doomed_.push_back(s.fd);
}

// Writes wait for the end of the batch (see Run).
void Server::OnSessionEvent(Session& s, std::uint32_t events) {
  if (IsDoomed(s)) return;
  if (events & EPOLLOUT) Touch(s);
  if (s.reads_paused) {
    // Hang-ups are reported whatever is watched: a paused session gone is closed now.
    if (events & (EPOLLHUP | EPOLLERR)) Close(s, "closed by the client");
    return;
  }
  if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) ReadSession(s);
}

void Server::ReadSession(Session& s) {
  char* at = s.reader.Reserve(64 * 1024);
  ssize_t n = ::recv(s.fd, at, 64 * 1024, 0);
  if (n == 0) return Close(s, "closed by the client");
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return;
    return Close(s, "read failure");
  }
  s.reader.Commit(static_cast<std::size_t>(n));
  s.last_recv_ms = NowMs();
  if (trace::FrontTrace().on()) s.read_ns = trace::Now();
  ProcessFrames(s);
}

void Server::ProcessFrames(Session& s) {
  Touch(s);
  if (!s.reindex_due) {
    s.reindex_due = true;
    reindex_.push_back(&s);
  }
  wire::Frame f;
  wire::Check c = wire::Check::kNeedMore;
  // A request waiting for its hash, or an answer still going out, holds the ones after it:
  // answers keep their order, and a connection has at most one hash in the pool.
  while (!s.waiting && !s.closing && !Front::Answering(s) && (c = s.reader.Next(&f)) == wire::Check::kOk) {
    if (!s.hello_done) {
      if (f.header.type != wire::kHello) {
        log_.Warn("malformed stream from %s: %s before Hello", s.peer.c_str(), wire::FindMessage(f.header.type)->name);
        return Close(s, "protocol violation");
      }
      if (!front_.OnHello(s, f)) {
        Flush(s);
        return Close(s, "Hello refused");
      }
      continue;
    }
    if (f.header.type == wire::kHeartbeat) continue;
    s.last_request_ms = NowMs();
    if (f.header.type == wire::kHello) {
      log_.Warn("malformed stream from %s: second Hello", s.peer.c_str());
      return Close(s, "protocol violation");
    }
    front_.OnRequest(s, f);
    if (s.backlog() > options_.max_backlog) return Close(s, "client does not read its answers");
  }
  if (c != wire::Check::kNeedMore && c != wire::Check::kOk) {
    log_.Warn("malformed frame from %s: %s", s.peer.c_str(), wire::CheckName(c));
    return Close(s, "malformed frame");
  }
  const bool pause = s.waiting || s.closing || Front::Answering(s);
  if (pause != s.reads_paused) {
    s.reads_paused = pause;
    UpdateInterest(s);
  }
}

void Server::RunHashCompletions() {
  front_.hash_pool()->RunCompleted();
  ResumeReads();
}

void Server::ResumeReads() {
  for (auto& [fd, s] : sessions_) {
    if (!s->reads_paused || s->waiting || s->closing || s->gone || Front::Answering(*s)) continue;
    s->last_recv_ms = NowMs();  // it was not read while it waited
    ProcessFrames(*s);
  }
}

void Server::Flush(Session& s) {
  // What was sent is dropped now and then: a client that never quite catches up would otherwise
  // keep every byte ever queued for it.
  if (s.out_sent > (256u << 10) && s.out_sent > s.out.size() / 2) {
    s.out.erase(0, s.out_sent);
    s.out_sent = 0;
  }
  while (s.out_sent < s.out.size()) {
    ssize_t n = ::send(s.fd, s.out.data() + s.out_sent, s.out.size() - s.out_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      s.out_sent += static_cast<std::size_t>(n);
      s.last_send_ms = NowMs();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WatchWrites(s, true);
      return;
    } else {
      return Close(s, "write failure");
    }
  }
  s.out.clear();
  s.out_sent = 0;
  WatchWrites(s, false);
}

void Server::Tick(std::int64_t now) {
  const std::size_t all = tick_round_.size();
  const auto elapsed = static_cast<std::size_t>(std::max<std::int64_t>(now - last_tick_ms_, 0));
  std::size_t due = std::min(all, (all * elapsed + kTickMs - 1) / kTickMs);
  last_tick_ms_ = now;
  for (; due > 0; --due) {
    if (tick_next_ >= tick_round_.size()) tick_next_ = 0;
    CheckTimers(*tick_round_[tick_next_++], now);
  }
}

// A session leaving the round gives its place to the last one, which may then wait a round more.
void Server::LeaveTickRound(Session& s) {
  Session* last = tick_round_.back();
  tick_round_[s.tick_slot] = last;
  last->tick_slot = s.tick_slot;
  tick_round_.pop_back();
}

void Server::CheckTimers(Session& s, std::int64_t now) {
  const auto beat = static_cast<std::int64_t>(options_.heartbeat_sec * 1000);
  const auto timeout = beat * 4;
  const auto anonymous = static_cast<std::int64_t>(options_.login_timeout_sec * 1000);
  if (s.gone) return;
  // The Hello is due within the timeout of the connection's start, however it trickles in.
  if (!s.hello_done && now - s.accepted_ms >= timeout) return Close(s, "no Hello in time");
  // A session held behind its answer is alive while the answer drains.
  const std::int64_t heard = Front::Answering(s) ? std::max(s.last_recv_ms, s.last_send_ms) : s.last_recv_ms;
  if (now - heard >= timeout && !s.waiting) return Close(s, "heartbeat timeout");
  // Output the socket has taken none of for as long: a client that does not read, however it
  // keeps the link alive (its heartbeats, our own queued behind what it does not take).
  if (s.backlog() > 0 && now - s.last_send_ms >= timeout) return Close(s, "client does not read its answers (none taken in time)");
  // Heartbeats alone do not keep a slot: a connection has its time to log in.
  if (anonymous > 0 && !s.logged_in && !s.waiting && now - s.anonymous_since_ms >= anonymous)
    return Close(s, "not logged in in time");
  if (s.backlog() == 0 && s.out.capacity() > kKeptBuffer && now - s.last_send_ms >= kIdleBufferMs &&
      !Front::Replaying(s) && !Front::Answering(s)) {
    std::string().swap(s.out);
    s.out_sent = 0;
    Count(s);
  }
  if (s.hello_done && s.out.empty() && now - s.last_send_ms >= beat) {
    wire::AppendFrame(s.out, wire::kHeartbeat, 0, 0, 0, nullptr, nullptr, 0);
    Touch(s);
  }
}

}  // namespace orvex::sim
