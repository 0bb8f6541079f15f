// Per-address request buckets.
#include "server/RateLimiter.h"

#include <algorithm>

namespace {
constexpr auto Minute = std::chrono::seconds(60);
}

// A new address, or a kind it has not used yet, starts with a full bucket. Otherwise the bucket
// gains FPerMinute/60 tokens per second since its last use, capped at FPerMinute: at 20 a minute,
// 6 seconds idle gives back 2 tokens.
bool TRateLimiter::Allow(const std::string& address, ERateKind kind, TClock::time_point now) {
  if (FPerMinute == 0) return true;
  std::lock_guard<std::mutex> lock(FLock);
  // Sweeping at most once a minute keeps the cost of forgetting addresses off most calls.
  if (now - FLastPrune > Minute) Prune(now);
  auto [it, fresh] = FEntries.try_emplace(address);
  TBucket& b = it->second.Buckets[kind == ERateKind::Version ? 0 : 1];
  // A zero Last means this kind has never been used by an address the other kind already brought
  // in.
  if (fresh || b.Last == TClock::time_point{}) {
    b.Tokens = FPerMinute;
  } else {
    const double elapsed = std::chrono::duration<double>(now - b.Last).count();
    b.Tokens = std::min<double>(FPerMinute, b.Tokens + elapsed * FPerMinute / 60.0);
  }
  b.Last = now;
  if (b.Tokens < 1.0) return false;
  b.Tokens -= 1.0;
  return true;
}

size_t TRateLimiter::Tracked() {
  std::lock_guard<std::mutex> lock(FLock);
  return FEntries.size();
}

void TRateLimiter::Prune(TClock::time_point now) {
  // A bucket untouched for a minute is full again, which is what a forgotten address gets.
  for (auto it = FEntries.begin(); it != FEntries.end();) {
    const auto& b = it->second.Buckets;
    if (now - std::max(b[0].Last, b[1].Last) > Minute)
      it = FEntries.erase(it);
    else
      ++it;
  }
  FLastPrune = now;
}
