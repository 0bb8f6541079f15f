// The score service on cpp-httplib.
//
// cpp-httplib gives each connection a worker for as long as the connection lasts, including the
// wait for its first request. A fixed pool of workers would let a client that opens many
// connections and sends nothing hold every worker, so the pool here grows with the connections
// (up to a cap) and silent connections are closed after a short wait. cpp-httplib parses the
// requests; the connection under it is ours, so that one request cannot take more than a few
// seconds or a few kilobytes however slowly or endlessly a client sends its header lines.
#include "server/HttpServer.h"

#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "server/Log.h"
#include "server/PlayFiles.h"

namespace {

constexpr size_t MinWorkers = 8;
constexpr size_t MaxWorkers = 1024;
constexpr auto WorkerIdleLife = std::chrono::seconds(30);
constexpr int ListenBacklog = 4096;
constexpr auto FirstRequestWait =
    std::chrono::seconds(2);  // and between requests on a kept connection
constexpr auto RequestTime =
    std::chrono::seconds(10);  // from its first byte to its last reply byte
// A reply too big to go out within RequestTime (the browser build) may take longer, as long as
// the client takes some of it in every WriteStall.
constexpr auto WriteStall = std::chrono::seconds(10);
constexpr size_t FileChunk = 64 * 1024;
constexpr size_t RequestBytes = 32 * 1024;  // request line, header lines and body
constexpr auto StopCheck = std::chrono::milliseconds(100);
constexpr size_t RequestsPerConnection = 100;
constexpr size_t MaxBody = 4096;
constexpr time_t KeepAliveSeconds = 2;

using TClock = std::chrono::steady_clock;

int MsUntil(TClock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - TClock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(std::min<long long>(ms, 60000));
}

// One connection as cpp-httplib's request parser reads and writes it, with a deadline and a byte
// budget for each request.
class TBoundedStream final : public httplib::Stream {
 public:
  explicit TBoundedStream(int fd) : FFd(fd) {}

  // Waits for the first byte of a request, for at most FirstRequestWait or until stopping()
  // says so; then starts that request's deadline and budget.
  template <class TStopping>
  bool AwaitRequest(TStopping stopping) {
    const auto until = TClock::now() + FirstRequestWait;
    while (FOff == FLen) {
      if (stopping() || TClock::now() >= until) return false;
      pollfd p{FFd, POLLIN, 0};
      const int r = ::poll(&p, 1, std::min(MsUntil(until), static_cast<int>(StopCheck.count())));
      if (r < 0 && errno != EINTR) return false;
      if (r > 0) {
        if (!Fill()) return false;
      }
    }
    FDeadline = TClock::now() + RequestTime;
    FBudget = RequestBytes;
    return true;
  }

  bool is_readable() const override { return FOff < FLen || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  // True once a request ran out of time or bytes; its connection is then closed.
  bool Cut() const { return FCut; }

  ssize_t read(char* ptr, size_t size) override {
    if (FOff == FLen) {
      if (!Wait(POLLIN)) {
        FCut = true;
        return -1;
      }
      if (!Fill()) return -1;
    }
    const size_t n = std::min(size, FLen - FOff);
    if (n > FBudget) {  // more than any request of ours needs
      FCut = true;
      return -1;
    }
    std::memcpy(ptr, FBuffer + FOff, n);
    FOff += n;
    FBudget -= n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    const auto stall = TClock::now() + WriteStall;
    if (FDeadline < stall) FDeadline = stall;
    if (!Wait(POLLOUT)) return -1;
    return ::send(FFd, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    Address(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    Address(::getsockname, ip, port);
  }
  int socket() const override { return FFd; }

 private:
  // Waits for the socket within the request's deadline.
  bool Wait(short events) const {
    for (;;) {
      pollfd p{FFd, events, 0};
      const int r = ::poll(&p, 1, MsUntil(FDeadline));
      if (r > 0) return true;
      if (r == 0 || errno != EINTR) return false;
    }
  }
  // Reads what has arrived into the empty buffer; false on an error or at the end.
  bool Fill() {
    for (;;) {
      const ssize_t n = ::recv(FFd, FBuffer, sizeof FBuffer, 0);
      if (n >= 0) {
        FOff = 0;
        FLen = static_cast<size_t>(n);
        return n > 0;
      }
      if (errno != EINTR) return false;
    }
  }
  template <class TGet>
  void Address(TGet get, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    char host[NI_MAXHOST], serv[NI_MAXSERV];
    if (get(FFd, reinterpret_cast<sockaddr*>(&a), &len) == 0 &&
        ::getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, serv, sizeof serv,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(serv);
    }
  }

  int FFd;
  char FBuffer[4096];
  size_t FOff = 0, FLen = 0;
  size_t FBudget = RequestBytes;
  bool FCut = false;
  TClock::time_point FDeadline = TClock::now() + RequestTime;
};

// Workers that are started when every one is busy and stop again after a while without work.
class TGrowingPool final : public httplib::TaskQueue {
 public:
  TGrowingPool() {
    std::lock_guard<std::mutex> lock(FLock);
    for (size_t i = 0; i < MinWorkers; ++i) StartWorker();
  }

  void enqueue(std::function<void()> fn) override {
    std::lock_guard<std::mutex> lock(FLock);
    FJobs.push_back(std::move(fn));
    if (FJobs.size() > FIdle && FWorkers < MaxWorkers) {
      try {
        StartWorker();
        return;
      } catch (const std::system_error& e) {
        LogProblem("thread", std::string("cannot start a worker: ") + e.what());
      }
    }
    FWork.notify_one();
  }

  void shutdown() override {
    std::unique_lock<std::mutex> lock(FLock);
    FShutdown = true;
    FWork.notify_all();
    FGone.wait(lock, [&] { return FWorkers == 0; });
  }

 private:
  // Called with FLock held.
  void StartWorker() {
    std::thread([this] { Work(); }).detach();
    ++FWorkers;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      ++FIdle;
      const bool woken =
          FWork.wait_for(lock, WorkerIdleLife, [&] { return !FJobs.empty() || FShutdown; });
      --FIdle;
      if (!FJobs.empty()) {
        std::function<void()> job = std::move(FJobs.front());
        FJobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
        continue;
      }
      if (FShutdown || (!woken && FWorkers > MinWorkers)) break;
    }
    --FWorkers;
    // Tells shutdown only once this thread no longer touches the pool.
    std::notify_all_at_thread_exit(FGone, std::move(lock));
  }

  std::mutex FLock;
  std::condition_variable FWork, FGone;
  std::deque<std::function<void()>> FJobs;
  size_t FWorkers = 0, FIdle = 0;
  bool FShutdown = false;
};

}  // namespace

// cpp-httplib's server with a deeper listen queue: a burst of connections should wait for accept,
// not be dropped and retried a second later by the client's TCP.
class TScoreHttpServer::TServer : public httplib::Server {
 public:
  void DeepenBacklog() {
    const int fd = svr_sock_;
    if (fd >= 0) ::listen(fd, ListenBacklog);
  }

