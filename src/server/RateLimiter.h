// How often one client address may ask for something: a bucket per address and kind that holds
// up to a minute's allowance and refills evenly over the minute.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

enum class ERateKind { Version, Upload };

class TRateLimiter {
 public:
  using TClock = std::chrono::steady_clock;

  // perMinute 0 lets everything through.
  explicit TRateLimiter(unsigned perMinute) : FPerMinute(perMinute) {}

  // True when the address may make one more request of this kind now, which is then counted.
  bool Allow(const std::string& address, ERateKind kind, TClock::time_point now = TClock::now());

  // Addresses being tracked (full buckets are forgotten after a while).
  size_t Tracked();

 private:
  struct TBucket {
    double Tokens = 0;
    TClock::time_point Last;
  };
  struct TEntry {
    TBucket Buckets[2];
  };
  void Prune(TClock::time_point now);

  unsigned FPerMinute;
  std::mutex FLock;
  std::unordered_map<std::string, TEntry> FEntries;
  TClock::time_point FLastPrune{};
};
