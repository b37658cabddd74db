// The work of a batch conversion: where each converted file goes, and the
// load-and-save loop with its progress and cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/qz_export.h"
#include "objects/qz_object.h"

namespace qz::batch {

// The output path of each source: the folder joined with the source's file
// name as rename gives it. A path that would be a source itself, or one an
// earlier source already takes, gets " (2)", " (3)"... before its extension,
// so no source is overwritten and no output overwrites another.
QZ_EXPORT std::vector<std::string> outputPaths(const std::vector<std::string>& sources, const std::string& folder,
                                               const std::function<std::string(const std::string&)>& rename);

// Told before each file (index from 0, count, the text to show); false stops.
using Progress = std::function<bool(uint32_t index, uint32_t count, const std::string& text)>;

// A file the conversion could not write, or wrote only in part (the file
// is damaged and was read as far as it could be), and why, in the user's words.
struct Failure {
  std::string source;
  std::string reason;
  bool inPart = false;  // written, but only with what could be read
  bool operator==(const Failure&) const = default;
};

// Loads each source and saves it in the format (format object optional) to
// its output path; a file that does not load or save is passed over and goes
// on the failures, when given, as does one written only in part. Returns the
// number of files written (in part or whole).
QZ_EXPORT uint32_t convertFiles(const std::vector<std::string>& sources, const std::string& folder,
                                const char* formatName, Qz_Object* format, const Progress& progress,
                                std::vector<Failure>* failures = nullptr);

// The closing message of a run that could not convert every file whole:
// how many were written, then each file passed over (its file name) and
// why, then each one converted only in part.
QZ_EXPORT std::string failureReport(uint32_t written, uint32_t count, const std::vector<Failure>& failures);

}  // namespace qz::batch
