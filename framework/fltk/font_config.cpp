#include "framework/fltk/font_config.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace fw::fltk {
namespace {

constexpr const char* kFaceFiles[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"};

// Where distributions install the faces: Debian's fonts-liberation2 and fonts-liberation,
// Fedora's liberation-sans-fonts, Arch's ttf-liberation.
constexpr const char* kFaceDirs[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/liberation-sans",
    "/usr/share/fonts/liberation",
};

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names that go into the configuration's XML and globs as they are.
bool PlainName(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '/' || c == '+';
  });
}

// Whether a configuration file holds family aliases and nothing else: an alias only adds
// families to what is asked for, so it changes nothing for a face asked for by name and
// found. Anything that might do more (a match, an include, a font selection, a directory,
// a setting) keeps the file, even when it is only named in a comment.
bool OnlyAliases(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;  // fontconfig will say what is wrong with it
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  if (s.find("<alias") == std::string::npos) return false;
  for (const char* element :
       {"<match", "<include", "<selectfont", "<dir", "<cachedir", "<config", "<remap-dir", "<reset-dirs"})
    if (s.find(element) != std::string::npos) return false;
  return true;
}

// The conf.d files that set how glyphs are rendered, in fontconfig's order: its numbering
// puts rendering defaults at 10-19, rendering options at 20-29, the user's and the local
// files at 50-59 and synthesis (emboldening, slanting) at 90-99. Family aliases, generic
// names and font selection are of no use with two faces asked for by name: the ranges
// between are left out, and so are files within these ranges that hold aliases only
// (Debian puts DejaVu's there).
std::vector<std::string> RenderingFiles(const std::string& confDir) {
  std::vector<std::string> files;
  DIR* dir = opendir(confDir.c_str());
  if (!dir) return files;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < 8 || name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9') continue;
    if (name.compare(name.size() - 5, 5, ".conf") != 0 || !PlainName(name)) continue;
    const int rank = (name[0] - '0') * 10 + (name[1] - '0');
    if (!((rank >= 10 && rank <= 29) || (rank >= 50 && rank <= 59) || rank >= 90)) continue;
    const std::string path = confDir + "/" + name;
    if (!OnlyAliases(path)) files.push_back(path);
  }
  closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

bool HoldsFile(FcFontSet* fonts, const std::string& path) {
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        path == reinterpret_cast<const char*>(file))
      return true;
  }
  return false;
}

// Makes a configuration that knows the two faces in `dir` and nothing else current.
bool UsePinnedFaces(const std::string& dir, const std::string& confDir) {
  std::string xml = "<fontconfig><dir>" + dir + "</dir>";
  // The system's caches, so the directory is not scanned again; as the normal configuration
  // names them.
  xml +=
      "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir>"
      "<cachedir>~/.fontconfig</cachedir>";
  xml += "<selectfont><rejectfont><glob>*</glob></rejectfont><acceptfont>";
  for (const char* face : kFaceFiles) xml += "<glob>" + dir + "/" + face + "</glob>";
  xml += "</acceptfont></selectfont>";
  for (const std::string& file : RenderingFiles(confDir))
    xml += "<include ignore_missing=\"yes\">" + file + "</include>";
  // The faces do not change while the program runs; a rescan would only load more.
  xml += "<config><rescan><int>0</int></rescan></config></fontconfig>";

  FcConfig* config = FcConfigCreate();
  if (!config) return false;
  bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) &&
            FcConfigBuildFonts(config);
  if (ok) {
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    for (const char* face : kFaceFiles) ok = ok && HoldsFile(fonts, dir + "/" + face);
  }
  ok = ok && FcConfigSetCurrent(config);
  FcConfigDestroy(config);  // the current configuration keeps its own reference
  return ok;
}

FontConfigChoice Choose(const FontConfigPlaces& places) {
  // A configuration the user chose through the environment is theirs to keep.
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (std::getenv(name)) return FontConfigChoice::kSystem;
  if (!PlainName(places.confDir)) return FontConfigChoice::kSystem;
  struct stat st {};
  if (stat(places.confDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FontConfigChoice::kSystem;
  for (const char* dir : places.faceDirs) {
    const std::string d = dir;
    if (!PlainName(d)) continue;
    if (!std::all_of(std::begin(kFaceFiles), std::end(kFaceFiles),
                     [&d](const char* face) { return IsRegularFile(d + "/" + face); }))
      continue;
    return UsePinnedFaces(d, places.confDir) ? FontConfigChoice::kPinnedFaces : FontConfigChoice::kSystem;
  }
  return FontConfigChoice::kSystem;
}

}  // namespace

FontConfigPlaces DefaultFontConfigPlaces() {
  return {kFaceDirs, "/etc/fonts/conf.d"};
}

FontConfigChoice InitFontconfig() {
  return InitFontconfig(DefaultFontConfigPlaces());
}

FontConfigChoice InitFontconfig(const FontConfigPlaces& places) {
  static const FontConfigChoice choice = [&places] {
    const FontConfigChoice c = Choose(places);
    // Without a configuration of our own, FcInit loads the normal one.
    if (c == FontConfigChoice::kSystem) FcInit();
    return c;
  }();
  return choice;
}

}  // namespace fw::fltk
