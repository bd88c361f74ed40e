// Start-up time and memory of the game itself, run as a process the way a player starts it
// (headless: offscreen video, dummy audio, 540x960 unless noted):
// - cold start to the first drawn frame: process start, content, the start scene and one frame
//   drawn, until the game writes that frame's time; the whole run with shut-down beside it;
// - memory while playing: resident set size sampled every 2 ms over a run of N frames; peak is
//   the highest sample (and the kernel's high-water mark), steady the median of the last half.
// - frame time at 1080x1920 on the software renderer, each frame timed by the game itself.
// Each figure is printed beside its goal.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path GameBinary() { return fs::read_symlink("/proc/self/exe").parent_path() / "pinwood"; }

struct Run {
  double seconds = 0;
  double firstFrameSeconds = 0;  // when the watched frame-times file got its first line; 0: never
  double peakMb = 0;             // kernel high-water mark
  double steadyMb = 0;           // median RSS over the second half of the run (see RunGame)
  bool ok = false;
};

double RssMb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// `level` > 0: a player who has reached that stage (from level 5 on the start leads home).
// `window`: in a real window on the display of the environment (DISPLAY) instead of headless.
// `watch`: the run's --frame-times file; the game flushes each frame's line as the frame ends.
// `frameLog`: that file, read as it grows to tag each memory sample with the frames done; the
// steady figure is then the median over the second half of the frames, each frame counted once
// (a player at a steady frame rate spends as long on each), instead of over the second half of
// the wall time, where a headless run's slow frames (the music being made) weigh more.
Run RunGame(std::vector<std::string> args, int level = 0, bool window = false, const fs::path& watch = {},
            const fs::path& frameLog = {}) {
  fs::path data = fs::temp_directory_path() / ("pw_startup_" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  // A player who has given the privacy consent, so the start runs straight into play.
  std::ofstream(data / "prefs.json") << R"({"int": {"key_policy_x": 1}})";
  if (level > 0)
    std::ofstream(data / "DataPlayer.txt")
        << R"({"DataPlayer": {"level": )" << level << R"(, "levelUI": )" << level << R"(, "useItem": [1, 1, 1, 1]}})";
  std::vector<std::string> argv = {GameBinary().string(), "--quiet", "--data-dir", data.string()};
  if (!window) argv.insert(argv.begin() + 1, "--headless");
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  Run r;
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (window) {
      ::setenv("SDL_VIDEODRIVER", "x11", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  std::vector<double> samples;
  std::vector<long> framesAt;  // frames done when each sample was taken (with frameLog)
  std::ifstream log;
  long frames = 0;
  auto countFrames = [&] {
    if (frameLog.empty()) return;
    if (!log.is_open()) log.open(frameLog, std::ios::binary);
    char buf[4096];
    while (log.is_open()) {
      log.clear();
      log.read(buf, sizeof buf);
      const std::streamsize got = log.gcount();
      if (got <= 0) break;
      frames += std::count(buf, buf + got, '\n');
    }
    log.clear();
  };
  int status = 0;
  rusage ru{};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &ru);
    if (done == pid) break;
    samples.push_back(RssMb(pid));
    countFrames();
    framesAt.push_back(frames);
    std::error_code ec;
    if (!watch.empty() && r.firstFrameSeconds == 0 && fs::file_size(watch, ec) > 0 && !ec)
      r.firstFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  countFrames();  // the frames ended after the last sample
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  if (!samples.empty() && frames > 0) {
    // Each sample stands for the frames ended since the one before it.
    std::vector<std::pair<double, long>> tail;  // RSS, frames
    long total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      const long from = std::max(i > 0 ? framesAt[i - 1] : 0L, frames / 2);
      if (framesAt[i] > from) {
        tail.emplace_back(samples[i], framesAt[i] - from);
        total += framesAt[i] - from;
      }
    }
    std::sort(tail.begin(), tail.end());
    long seen = 0;
    for (const auto& [mb, n] : tail)
      if ((seen += n) * 2 >= total) {
        r.steadyMb = mb;
        break;
      }
  } else if (!samples.empty()) {
    std::vector<double> tail(samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
    std::nth_element(tail.begin(), tail.begin() + static_cast<long>(tail.size() / 2), tail.end());
    r.steadyMb = tail[tail.size() / 2];
  }
  fs::remove_all(data);
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One 300-frame run at 1080x1920 with every frame timed by the game itself (--frame-times):
// the processor time of each frame's logic and drawing (`window` false, headless) or its wall
// time including the present (`window`, where the GL driver draws), with the median of the
// present's own share. The first 30 frames (loading, first rasters) are left out. False when
// the game did not run or timed no frames.
struct FrameStats {
  double p95 = 0, median = 0;
  double presentMedian = 0;
};

bool RunFrames(const std::string& scene, bool monkey, bool window, FrameStats& out) {
  const bool home = scene == "Home";  // reached from the start by a player past stage 5
  const fs::path times =
      fs::temp_directory_path() / ("pw_frames_" + std::to_string(::getpid()) + (window ? "_window" : "") + ".txt");
  std::vector<std::string> args = {"--frames", "300", "--size", "1080x1920", "--frame-times", times.string()};
  if (!home) args.insert(args.end(), {"--scene", scene});
  if (monkey) args.insert(args.end(), {"--monkey", "3"});
  const bool ran = RunGame(args, home ? 6 : 0, window).ok;
  std::vector<double> ms, present;
  std::ifstream in(times);
  double cpu = 0, wall = 0, shown = 0;
  while (in >> cpu >> wall >> shown) {
    ms.push_back(window ? wall : cpu);
    present.push_back(shown);
  }
  in.close();
  fs::remove(times);
  if (!ran || ms.size() <= 30) return false;
  ms.erase(ms.begin(), ms.begin() + 30);
  present.erase(present.begin(), present.begin() + 30);
  std::sort(ms.begin(), ms.end());
  out.p95 = ms[ms.size() * 95 / 100];
  out.median = ms[ms.size() / 2];
  out.presentMedian = Median(present);
  return true;
}

void ReportFrames(benchmark::State& state, const std::string& label, const std::vector<double>& p95s,
                  const std::vector<double>& medians) {
  state.SetLabel(label);
  state.counters["p95_ms"] = Median(p95s);
  state.counters["median_ms"] = Median(medians);
  state.counters["goal_p95_ms"] = 16.7;
}

const char* kFrameScenes[] = {"Home", "1.2", "10.2", "25.1"};

// The system's load average over the last minute (0 when it cannot be read).
double LoadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

}  // namespace

// Cold start to the first drawn frame: from the process start until the game has drawn its
// first frame and written its line to the frame-times file (watched every 2 ms); the whole
// run (with content unloading and shut-down) beside it. Medians of the iterations.
static void BM_ColdStartToFirstFrame(benchmark::State& state) {
  const fs::path times = fs::temp_directory_path() / ("pw_first_frame_" + std::to_string(::getpid()) + ".txt");
  std::vector<double> first, whole;
  for (auto _ : state) {
    fs::remove(times);
    Run r = RunGame({"--frames", "1", "--size", "540x960", "--frame-times", times.string()}, 0, false, times);
    if (!r.ok || r.firstFrameSeconds == 0) {
      state.SkipWithError("the game did not run or drew no frame");
      break;
    }
    first.push_back(r.firstFrameSeconds * 1000);
    whole.push_back(r.seconds * 1000);
    state.SetIterationTime(r.firstFrameSeconds);
  }
  fs::remove(times);
  state.counters["first_frame_ms"] = Median(first);
  state.counters["goal_first_frame_ms"] = 300;
  state.counters["whole_run_ms"] = Median(whole);
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Memory while playing: the start (into stage 1.1, music rendering after the first frame) and
// the fullest board, 10.2, at phone size, for 600 frames; the start once more with every frame
// drawn, as a window does (--frame-times); and the start of a player past stage 5, which leads
// to the home screen's map, every frame drawn. The track is ready at frames 280-350: with every
// frame drawn the steady figure is the median over frames 300-600, play after the music is
// made (see RunGame); the peak counts the making.
static void BM_MemoryWhilePlaying(benchmark::State& state) {
  const bool fullBoard = state.range(0) == 1;
  const bool home = state.range(0) == 3;
  const bool everyFrame = state.range(0) == 2 || home;
  const fs::path times = fs::temp_directory_path() / ("pw_memframes_" + std::to_string(::getpid()) + ".txt");
  std::vector<double> peak, steady;
  for (auto _ : state) {
    std::vector<std::string> args = {"--frames", "600", "--size", "1080x1920"};
    if (fullBoard) args.insert(args.end(), {"--scene", "10.2"});
    if (everyFrame) args.insert(args.end(), {"--frame-times", times.string()});
    fs::remove(times);
    Run r = RunGame(args, home ? 6 : 0, false, {}, everyFrame ? times : fs::path{});
    if (!r.ok) state.SkipWithError("the game did not run");
    peak.push_back(r.peakMb);
    steady.push_back(r.steadyMb);
    state.SetIterationTime(r.seconds);
  }
  fs::remove(times);
  state.SetLabel(fullBoard    ? "stage 10.2"
                 : home       ? "start into the home screen, every frame drawn"
                 : everyFrame ? "start into 1.1, every frame drawn"
                              : "start into 1.1");
  state.counters["peak_MB"] = Median(peak);
  state.counters["goal_peak_MB"] = 80;
  state.counters["steady_MB"] = Median(steady);
  state.counters["goal_steady_MB"] = 60;
}
BENCHMARK(BM_MemoryWhilePlaying)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Frame time at 1080x1920 on the software renderer (headless), stages at rest and under the
// monkey's random taps (screws lifted and driven, plates falling); the median of each run's
// p95 and median is reported.
static void BM_FrameTime1080(benchmark::State& state) {
  const std::string scene = kFrameScenes[state.range(0)];
  const bool monkey = state.range(1) == 1;
  std::vector<double> p95s, medians;
  for (auto _ : state) {
    FrameStats f;
    if (!RunFrames(scene, monkey, false, f)) {
      state.SkipWithError("the game did not run or timed no frames");
      break;
    }
    p95s.push_back(f.p95);
    medians.push_back(f.median);
    state.SetIterationTime(f.median / 1000);
  }
  ReportFrames(state, scene + (monkey ? " under random taps" : " at rest"), p95s, medians);
}
BENCHMARK(BM_FrameTime1080)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Frame time at 1080x1920 in a window (run by scripts/bench under Xvfb, where SDL draws with
// OpenGL on Mesa's software driver). Without a display it is skipped. Mesa draws on the
// processor in as many threads as there are cores, so the machine's load moves this figure
// more than any other: the load average over the last minute before each run is reported
// beside it (compare builds in alternating runs at a similar load).
static void BM_FrameTimeWindow(benchmark::State& state) {
  const std::string scene = kFrameScenes[state.range(0)];
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (scripts/bench runs this under xvfb-run)");
    for (auto _ : state) {
    }
    return;
  }
  std::vector<double> p95s, medians, loads, presents;
  for (auto _ : state) {
    FrameStats f;
    loads.push_back(LoadAverage());
    if (!RunFrames(scene, false, true, f)) {
      state.SkipWithError("the game did not run or timed no frames");
      break;
    }
    p95s.push_back(f.p95);
    medians.push_back(f.median);
    presents.push_back(f.presentMedian);
    state.SetIterationTime(f.median / 1000);
  }
  ReportFrames(state, scene + " in a window", p95s, medians);
  state.counters["load_1min"] = Median(loads);
  state.counters["present_median_ms"] = Median(presents);
}
BENCHMARK(BM_FrameTimeWindow)->DenseRange(0, 3)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
