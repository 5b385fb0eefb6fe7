#include "app/capture.h"

#include <GL/gl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace zarvo::app {

std::vector<uint8_t> read_frame(int x, int y, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint8_t> top_down(bottom_up.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&top_down[static_cast<size_t>(y) * row],
                &bottom_up[static_cast<size_t>(height - 1 - y) * row], row);
  }
  return top_down;
}

ProgressLine::ProgressLine(bool quiet) : enabled_(!quiet && isatty(STDERR_FILENO) != 0) {}

void ProgressLine::show(const std::string& text, bool now) {
  if (!enabled_) return;
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  if (!now && ms - last_ms_ < 100) return;
  last_ms_ = ms;
  // Clears what a longer line left behind.
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::end() {
  if (!shown_) return;
  std::fputc('\n', stderr);
  shown_ = false;
}

VideoEncoder::~VideoEncoder() {
  close(nullptr);
}

bool VideoEncoder::open(const std::string& path, int width, int height, int fps,
                        const std::string& music_path, int32_t music_from_ms, int crf,
                        std::string* error) {
  int fds[2];
  if (pipe(fds) != 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return false;
  }
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = std::to_string(fps);
  std::vector<std::string> args = {"ffmpeg",     "-loglevel", "error", "-y",    "-f",
                                   "rawvideo",   "-pix_fmt",  "rgba",  "-s",    size,
                                   "-framerate", rate,        "-i",    "pipe:0"};
  if (!music_path.empty()) {
    // An input seek: the music's first sample is the one at that time.
    char from[32];
    std::snprintf(from, sizeof from, "%.3f", music_from_ms / 1000.0);
    args.insert(args.end(),
                {"-ss", from, "-i", music_path, "-map", "0:v", "-map", "1:a", "-shortest"});
  }
  if (crf >= 0) args.insert(args.end(), {"-crf", std::to_string(crf)});
  // Even sizes for the common 4:2:0 formats.
  args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p", path});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    execvp("ffmpeg", argv.data());
    _exit(127);
  }
  ::close(fds[0]);
  pipe_ = fds[1];
  pid_ = pid;
  width_ = width;
  height_ = height;
  frames_ = 0;
  // A vanished ffmpeg must make write() fail, not kill the player.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

bool VideoEncoder::write(const std::vector<uint8_t>& rgba) {
  if (pipe_ < 0 || rgba.size() != static_cast<size_t>(width_) * height_ * 4) return false;
  size_t done = 0;
  while (done < rgba.size()) {
    const ssize_t n = ::write(pipe_, rgba.data() + done, rgba.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  ++frames_;
  return true;
}

bool VideoEncoder::close(std::string* error) {
  if (pid_ <= 0) return true;
  ::close(pipe_);
  pipe_ = -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok && error != nullptr) {
    *error = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "ffmpeg was not found on PATH"
                                                             : "ffmpeg failed";
  }
  return ok;
}

}  // namespace zarvo::app
