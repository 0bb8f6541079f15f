// xmgen: writes an Extended Module (FastTracker 2 .xm) from a text score, synthesising its samples.
//
// Usage: xmgen SCORE.txt OUT.xm
//
// A score has these blocks (a line starting with a block keyword opens a new block; '#' comments):
//
//   title Menu theme        module name, at most 20 characters
//   speed 6                 ticks per row
//   bpm 90                  tempo (a row lasts speed * 2.5 / bpm seconds)
//   channels 8              even, 2..32
//   restart 1               order position the song loops back to
//
//   instrument pad          an instrument; the lines below describe its sample and envelope
//     wave saw              looped tone: sine | triangle | square | saw | pulse
//     harmonics 1 .5 .3     looped tone from partial amplitudes instead of a named wave
//     soften 6              roll off partials above this number (gentle low-pass)
//     detune 60             chorus: two more oscillators (N+1)/N and (N-1)/N, loop of N cycles
//     top C6                highest note played: partials that would alias there are left out
//     oneshot 0.4           instead of a looped tone, a decaying sound of this many seconds made of:
//       partial 1 0 0.3       ratio to the played pitch, level dB, decay time (s)
//       sweep 150 45 0 .2 .04 from Hz, to Hz, level dB, decay (s), sweep time (s) (fixed pitch)
//       noise -6 .05 8000 200 level dB, decay (s), low-pass Hz, high-pass Hz (0 = none)
//     volume 40             default note volume 0..64
//     pan 128               0 left .. 255 right
//     env 0:0 4:64 20:48    volume envelope, tick:level points (level 0..64)
//     sustain 2             envelope point held until key-off
//     fadeout 2048          volume fade per tick after key-off (0..4095)
//     vibrato 0 0 4 20      automatic vibrato: type, sweep, depth, rate
//     note C4               the note a bare instrument-name token plays (drums)
//
//   phrase bassA            a run of rows: tokens separated by blanks, over any number of lines
//     C2-4 . G1-2@40 ^ kick-2 E4:lead-8
//       NOTE[:INSTRUMENT]   a note (C4 = middle C; '#' sharp, 'b' flat) with an optional instrument
//       INSTRUMENT          that instrument's own note (drums)
//       .                   nothing happens     ^  key-off (the note is released)
//       -ROWS               how many rows the token lasts (default 1)
//       @VOLUME             note volume 0..64
//
//   pattern A 64            a pattern of 64 rows; each line: CHANNEL INSTRUMENT PHRASE...
//     1 bass bassA bassB+5  phrases follow one another; +N / -N transposes, *N repeats
//
//   order I A A B           the song: patterns in play order
//
// Output is deterministic: the same score gives the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double KPi = 3.14159265358979323846;
constexpr int KCycle = 128;                      // samples in one cycle of C4 in a looped tone
constexpr double KC4 = 261.6255653005986;        // Hz
constexpr double KRate = KCycle * KC4;           // sample rate at which C4 sounds right
constexpr int KKeyOff = 97;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

double ToNumber(const std::string& s, const std::string& where) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end) Fail(where, "not a number '" + s + "'");
  return v;
}

// MIDI number of a note name like "C4", "F#3", "Bb1"; -1 when it is not a note.
int MidiNote(const std::string& s) {
  static const int semis[] = {9, 11, 0, 2, 4, 5, 7};
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return -1;
  int semi = semis[s[0] - 'A'];
  size_t i = 1;
  if (s[i] == '#') { ++semi; ++i; }
  else if (s[i] == 'b') { --semi; ++i; }
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return -1;
  return (s[i] - '0' + 1) * 12 + semi;
}

struct TOneShotPart {
  enum { Partial, Sweep, Noise } Kind;
  double A = 0, B = 0, LevelDb = 0, Decay = 1, C = 0;
};

