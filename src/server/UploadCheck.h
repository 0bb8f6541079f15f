// The server's judgement of an upload: the inf= text decoded and every field held to what the
// game can send. A plain function of the text, so that tests and fuzzers can drive it directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Session cookies and tokens are 128 random bits written as 32 lowercase hex digits.
constexpr size_t SecretLength = 32;
bool LooksLikeSecret(std::string_view s);

// The longest inf= text taken at all: far above the longest message the game can build.
constexpr size_t MaxUploadText = 256;

enum class EUploadFault {
  None,
  TooLong,      // more letters than any message needs
  BadAlphabet,  // a character outside the upload alphabet
  BadLength,    // a number of letters (or padding bits) the encoder never gives
  NotPadded,    // the message is not a multiple of 5 characters
  BadLayout,    // fields missing, renamed or out of order
  BadType,      // type is not 0
  BadName,      // not 0..12 letters and digits
  BadScore,     // not a plain decimal from 0 to 4294967295
  BadKey,       // not the game's key character
  BadToken,     // p cannot be a token this server issued
  BadTag,       // add is not 0..10 letters and digits
  BadPadding,   // z= is followed by something other than the 0..4 zeros that pad it
};

// An upload as the server reads it. Token is set whenever the message is whole enough to show a
// token, even if another field is at fault: a token is spent by the first upload that carries it.
struct TUpload {
  EUploadFault Fault = EUploadFault::None;
  std::string Token;
  std::string Name;
  uint32_t Score = 0;
  std::string Tag;
};

TUpload CheckUpload(std::string_view inf);

// A short English reason for a refusal, for the reply body.
const char* FaultReason(EUploadFault fault);
