// Our object loading against assimp, like for like: the same bytes in memory, our reader plus
// mesh building's processor half (what the loader does before its GL uploads) against
// aiImportFileFromMemory with aiProcess_JoinIdenticalVertices (the welding we do) and with no
// post-processing. Every object of the sample demo and every real LightWave object of the shared
// test data that our reader accepts. Wall time. After the runs a table gives, per file, assimp's
// time over ours (from the medians when the runs are repeated).
// Options of its own: --sample=DIR (the generated sample, with demo.dat) and --testdata=DIR.
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "content/lwo_reader.h"
#include "content/mesh_geometry.h"
#include "core/error.h"
#include "data/archive.h"

namespace {

namespace content = zarvo::content;

// Collects LightWave objects from the sample archive and a test data folder into one list, proves
// each against our reader and assimp, then registers up to four timed runs per object, named
// kind/file. The functions ours, ours_read and assimp are the timed bodies and work on bytes
// already in memory, so no disk access is measured. RatioReporter splits those run names again to
// pair the times of one file, and prints its table once the runs have ended. The registered runs
// hold pointers into the list, so it must be complete before the first registration.
struct ObjectFile {
  std::string name;  // "sample/Demo/x.lwo" or "testdata/lightwave/lwo/x.lwo"
  std::vector<uint8_t> bytes;
  // Set in main by a trial import with vertex joining; when false, neither assimp run is
  // registered for the file.
  bool assimp_reads = false;
};

// Null when our reader or mesh building refuses the bytes (most real files hold quads).
std::string refusal(const ObjectFile& f) {
  // An empty result means the object is accepted, and main tests for exactly that. Only DemoError
  // counts as a refusal; another exception type passes through to the caller.
  try {
    std::unique_ptr<content::LwoObject> o = content::lwo_read_bytes(f.bytes, f.name);
    // Called just for the errors it may throw; the geometry itself is dropped.
    content::object_geometry(*o, f.name);
    return "";
  } catch (const zarvo::core::DemoError& e) {
    return e.what();
  }
}

bool ends_with_lwo(std::string name) {
  // The name is a by-value copy, so lowering it leaves the caller's string alone and lets X.LWO
  // match.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  // The length must exceed four, so a bare ".lwo" is no match. "a.lwo" has five characters and is
  // compared from index 1.
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".lwo") == 0;
}

std::vector<ObjectFile> sample_objects(const std::string& dir) {
  std::vector<ObjectFile> files;
  // A sample archive that fails to load is not fatal: the list stays empty and the test data can
  // still be measured.
  try {
    zarvo::data::archive_load(dir + "/demo.dat");
  } catch (const zarvo::core::DemoError& e) {
    std::fprintf(stderr, "object_reader_bench: no sample objects (%s)\n", e.what());
    return files;
  }
  for (int i = 0; i < zarvo::data::archive_entry_count(); ++i) {
    const zarvo::data::ArchiveEntry& entry = zarvo::data::archive_entry(i);
    if (!ends_with_lwo(entry.name)) continue;
    std::span<const uint8_t> bytes =
        zarvo::data::vfile_contents(const_cast<zarvo::data::ArchiveEntry*>(&entry));
    // The span is copied into a vector of its own, so the entry does not depend on the archive
    // that is closed below.
    files.push_back({std::string("sample/") + entry.name, {bytes.begin(), bytes.end()}});
  }
  zarvo::data::archive_close();
  return files;
}

std::vector<ObjectFile> testdata_objects(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<ObjectFile> files;
  std::error_code error;
  if (!fs::is_directory(dir, error)) {
    std::fprintf(stderr, "object_reader_bench: no test data at %s\n", dir.c_str());
    return files;
  }
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir, error)) {
    if (!e.is_regular_file() || !ends_with_lwo(e.path().filename().string())) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // The path relative to the folder keeps files of the same name in different subfolders apart,
    // which matters because the reporter groups times by this name.
    files.push_back({"testdata/" + fs::relative(e.path(), dir).string(), std::move(bytes)});
  }
  // Directory iteration has no specified order; sorting makes the runs register in the same order
  // each time.
  std::sort(files.begin(), files.end(),
            [](const ObjectFile& a, const ObjectFile& b) { return a.name < b.name; });
  return files;
}

const aiScene* assimp_import(const ObjectFile& f, unsigned flags) {
  // Bytes in memory carry no file name, so the "lwo" hint tells assimp which importer to try. The
  // caller owns the returned scene and hands it to aiReleaseImport.
  return aiImportFileFromMemory(reinterpret_cast<const char*>(f.bytes.data()),
                                unsigned(f.bytes.size()), flags, "lwo");
}

void ours(benchmark::State& state, const ObjectFile* f) {
  int32_t points = 0, triangles = 0, vertices = 0;
  for (auto _ : state) {
    // Object and geometry are destroyed at the end of each iteration, so freeing them is timed, as
    // the release is in the assimp run.
    std::unique_ptr<content::LwoObject> o = content::lwo_read_bytes(f->bytes, f->name);
    content::ObjectGeometry g = content::object_geometry(*o, f->name);
    benchmark::DoNotOptimize(g.surfaces.data());
    points = o->point_count;
    triangles = o->triangle_count;
    // Reset per iteration, or the counter would grow with the number of iterations instead of
    // giving one object's vertices.
    vertices = 0;
    for (const content::SurfaceGeometry& s : g.surfaces) vertices += s.vertex_count();
  }
  state.counters["points"] = points;
  state.counters["triangles"] = triangles;
  state.counters["vertices"] = vertices;
}

