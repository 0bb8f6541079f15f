// The score service behind cpp-httplib: the listening socket, the worker threads and the limits
// that keep one slow or silent client from holding up the others.
#pragma once

#include <memory>
#include <string>

#include "server/ScoreService.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

class TScoreHttpServer {
 public:
  // webDir: the browser build, served under /play/; empty for none.
  TScoreHttpServer(TScoreService& service, std::string webDir);
  ~TScoreHttpServer();

  // Listens on host:port (port 0 takes a free one); false with the reason in error.
  bool Bind(const std::string& host, int port, std::string& error);
  int Port() const { return FPort; }

  // Serves until Stop, then returns once every request in flight is answered.
  void Run();
  // Safe from any thread, before or during Run.
  void Stop();

 private:
  class TServer;
  void ServePlayFile(const httplib::Request& req, httplib::Response& res);
  TScoreService& FService;
  std::string FWebDir;
  std::unique_ptr<TServer> FServer;
  int FPort = 0;
};
