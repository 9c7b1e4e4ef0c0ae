#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/FileSource.h"

namespace rv {

// One value of the bench file and the line it stands on.
struct BenchValue {
  std::string value;  // empty when the file does not give it
  int line = 0;       // 0 when the file does not give it
};

// What a bench file holds: the options that belong to a bench, not to a run. A file or folder
// given relative to the bench file's folder is made a path from there.
struct BenchFile {
  std::string path;              // the file read
  BenchValue instrument;         // "instrument": the service monitor's address
  BenchValue generator;          // "generator": a generator of its own
  BenchValue instrumentDrivers;  // "instrument drivers": the drivers file
  BenchValue targets;            // "targets": the targets file
  BenchValue calibrationDue;     // "calibration due": YYYY-MM-DD
  BenchValue operatorName;       // "operator": the report's operator unless --operator names one
  BenchValue archiveDir;         // "archive dir": the folder of the archives, records and reports
  BenchValue shop;               // "shop": the shop's name and address lines, split by '|'
  BenchValue customer;           // "customer": for the report
  BenchValue workOrder;          // "work order": for the report
};

// A key of the bench file and the field it fills, in the order the manual lists them.
struct BenchKey {
  std::string_view name;
  BenchValue BenchFile::*field;
};
std::span<const BenchKey> benchKeys();

struct BenchFileRead {
  std::optional<BenchFile> bench;
  std::string problem;  // "line 3: no key "instrumnet" is known ..." when refused
};

// Reads the bench file format: "key = value" lines, comments starting with ';' or '#', no
// sections. An unknown key, a key given twice, an empty value, an instrument address or a date
// that does not parse, or a line that is no "key = value" refuses the whole file with the line
// and what is wrong. `path` is the file's name, for its folder.
BenchFileRead parseBenchFile(std::string_view text, const std::string& path);

// Reads `path` through `files` and parses it; a file that cannot be read, and a drivers or
// targets file it names that is not there, are refused too.
BenchFileRead readBenchFile(FileSource& files, const std::string& path);

}  // namespace rv
