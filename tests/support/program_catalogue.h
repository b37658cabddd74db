// The program's own language catalogue, in force for a test's lifetime, as
// at start-up: panels built meanwhile take their labels from it.
#pragma once

namespace qztest {

class ProgramCatalogue {
 public:
  ProgramCatalogue();   // loads "Data/Lingua/Quillantrix.etf" into the image base; loaded() tells
  ~ProgramCatalogue();  // puts back the catalogue there was and frees this one
  ProgramCatalogue(const ProgramCatalogue&) = delete;
  ProgramCatalogue& operator=(const ProgramCatalogue&) = delete;

  bool loaded() const { return loaded_; }

 private:
  const char* const* before_ = nullptr;
  bool loaded_ = false;
};

}  // namespace qztest
