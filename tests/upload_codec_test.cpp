// The upload codec both ends link: decoding is the exact inverse of encoding, splitting the exact
// inverse of building, and the server's check accepts every message the game can build.
#include <gtest/gtest.h>

#include <random>

#include "scores/UploadCodec.h"
#include "server/UploadCheck.h"

namespace {

TEST(UploadDecoding, UndoesTheEncodingForEveryLength) {
  std::mt19937 dice(12345);
  for (size_t n = 0; n <= 64; ++n) {
    for (int round = 0; round < 20; ++round) {
      std::string bytes(n, '\0');
      for (char& b : bytes) b = static_cast<char>(dice() & 0xFF);
      const std::string text = EncodeUpload(bytes);
      const std::optional<std::string> back = DecodeUpload(text);
      ASSERT_TRUE(back) << n << " bytes encode to " << text;
      EXPECT_EQ(*back, bytes);
    }
  }
  EXPECT_EQ(DecodeUpload("NFTGG3DF"), std::optional<std::string>("abcde"));
}

TEST(UploadDecoding, RefusesWhatNoEncodingGives) {
  const char* const refused[] = {
      "A",          // 5 bits: no byte fits
      "AAA",        // 15 bits: a byte and 7 bits that no message leaves over
      "NFTGG3D",    // one letter short
      "NFTGG3DFA",  // one letter long
      "9A",         // the two padding bits in front are set
      "NFTGG3DI",   // I is not in the alphabet
      "nftgg3df",   // nor are lower-case letters
      "NFTGG3D0",   // nor 0
      "NFTGG3D=",
  };
  for (const char* text : refused) EXPECT_FALSE(DecodeUpload(text)) << text;
  // Every letter count is either some message's length or refused: never a partial decode.
  for (size_t letters = 0; letters <= 40; ++letters) {
    const std::optional<std::string> d = DecodeUpload(std::string(letters, 'A'));
    if (d) {
      EXPECT_EQ(EncodeUpload(*d), std::string(letters, 'A'));
    }
  }
}

TEST(UploadMessage, SplitsExactlyWhatTheBuilderWrites) {
  const std::string m = BuildUploadMessage("NEMO12345678", 4294967295u, UploadKey, "tok", "HELLO");
  const std::optional<TUploadFields> f = SplitUploadMessage(m);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Type, "0");
  EXPECT_EQ(f->Name, "NEMO12345678");
  EXPECT_EQ(f->Score, "4294967295");
  EXPECT_EQ(f->Key, "G");
  EXPECT_EQ(f->P, "tok");
  EXPECT_EQ(f->Add, "HELLO");
  EXPECT_EQ(f->Z, "0000");
  for (const char* bad :
       {"", "type=0", "type=0|name=|score=|key=|p=|add=", "type=0|name=|score=|key=|p=|add=|z=|",
        "name=|type=0|score=|key=|p=|add=|z=", "type=0|name=|score=|key=|p=|add=|extra=|z=",
        "type=0|name=|score=|key=|p=|add=|Z="})
    EXPECT_FALSE(SplitUploadMessage(bad)) << bad;
}

TEST(UploadCheck, TakesEveryMessageTheGameCanBuild) {
  const std::string token(SecretLength, 'a');
  const struct {
    const char* Name;
    uint32_t Score;
    const char* Tag;
  } sends[] = {{"", 0, ""}, {"NEMO12345678", 4294967295u, "ABCDEFGHIJ"}, {"a1", 10, "z9"}};
  for (const auto& s : sends) {
    const std::string inf =
        EncodeUpload(BuildUploadMessage(s.Name, s.Score, UploadKey, token, s.Tag));
    EXPECT_LE(inf.size(), MaxUploadText);
    const TUpload u = CheckUpload(inf);
    EXPECT_EQ(u.Fault, EUploadFault::None) << FaultReason(u.Fault);
    EXPECT_EQ(u.Token, token);
    EXPECT_EQ(u.Name, s.Name);
    EXPECT_EQ(u.Score, s.Score);
    EXPECT_EQ(u.Tag, s.Tag);
  }
  // A token is found even when another field is at fault, so that the upload spends it.
  const TUpload bad = CheckUpload(EncodeUpload(BuildUploadMessage("a b", 1, UploadKey, token, "")));
  EXPECT_EQ(bad.Fault, EUploadFault::BadName);
  EXPECT_EQ(bad.Token, token);
}

}  // namespace
