// Test helpers for the score server: players that talk to it with the game's own HTTP client,
// a PostgreSQL cluster shared by a test program, and the whole table read back.
#pragma once

#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "scores/UploadCodec.h"
#include "scores/WorldClient.h"

namespace gwtest {

// One cluster for the whole test program, made when first asked for.
inline TPgCluster& SharedCluster() {
  static TPgCluster cluster;
  static const bool created = cluster.Create();
  if (!created) ADD_FAILURE() << "no PostgreSQL cluster: " << cluster.Error;
  return cluster;
}

// --- Players
// ---------------------------------------------------------------------------------------

// One player's session: the game's HTTP client, which keeps the server's cookie.
class TPlayer {
 public:
  explicit TPlayer(uint16_t port) : Http("127.0.0.1", port) { Http.SetTimeoutMs(15000); }

  // A version query; the token from its reply, empty when it failed.
  std::string Token() {
    LastVersion = Http.Get(TWorldClient::VersionTarget);
    if (!LastVersion.Ok || !ReplyAccepted(LastVersion.Body)) return {};
    return ParseToken(LastVersion.Body);
  }
  // An upload of a message exactly as given.
  THttpResult UploadMessage(const std::string& message) {
    return Http.Get(TWorldClient::UploadTargetPrefix + EncodeUpload(message));
  }
  THttpResult Upload(const std::string& token, const std::string& name, uint32_t score,
                     const std::string& tag = "") {
    return UploadMessage(BuildUploadMessage(name, score, UploadKey, token, tag));
  }
  // The whole send: version query and upload; true when both replies start with OK.
  bool Send(const std::string& name, uint32_t score, const std::string& tag = "") {
    const std::string token = Token();
    if (token.empty()) return false;
    const THttpResult r = Upload(token, name, score, tag);
    return r.Ok && ReplyAccepted(r.Body);
  }
  // The session id the server gave this player.
  std::string Session() const {
    const std::string line = Http.CookieLine();
    const size_t at = line.find("gwsession=");
    return at == std::string::npos ? std::string() : line.substr(at + 10, 32);
  }

  THttpClient Http;
  THttpResult LastVersion;
};

inline THttpResult Fetch(uint16_t port, const std::string& target) {
  THttpClient c("127.0.0.1", port);
  c.SetTimeoutMs(15000);
  return c.Get(target);
}

// Every (name, score) of the world table, read page by page through the JSON API.
inline std::vector<std::pair<std::string, uint32_t>> AllScores(uint16_t port) {
  std::vector<std::pair<std::string, uint32_t>> rows;
  for (int offset = 0;; offset += 500) {
    const THttpResult r = Fetch(port, "/api/scores?limit=500&offset=" + std::to_string(offset));
    if (!r.Ok) {
      ADD_FAILURE() << "cannot read the table: " << r.Error << " " << r.Body;
      return rows;
    }
    size_t at = 0, found = 0;
    while ((at = r.Body.find("\"name\":\"", at)) != std::string::npos) {
      at += 8;
      const size_t end = r.Body.find('"', at);
      const std::string name = r.Body.substr(at, end - at);
      const size_t s = r.Body.find("\"score\":", end) + 8;
      rows.emplace_back(name, static_cast<uint32_t>(std::strtoul(r.Body.c_str() + s, nullptr, 10)));
      ++found;
    }
    if (found < 500) return rows;
  }
}

}  // namespace gwtest