struct TInstrument {
  std::string Name;
  bool OneShot = false;
  double Length = 0.5;
  std::vector<TOneShotPart> Parts;
  std::string Wave = "sine";
  std::vector<double> Harmonics;
  double Soften = 0;
  int Detune = 0;
  int TopMidi = 84;  // C6
  int Volume = 48;
  int Pan = 128;
  std::vector<std::pair<int, int>> Env;
  int Sustain = -1;
  int Fadeout = 2048;
  int VibType = 0, VibSweep = 0, VibDepth = 0, VibRate = 0;
  int NoteMidi = 60;
  std::vector<int16_t> Sample;
};

struct TCell {
  uint8_t Note = 0, Instrument = 0, Volume = 0;
};

struct TPattern {
  std::string Name;
  int Rows = 64;
  std::vector<std::vector<TCell>> Cells;  // [row][channel]
};

struct TSong {
  std::string Title = "Untitled";
  int Speed = 6, Bpm = 125, Channels = 8, Restart = 0;
  std::vector<TInstrument> Instruments;
  std::map<std::string, std::vector<std::string>> Phrases;
  std::vector<TPattern> Patterns;
  std::vector<std::string> Order;
  // Pattern lines are resolved after everything is read (phrases may come later).
  struct TTrackLine { size_t Pattern; int Channel; std::string Instrument; std::vector<std::string> Refs; std::string Where; };
  std::vector<TTrackLine> Tracks;
};

int FindInstrument(const TSong& song, const std::string& name) {
  for (size_t i = 0; i < song.Instruments.size(); ++i)
    if (song.Instruments[i].Name == name) return static_cast<int>(i);
  return -1;
}

// --- reading the score ---------------------------------------------------------------------------

void ParseInstrumentLine(TInstrument& ins, const std::string& key, const std::vector<std::string>& a,
                         const std::string& where) {
  auto num = [&](size_t i) {
    if (i >= a.size()) Fail(where, "'" + key + "' needs more values");
    return ToNumber(a[i], where);
  };
  auto addPart = [&](const TOneShotPart& p) {
    if (!(p.Decay > 0) || p.A < 0 || p.B < 0 || p.C < 0) Fail(where, "decay times must be positive, frequencies not negative");
    ins.Parts.push_back(p);
  };
  if (key == "wave") {
    ins.Wave = a.empty() ? "" : a[0];
    if (ins.Wave != "sine" && ins.Wave != "triangle" && ins.Wave != "square" && ins.Wave != "saw" &&
        ins.Wave != "pulse")
      Fail(where, "unknown wave '" + ins.Wave + "'");
  } else if (key == "harmonics") {
    ins.Harmonics.clear();
    for (size_t i = 0; i < a.size(); ++i) ins.Harmonics.push_back(num(i));
  } else if (key == "soften") {
    ins.Soften = num(0);
  } else if (key == "detune") {
    ins.Detune = static_cast<int>(num(0));
    if (ins.Detune < 2 || ins.Detune > 400) Fail(where, "detune must be 2..400");
  } else if (key == "top") {
    ins.TopMidi = MidiNote(a.empty() ? "" : a[0]);
    if (ins.TopMidi < 0) Fail(where, "bad note");
  } else if (key == "note") {
    ins.NoteMidi = MidiNote(a.empty() ? "" : a[0]);
    if (ins.NoteMidi < 12 || ins.NoteMidi > 107) Fail(where, "bad note");
  } else if (key == "oneshot") {
    ins.OneShot = true;
    ins.Length = num(0);
    if (ins.Length <= 0 || ins.Length > 4) Fail(where, "oneshot length must be 0..4 s");
  } else if (key == "partial") {
    addPart({TOneShotPart::Partial, num(0), 0, num(1), num(2), 0});
  } else if (key == "sweep") {
    addPart({TOneShotPart::Sweep, num(0), num(1), num(2), num(3), num(4)});
  } else if (key == "noise") {
    addPart({TOneShotPart::Noise, num(2), num(3), num(0), num(1), 0});
  } else if (key == "volume") {
    ins.Volume = static_cast<int>(num(0));
    if (ins.Volume < 0 || ins.Volume > 64) Fail(where, "volume must be 0..64");
  } else if (key == "pan") {
    ins.Pan = static_cast<int>(num(0));
    if (ins.Pan < 0 || ins.Pan > 255) Fail(where, "pan must be 0..255");
  } else if (key == "env") {
    ins.Env.clear();
    for (const std::string& p : a) {
      auto colon = p.find(':');
      if (colon == std::string::npos) Fail(where, "envelope point needs tick:level");
      int x = static_cast<int>(ToNumber(p.substr(0, colon), where));
      int y = static_cast<int>(ToNumber(p.substr(colon + 1), where));
      if (y < 0 || y > 64 || (!ins.Env.empty() && x <= ins.Env.back().first))
        Fail(where, "envelope levels are 0..64 and ticks must rise");
      ins.Env.emplace_back(x, y);
    }
    if (ins.Env.empty() || ins.Env.size() > 12 || ins.Env[0].first != 0)
      Fail(where, "an envelope has 1..12 points starting at tick 0");
  } else if (key == "sustain") {
    ins.Sustain = static_cast<int>(num(0));
  } else if (key == "fadeout") {
    ins.Fadeout = static_cast<int>(num(0));
    if (ins.Fadeout < 0 || ins.Fadeout > 4095) Fail(where, "fadeout must be 0..4095");
  } else if (key == "vibrato") {
    ins.VibType = static_cast<int>(num(0));
    ins.VibSweep = static_cast<int>(num(1));
    ins.VibDepth = static_cast<int>(num(2));
    ins.VibRate = static_cast<int>(num(3));
  } else {
    Fail(where, "unknown instrument keyword '" + key + "'");
  }
}

