// The score service on cpp-httplib.
//
// cpp-httplib gives each connection a worker for as long as the connection lasts, including the
// wait for its first request. A fixed pool of workers would let a client that opens many
// connections and sends nothing hold every worker, so the pool here grows with the connections
// (up to a cap) and silent connections are closed after a short wait.
#include "server/HttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "server/Log.h"

namespace {

constexpr size_t MinWorkers = 8;
constexpr size_t MaxWorkers = 1024;
constexpr auto WorkerIdleLife = std::chrono::seconds(30);
constexpr int ListenBacklog = 4096;
constexpr time_t FirstRequestWaitSeconds = 2;  // and between requests on a kept connection
constexpr time_t ReadTimeoutSeconds = 5;
constexpr time_t WriteTimeoutSeconds = 5;
constexpr size_t RequestsPerConnection = 100;
constexpr size_t MaxBody = 4096;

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
      const bool woken = FWork.wait_for(lock, WorkerIdleLife,
                                        [&] { return !FJobs.empty() || FShutdown; });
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
};

TScoreHttpServer::TScoreHttpServer(TScoreService& service, std::string webDir)
    : FService(service), FWebDir(std::move(webDir)), FServer(std::make_unique<TServer>()) {
  httplib::Server& s = *FServer;
  s.new_task_queue = [] { return new TGrowingPool(); };
  s.set_tcp_nodelay(true);
  s.set_keep_alive_timeout(FirstRequestWaitSeconds);
  s.set_keep_alive_max_count(RequestsPerConnection);
  s.set_read_timeout(ReadTimeoutSeconds);
  s.set_write_timeout(WriteTimeoutSeconds);
  s.set_payload_max_length(MaxBody);
  if (!FWebDir.empty()) s.set_mount_point("/", FWebDir);
  const bool hasWebDir = !FWebDir.empty();
  s.set_pre_routing_handler([this, hasWebDir](const httplib::Request& req,
                                              httplib::Response& res) {
    TRequest request{req.method, req.target, req.get_header_value("Cookie"), req.remote_addr};
    TReply reply = FService.Handle(request);
    if (reply.Unrouted && hasWebDir) return httplib::Server::HandlerResponse::Unhandled;
    res.status = reply.Status;
    res.set_content(reply.Body, reply.ContentType.c_str());
    if (!reply.SetCookie.empty()) res.set_header("Set-Cookie", reply.SetCookie);
    res.set_header("Cache-Control", reply.CacheControl.empty() ? "no-store" : reply.CacheControl);
    return httplib::Server::HandlerResponse::Handled;
  });
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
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
