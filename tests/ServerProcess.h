// The score server's programs for tests and benchmarks: gulpwater-scores started in a scratch
// folder, and a PostgreSQL cluster of its own. No test framework here.
#pragma once

#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gwtest {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

inline std::string MakeScratchDir(const char* what) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/gw-" + what + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs a program and waits for it, at most timeoutSeconds when that is not 0 (then the program and
// its children are killed); its output goes to logFile (appended). Returns the exit code, or -1
// when it could not run or was killed. uid/gid: run as that user (root only).
inline int RunProgram(const std::vector<std::string>& argv, const std::string& logFile,
                      uid_t uid = static_cast<uid_t>(-1), gid_t gid = static_cast<gid_t>(-1),
                      int timeoutSeconds = 0) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::setpgid(0, 0);
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    if (gid != static_cast<gid_t>(-1) && ::setgid(gid) != 0) ::_exit(126);
    if (uid != static_cast<uid_t>(-1) && ::setuid(uid) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  const auto deadline = TClock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, timeoutSeconds > 0 ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (timeoutSeconds > 0 && TClock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    if (timeoutSeconds > 0) std::this_thread::sleep_for(50ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// --- The server program --------------------------------------------------------------------------

// gulpwater-scores started by the test, on a free loopback port; killed when it goes out of scope.
class TServerProcess {
 public:
  TServerProcess() = default;
  TServerProcess(const TServerProcess&) = delete;
  TServerProcess& operator=(const TServerProcess&) = delete;
  ~TServerProcess() {
    Kill(SIGKILL);
    if (!FLog.empty()) std::filesystem::remove(FLog);
  }

  // Starts the server and waits for its "listening on" line; false (see Error) when it does not
  // come. listen: HOST:PORT, 127.0.0.1:0 for any free port.
  bool Start(const std::string& db, const std::vector<std::string>& extra = {"--rate-limit", "0"},
             const std::string& listen = "127.0.0.1:0") {
    Kill(SIGKILL);
    if (!FLog.empty()) std::filesystem::remove(FLog);
    FLog = std::filesystem::temp_directory_path().string() + "/gw-server-" +
           std::to_string(::getpid()) + "-" + std::to_string(++FStarts) + ".log";
    std::vector<std::string> argv = {std::string(GW_BUILD_DIR) + "/gulpwater-scores", "--listen",
                                     listen, "--db", db};
    argv.insert(argv.end(), extra.begin(), extra.end());
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, FLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&FPid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      ::close(out[0]);
      FPid = -1;
      Error = "cannot start the server";
      return false;
    }
    std::string line;
    const auto deadline = TClock::now() + 20s;
    char c;
    while (line.find('\n') == std::string::npos && TClock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(out[0], &c, 1) != 1) break;
      line += c;
    }
    ::close(out[0]);
    const std::string prefix = "listening on ";
    const size_t colon = line.rfind(':');
    if (line.rfind(prefix, 0) != 0 || colon == std::string::npos) {
      Error = "no 'listening on' line; stdout: " + line + " stderr: " + Log();
      Kill(SIGKILL);
      return false;
    }
    Port = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
    return Port != 0;
  }

  // Sends sig and waits for the program; returns its exit code (128 + signal when killed), or
  // -1 when it was not running.
  int Kill(int sig) {
    if (FPid <= 0) return -1;
    ::kill(FPid, sig);
    int status = 0;
    while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  bool Running() const { return FPid > 0 && ::kill(FPid, 0) == 0; }
  pid_t Pid() const { return FPid; }
  std::string Log() const { return ReadAll(FLog); }
  std::string Address() const { return "127.0.0.1:" + std::to_string(Port); }

  uint16_t Port = 0;
  std::string Error;

 private:
  pid_t FPid = -1;
  std::string FLog;
  int FStarts = 0;
};

// --- A PostgreSQL cluster of the test's own ------------------------------------------------------

// initdb and pg_ctl from Debian's postgresql package, run as the postgres user when the test runs
// as root (PostgreSQL refuses root). The server listens only on a socket inside the cluster's
// folder, so clusters of tests running side by side never meet.
class TPgCluster {
 public:
  // fsync off unless asked: tests kill servers, not machines.
  explicit TPgCluster(bool durable = false) : FDurable(durable) {}
  TPgCluster(const TPgCluster&) = delete;
  TPgCluster& operator=(const TPgCluster&) = delete;
  ~TPgCluster() {
    if (!FDir.empty()) {
      Ctl({"stop", "-m", "immediate", "-w"});
      std::error_code ec;
      std::filesystem::remove_all(FDir, ec);
    }
  }

  // False, with the reason in Error, when no cluster could be made (no postgresql installed).
  bool Create() {
    FBin = FindBin();
    if (FBin.empty()) {
      Error = "PostgreSQL's initdb and pg_ctl are not installed";
      return false;
    }
    FDir = MakeScratchDir("pg");
    if (FDir.empty()) {
      Error = "cannot make a scratch folder";
      return false;
    }
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("postgres");
      if (!pw) {
        Error = "running as root, and there is no postgres user";
        return false;
      }
      FUid = pw->pw_uid;
      FGid = pw->pw_gid;
      if (::chown(FDir.c_str(), FUid, FGid) != 0) {
        Error = "cannot hand the scratch folder to postgres";
        return false;
      }
    }
    if (RunProgram({FBin + "/initdb", "-D", FDir + "/data", "-A", "trust", "-U", "postgres", "-E",
                    "UTF8", "--locale=C", "--no-sync"},
                   FDir + "/initdb.log", FUid, FGid) != 0) {
      Error = "initdb failed: " + ReadAll(FDir + "/initdb.log");
      return false;
    }
    return Start();
  }

  bool Start() {
    std::string opts = "-c listen_addresses='' -k " + FDir + " -c max_connections=200";
    if (!FDurable) opts += " -c fsync=off";
    if (Ctl({"start", "-w", "-t", "60", "-l", FDir + "/server.log", "-o", opts}) != 0) {
      Error = "pg_ctl start failed: " + ReadAll(FDir + "/server.log");
      return false;
    }
    return true;
  }
  bool Stop() { return Ctl({"stop", "-m", "fast", "-w", "-t", "60"}) == 0; }

  // A new, empty database; returns its URL for --db, empty on failure.
  std::string NewDatabase() {
    const std::string name = "gw" + std::to_string(++FDatabases);
    PGconn* c = PQconnectdb(("host=" + FDir + " user=postgres dbname=postgres").c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (!ok) Error = PQresultErrorMessage(r);
      PQclear(r);
    } else {
      Error = PQerrorMessage(c);
    }
    PQfinish(c);
    return ok ? Url(name) : std::string();
  }

  std::string Url(const std::string& db) const {
    return "postgresql:///" + db + "?host=" + FDir + "&user=postgres";
  }

  std::string Error;

 private:
  static std::string FindBin() {
    std::string best;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
      const std::string bin = e.path().string() + "/bin";
      if (::access((bin + "/pg_ctl").c_str(), X_OK) == 0 && bin > best) best = bin;
    }
    return best;
  }
  int Ctl(std::vector<std::string> args) {
    args.insert(args.begin(), {FBin + "/pg_ctl", "-D", FDir + "/data"});
    return RunProgram(args, FDir + "/pg_ctl.log", FUid, FGid);
  }

  bool FDurable;
  std::string FBin, FDir;
  uid_t FUid = static_cast<uid_t>(-1);
  gid_t FGid = static_cast<gid_t>(-1);
  int FDatabases = 0;
};

}  // namespace gwtest
