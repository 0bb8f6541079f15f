// sfxgen: synthesises the game's sound effects from small text descriptions into 16-bit mono WAVs.
//
// Usage: sfxgen OUTDIR FILE.sfx...   writes OUTDIR/<FILE>.wav for each description.
//
// A description is a list of layers mixed together, then normalised to a peak level:
//
//   rate 22050            output sample rate (22050 or 44100)
//   peak -4               peak level after normalising, dBFS (at most -1)
//   layer                 starts a new layer; the lines below set it up
//     wave saw            sine | triangle | square | saw | noise (band-limited, additive)
//     harmonics 1 .5 .2   instead of wave: amplitudes of the partials (additive organ)
//     start 0.02          onset, seconds
//     length 0.3          duration including the release, seconds
//     pitch 300 900       start and end frequency in Hz (exponential glide); one value = steady
//     fm 2 1.5 0.2        frequency modulation: ratio to the carrier, index at start, at end
//     vibrato 6 0.03      rate in Hz and depth as a fraction of the frequency
//     env 0.005 0.05 0.6 0.1   attack, decay, sustain level, release (seconds)
//     level -6            layer gain in dB
//     lowpass 3000 400    one-pole low-pass cutoff, gliding from the first to the second value
//     highpass 200        one-pole high-pass cutoff
//     formants 800 1150 2900   a vowel: the layer is passed through resonances at these frequencies
//     notes C5/0.1 E5/0.1 -/0.05 G5/0.3   a melody: each note gets the envelope; "-" is a rest
//
// Everything is deterministic (fixed noise seed, no clock), so a build makes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Waves.h"

