// The server's pages and JSON. The colours are the game's own: the deep water, the pale panels of
// the high-score screen with their teal lettering, and the dark menu buttons that light up gold.
#include "server/Pages.h"

#include <ctime>

namespace {

// The font and background URLs here must stay equal to FontPath and BackgroundPath in Pages.h. The
// CSS goes into every page's head, so each page is one reply with no style file to fetch.
const char* const Style = R"CSS(
@font-face { font-family: "Kaushan Script"; src: url("/static/kaushan-script.otf") format("opentype"); font-display: swap; }
* { box-sizing: border-box; }
html { background: #082648 linear-gradient(#3FA7C9, #17608F 45%, #082648) fixed; }
body { margin: 0; min-height: 100vh; color: #1D5C73; font: 16px/1.45 "Liberation Sans", Arial, Helvetica, sans-serif; }
.water { position: fixed; inset: 0; z-index: -1; background: url("/static/water.jpg") center bottom / cover no-repeat;
  transform: scale(1.12); transform-origin: 50% 100%; }
main { max-width: 780px; margin: 0 auto; padding: 28px 16px 48px; }
.panel { background: linear-gradient(#F4FBFD, #D5ECF4); border: 3px solid #2B7FA8; border-radius: 16px;
  box-shadow: 0 0 0 2px #06223A, 0 12px 32px rgba(4, 21, 36, .45); padding: 18px 26px 24px; }
h1, h2, .logo, .tagline, .button { font-family: "Kaushan Script", "Liberation Sans", cursive; font-weight: normal; }
h1 { margin: 0 0 6px; text-align: center; font-size: 46px; line-height: 1.15; color: #1D5C73; }
h2 { margin: 18px 0 4px; font-size: 28px; color: #1D5C73; }
h2:first-child { margin-top: 0; }
.logo { text-align: center; font-size: 92px; line-height: 1; color: #FFDC4C; margin-top: 8px;
  text-shadow: -3px -3px 0 #071E40, 3px -3px 0 #071E40, -3px 3px 0 #071E40, 3px 3px 0 #071E40, 0 4px 0 #071E40, 0 6px 14px rgba(0,0,0,.4); }
.logo.small { display: block; font-size: 56px; margin: 0 0 14px; text-decoration: none; }
.tagline { text-align: center; font-size: 30px; color: #FFDC4C; margin: 0 0 22px;
  text-shadow: -2px -2px 0 #071E40, 2px -2px 0 #071E40, -2px 2px 0 #071E40, 2px 2px 0 #071E40; }
table { width: 100%; border-collapse: separate; border-spacing: 0 6px; }
th { text-align: left; font-weight: bold; font-size: 15px; padding: 4px 10px 0; }
td { background: #CCE7F1; padding: 5px 10px; font-size: 17px; }
td:first-child { border-radius: 6px 0 0 6px; width: 3.5em; font-weight: bold; }
td:last-child { border-radius: 0 6px 6px 0; white-space: nowrap; font-size: 14px; color: #3F7486; }
th.num, td.num { text-align: right; font-variant-numeric: tabular-nums; }
td.name { font-weight: bold; word-break: break-all; }
td.name.anonymous { font-weight: normal; font-style: italic; color: #5A8595; }
td.tag { color: #3F7486; word-break: break-all; }
tr.top td { background: #FFE9A3; }
.empty { text-align: center; font-size: 20px; margin: 28px 0; }
.note { text-align: center; font-size: 14px; color: #3F7486; margin: 10px 0 0; }
nav { display: flex; gap: 14px; justify-content: center; flex-wrap: wrap; margin-top: 18px; }
.button { display: inline-block; min-width: 190px; text-align: center; font-size: 24px; color: #E8F7FF; text-decoration: none;
  background: #0E3355; border: 2px solid #8FD8F0; border-radius: 24px; padding: 4px 22px; box-shadow: 0 0 0 2px #041524; }
.button:hover, .button:focus { color: #FFFFFF; background: linear-gradient(#FFE27A, #F29E1F); border-color: #FFFFFF;
  box-shadow: 0 0 0 2px #7A3B00; outline: none; }
code { background: #CCE7F1; border-radius: 4px; padding: 1px 5px; font-size: 15px; }
p { margin: 6px 0; }
)CSS";

// Opens the document and its main element, which Foot closes; the title is escaped, the style is
// not.
std::string Head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         HtmlEscape(title) + "</title><style>" + Style +
         "</style></head>\n<body><div class=\"water\"></div><main>\n";
}

const char* const Foot = "</main></body></html>\n";

const char* const SmallLogo = "<a class=\"logo small\" href=\"/\">Gulpwater</a>\n";

}  // namespace

// Covers the five characters that matter in text and in quoted attribute values; every other byte,
// UTF-8 included, is copied as it is.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Bytes from 0x80 up pass through unchanged, so UTF-8 names stay readable; escaped bytes use two
// lowercase hex digits.
std::string JsonEscape(std::string_view text) {
  static const char* const Hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Control characters, and "<" so that the text is safe inside a page's script too.
        if (c < 0x20 || c == '<' || c == 0x7F) {
          out += "\\u00";
          out += Hex[c >> 4];
          out += Hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string IsoTime(int64_t timeUs) {
  std::time_t seconds = static_cast<std::time_t>(timeUs / 1000000);
  // Division truncates toward zero, so negative times are floored by hand: -1 microsecond gives -1
  // second, 1969-12-31T23:59:59Z, not the epoch.
  if (timeUs < 0 && timeUs % 1000000 != 0) --seconds;
  std::tm t{};
  // A time gmtime_r cannot convert falls back to the epoch instead of failing the page.
  if (!gmtime_r(&seconds, &t)) return "1970-01-01T00:00:00Z";
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &t);
  return buf;
}

std::string HomePage(bool hasBrowserBuild) {
  std::string h = Head("Gulpwater");
  h +=
      "<div class=\"logo\">Gulpwater</div><div class=\"tagline\">eat or be eaten</div>\n"
      "<div class=\"panel\">\n"
      "<h2>The game</h2>\n"
      "<p>You are a small fish in a big sea. Swallow the fish smaller than you to grow, keep clear "
      "of the bigger ones, catch the bonuses that float down and dodge the rest. Grow twice and "
      "eat your fill to reach the next level; the sea gets busier as you go.</p>\n"
      "<p>Steer with the arrow keys, the mouse or a joystick; P pauses, Esc leaves. A good game "
      "earns a place in your own table of ten, and from there you can send it to the world "
      "table.</p>\n"
      "<h2>Getting it</h2>\n";
  // Without a browser build the paragraph about playing here and the Play now button are both left
  // out.
  if (hasBrowserBuild)
    h += "<p>Play it right here in your browser, or build it for your own machine.</p>\n";
  h += "<p>Gulpwater builds from its source on Debian&nbsp;12: in the source folder, "
       "<code>bash scripts/run.sh</code> installs what it needs, builds the game and starts "
       "it.</p>\n"
       "<nav>";
  if (hasBrowserBuild) h += "<a class=\"button\" href=\"/play/\">Play now</a>";
  // The ampersands are written as &amp; because the link sits in an HTML attribute.
  h += "<a class=\"button\" href=\"/cgi/version.pl?prg=Gulpwater&amp;show&amp;type=0\">World "
       "table</a>"
       "</nav>\n</div>\n";
  h += Foot;
  return h;
}

namespace {

// The world table's frame around what goes under its heading.
std::string TableFrame(const std::string& inner) {
  // Every table page, the unavailable one included, shares this head, the logo linking home, the
  // heading and the Home button.
  return Head("Gulpwater: world high scores") + SmallLogo +
         "<div class=\"panel\">\n<h1>World high scores</h1>\n" + inner +
         "<nav><a class=\"button\" href=\"/\">Home</a></nav>\n</div>\n" + Foot;
}

}  // namespace

std::string WorldTablePage(const TTablePage& page, int64_t firstRank) {
  // An empty page gets a message instead of an empty table, and no count line.
  if (page.Rows.empty())
    return TableFrame(
        "<p class=\"empty\">No scores yet. Send yours from the game's high-score table!</p>\n");
  std::string h =
      "<table>\n<thead><tr><th>No.</th><th>Name</th><th class=\"num\">Score</th><th>Tag</th>"
      "<th>Date</th></tr></thead>\n<tbody>\n";
  int64_t rank = firstRank;
  for (const TScoreEntry& e : page.Rows) {
    const std::string when = IsoTime(e.TimeUs);
    // The highlight follows the absolute rank: with firstRank 1 the first three rows get it, with
    // firstRank 11 none do.
    h += rank <= 3 ? "<tr class=\"top\">" : "<tr>";
    h += "<td>" + std::to_string(rank) + "</td>";
    // An empty name shows as Anonymous on the page; ScoresJson keeps it as "".
    if (e.Name.empty())
      h += "<td class=\"name anonymous\">Anonymous</td>";
    else
      h += "<td class=\"name\">" + HtmlEscape(e.Name) + "</td>";
    h += "<td class=\"num\">" + std::to_string(e.Score) + "</td>";
    h += "<td class=\"tag\">" + HtmlEscape(e.Tag) + "</td>";
    // The full UTC time goes in the datetime attribute; the visible cell shows only its first ten
    // characters, the date, e.g. 2026-12-13.
    h += "<td><time datetime=\"" + HtmlEscape(when) + "\">" + HtmlEscape(when.substr(0, 10)) +
         "</time></td></tr>\n";
    ++rank;
  }
  h += "</tbody></table>\n";
  // Rows shown out of Total, e.g. "The best 50 of 1234 results".
  h += "<p class=\"note\">The best " + std::to_string(page.Rows.size()) + " of " +
       std::to_string(page.Total) +
       " results; equal scores in the order they arrived. Dates are UTC.</p>\n";
  return TableFrame(h);
}

// Same frame as the table, so a failed read still looks like the world table page.
std::string TableUnavailablePage() {
  return TableFrame(
      "<p class=\"empty\">The table cannot be read just now. Please try again in a minute.</p>\n");
}

// An empty page gives {"scores":[],"total":T}; ranks match WorldTablePage for the same firstRank.
std::string ScoresJson(const TTablePage& page, int64_t firstRank) {
  std::string j = "{\"scores\":[";
  int64_t rank = firstRank;
  for (const TScoreEntry& e : page.Rows) {
    // A comma goes before every entry but the first, which is the one whose rank still equals
    // firstRank.
    if (rank != firstRank) j += ',';
    j += "{\"rank\":" + std::to_string(rank) + ",\"name\":\"" + JsonEscape(e.Name) +
         "\",\"score\":" + std::to_string(e.Score) + ",\"tag\":\"" + JsonEscape(e.Tag) +
         "\",\"time\":\"" + IsoTime(e.TimeUs) + "\"}";
    ++rank;
  }
  j += "],\"total\":" + std::to_string(page.Total) + "}";
  return j;
}
