// Decoding and judging an upload.
#include "server/UploadCheck.h"

#include <algorithm>

#include "scores/UploadCodec.h"

namespace {

bool AllTyped(std::string_view s, size_t maxLength) {
  return s.size() <= maxLength && std::all_of(s.begin(), s.end(), IsTypedCharacter);
}

// A plain decimal without sign or leading zeros that fits 32 bits.
bool ParseScore(std::string_view s, uint32_t& out) {
  // At most 10 digits keeps v far from uint64 overflow. "4294967296" passes this length test but
  // fails the bound below, and "007" fails here while "0" passes.
  if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool LooksLikeSecret(std::string_view s) {
  // Lowercase hex only: 32 digits that include an uppercase letter are refused.
  return s.size() == SecretLength && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

TUpload CheckUpload(std::string_view inf) {
  TUpload u;
  // Keeps only the first field fault, so the reply names the earliest failing field while later
  // fields are still read.
  auto fault = [&](EUploadFault f) {
    if (u.Fault == EUploadFault::None) u.Fault = f;
  };
  // Faults up to the layout return at once because no fields can be read yet; after that, every
  // field is checked so that Token is still filled.
  if (inf.size() > MaxUploadText) {
    u.Fault = EUploadFault::TooLong;
    return u;
  }
  if (inf.find_first_not_of(UploadAlphabet) != std::string_view::npos) {
    u.Fault = EUploadFault::BadAlphabet;
    return u;
  }
  const std::optional<std::string> message = DecodeUpload(inf);
  if (!message) {
    u.Fault = EUploadFault::BadLength;
    return u;
  }
  if (message->size() % 5 != 0) {
    u.Fault = EUploadFault::NotPadded;
    return u;
  }
  const std::optional<TUploadFields> f = SplitUploadMessage(*message);
  if (!f) {
    u.Fault = EUploadFault::BadLayout;
    return u;
  }
  // Token is set here whatever the later fields hold; their faults set only Fault.
  if (LooksLikeSecret(f->P))
    u.Token = f->P;
  else
    fault(EUploadFault::BadToken);
  if (f->Type != "0") fault(EUploadFault::BadType);
  if (AllTyped(f->Name, MaxUploadName))
    u.Name = f->Name;
  else
    fault(EUploadFault::BadName);
  if (!ParseScore(f->Score, u.Score)) fault(EUploadFault::BadScore);
  if (f->Key != std::string(1, UploadKey)) fault(EUploadFault::BadKey);
  if (AllTyped(f->Add, MaxUploadExtraText))
    u.Tag = f->Add;
  else
    fault(EUploadFault::BadTag);
  // An empty Z passes, as does "0000"; "00000" and "01" fail.
  if (f->Z.size() > 4 || f->Z.find_first_not_of('0') != std::string::npos)
    fault(EUploadFault::BadPadding);
  return u;
}

const char* FaultReason(EUploadFault fault) {
  switch (fault) {
    case EUploadFault::None:
      return "accepted";
    case EUploadFault::TooLong:
      return "the upload is too long";
    case EUploadFault::BadAlphabet:
      return "the upload holds a character outside its alphabet";
    case EUploadFault::BadLength:
      return "the upload has a length no message gives";
    case EUploadFault::NotPadded:
      return "the message is not padded to a multiple of 5";
    case EUploadFault::BadLayout:
      return "the message's fields are missing or out of order";
    case EUploadFault::BadType:
      return "the type must be 0";
    case EUploadFault::BadName:
      return "the name must be 0 to 12 letters or digits";
    case EUploadFault::BadScore:
      return "the score must be a whole number from 0 to 4294967295";
    case EUploadFault::BadKey:
      return "the key is not this game's";
    case EUploadFault::BadToken:
      return "unknown token";
    case EUploadFault::BadTag:
      return "the extra text must be 0 to 10 letters or digits";
    case EUploadFault::BadPadding:
      return "z= must be followed only by the zeros that pad the message";
  }
  // Reached only for a value outside the enumerators above, such as one cast from an integer.
  return "refused";
}
