// The main of every benchmark program: Google Benchmark's, with the kit's
// reporter around the usual one, so the comparisons the program declares
// are printed after its runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench_compare.h"

namespace {

// The report format asked for on the command line ("console" unless one is given).
std::string FormatAskedFor(int argc, char** argv) {
  constexpr const char* kFlag = "--benchmark_format=";
  std::string format = "console";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0) format = argv[i] + std::strlen(kFlag);
  return format;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string format = FormatAskedFor(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::unique_ptr<benchmark::BenchmarkReporter> inner;
  if (format == "json") {
    inner = std::make_unique<benchmark::JSONReporter>();
  } else {
    // Colour only on a terminal, as the library's own default does.
    const char* term = std::getenv("TERM");
    const bool colour = isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0;
    inner = std::make_unique<benchmark::ConsoleReporter>(colour ? benchmark::ConsoleReporter::OO_Color
                                                                : benchmark::ConsoleReporter::OO_None);
  }
  const auto reporter = qzbench::MakeComparingReporter(std::move(inner), format != "json");
  benchmark::RunSpecifiedBenchmarks(reporter.get());
  benchmark::Shutdown();
  return 0;
}