namespace {

constexpr double KPi = 3.14159265358979323846;

struct TLayer {
  std::string Wave = "sine";
  std::vector<double> Harmonics;
  double Start = 0, Length = 0.2;
  double Pitch0 = 440, Pitch1 = 440;
  double FmRatio = 0, FmIndex0 = 0, FmIndex1 = 0;
  double VibRate = 0, VibDepth = 0;
  double Attack = 0.005, Decay = 0.05, Sustain = 0.7, Release = 0.05;
  double LevelDb = 0;
  double Lowpass0 = 0, Lowpass1 = 0, Highpass = 0;
  std::vector<double> Formants;
  std::vector<std::pair<double, double>> Notes;  // frequency (0 = rest), duration
};

struct TEffect {
  int Rate = 22050;
  double PeakDb = -3;
  std::vector<TLayer> Layers;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// "C4" = 261.63 Hz; sharps with '#', flats with 'b'.
double NoteFrequency(const std::string& name, const std::string& where) {
  static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') Fail(where, "bad note '" + name + "'");
  int semi = semis[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') { ++semi; ++i; }
  else if (i < name.size() && name[i] == 'b') { --semi; ++i; }
  if (i >= name.size()) Fail(where, "note without octave '" + name + "'");
  int octave = std::atoi(name.c_str() + i);
  int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

TEffect Parse(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot open");
  TEffect fx;
  TLayer* layer = nullptr;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::string where = path + ":" + std::to_string(lineNo);
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream ss(line);
    std::string key;
    if (!(ss >> key)) continue;
    std::vector<std::string> args;
    for (std::string a; ss >> a;) args.push_back(a);
    auto num = [&](size_t i) {
      if (i >= args.size()) Fail(where, "'" + key + "' needs more values");
      char* end = nullptr;
      double v = std::strtod(args[i].c_str(), &end);
      if (*end) Fail(where, "not a number '" + args[i] + "'");
      return v;
    };
    auto needLayer = [&] {
      if (!layer) Fail(where, "'" + key + "' outside a layer");
      return layer;
    };
    if (key == "rate") {
      fx.Rate = static_cast<int>(num(0));
      if (fx.Rate != 22050 && fx.Rate != 44100) Fail(where, "rate must be 22050 or 44100");
    } else if (key == "peak") {
      fx.PeakDb = num(0);
      if (fx.PeakDb > -1) Fail(where, "peak must be -1 dBFS or lower");
    } else if (key == "layer") {
      fx.Layers.emplace_back();
      layer = &fx.Layers.back();
    } else if (key == "wave") {
      needLayer()->Wave = args.empty() ? "" : args[0];
      static const char* known[] = {"sine", "triangle", "square", "saw", "noise"};
      bool ok = false;
      for (const char* k : known) ok = ok || layer->Wave == k;
      if (!ok) Fail(where, "unknown wave '" + layer->Wave + "'");
    } else if (key == "harmonics") {
      needLayer()->Harmonics.clear();
      for (size_t i = 0; i < args.size(); ++i) layer->Harmonics.push_back(num(i));
    } else if (key == "start") {
      needLayer()->Start = num(0);
      if (layer->Start < 0 || layer->Start > 10) Fail(where, "start must be 0..10 s");
    } else if (key == "length") {
      needLayer()->Length = num(0);
      if (layer->Length <= 0 || layer->Length > 10) Fail(where, "length must be above 0 and at most 10 s");
    } else if (key == "pitch") {
      needLayer()->Pitch0 = num(0);
      layer->Pitch1 = args.size() > 1 ? num(1) : layer->Pitch0;
      if (layer->Pitch0 <= 0 || layer->Pitch1 <= 0) Fail(where, "pitch must be positive");
    } else if (key == "fm") {
      needLayer()->FmRatio = num(0);
      layer->FmIndex0 = num(1);
      layer->FmIndex1 = args.size() > 2 ? num(2) : layer->FmIndex0;
    } else if (key == "vibrato") {
      needLayer()->VibRate = num(0);
      layer->VibDepth = num(1);
    } else if (key == "env") {
      needLayer()->Attack = num(0);
      layer->Decay = num(1);
      layer->Sustain = num(2);
      layer->Release = num(3);
      if (layer->Attack < 0 || layer->Decay < 0 || layer->Release < 0 || layer->Sustain < 0 || layer->Sustain > 1)
        Fail(where, "env times must not be negative and the sustain level is 0..1");
    } else if (key == "level") {
      needLayer()->LevelDb = num(0);
    } else if (key == "lowpass") {
      needLayer()->Lowpass0 = num(0);
      layer->Lowpass1 = args.size() > 1 ? num(1) : layer->Lowpass0;
      if (layer->Lowpass0 <= 0 || layer->Lowpass1 <= 0) Fail(where, "low-pass cutoffs must be positive");
    } else if (key == "highpass") {
      needLayer()->Highpass = num(0);
      if (layer->Highpass < 0) Fail(where, "high-pass cutoff must not be negative");
    } else if (key == "formants") {
      needLayer()->Formants.clear();
      for (size_t i = 0; i < args.size(); ++i) {
        layer->Formants.push_back(num(i));
        if (layer->Formants.back() <= 0 || layer->Formants.back() >= 11000) Fail(where, "formants are 0..11000 Hz");
      }
    } else if (key == "notes") {
      needLayer()->Notes.clear();
      for (const std::string& a : args) {
        auto slash = a.find('/');
        if (slash == std::string::npos) Fail(where, "note needs /duration: '" + a + "'");
        std::string n = a.substr(0, slash);
        double dur = std::strtod(a.c_str() + slash + 1, nullptr);
        if (!(dur > 0 && dur <= 10)) Fail(where, "bad duration in '" + a + "'");
        layer->Notes.emplace_back(n == "-" ? 0.0 : NoteFrequency(n, where), dur);
      }
    } else {
      Fail(where, "unknown keyword '" + key + "'");
    }
  }
  if (fx.Layers.empty()) Fail(path, "no layers");
  return fx;
}

// Deterministic white noise in [-1, 1).
struct TNoise {
  uint32_t State = 0x2545F491u;
  double Next() {
    State = State * 1664525u + 1013904223u;
    return (State >> 8) / 8388608.0 - 1.0;
  }
};

// RBJ band-pass (0 dB peak) for the vowel resonances.
struct TBandPass {
  double B0 = 0, B2 = 0, A1 = 0, A2 = 0, X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  TBandPass(double freq, double q, double rate) {
    double w = 2 * KPi * freq / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    B0 = alpha / a0;
    B2 = -alpha / a0;
    A1 = -2 * std::cos(w) / a0;
    A2 = (1 - alpha) / a0;
  }
  double Step(double x) {
    double y = B0 * x + B2 * X2 - A1 * Y1 - A2 * Y2;
    X2 = X1; X1 = x; Y2 = Y1; Y1 = y;
    return y;
  }
};

// One band-limited period of the layer's waveform at phase `ph` (radians), for frequency f.
double Oscillator(const TLayer& l, double ph, double f, double nyquist) {
  if (!l.Harmonics.empty()) {
    double s = 0;
    for (size_t k = 0; k < l.Harmonics.size(); ++k)
      if ((k + 1) * f < nyquist) s += l.Harmonics[k] * std::sin((k + 1) * ph);
    return s;
  }
  if (l.Wave == "sine") return std::sin(ph);
  int top = static_cast<int>(nyquist / f);
  double s = 0;
  if (l.Wave == "saw") {
    for (int k = 1; k <= top; ++k) s += std::sin(k * ph) / k;
    return s * 0.55;
  }
  if (l.Wave == "square") {
    for (int k = 1; k <= top; k += 2) s += std::sin(k * ph) / k;
    return s * 0.9;
  }
  // triangle
  for (int k = 1, sign = 1; k <= top; k += 2, sign = -sign) s += sign * std::sin(k * ph) / (k * k);
  return s * 0.81;
}

double Envelope(const TLayer& l, double t, double len) {
  double pre;
  if (t < l.Attack) pre = t / l.Attack;
  else if (t < l.Attack + l.Decay) pre = 1 - (1 - l.Sustain) * (t - l.Attack) / l.Decay;
  else pre = l.Sustain;
  double relStart = len - l.Release;
  if (t > relStart && l.Release > 0) {
    double r = (len - t) / l.Release;
    pre *= r * r;
  }
  return t >= len ? 0.0 : pre;
}

// Adds one voice (a layer's sound, or one note of it) into `out`.
void RenderVoice(const TLayer& l, double start, double len, double f0, double f1, int rate,
                 std::vector<double>& out, TNoise& noise) {
  const double nyquist = rate / 2.0;
  const double gain = std::pow(10.0, l.LevelDb / 20.0);
  size_t first = static_cast<size_t>(std::llround(start * rate));
  size_t count = static_cast<size_t>(std::llround(len * rate));
  if (out.size() < first + count) out.resize(first + count, 0.0);
  std::vector<TBandPass> formants;
  for (double f : l.Formants) formants.emplace_back(f, 6.0, rate);
  double ph = 0, modPh = 0, lp = 0, hpIn = 0, hpOut = 0;
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate, u = len > 0 ? t / len : 0;
    double f = f0 * std::pow(f1 / f0, u);
    if (l.VibRate > 0) f *= 1 + l.VibDepth * std::sin(2 * KPi * l.VibRate * t);
    double s;
    if (l.Wave == "noise" && l.Harmonics.empty()) {
      s = noise.Next();
    } else {
      double p = ph;
      if (l.FmRatio > 0) p += (l.FmIndex0 + (l.FmIndex1 - l.FmIndex0) * u) * std::sin(modPh);
      s = Oscillator(l, p, f, nyquist);
    }
    ph = std::fmod(ph + 2 * KPi * f / rate, 2 * KPi);
    modPh = std::fmod(modPh + 2 * KPi * f * l.FmRatio / rate, 2 * KPi);
    if (!formants.empty()) {
      double v = 0;
      for (auto& bp : formants) v += bp.Step(s);
      s = v * 1.5;
    }
    if (l.Lowpass0 > 0) {
      double fc = l.Lowpass0 * std::pow(l.Lowpass1 / l.Lowpass0, u);
      lp += (1 - std::exp(-2 * KPi * fc / rate)) * (s - lp);
      s = lp;
    }
    if (l.Highpass > 0) {
      double a = std::exp(-2 * KPi * l.Highpass / rate);
      hpOut = a * (hpOut + s - hpIn);
      hpIn = s;
      s = hpOut;
    }
    out[first + i] += s * gain * Envelope(l, t, len);
  }
}

std::vector<int16_t> Render(const TEffect& fx) {
  std::vector<double> mix;
  TNoise noise;
  for (const TLayer& l : fx.Layers) {
    if (l.Notes.empty()) {
      RenderVoice(l, l.Start, l.Length, l.Pitch0, l.Pitch1, fx.Rate, mix, noise);
      continue;
    }
    double t = l.Start;
    for (auto [freq, dur] : l.Notes) {
      // A note rings for its duration plus the release, overlapping the next onset.
      if (freq > 0) RenderVoice(l, t, dur + l.Release, freq, freq * l.Pitch1 / l.Pitch0, fx.Rate, mix, noise);
      t += dur;
    }
  }
  // Safety ramps at both ends (no click even if a layer starts hard), a short silent tail.
  const size_t in = fx.Rate / 1000, outRamp = fx.Rate * 4 / 1000;
  mix.resize(mix.size() + fx.Rate / 100, 0.0);
  for (size_t i = 0; i < in && i < mix.size(); ++i) mix[i] *= static_cast<double>(i) / in;
  size_t tailStart = mix.size() - fx.Rate / 100;
  for (size_t i = 0; i < outRamp && i < tailStart; ++i) mix[tailStart - 1 - i] *= static_cast<double>(i) / outRamp;
  for (size_t i = tailStart; i < mix.size(); ++i) mix[i] = 0;
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  if (peak <= 0) throw std::runtime_error("silent effect");
  const double scale = std::pow(10.0, fx.PeakDb / 20.0) * 32767.0 / peak;
  std::vector<int16_t> pcm(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) pcm[i] = static_cast<int16_t>(std::lrint(mix[i] * scale));
  return pcm;
}

// 16-bit mono PCM in the same RIFF layout the game's wave archives store.
void WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate) {
  TWave w;
  auto u16 = [&](uint32_t v) { w.Format.push_back(uint8_t(v)); w.Format.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  for (int16_t v : pcm) {
    w.Data->push_back(static_cast<uint8_t>(v));
    w.Data->push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  std::vector<uint8_t> b = w.SaveToBytes();
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!f) throw std::runtime_error(path + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sfxgen OUTDIR FILE.sfx...\n");
    return 2;
  }
  try {
    for (int i = 2; i < argc; ++i) {
      std::string in = argv[i];
      std::string base = in.substr(in.find_last_of('/') + 1);
      base = base.substr(0, base.find_last_of('.'));
      TEffect fx = Parse(in);
      std::vector<int16_t> pcm;
      try {
        pcm = Render(fx);
      } catch (const std::exception& e) {
        Fail(in, e.what());
      }
      WriteWav(std::string(argv[1]) + "/" + base + ".wav", pcm, fx.Rate);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sfxgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