void ours_read(benchmark::State& state, const ObjectFile* f) {
  for (auto _ : state) {
    std::unique_ptr<content::LwoObject> o = content::lwo_read_bytes(f->bytes, f->name);
    benchmark::DoNotOptimize(o.get());
  }
}

void assimp(benchmark::State& state, const ObjectFile* f, unsigned flags) {
  for (auto _ : state) {
    const aiScene* scene = assimp_import(*f, flags);
    if (scene == nullptr) {
      // After SkipWithError the loop has to be left by hand. The run is then marked as failed and
      // the reporter ignores it.
      state.SkipWithError(aiGetErrorString());
      break;
    }
    benchmark::DoNotOptimize(scene->mNumMeshes);
    aiReleaseImport(scene);
  }
}

// The console output as usual, then per file the ratios of assimp's times to ours.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // Mean, deviation and other aggregates are passed over; only single runs and medians feed
      // the table.
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string& name = run.run_name.function_name;
      // The first slash ends the kind: "ours_read/sample/Demo/x.lwo" gives kind "ours_read" and
      // file "sample/Demo/x.lwo". Later slashes belong to the file, so a kind must not contain
      // one.
      const size_t slash = name.find('/');
      Times& t = times_[name.substr(slash + 1)];
      // A median replaces the single runs it sums up.
      if (median || !t.from_median) t.by_kind[name.substr(0, slash)] = run.GetAdjustedRealTime();
      // The flag is per file, not per kind: after the first median, single runs of the file's
      // other kinds are ignored too, and their own medians fill those columns.
      t.from_median = t.from_median || median;
      any_median_ = any_median_ || median;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    // "_median" keeps these rows in the filtered output of scripts/bench.sh.
    const char* tag = any_median_ ? "ratio_median" : "ratio";
    std::fprintf(out, "%s %-40s %9s %9s %7s %7s\n", tag, "(us wall; assimp time / ours)", "ours",
                 "read", "x join", "x plain");
    double lowest = 0;
    for (const auto& [file, t] : times_) {
      auto get = [&](const char* kind) {
        auto it = t.by_kind.find(kind);
        // A kind that did not run, for instance because of a filter or an error, reads as 0.
        return it == t.by_kind.end() ? 0.0 : it->second;
      };
      const double our = get("ours"), join = get("assimp_join"), plain = get("assimp_plain");
      // Without our own time there is nothing to divide by, so the file gets no row.
      if (our <= 0) continue;
      std::fprintf(out, "%s %-40s %9.2f %9.2f", tag, file.c_str(), our, get("ours_read"));
      if (join > 0) {
        // With ours at 50 us, join at 200 and plain at 150, the row shows 4.00 and 3.00; above 1
        // means ours is faster. All runs are registered in microseconds, so the units cancel.
        std::fprintf(out, " %7.2f %7.2f\n", join / our, plain / our);
        // Zero stands for "no ratio yet", so the first one is taken as it is and later ones only
        // lower it.
        lowest = lowest == 0 ? join / our : std::min(lowest, join / our);
      } else {
        std::fprintf(out, " %15s\n", "no assimp run");
      }
    }
    if (lowest > 0) std::fprintf(out, "%s lowest against assimp with joining: %.2f\n", tag, lowest);
  }

 private:
  struct Times {
    std::map<std::string, double> by_kind;
    bool from_median = false;
  };
  std::map<std::string, Times> times_;
  bool any_median_ = false;
};

// Takes --NAME=VALUE out of the arguments before Google Benchmark sees them.
std::string take_option(int& argc, char** argv, const char* name, const char* fallback) {
  const std::string prefix = std::string("--") + name + "=";
  std::string value = fallback;
  // Starts at 1 to keep the program name. Kept arguments slide down over removed ones: "prog
  // --sample=A --x" becomes "prog --x" with argc 2. If an option is repeated, the last value wins.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      value = argv[i] + prefix.size();
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  // Both options must be taken out before the check for unrecognized arguments, which would
  // otherwise end the program with 1.
  const std::string sample = take_option(argc, argv, "sample", ZARVO_SAMPLE_DIR);
  const std::string testdata = take_option(argc, argv, "testdata", ZARVO_TESTDATA_DIR);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  static std::vector<ObjectFile> files = sample_objects(sample);
  for (ObjectFile& f : testdata_objects(testdata)) {
    // Test data may hold objects we refuse, and these are just left out with a note; a refused
    // sample object below stops the program.
    const std::string why = refusal(f);
    if (why.empty()) {
      files.push_back(std::move(f));
    } else {
      std::fprintf(stderr, "object_reader_bench: leaves out %s\n", why.c_str());
    }
  }
  for (ObjectFile& f : files) {
    if (const std::string why = refusal(f); !why.empty()) {
      std::fprintf(stderr, "object_reader_bench: our reader refuses a sample object: %s\n",
                   why.c_str());
      return 1;
    }
    const aiScene* scene = assimp_import(f, aiProcess_JoinIdenticalVertices);
    f.assimp_reads = scene != nullptr;
    aiReleaseImport(scene);
    if (!f.assimp_reads) {
      std::fprintf(stderr, "object_reader_bench: assimp refuses %s: %s\n", f.name.c_str(),
                   aiGetErrorString());
    }
  }
  for (const ObjectFile& f : files) {
    // The part before the slash must match the kinds that RatioReporter::Finalize looks up.
    benchmark::RegisterBenchmark(("ours/" + f.name).c_str(), ours, &f)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ours_read/" + f.name).c_str(), ours_read, &f)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    if (!f.assimp_reads) continue;
    benchmark::RegisterBenchmark(("assimp_join/" + f.name).c_str(), assimp, &f,
                                 unsigned(aiProcess_JoinIdenticalVertices))
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("assimp_plain/" + f.name).c_str(), assimp, &f, 0u)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
