// Reader of the art source files: sections of key/value lines, with errors naming file and line.
#include "ArtData.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
// Strips spaces, tabs and carriage returns, so files with CRLF endings read the same. A blank
// string gives "".
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}
}  // namespace

bool TArtSection::Has(const std::string& key) const {
  return std::any_of(Entries.begin(), Entries.end(), [&](auto& e) { return e.first == key; });
}

const std::string& TArtSection::Get(const std::string& key) const {
  // When a key repeats, the first value wins here. All returns every value.
  for (auto& e : Entries)
    if (e.first == key) return e.second;
  // The error names the file and section so the source line can be found.
  throw std::runtime_error(File + ": [" + Kind + " " + Name + "] lacks '" + key + "'");
}

std::string TArtSection::Get(const std::string& key, const std::string& fallback) const {
  return Has(key) ? Get(key) : fallback;
}

double TArtSection::Num(const std::string& key) const {
  const std::string& v = Get(key);
  try {
    size_t used = 0;
    // stod skips leading whitespace. Only whitespace may follow the number, so "3.5 " is accepted
    // and "12px" is rejected.
    double d = std::stod(v, &used);
    if (Trim(v.substr(used)).empty()) return d;
  } catch (const std::exception&) {
  }
  // Parse failures from stod, whether invalid or out of range, end here with a message naming the
  // key and its value.
  throw std::runtime_error(File + ": [" + Kind + " " + Name + "] '" + key + "' is not a number: " + v);
}

double TArtSection::Num(const std::string& key, double fallback) const { return Has(key) ? Num(key) : fallback; }

TRgb TArtSection::Rgb(const std::string& key) const { return ParseRgb(Get(key)); }

TRgb TArtSection::Rgb(const std::string& key, const TRgb& fallback) const {
  return Has(key) ? Rgb(key) : fallback;
}

std::vector<std::string> TArtSection::All(const std::string& key) const {
  std::vector<std::string> out;
  for (auto& e : Entries)
    if (e.first == key) out.push_back(e.second);
  return out;
}

std::vector<double> TArtSection::Nums(const std::string& key) const {
  std::vector<double> out;
  // An absent key gives an empty list rather than an error.
  if (!Has(key)) return out;
  std::istringstream in(Get(key));
  double d;
  while (in >> d) out.push_back(d);
  return out;
}

void TArtData::LoadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  // A 1-based line number, used in error messages.
  int n = 0;
  TArtSection* cur = nullptr;
  while (std::getline(in, line)) {
    ++n;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      if (t.back() != ']') throw std::runtime_error(path + ":" + std::to_string(n) + ": unclosed section");
      // The first word is the kind and the trimmed rest is the name: "[fish 3]" gives kind "fish"
      // and name "3". An empty name is allowed.
      std::istringstream hs(t.substr(1, t.size() - 2));
      TArtSection s;
      hs >> s.Kind;
      std::getline(hs, s.Name);
      s.Name = Trim(s.Name);
      s.File = path;
      FSections.push_back(s);
      // cur is reset after every push_back, so a reallocation of FSections never leaves it
      // dangling. Entries only ever go to the newest section.
      cur = &FSections.back();
      continue;
    }
    // The split is at the first '=', so values may themselves contain '='. A key line before any
    // section header is an error.
    size_t eq = t.find('=');
    if (eq == std::string::npos || !cur)
      throw std::runtime_error(path + ":" + std::to_string(n) + ": expected 'key = value' inside a section");
    cur->Entries.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
  }
}

TArtData TArtData::LoadFolder(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // Only names longer than four characters qualify, so a file named just ".art" is skipped.
      if (n.size() > 4 && n.substr(n.size() - 4) == ".art") files.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  // A missing folder and a folder without .art files give the same error.
  if (files.empty()) throw std::runtime_error("no .art files in " + dir);
  // Sorting fixes the load order, which readdir does not guarantee.
  std::sort(files.begin(), files.end());
  TArtData data;
  for (auto& f : files) data.LoadFile(f);
  return data;
}

const TArtSection& TArtData::Find(const std::string& kind, const std::string& name) const {
  // The first match in load order wins. A later section with the same kind and name is never
  // returned.
  for (auto& s : FSections)
    if (s.Kind == kind && s.Name == name) return s;
  throw std::runtime_error("art sources lack [" + kind + " " + name + "]");
}

std::vector<const TArtSection*> TArtData::OfKind(const std::string& kind) const {
  std::vector<const TArtSection*> out;
  for (auto& s : FSections)
    if (s.Kind == kind) out.push_back(&s);
  return out;
}
