#include "defaults/DefaultsFile.h"

#include <cstddef>

namespace rv {

namespace {

constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';

bool isLineEnd(char c) {
  return c == carriageReturn || c == lineFeed;
}
bool endsUnquotedItem(char c) {
  return c == ',' || isLineEnd(c);
}

// Walks the file's bytes one item at a time.
class ItemReader {
 public:
  explicit ItemReader(std::string_view text) : text_(text) {}

  // Reads the next item into `item`; false when the text has ended before another item.
  bool next(std::string& item) {
    skipLead();
    if (atEnd()) return false;
    if (text_[pos_] == '"') {
      item = readQuoted();
    } else {
      item = readUnquoted();
    }
    return true;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }

  // Blanks and tabs in front of an item are not part of it; a line feed there is left over from
  // a line end and is skipped as well.
  void skipLead() {
    while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == lineFeed)) {
      ++pos_;
    }
  }

  // An unquoted item runs to a comma or the end of its line; blanks at its end are dropped.
  std::string readUnquoted() {
    const std::size_t start = pos_;
    while (!atEnd() && !endsUnquotedItem(text_[pos_])) ++pos_;
    std::size_t end = pos_;
    while (end > start && text_[end - 1] == ' ') --end;
    consumeDelimiter();
    return std::string(text_.substr(start, end - start));
  }

  // A quoted item runs to the next double quote, commas and line ends included. Whatever stands
  // between the closing quote and the next comma or line end is not part of it.
  std::string readQuoted() {
    const std::size_t start = ++pos_;
    while (!atEnd() && text_[pos_] != '"') ++pos_;
    std::string item(text_.substr(start, pos_ - start));
    if (!atEnd()) ++pos_;
    while (!atEnd() && !endsUnquotedItem(text_[pos_])) ++pos_;
    consumeDelimiter();
    return item;
  }

  // Steps over the comma or line end that ended an item. The line feed of a CR LF pair stays
  // and is skipped in front of the next item.
  void consumeDelimiter() {
    if (!atEnd()) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

bool isComment(const std::string& item) {
  return !item.empty() && item.front() == '\'';
}

}  // namespace

int readDefaultsItems(std::string_view text, DefaultsTable& table) {
  ItemReader reader(text);
  int count = 0;
  std::string item;
  while (reader.next(item)) {
    if (isComment(item)) continue;
    ++count;
    const bool last = item == endMarker;
    if (count <= DefaultsTable::slotCount) table.store(count, std::move(item));
    if (last) break;
  }
  return count;
}

std::vector<std::string> defaultsPlaces(const char* dataHome, const char* home,
                                        const char* dataDirs) {
  const auto absolute = [](std::string_view folder) { return folder.starts_with('/'); };
  const auto inFolder = [](std::string_view folder) {
    while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
    return std::string(folder) + (folder == "/" ? "" : "/") + "rv2150qz/" + defaultsFileName;
  };
  std::vector<std::string> places{defaultsFileName};
  if (dataHome != nullptr && absolute(dataHome)) {
    places.push_back(inFolder(dataHome));
  } else if (home != nullptr && absolute(home)) {
    places.push_back(inFolder(std::string(home) + "/.local/share"));
  }
  std::string_view dirs =
      dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share:/usr/share";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view folder = dirs.substr(0, colon);
    if (absolute(folder)) places.push_back(inFolder(folder));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return places;
}

int readDefaultsFile(FileSource& files, ErrorPolicy& policy, DefaultsTable& table,
                     const std::string& name) {
  table.clear();
  std::string contents;
  IoStatus status = files.readAll(name, contents);
  if (status != IoStatus::ok) {
    const Instant failingSince = files.now();
    while (status != IoStatus::ok) {
      if (policy.onFailure(status, failingSince) == FailureOutcome::passOver) return 0;
      status = files.readAll(name, contents);
    }
  }
  return readDefaultsItems(contents, table);
}

}  // namespace rv
