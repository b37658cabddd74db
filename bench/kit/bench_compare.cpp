// The comparisons the bench files declare, and the reporter that collects
// every run's time per iteration and prints the ratios when the run ends.
#include "bench_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench_modes.h"

namespace qzbench {
namespace {

// Which way Cell takes the ratio: peer time over ours, or ours over the copy's.
enum class Against { Peer, Copy };

// One table line: the mode, the reference benchmark's spec, and our benchmark's spec, both read by
// Find.
struct Comparison {
  std::string mode, reference, ours;
  Against against;
};

// A function-local static, so statics initialised by ComparePasses in other files can append
// before main, whatever order those files start in.
std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> all;
  return all;
}

// "a:1/b:2" as its parts.
std::vector<std::string> Parts(const std::string& text) {
  // Empty parts are skipped, and the loop runs to from == size so the last part is taken:
  // "a:1/b:2" gives "a:1" (from 0 to 3), then "b:2" (from 4 to npos clamped to 7), and from
  // becomes 8, which ends it.
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t to = std::min(text.find('/', from), text.size());
    if (to > from) parts.push_back(text.substr(from, to - from));
    from = to + 1;
  }
  return parts;
}

// The worker or thread count among a run's arguments, or 0 when they name none.
int CountIn(const std::vector<std::string>& args) {
  // Only a prefix match, and the first argument with either key wins; atoi answers 0 on no digits,
  // the same as naming no count.
  for (const std::string& arg : args)
    for (const std::string key : {"workers:", "threads:"})
      if (arg.compare(0, key.size(), key) == 0) return std::atoi(arg.c_str() + key.size());
  return 0;
}

// One benchmark instance's seconds per iteration, averaged over its runs.
struct Timing {
  std::string name;
  std::vector<std::string> args;
  double seconds = 0;
  int runs = 0;
  // Zero when nothing was recorded, which Cell shows as "-".
  double perIteration() const { return runs ? seconds / runs : 0; }
};

// The run of `spec` (a name and the arguments it must have, "key:value"
// parts) at `count` workers, else its run that names no count; null when
// there is none.
const Timing* Find(const std::vector<Timing>& timings, const std::string& spec, int count) {
  // Parts holding ':' become required arguments and the rest are joined as the name:
  // "BM_VipsRank/width:3/index:4" gives BM_VipsRank, wanted width:3 and index:4.
  std::string name;
  std::vector<std::string> wanted;
  for (const std::string& part : Parts(spec)) {
    if (part.find(':') != std::string::npos) wanted.push_back(part);
    else name += (name.empty() ? "" : "/") + part;
  }
  // The exact worker count first, then a run naming no count, so a peer without threads: fills
  // every column.
  for (int at : {count, 0})
    for (const Timing& t : timings) {
      if (t.name != name || CountIn(t.args) != at || !t.runs) continue;
      bool all = true;
      for (const std::string& arg : wanted)
        all = all && std::find(t.args.begin(), t.args.end(), arg) != t.args.end();
      if (all) return &t;
    }
  return nullptr;
}

std::string Cell(const Timing* ours, const Timing* theirs, Against against) {
  // "-" when either side is missing or has no positive time.
  if (!ours || !theirs || ours->perIteration() <= 0 || theirs->perIteration() <= 0) return "-";
  const double a = ours->perIteration() * 1e3, b = theirs->perIteration() * 1e3;
  // Beside a peer: speed ours / peer. Beside the copy: how many copies' time a pass takes.
  const double ratio = against == Against::Peer ? b / a : a / b;
  char text[64];
  std::snprintf(text, sizeof text, "%5.2f (%.1f / %.1f ms)", ratio, a, b);
  return text;
}

std::string Padded(std::string text, size_t width) {
  // A text already as wide or wider still gets one space, so columns never run together.
  if (text.size() < width) text.resize(width, ' ');
  else text += ' ';
  return text;
}

