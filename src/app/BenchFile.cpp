/*
 * Turns the text of a bench file into a BenchFile, or into one problem that refuses it whole.
 * readBenchFile fetches the text and hands it to parseBenchFile, where a BenchParser walks it line
 * by line and passes the key lines to libinih, which calls back into takeKey. There the value is
 * checked by its key's kind and put into the matching field. The first problem stops the walk, so
 * a partly filled result never gets out. Only readBenchFile goes back to the file source, for the
 * drivers and targets files.
 */
#include "app/BenchFile.h"

#include <ini.h>

#include <array>

#include "core/CalendarDate.h"
#include "core/PrintableText.h"
#include "instrument/InstrumentAddress.h"

namespace rv {

namespace {

// What a key's value must be.
enum class Kind { address, file, folder, date, text };

// The position in this table ties a key to its kind in the table below: a key added, moved or
// taken out here needs the same change there, or values are checked as the wrong kind.
constexpr std::array<BenchKey, 10> keys{{
    {"instrument", &BenchFile::instrument},
    {"generator", &BenchFile::generator},
    {"instrument drivers", &BenchFile::instrumentDrivers},
    {"targets", &BenchFile::targets},
    {"calibration due", &BenchFile::calibrationDue},
    {"operator", &BenchFile::operatorName},
    {"archive dir", &BenchFile::archiveDir},
    {"shop", &BenchFile::shop},
    {"customer", &BenchFile::customer},
    {"work order", &BenchFile::workOrder},
}};

// The kinds of the keys above, in their order.
constexpr std::array<Kind, keys.size()> kinds{
    Kind::address, Kind::address, Kind::file, Kind::file, Kind::date,
    Kind::text,    Kind::folder,  Kind::text, Kind::text, Kind::text};

const BenchKey* findKey(std::string_view name) {
  for (const BenchKey& key : keys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

// The index is the distance of `key` from the start of the table, so `key` must refer to an
// element of `keys` itself, as findKey returns it, and not to a copy.
Kind kindOf(const BenchKey& key) {
  return kinds[static_cast<std::size_t>(&key - keys.data())];
}

bool isPath(const BenchKey& key) {
  return kindOf(key) == Kind::file || kindOf(key) == Kind::folder;
}

// `text` in double quotes, every control character shown as '?', so that a refusal printed on
// the terminal cannot send it a sequence of its own.
std::string quoted(std::string_view text) {
  return "\"" + printableText(text) + "\"";
}

std::string keyList() {
  std::string list;
  for (const BenchKey& key : keys) list += (list.empty() ? "" : ", ") + std::string(key.name);
  return list;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// The folder of `path` with its slash; empty for a name without one (the working directory's).
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Parses the file one line at a time, each line through libinih, keeping the first problem.
class BenchParser {
 public:
  explicit BenchParser(const std::string& path) : folder_(folderOf(path)) { bench_.path = path; }

  BenchFileRead parse(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && problem_.empty()) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      ++line_;
      parseLine(text.substr(at, end - at));
      at = end + 1;
    }
    if (!problem_.empty()) return {std::nullopt, "line " + std::to_string(line_) + ": " + problem_};
    return {bench_, {}};
  }

 private:
  void parseLine(std::string_view line) {
    const std::string_view content = trimmed(line);
    if (content.empty() || content[0] == ';' || content[0] == '#') return;
    if (content[0] == '[') {
      problem_ = "the bench file has no sections; give \"key = value\" lines only";
      return;
    }
    // libinih takes a line of this many characters at most, and the rest as a line of its own.
    constexpr std::size_t longestLine = INI_MAX_LINE - 2;
    if (content.size() > longestLine) {
      problem_ = "the line is longer than " + std::to_string(longestLine) + " characters";
      return;
    }
    const std::string copy(content);
    // A positive result means libinih found no name and value in the line. A key refused by
    // takeKey does not show here, since take returns 1 regardless; the test of problem_ keeps this
    // general message from replacing a more exact one.
    if (ini_parse_string(copy.c_str(), &BenchParser::take, this) > 0 && problem_.empty()) {
      problem_ = "not a \"key = value\" line";
    }
  }

  static int take(void* self, const char* section, const char* name, const char* value) {
    (void)section;
    static_cast<BenchParser*>(self)->takeKey(name, value);
    return 1;
  }

  void takeKey(std::string_view name, std::string_view value) {
    const BenchKey* key = findKey(name);
    if (key == nullptr) {
      problem_ = "no key " + quoted(name) + " is known; the keys are " + keyList();
      return;
    }
    BenchValue& slot = bench_.*(key->field);
    if (slot.line > 0) {
      problem_ = quoted(name) + " is given twice (first on line " + std::to_string(slot.line) + ")";
      return;
    }
    // Must come before refusal and placed, which look at value[0] without checking the length.
    if (value.empty()) {
      problem_ = quoted(name) + " has no value";
      return;
    }
    if (std::string why = refusal(*key, value); !why.empty()) {
      problem_ = quoted(name) + ": " + why;
      return;
    }
    // The line number is what marks the key as given, both for the duplicate test above and for
    // readBenchFile.
    slot = {placed(*key, value), line_};
  }

  static std::string refusal(const BenchKey& key, std::string_view value) {
    if (kindOf(key) == Kind::date) {
      if (std::string why = calendarDateProblem(value); !why.empty()) return why;
    }
    if (isPath(key) && value[0] == '~') return "~ is not a folder here; give the whole path";
    if (kindOf(key) == Kind::address) {
      InstrumentAddress address;
      std::string error;
      if (!parseInstrumentAddress(value, address, error)) return error;
    }
    return {};
  }

  // A file or folder relative to the bench file's folder, made a path from there.
  std::string placed(const BenchKey& key, std::string_view value) const {
    // With the bench file /shop/bench.ini, "targets = t.txt" becomes /shop/t.txt, while
    // /data/t.txt stays as it is. A bench file named without a folder adds nothing in front.
    if (!isPath(key) || value[0] == '/') return std::string(value);
    return folder_ + std::string(value);
  }

  std::string folder_;
  BenchFile bench_;
  int line_ = 0;
  std::string problem_;
};

}  // namespace

std::span<const BenchKey> benchKeys() {
  return keys;
}

BenchFileRead parseBenchFile(std::string_view text, const std::string& path) {
  return BenchParser(path).parse(text);
}

BenchFileRead readBenchFile(FileSource& files, const std::string& path) {
  std::string text;
  switch (files.readAll(path, text)) {
    case IoStatus::ok:
      break;
    case IoStatus::fileNotFound:
      return {std::nullopt, "no such file"};
    default:
      return {std::nullopt, "cannot be read"};
  }
  BenchFileRead read = parseBenchFile(text, path);
  if (!read.bench) return read;
  // The archive folder is not looked for here, so a bench file naming one that does not exist is
  // still accepted.
  for (const BenchValue* file : {&read.bench->instrumentDrivers, &read.bench->targets}) {
    if (file->line > 0 && !files.exists(file->value)) {
      return {std::nullopt,
              "line " + std::to_string(file->line) + ": no such file: " + file->value};
    }
  }
  return read;
}

}  // namespace rv
