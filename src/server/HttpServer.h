// The score service behind cpp-httplib: the listening socket, the worker threads and the limits
// that keep one slow or silent client from holding up the others.
#pragma once

#include <memory>
#include <string>

#include "server/ScoreService.h"

class TScoreHttpServer {
 public:
  // webDir: a folder whose files are served where no page of ours is; empty for none.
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
  TScoreService& FService;
  std::string FWebDir;
  std::unique_ptr<TServer> FServer;
  int FPort = 0;
};