TSong ParseScore(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot open");
  TSong song;
  enum { None, Instrument, Phrase, Pattern } block = None;
  std::string phrase;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string where = path + ":" + std::to_string(lineNo);
    if (auto hash = line.find('#'); hash != std::string::npos) {
      // '#' after a note letter is a sharp, not a comment.
      size_t h = hash;
      while (h != std::string::npos && h > 0 && line[h - 1] >= 'A' && line[h - 1] <= 'G') h = line.find('#', h + 1);
      if (h != std::string::npos) line.erase(h);
    }
    std::istringstream ss(line);
    std::vector<std::string> w;
    for (std::string t; ss >> t;) w.push_back(t);
    if (w.empty()) continue;
    const std::string& key = w[0];
    std::vector<std::string> args(w.begin() + 1, w.end());
    auto one = [&] {
      if (args.size() != 1) Fail(where, "'" + key + "' takes one value");
      return static_cast<int>(ToNumber(args[0], where));
    };
    if (key == "title") {
      song.Title = line.substr(line.find("title") + 6);
      while (!song.Title.empty() && song.Title.back() == ' ') song.Title.pop_back();
      if (song.Title.size() > 20) Fail(where, "a title has at most 20 characters");
      block = None;
    } else if (key == "speed") {
      song.Speed = one();
      if (song.Speed < 1 || song.Speed > 31) Fail(where, "speed must be 1..31");
      block = None;
    } else if (key == "bpm") {
      song.Bpm = one();
      if (song.Bpm < 32 || song.Bpm > 255) Fail(where, "bpm must be 32..255");
      block = None;
    } else if (key == "channels") {
      song.Channels = one();
      if (song.Channels < 2 || song.Channels > 32 || song.Channels % 2) Fail(where, "channels: even, 2..32");
      block = None;
    } else if (key == "restart") {
      song.Restart = one();
      block = None;
    } else if (key == "instrument") {
      if (args.size() != 1 || FindInstrument(song, args[0]) >= 0) Fail(where, "instrument needs a new name");
      if (MidiNote(args[0]) >= 0 || args[0] == "." || args[0] == "^") Fail(where, "instrument name looks like a note");
      song.Instruments.emplace_back();
      song.Instruments.back().Name = args[0];
      block = Instrument;
    } else if (key == "phrase") {
      if (args.empty() || song.Phrases.count(args[0])) Fail(where, "phrase needs a new name");
      if (args[0].find_first_of("+-*") != std::string::npos) Fail(where, "phrase names cannot hold + - *");
      phrase = args[0];
      song.Phrases[phrase].assign(args.begin() + 1, args.end());
      block = Phrase;
    } else if (key == "pattern") {
      if (args.size() != 2) Fail(where, "pattern NAME ROWS");
      for (const TPattern& p : song.Patterns)
        if (p.Name == args[0]) Fail(where, "pattern '" + args[0] + "' already exists");
      TPattern p;
      p.Name = args[0];
      p.Rows = static_cast<int>(ToNumber(args[1], where));
      if (p.Rows < 1 || p.Rows > 256) Fail(where, "rows must be 1..256");
      song.Patterns.push_back(p);
      block = Pattern;
    } else if (key == "order") {
      song.Order.insert(song.Order.end(), args.begin(), args.end());
      block = None;
    } else if (block == Instrument) {
      ParseInstrumentLine(song.Instruments.back(), key, args, where);
    } else if (block == Phrase) {
      auto& p = song.Phrases[phrase];
      p.insert(p.end(), w.begin(), w.end());
    } else if (block == Pattern) {
      if (w.size() < 3) Fail(where, "track line: CHANNEL INSTRUMENT PHRASE...");
      int ch = static_cast<int>(ToNumber(w[0], where));
      song.Tracks.push_back({song.Patterns.size() - 1, ch, w[1], std::vector<std::string>(w.begin() + 2, w.end()), where});
    } else {
      Fail(where, "unknown keyword '" + key + "'");
    }
  }
  if (song.Instruments.empty() || song.Patterns.empty() || song.Order.empty())
    Fail(path, "a score needs instruments, patterns and an order");
  if (song.Instruments.size() > 128) Fail(path, "at most 128 instruments");
  if (song.Order.size() > 256) Fail(path, "at most 256 order entries");
  if (song.Restart < 0 || song.Restart >= static_cast<int>(song.Order.size())) Fail(path, "restart outside the order");
  return song;
}