 private:
  // Each connection: up to RequestsPerConnection requests, each bounded in time and size.
  bool process_and_close_socket(int sock) override {
    TBoundedStream stream(sock);
    bool ok = false;
    for (size_t left = RequestsPerConnection; left > 0; --left) {
      if (!stream.AwaitRequest([this] { return svr_sock_ == INVALID_SOCKET; })) break;
      bool closed = false;
      ok = process_request(stream, left == 1, closed, nullptr);
      if (!ok || closed || stream.Cut()) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }
};

TScoreHttpServer::TScoreHttpServer(TScoreService& service, std::string webDir)
    : FService(service), FWebDir(std::move(webDir)), FServer(std::make_unique<TServer>()) {
  httplib::Server& s = *FServer;
  s.new_task_queue = [] { return new TGrowingPool(); };
  s.set_tcp_nodelay(true);
  // Said in the Keep-Alive header; the limits themselves are kept by TBoundedStream.
  s.set_keep_alive_timeout(KeepAliveSeconds);
  s.set_keep_alive_max_count(RequestsPerConnection);
  s.set_payload_max_length(MaxBody);
  const bool hasWebDir = !FWebDir.empty();
  if (hasWebDir) {
    s.Get("/play(/.*)?",
          [this](const httplib::Request& req, httplib::Response& res) { ServePlayFile(req, res); });
  }
  s.set_pre_routing_handler([this, hasWebDir](const httplib::Request& req, httplib::Response& res) {
    TRequest request{req.method, req.target, req.get_header_value("Cookie"), req.remote_addr};
    TReply reply = FService.Handle(request);
    if (reply.Unrouted && hasWebDir) return httplib::Server::HandlerResponse::Unhandled;
    res.status = reply.Status;
    res.set_content(reply.Body, reply.ContentType.c_str());
    if (!reply.SetCookie.empty()) res.set_header("Set-Cookie", reply.SetCookie);
    res.set_header("Cache-Control", reply.CacheControl.empty() ? "no-store" : reply.CacheControl);
    return httplib::Server::HandlerResponse::Handled;
  });
  s.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
          if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        LogProblem("exception", "a request failed: " + what);
        res.status = 500;
        res.set_content("ERROR: internal error\n", "text/plain; charset=utf-8");
      });
}

TScoreHttpServer::~TScoreHttpServer() = default;

void TScoreHttpServer::ServePlayFile(const httplib::Request& req, httplib::Response& res) {
  const std::string& target = req.target;
  const size_t q = target.find('?');
  const std::string_view path = std::string_view(target).substr(0, q);
  const std::string_view query =
      q == std::string::npos ? std::string_view{} : std::string_view(target).substr(q + 1);
  const TPlayFile f = FindPlayFile(FWebDir, path, query, req.get_header_value("Accept-Encoding"));
  res.set_header("Cache-Control", f.Status == 200 ? f.CacheControl : "no-store");
  if (f.Status == 301) {
    res.set_redirect(f.Location, 301);
    return;
  }
  if (f.Status != 200) {
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
    return;
  }
  auto in = std::make_shared<std::ifstream>(f.Path, std::ios::binary);
  if (!*in) {
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
    return;
  }
  if (f.Gzip) res.set_header("Content-Encoding", "gzip");
  res.set_header("Vary", "Accept-Encoding");
  // Sent as it is read, so that a large file never sits in memory once for every download.
  res.set_content_provider(
      f.Size, f.ContentType, [in](size_t offset, size_t length, httplib::DataSink& sink) {
        char buf[FileChunk];
        in->seekg(static_cast<std::streamoff>(offset));
        in->read(buf, static_cast<std::streamsize>(std::min(length, sizeof buf)));
        const std::streamsize got = in->gcount();
        if (got <= 0) return false;
        sink.write(buf, static_cast<size_t>(got));
        return true;
      });
}

bool TScoreHttpServer::Bind(const std::string& host, int port, std::string& error) {
  if (port == 0) {
    FPort = FServer->bind_to_any_port(host);
    if (FPort <= 0) {
      error = "cannot listen on " + host + " (any port)";
      return false;
    }
  } else {
    if (!FServer->bind_to_port(host, port)) {
      error = "cannot listen on " + host + ":" + std::to_string(port);
      return false;
    }
    FPort = port;
  }
  FServer->DeepenBacklog();
  return true;
}

void TScoreHttpServer::Run() { FServer->listen_after_bind(); }

void TScoreHttpServer::Stop() { FServer->stop(); }
