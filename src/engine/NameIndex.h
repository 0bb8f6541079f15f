// The 256-bucket, case-insensitive name index shared by the picture and wave collections.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

// Bucket of a name: on its lower-cased form s of length L, (L*16 + s[L-2] + s[0]) mod 256 when
// L > 1, else (L*16) mod 256. Each bucket is a chain searched from the most recently named item.
template <class TItem>
class TNameIndex {
 public:
  // Names are single-byte Western (Windows-1252) text: the accented capitals fold too.
  static unsigned char LowerByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
      case 0x8A: return 0x9A;  // S caron
      case 0x8C: return 0x9C;  // OE
      case 0x8E: return 0x9E;  // Z caron
      case 0x9F: return 0xFF;  // Y diaeresis
      default: return c;
    }
  }
  static std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
    return r;
  }
  static int Bucket(const std::string& name) {
    std::string s = Lower(name);
    size_t l = s.size();
    if (l > 1)
      return static_cast<int>((l * 16 + static_cast<unsigned char>(s[l - 2]) +
                               static_cast<unsigned char>(s[0])) % 256);
    return static_cast<int>((l * 16) % 256);
  }
  void Unlink(TItem* item) {
    auto at = FBucketOf.find(item);
    if (at == FBucketOf.end()) return;
    auto& chain = FBuckets[at->second];
    chain.erase(std::find(chain.begin(), chain.end(), item));
    FBucketOf.erase(at);
  }
  // Moves the item to the head of the bucket of its new name. A chain's head is its back, and each
  // item's bucket is remembered, so linking the items of an archive costs no more than their number
  // even when a crafted archive puts them all in one bucket.
  void Link(TItem* item, const std::string& name) {
    Unlink(item);
    int bucket = Bucket(name);
    FBuckets[bucket].push_back(item);
    FBucketOf[item] = bucket;
  }
  template <class GetName>
  TItem* Find(const std::string& name, GetName getName) const {
    std::string want = Lower(name);
    const auto& chain = FBuckets[Bucket(name)];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      if (Lower(getName(**it)) == want) return *it;
    return nullptr;
  }
  void Clear() {
    for (auto& chain : FBuckets) chain.clear();
    FBucketOf.clear();
  }

 private:
  std::array<std::vector<TItem*>, 256> FBuckets;
  std::unordered_map<const TItem*, int> FBucketOf;
};