// Writes one track line's phrases into its pattern.
void PlaceTrack(TSong& song, const TSong::TTrackLine& t) {
  TPattern& pat = song.Patterns[t.Pattern];
  if (t.Channel < 1 || t.Channel > song.Channels) Fail(t.Where, "channel out of range");
  int defaultIns = t.Instrument == "-" ? -1 : FindInstrument(song, t.Instrument);
  if (t.Instrument != "-" && defaultIns < 0) Fail(t.Where, "unknown instrument '" + t.Instrument + "'");
  if (pat.Cells.empty()) pat.Cells.assign(pat.Rows, std::vector<TCell>(song.Channels));
  int row = 0;
  for (const std::string& ref : t.Refs) {
    std::string name = ref;
    int transpose = 0, repeat = 1;
    if (auto star = name.find('*'); star != std::string::npos) {
      repeat = static_cast<int>(ToNumber(name.substr(star + 1), t.Where));
      if (repeat < 1 || repeat > 256) Fail(t.Where, "repeat count must be 1..256");
      name.erase(star);
    }
    if (auto sign = name.find_first_of("+-"); sign != std::string::npos) {
      transpose = static_cast<int>(ToNumber(name.substr(sign), t.Where));
      name.erase(sign);
    }
    auto it = song.Phrases.find(name);
    if (it == song.Phrases.end()) Fail(t.Where, "unknown phrase '" + name + "'");
    for (int r = 0; r < repeat; ++r) {
      for (const std::string& tok : it->second) {
        std::string head = tok, where = t.Where + " (phrase " + name + ", '" + tok + "')";
        int rows = 1, volume = -1;
        if (auto at = head.find('@'); at != std::string::npos) {
          volume = static_cast<int>(ToNumber(head.substr(at + 1), where));
          if (volume < 0 || volume > 64) Fail(where, "volume must be 0..64");
          head.erase(at);
        }
        if (auto dash = head.find('-'); dash != std::string::npos) {
          rows = static_cast<int>(ToNumber(head.substr(dash + 1), where));
          if (rows < 1) Fail(where, "rows must be positive");
          head.erase(dash);
        }
        if (row + rows > pat.Rows) Fail(where, "track longer than pattern '" + pat.Name + "'");
        TCell& c = pat.Cells[row][t.Channel - 1];
        if (head == "^") {
          c.Note = KKeyOff;
        } else if (head != ".") {
          std::string noteName = head, insName;
          if (auto colon = head.find(':'); colon != std::string::npos) {
            noteName = head.substr(0, colon);
            insName = head.substr(colon + 1);
          }
          int midi = MidiNote(noteName), ins = defaultIns;
          if (midi < 0) {  // a bare instrument name plays that instrument's own note
            ins = FindInstrument(song, head);
            if (ins < 0) Fail(where, "neither a note nor an instrument");
            midi = song.Instruments[ins].NoteMidi;
          } else {
            midi += transpose;
            if (!insName.empty()) ins = FindInstrument(song, insName);
            if (ins < 0) Fail(where, "no instrument for this note");
          }
          int xmNote = midi - 11;  // C0 (MIDI 12) is the first XM note
          if (xmNote < 1 || xmNote > 96) Fail(where, "note out of range");
          c.Note = static_cast<uint8_t>(xmNote);
          c.Instrument = static_cast<uint8_t>(ins + 1);
        }
        if (volume >= 0) c.Volume = static_cast<uint8_t>(0x10 + volume);
        row += rows;
      }
    }
  }
}

