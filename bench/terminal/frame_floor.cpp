// What the host charges any process that shows 70 frames a second on a terminal, apart from
// making the frames: one sleep to an absolute deadline a frame (a futex wait, as the real-time
// pacer sleeps) and one write of BYTES to standard output in raw mode (0: no write). Run in a
// terminal pane; prints the CPU time per frame of the thread that sleeps and writes, and its
// context switches.
//
// usage: frame_floor_bench [BYTES [FRAMES]]   (default 2500 bytes, 700 frames: 10 s)

#include <linux/futex.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr long kFrameNanoseconds = 14'268'000;  // 70.086 frames a second

// Two frames of BYTES that differ, so that the terminal has something to do: colours and text
// from the top left.
std::string FrameBytes(std::size_t bytes, int variant) {
  std::string frame = "\x1b[H";
  while (frame.size() < bytes) {
    frame += "\x1b[38;2;" + std::to_string(variant * 60) + ";40;20m";
    for (int i = 0; i < 24; ++i) frame += static_cast<char>('a' + (i + variant) % 26);
  }
  frame.resize(bytes);
  return frame;
}

double Microseconds(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); }

}  // namespace

int main(int argc, char** argv) {
  const std::size_t bytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2500;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 700;
  termios saved{};
  const bool terminal = tcgetattr(STDOUT_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
  }
  const std::string frame_bytes[2] = {FrameBytes(bytes, 0), FrameBytes(bytes, 1)};
  std::atomic<std::uint32_t> word{0};  // never changed: each wait ends at its deadline
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  rusage before{};
  getrusage(RUSAGE_THREAD, &before);
  for (int frame = 0; frame < frames; ++frame) {
    due.tv_nsec += kFrameNanoseconds;
    if (due.tv_nsec >= 1'000'000'000) {
      due.tv_nsec -= 1'000'000'000;
      ++due.tv_sec;
    }
    syscall(SYS_futex, &word, FUTEX_WAIT_BITSET_PRIVATE, 0, &due, nullptr, FUTEX_BITSET_MATCH_ANY);
    if (bytes > 0) {
      const std::string& out = frame_bytes[frame % 2];
      (void)!write(STDOUT_FILENO, out.data(), out.size());
    }
  }
  rusage after{};
  getrusage(RUSAGE_THREAD, &after);
  if (terminal) tcsetattr(STDOUT_FILENO, TCSANOW, &saved);
  const double cpu = Microseconds(after.ru_utime) - Microseconds(before.ru_utime) + Microseconds(after.ru_stime) -
                     Microseconds(before.ru_stime);
  std::fprintf(
      stderr,
      "bytes %zu: %.1f us a frame (%.3f %% of a core at 70 frames a second), %.2f involuntary switches a frame\n",
      bytes, cpu / frames, cpu / frames * 70.086 / 1e4,
      static_cast<double>(after.ru_nivcsw - before.ru_nivcsw) / frames);
  return 0;
}
