#include "report/SiteIndex.h"

#include <charconv>
#include <cstdio>

#include "ui/ProgramVersion.h"

namespace rv {

namespace {

constexpr std::string_view heading = "rv2150qz shop index 2";

// A field of a line: the backslash, the tab and the line ends written as \\, \t, \n and \r.
void addField(std::string& out, std::string_view text) {
  if (text.find_first_of("\\\t\n\r") == std::string_view::npos) {
    out += text;
    return;
  }
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

std::string field(std::string_view text) {
  std::string out;
  addField(out, text);
  return out;
}

template <typename Number>
void addNumber(std::string& out, Number number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

std::string unfield(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\' || at + 1 == text.size()) {
      out += text[at];
      continue;
    }
    const char next = text[++at];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

void fieldsOf(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return;
    line.remove_prefix(tab + 1);
  }
}

template <typename Number>
bool numberOf(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

std::string timeText(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

bool timeOf(std::string_view text, LocalTime& t) {
  if (text.size() != 14) return false;
  const auto part = [text](std::size_t at, std::size_t size, int& value) {
    return numberOf(text.substr(at, size), value);
  };
  return part(0, 4, t.year) && part(4, 2, t.month) && part(6, 2, t.day) && part(8, 2, t.hour) &&
         part(10, 2, t.minute) && part(12, 2, t.second);
}

// The length of the label that the run's name carries when it puts the run in the group `key`
// ("label " and that label); none when it does not.
std::optional<std::size_t> groupLabelIn(std::string_view stem, std::string_view key) {
  const std::optional<std::string_view> label = labelOfStem(stem);
  if (label && !label->empty() && key.starts_with("label ") && key.substr(6) == *label)
    return label->size();
  return std::nullopt;
}

// A run's files in the short form of a line that only the digest reads back: "-" for a file
// that is not there, otherwise its size and time, each time after the first as the difference
// from the first, since a run writes its files within seconds.
void addShortStamps(std::string& text, const RunStamps& stamps) {
  std::optional<std::int64_t> first;
  for (const FileStamp& stamp : stamps) {
    if (!stamp.there()) {
      text += "\t-";
      continue;
    }
    text += '\t';
    addNumber(text, stamp.size);
    text += '\t';
    addNumber(text, first ? stamp.modified - *first : stamp.modified);
    if (!first) first = stamp.modified;
  }
}

// One line of the index into `index`; false when it is none the writer writes.
bool readLine(const std::vector<std::string_view>& f, SiteIndex& index, SiteGroup*& group,
              std::string& groupKey) {
  if (f[0] == "G" && f.size() == 3) {
    groupKey = unfield(f[1]);
    group = &index.groups[groupKey];
    return numberOf(f[2], group->digest);
  }
  if (group == nullptr) return false;
  // A run whose name carries no label, or another than its group's: where it went.
  if (f[0] == "L" && f.size() == 2 + 2 * runForms) {
    RunStamps stamps;
    for (std::size_t form = 0; form < runForms; ++form) {
      if (!numberOf(f[2 + 2 * form], stamps[form].size) ||
          !numberOf(f[3 + 2 * form], stamps[form].modified))
        return false;
    }
    index.loose[unfield(f[1])] = {groupKey, stamps};
    return true;
  }
  if (f[0] == "R" && f.size() == 10) {
    RadioRow row{unfield(f[1]), unfield(f[2]), unfield(f[3]), 0, {},
                 unfield(f[6]), unfield(f[7]), unfield(f[8]), 0};
    return numberOf(f[4], row.pageSize) && timeOf(f[5], row.last) && numberOf(f[9], row.services) &&
           (group->radios.push_back(std::move(row)), true);
  }
  return false;
}

}  // namespace

std::uint64_t digestWith(std::uint64_t digest, std::string_view stem, const RunStamps& stamps) {
  const auto add = [&digest](std::string_view bytes) {
    for (const char c : bytes) {
      digest ^= static_cast<unsigned char>(c);
      digest *= 1099511628211ULL;
    }
  };
  add(stem);
  add(std::string_view("\0", 1));
  for (const FileStamp& stamp : stamps) {
    for (const std::int64_t number : {stamp.size, stamp.modified}) {
      for (int shift = 0; shift < 64; shift += 8) {
        digest ^= static_cast<std::uint64_t>(number) >> shift & 0xFF;
        digest *= 1099511628211ULL;
      }
    }
  }
  return digest;
}

std::string siteIndexText(const SiteIndex& index,
                          const std::map<std::string, std::vector<std::string_view>>& groupStems,
                          const RunStems& stems) {
  std::string text =
      std::string(heading) + "\t" + field(versionText) + "\t" + field(index.reportLink) + "\n";
  text.reserve(stems.size() * 90 + index.groups.size() * 160);
  for (const auto& [key, group] : index.groups) {
    text += "G\t" + field(key) + "\t";
    addNumber(text, group.digest);
    text += '\n';
    if (const auto found = groupStems.find(key); found != groupStems.end()) {
      for (const std::string_view stem : found->second) {
        // A run named after its group's label is written without it: "S\t_20261222-101502".
        const std::optional<std::size_t> label = groupLabelIn(stem, key);
        text += label ? "S\t" : "L\t";
        addField(text, stem.substr(label.value_or(0)));
        const RunStamps& stamps = stems.find(stem)->second;
        if (label) {
          addShortStamps(text, stamps);
        } else {
          for (const FileStamp& stamp : stamps) {
            text += '\t';
            addNumber(text, stamp.size);
            text += '\t';
            addNumber(text, stamp.modified);
          }
        }
        text += '\n';
      }
    }
    for (const RadioRow& row : group.radios) {
      text += "R\t" + field(row.label) + "\t" + field(row.key) + "\t" + field(row.page) + "\t" +
              std::to_string(row.pageSize) + "\t" + timeText(row.last) + "\t" + field(row.bench) +
              "\t" + field(row.operatorName) + "\t" + field(row.verdicts) + "\t" +
              std::to_string(row.services) + "\n";
    }
  }
  text += "end\n";
  return text;
}

SiteIndex siteIndexFrom(std::string_view text) {
  SiteIndex index;
  const std::size_t end = text.find('\n');
  std::vector<std::string_view> head;
  fieldsOf(text.substr(0, end), head);
  if (end == std::string_view::npos || head.size() != 3 || head[0] != heading ||
      unfield(head[1]) != versionText || !text.ends_with("\nend\n"))
    return {};
  index.reportLink = unfield(head[2]);
  text.remove_prefix(end + 1);
  text.remove_suffix(4);
  SiteGroup* group = nullptr;
  std::string groupKey;
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const std::size_t at = text.find('\n');
    if (at == std::string_view::npos) return {};
    // A run's files as the name of its group tells them: told in the digest.
    if (text.starts_with("S\t")) {
      text.remove_prefix(at + 1);
      continue;
    }
    fieldsOf(text.substr(0, at), fields);
    if (!readLine(fields, index, group, groupKey)) return {};
    text.remove_prefix(at + 1);
  }
  return index;
}

}  // namespace rv