// --- synthesis -----------------------------------------------------------------------------------

struct TNoise {
  uint32_t State = 0x9E3779B9u;
  double Next() {
    State = State * 1664525u + 1013904223u;
    return (State >> 8) / 8388608.0 - 1.0;
  }
};

double Partial(const TInstrument& ins, int k) {
  double a = 0;
  if (!ins.Harmonics.empty()) {
    a = k <= static_cast<int>(ins.Harmonics.size()) ? ins.Harmonics[k - 1] : 0;
  } else if (ins.Wave == "sine") {
    a = k == 1 ? 1 : 0;
  } else if (ins.Wave == "saw") {
    a = 1.0 / k;
  } else if (ins.Wave == "square") {
    a = k % 2 ? 1.0 / k : 0;
  } else if (ins.Wave == "triangle") {
    a = k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) / (double(k) * k) : 0;
  } else if (ins.Wave == "pulse") {  // 25 % duty
    a = std::sin(KPi * k / 4) / k;
  }
  if (ins.Soften > 0) a /= 1 + (k / ins.Soften) * (k / ins.Soften);
  return a;
}

void Normalise(std::vector<double>& s, std::vector<int16_t>& out, double peakFraction) {
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  if (peak <= 0) throw std::runtime_error("silent instrument");
  double scale = peakFraction * 32767.0 / peak;
  out.resize(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<int16_t>(std::lrint(s[i] * scale));
}

// A looped tone: whole cycles of C4 so the loop joins without a seam.
void RenderTone(TInstrument& ins) {
  const int n = ins.Detune > 0 ? ins.Detune : 1;
  const size_t len = static_cast<size_t>(KCycle) * n;
  const double topHz = KC4 * std::pow(2.0, (ins.TopMidi - 60) / 12.0);
  std::vector<std::pair<int, double>> oscs = {{n, 0.0}};  // cycles per loop, phase offset
  if (ins.Detune > 0) {
    oscs.push_back({n + 1, 1.3});
    oscs.push_back({n - 1, 2.9});
  }
  std::vector<double> s(len, 0.0);
  for (auto [cycles, phase] : oscs) {
    double ratio = static_cast<double>(cycles) / n;
    for (int k = 1; k < KCycle / 2; ++k) {
      double a = Partial(ins, k);
      if (a == 0 || k * ratio * topHz > 18000) continue;
      double w = 2 * KPi * k * cycles / len;
      for (size_t i = 0; i < len; ++i) s[i] += a * std::sin(w * i + phase * k);
    }
  }
  Normalise(s, ins.Sample, 0.95);
}

// A decaying sound (plucks, bells, drums), pitched so that C4 plays it as written.
void RenderOneShot(TInstrument& ins) {
  const size_t len = static_cast<size_t>(ins.Length * KRate);
  std::vector<double> s(len, 0.0);
  TNoise noise;
  for (const TOneShotPart& p : ins.Parts) {
    double gain = std::pow(10.0, p.LevelDb / 20.0), ph = 0, lp = 0, hpIn = 0, hpOut = 0;
    for (size_t i = 0; i < len; ++i) {
      double t = i / KRate, env = gain * std::exp(-t / p.Decay), v = 0;
      switch (p.Kind) {
        case TOneShotPart::Partial:
          v = std::sin(2 * KPi * p.A * KC4 * t);
          break;
        case TOneShotPart::Sweep: {
          double f = p.B + (p.A - p.B) * std::exp(-t / std::max(p.C, 1e-4));
          v = std::sin(ph);
          ph = std::fmod(ph + 2 * KPi * f / KRate, 2 * KPi);
          break;
        }
        case TOneShotPart::Noise: {
          v = noise.Next();
          if (p.A > 0) v = lp += (1 - std::exp(-2 * KPi * p.A / KRate)) * (v - lp);
          if (p.B > 0) {
            double a = std::exp(-2 * KPi * p.B / KRate);
            hpOut = a * (hpOut + v - hpIn);
            hpIn = v;
            v = hpOut;
          }
          break;
        }
      }
      s[i] += v * env;
    }
  }
  // Ramps: 1 ms in, 10 ms out, so neither end clicks.
  const size_t in = static_cast<size_t>(KRate / 1000), out = static_cast<size_t>(KRate / 100);
  for (size_t i = 0; i < in && i < len; ++i) s[i] *= static_cast<double>(i) / in;
  for (size_t i = 0; i < out && i < len; ++i) s[len - 1 - i] *= static_cast<double>(i) / out;
  Normalise(s, ins.Sample, 0.95);
}

// --- writing the module --------------------------------------------------------------------------

class TWriter {
 public:
  std::vector<uint8_t> Bytes;
  void U8(int v) { Bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(int v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void Text(const std::string& s, size_t width, char fill = '\0') {
    for (size_t i = 0; i < width; ++i) U8(i < s.size() ? s[i] : fill);
  }
  void Zeros(size_t n) { Bytes.insert(Bytes.end(), n, 0); }
};

std::vector<uint8_t> WriteXm(const TSong& song) {
  TWriter w;
  w.Text("Extended Module: ", 17);
  w.Text(song.Title, 20, ' ');
  w.U8(0x1A);
  w.Text("xmgen", 20, ' ');
  w.U16(0x0104);
  w.U32(276);
  w.U16(static_cast<int>(song.Order.size()));
  w.U16(song.Restart);
  w.U16(song.Channels);
  w.U16(static_cast<int>(song.Patterns.size()));
  w.U16(static_cast<int>(song.Instruments.size()));
  w.U16(1);  // linear frequency table
  w.U16(song.Speed);
  w.U16(song.Bpm);
  for (size_t i = 0; i < 256; ++i) {
    int index = 0;
    if (i < song.Order.size()) {
      index = -1;
      for (size_t p = 0; p < song.Patterns.size(); ++p)
        if (song.Patterns[p].Name == song.Order[i]) index = static_cast<int>(p);
      if (index < 0) Fail("order", "unknown pattern '" + song.Order[i] + "'");
    }
    w.U8(index);
  }

  for (const TPattern& p : song.Patterns) {
    TWriter data;
    for (int r = 0; r < p.Rows; ++r)
      for (int c = 0; c < song.Channels; ++c) {
        TCell cell = p.Cells.empty() ? TCell{} : p.Cells[r][c];
        int mask = 0x80 | (cell.Note ? 1 : 0) | (cell.Instrument ? 2 : 0) | (cell.Volume ? 4 : 0);
        data.U8(mask);
        if (cell.Note) data.U8(cell.Note);
        if (cell.Instrument) data.U8(cell.Instrument);
        if (cell.Volume) data.U8(cell.Volume);
      }
    w.U32(9);
    w.U8(0);
    w.U16(p.Rows);
    w.U16(static_cast<int>(data.Bytes.size()));
    w.Bytes.insert(w.Bytes.end(), data.Bytes.begin(), data.Bytes.end());
  }

  // C4 must sound at KRate: 8363 Hz * 2^((relative note + finetune / 128) / 12).
  const double semis = 12 * std::log2(KRate / 8363.0);
  const int relNote = static_cast<int>(std::floor(semis));
  const int fineTune = static_cast<int>(std::lrint((semis - relNote) * 128));

  for (const TInstrument& ins : song.Instruments) {
    const size_t start = w.Bytes.size();
    w.U32(263);
    w.Text(ins.Name, 22);
    w.U8(0);
    w.U16(1);   // one sample
    w.U32(40);  // sample header size
    w.Zeros(96);  // every note plays sample 0
    std::vector<std::pair<int, int>> env = ins.Env;
    bool envOn = !env.empty() || !ins.OneShot;
    int sustain = ins.Sustain;
    if (env.empty()) {  // a looped tone without an envelope holds full level until released
      env = {{0, 64}};
      sustain = 0;
    }
    for (size_t i = 0; i < 12; ++i) {
      w.U16(i < env.size() ? env[i].first : 0);
      w.U16(i < env.size() ? env[i].second : 0);
    }
    w.Zeros(48);  // panning envelope (off)
    w.U8(static_cast<int>(env.size()));
    w.U8(0);
    if (sustain >= static_cast<int>(env.size())) Fail(ins.Name, "sustain point beyond the envelope");
    w.U8(std::max(sustain, 0));
    w.U8(0);
    w.U8(0);
    w.Zeros(3);
    w.U8((envOn ? 1 : 0) | (envOn && sustain >= 0 ? 2 : 0));
    w.U8(0);
    w.U8(ins.VibType);
    w.U8(ins.VibSweep);
    w.U8(ins.VibDepth);
    w.U8(ins.VibRate);
    w.U16(ins.Fadeout);
    w.Zeros(263 - (w.Bytes.size() - start));

    const uint32_t bytes = static_cast<uint32_t>(ins.Sample.size() * 2);
    w.U32(bytes);
    w.U32(0);
    w.U32(ins.OneShot ? 0 : bytes);
    w.U8(ins.Volume);
    w.U8(fineTune & 0xFF);
    w.U8((ins.OneShot ? 0 : 1) | 0x10);  // forward loop for tones; 16-bit
    w.U8(ins.Pan);
    w.U8(relNote & 0xFF);
    w.U8(0);
    w.Text(ins.Name, 22);
    int16_t previous = 0;
    for (int16_t s : ins.Sample) {
      w.U16(static_cast<uint16_t>(s - previous));  // delta coded
      previous = s;
    }
  }
  return w.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xmgen SCORE.txt OUT.xm\n");
    return 2;
  }
  try {
    TSong song = ParseScore(argv[1]);
    for (const auto& t : song.Tracks) PlaceTrack(song, t);
    for (TInstrument& ins : song.Instruments) {
      if (ins.OneShot && ins.Parts.empty()) Fail(ins.Name, "a oneshot needs partial, sweep or noise lines");
      try {
        ins.OneShot ? RenderOneShot(ins) : RenderTone(ins);
      } catch (const std::exception& e) {
        Fail("instrument " + ins.Name, e.what());
      }
    }
    std::vector<uint8_t> bytes = WriteXm(song);
    std::ofstream f(argv[2], std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) Fail(argv[2], "cannot write");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xmgen: %s\n", e.what());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
