// The desktop icons: the player's first fish on a tile of water, at every size desktops ask for,
// as hicolor PNG files and one Windows .ico holding the same pictures.
#include <cairo.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Generator.h"

namespace {

constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
// Windows picks from these; 256 is the largest an .ico entry can say.
constexpr int WindowsSizes[] = {16, 24, 32, 48, 64, 256};

void Draw(cairo_t* cr, const TArtSection& fish, int size) {
  const double n = size;
  RoundedRect(cr, 0.03 * n, 0.03 * n, 0.94 * n, 0.94 * n, 0.2 * n);
  cairo_pattern_t* water = cairo_pattern_create_linear(0, 0, 0, n);
  AddStop(water, 0, ParseRgb("#5FC8E8"));
  AddStop(water, 1, ParseRgb("#0B4F8A"));
  cairo_set_source(cr, water);
  cairo_fill(cr);
  cairo_pattern_destroy(water);
  // Small icons give the fish more of the tile, so that it still reads as one.
  const double w = fish.Int("width"), h = fish.Int("height");
  const double k = (size <= 24 ? 0.92 : 0.82) * n / w;
  cairo_save(cr);
  cairo_translate(cr, (n - w * k) / 2, (n - h * k) / 2);
  cairo_scale(cr, k, k);
  DrawFishCell(cr, fish, 0);
  cairo_restore(cr);
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An .ico whose entries are PNG pictures (read by every Windows since Vista).
std::vector<uint8_t> IcoFile(const std::vector<std::pair<int, std::vector<uint8_t>>>& pngs) {
  std::vector<uint8_t> b;
  Put(b, 0, 2);
  Put(b, 1, 2);  // an icon, not a cursor
  Put(b, static_cast<uint32_t>(pngs.size()), 2);
  uint32_t offset = static_cast<uint32_t>(6 + 16 * pngs.size());
  for (const auto& [size, png] : pngs) {
    Put(b, size >= 256 ? 0 : size, 1);
    Put(b, size >= 256 ? 0 : size, 1);
    Put(b, 0, 2);   // no palette, reserved
    Put(b, 1, 2);   // planes
    Put(b, 32, 2);  // bits per pixel
    Put(b, static_cast<uint32_t>(png.size()), 4);
    Put(b, offset, 4);
    offset += static_cast<uint32_t>(png.size());
  }
  for (const auto& entry : pngs) b.insert(b.end(), entry.second.begin(), entry.second.end());
  return b;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    throw std::runtime_error("cannot write " + path);
}

}  // namespace

void MakeIcons(const TArtData& data, const std::string& dir) {
  const TArtSection& fish = data.Find("fish", "1");
  std::vector<std::pair<int, std::vector<uint8_t>>> windows;
  ::mkdir(dir.c_str(), 0755);
  for (int size : IconSizes) {
    TArt art(size, size);
    Draw(art.Cr(), fish, size);
    cairo_surface_flush(art.Surface());
    std::vector<uint8_t> png;
    if (cairo_surface_write_to_png_stream(art.Surface(), Append, &png) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot encode the icon");
    const std::string sized = dir + "/" + std::to_string(size) + "x" + std::to_string(size);
    ::mkdir(sized.c_str(), 0755);
    WriteBytes(sized + "/gulpwater.png", png);
    for (int w : WindowsSizes)
      if (w == size) windows.emplace_back(size, std::move(png));
  }
  WriteBytes(dir + "/gulpwater.ico", IcoFile(windows));
}
