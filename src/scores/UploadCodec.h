// The upload message the game sends and the score server reads: its alphabet, its fields in order
// and the encoding that carries it in a URL, each with its exact inverse. Pure code, no I/O: the
// game and the server link this one piece so that both ends always agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 32 letters that need no escaping in a URL: A..Y without I and O, then the digits 1..9.
constexpr std::string_view UploadAlphabet = "ABCDEFGHJKLMNPQRSTUVWXY123456789";

// The one-character value after "|key=". It names the message format, so it changes only if the
// format ever does; the server refuses any other.
constexpr char UploadKey = 'G';

// Groups the message's bits (most significant first, zero-padded in front to a multiple of 5)
// into letters of UploadAlphabet: 8 letters for every 5 bytes. "abcde" gives "NFTGG3DF".
std::string EncodeUpload(std::string_view bytes);

// The bytes whose EncodeUpload is exactly text; nothing when no byte string encodes to it (a
// character outside the alphabet, a length EncodeUpload never gives, or set padding bits).
std::optional<std::string> DecodeUpload(std::string_view text);

// The fifth "|"-terminated field of the version reply (the one starting with "OK" is the first);
// empty when the reply has fewer than five "|".
std::string ParseToken(std::string_view reply);

// "type=0|name=..|score=..|key=..|p=..|add=..|z=" padded with "0" to a multiple of 5 characters.
std::string BuildUploadMessage(std::string_view name, uint32_t plainScore, char key,
                               std::string_view p, std::string_view extraText);

// The values of a message as BuildUploadMessage lays it out; Z is the padding after "z=".
struct TUploadFields {
  std::string Type, Name, Score, Key, P, Add, Z;
};

// Splits a message into its seven fields, which must carry BuildUploadMessage's names in its
// order; nothing otherwise. The values themselves are not judged here.
std::optional<TUploadFields> SplitUploadMessage(std::string_view message);

// True for the characters the name entry and the options' text field let a player type.
constexpr bool IsTypedCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The longest name and extra text the game sends.
constexpr size_t MaxUploadName = 12;
constexpr size_t MaxUploadExtraText = 10;