class ComparingReporter : public benchmark::BenchmarkReporter {
 public:
  ComparingReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, bool console)
      : inner_(std::move(inner)), console_(console) {}

  bool ReportContext(const Context& context) override { return inner_->ReportContext(context); }

  // The inner reporter gets the runs first, so its own report is unchanged.
  void ReportRuns(const std::vector<Run>& runs) override {
    inner_->ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as the mean and median, failed runs and runs with no iterations are left
      // out.
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
      const std::vector<std::string> args = Parts(run.run_name.args);
      Timing* timing = nullptr;
      // A linear search; repeated runs of one instance accumulate into one Timing, which
      // perIteration averages.
      for (Timing& t : timings_)
        if (t.name == run.run_name.function_name && t.args == args) timing = &t;
      if (!timing) timing = &timings_.emplace_back(Timing{run.run_name.function_name, args});
      // Wall time per iteration of this run, added once per run.
      timing->seconds += run.real_accumulated_time / double(run.iterations);
      ++timing->runs;
    }
  }

  void Finalize() override {
    inner_->Finalize();
    // Beside a console report the tables follow it on the standard output; otherwise they go to
    // the standard error, keeping the JSON alone on the standard output.
    std::ostream& out = console_ ? GetOutputStream() : GetErrorStream();
    for (Against against : {Against::Peer, Against::Copy}) print(out, against);
    out.flush();
  }

 private:
  void print(std::ostream& out, Against against) const {
    std::string lines;
    for (const Comparison& c : Comparisons()) {
      if (c.against != against) continue;
      std::string line = Padded(c.mode, 22) + Padded(c.reference, 36);
      bool any = false;
      for (int workers : kWorkerCounts) {
        const Timing* mine = Find(timings_, c.ours, workers);
        const Timing* theirs = Find(timings_, c.reference, workers);
        // A line is printed only if some worker count has both sides.
        any = any || (mine && theirs);
        line += Padded(Cell(mine, theirs, against), 28);
      }
      if (any) lines += "  " + line + "\n";
    }
    // No header is printed for an empty table.
    if (lines.empty()) return;
    out << "\n"
        << (against == Against::Peer
                ? "Beside the peers, measured in this run: speed ours / peer (1 or more: ours is as fast)"
                : "Beside a plain copy of the bytes a pass moves: time of the pass / time of the copy")
        << "\n  " << Padded("mode", 22) << Padded(against == Against::Peer ? "peer" : "copy", 36);
    for (int workers : kWorkerCounts)
      out << Padded(std::to_string(workers) + (workers == 1 ? " worker" : " workers"), 28);
    out << "\n" << lines;
  }

  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
  bool console_;
  std::vector<Timing> timings_;
};

// The name RegisterModePasses gives the full pass, e.g. "Mode/Negative/full"; Find matches its
// workers:N argument by count.
std::string FullPassOf(const char* mode) { return std::string("Mode/") + mode + "/full"; }

}  // namespace

// Each call appends, so a pair declared twice prints twice.
bool ComparePasses(std::initializer_list<PassComparison> comparisons) {
  for (const PassComparison& c : comparisons)
    Comparisons().push_back({c.mode, c.reference, c.ours ? c.ours : FullPassOf(c.mode), Against::Peer});
  return true;
}

bool CompareWithCopy(std::initializer_list<const char*> modes) {
  // Each mode's full pass is set against kCopyFloorName at each worker count.
  for (const char* mode : modes) Comparisons().push_back({mode, kCopyFloorName, FullPassOf(mode), Against::Copy});
  return true;
}

std::unique_ptr<benchmark::BenchmarkReporter> MakeComparingReporter(
    std::unique_ptr<benchmark::BenchmarkReporter> inner, bool console) {
  // `console` decides where Finalize prints the tables.
  return std::make_unique<ComparingReporter>(std::move(inner), console);
}

}  // namespace qzbench
