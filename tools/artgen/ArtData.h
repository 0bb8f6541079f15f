// Reader of the art source files in assets/art: "[kind name]" sections of "key = value" lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Art.h"

// One section; keys may repeat (All returns every value in order).
class TArtSection {
 public:
  std::string Kind, Name, File;
  std::vector<std::pair<std::string, std::string>> Entries;

  bool Has(const std::string& key) const;
  const std::string& Get(const std::string& key) const;  // raises when absent
  std::string Get(const std::string& key, const std::string& fallback) const;
  double Num(const std::string& key) const;
  double Num(const std::string& key, double fallback) const;
  int Int(const std::string& key) const { return static_cast<int>(Num(key)); }
  TRgb Rgb(const std::string& key) const;
  TRgb Rgb(const std::string& key, const TRgb& fallback) const;
  std::vector<std::string> All(const std::string& key) const;
  std::vector<double> Nums(const std::string& key) const;  // space-separated numbers
};

class TArtData {
 public:
  // Reads every file of the folder with the extension ".art", in name order.
  static TArtData LoadFolder(const std::string& dir);
  void LoadFile(const std::string& path);

  const TArtSection& Find(const std::string& kind, const std::string& name) const;
  std::vector<const TArtSection*> OfKind(const std::string& kind) const;

 private:
  std::vector<TArtSection> FSections;
};
