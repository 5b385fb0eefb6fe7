/*
 * Takes frames from GL's back buffer to a sink on worker threads, and can pipe pixels into an
 * ffmpeg child process. FrameReader copies on the GL thread into a buffer acquired from
 * FrameWriter and pushes it; a worker turns the rows over if needed, calls the sink and frees the
 * buffer for reuse. A sink that fails stops the workers, and the GL side learns of it from acquire
 * or failed. At the end the reader is flushed first, then the writer finished, and an encoder fed
 * by the sink closed last. read_frame stands apart and reads one picture at once.
 */
#include "app/capture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/gl_ext.h"
#include "core/gl_names.h"

namespace zarvo::app {

namespace {

// Whether the space-separated `list` holds `name` as a whole word (a prefix of a longer
// extension's name does not count).
bool has_word(const char* list, const char* name) {
  // glGetString returns null when no context is current, which then counts as no extensions.
  if (list == nullptr) return false;
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// Turns rows over in place: the last becomes the first.
void flip_rows(uint8_t* pixels, size_t row, int height, std::vector<uint8_t>& spare) {
  spare.resize(row);
  // With height 5, rows 0 and 4 swap, then 1 and 3, and row 2 stays where it is.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = pixels + static_cast<size_t>(top) * row;
    uint8_t* b = pixels + static_cast<size_t>(bottom) * row;
    std::memcpy(spare.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, spare.data(), row);
  }
}

}  // namespace

std::vector<uint8_t> read_frame(int x, int y, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  // Needs no pixel pack buffer bound, or GL would take the pointer as an offset into that buffer.
  // FrameReader unbinds its own after use for this reason.
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint8_t> top_down(bottom_up.size());
  // This y counts rows and hides the parameter, which the read above has already used.
  for (int y = 0; y < height; ++y) {
    std::memcpy(&top_down[static_cast<size_t>(y) * row],
                &bottom_up[static_cast<size_t>(height - 1 - y) * row], row);
  }
  return top_down;
}

ReadBackSupport read_back_support() {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ReadBackSupport s;
  s.pixel_buffers = has_word(extensions, "GL_ARB_pixel_buffer_object") &&
                    gl::glBindBufferARB != nullptr && gl::glBufferDataARB != nullptr &&
                    gl::glMapBufferARB != nullptr && gl::glUnmapBufferARB != nullptr;
  s.pack_invert = has_word(extensions, "GL_MESA_pack_invert");
  return s;
}

FrameWriter::FrameWriter(int width, int height, int buffers, int threads, Sink sink)
    : width_(width), height_(height), sink_(std::move(sink)) {
  // free_ and queued_ point into frames_, so it must keep this size for the writer's whole life.
  frames_.resize(static_cast<size_t>(std::max(buffers, 1)));
  for (CaptureFrame& f : frames_) {
    f.pixels.resize(frame_bytes());
    free_.push_back(&f);
  }
  // The threads start last, since run() uses the buffers and the sink at once.
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { run(); });
}

FrameWriter::~FrameWriter() {
  finish(nullptr);
}

CaptureFrame* FrameWriter::acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  // This wait is what bounds memory: when the sink is slower than the renderer, the GL thread
  // stops here until a worker returns a buffer. A failure also ends the wait, and wins even if
  // buffers are free.
  wake_reader_.wait(lock, [this] { return failed_ || !free_.empty(); });
  if (failed_) return nullptr;
  CaptureFrame* f = free_.back();
  free_.pop_back();
  return f;
}

void FrameWriter::push(CaptureFrame* frame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbering and queueing share one lock, so the queue's order is the order of the numbers.
    frame->index = next_index_++;
    queued_.push_back(frame);
  }
  wake_writer_.notify_one();
}

bool FrameWriter::failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

void FrameWriter::run() {
  std::vector<uint8_t> spare;
  const size_t row = static_cast<size_t>(width_) * 4;
  for (;;) {
    CaptureFrame* f = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_writer_.wait(lock, [this] { return failed_ || stopping_ || !queued_.empty(); });
      // Stopping alone does not end a worker: it goes on until the queue is empty. A failure ends
      // it at once and leaves the queued frames unwritten.
      if (failed_ || queued_.empty()) return;
      f = queued_.front();
      queued_.pop_front();
      ++busy_;
    }
    if (f->bottom_up) flip_rows(f->pixels.data(), row, height_, spare);
    std::string error;
    // The sink runs without the lock, so the GL thread can queue meanwhile. With several threads
    // it is called concurrently and has to allow that.
    const bool ok = sink_(*f, &error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
      free_.push_back(f);
      // Only the first error is kept; a sink failing on another thread afterwards does not replace
      // it.
      if (!ok && !failed_) {
        failed_ = true;
        error_ = error;
      }
    }
    wake_reader_.notify_all();
    // The other workers may be asleep on an empty queue and must wake to see the failure and
    // return.
    if (!ok) wake_writer_.notify_all();
  }
}

bool FrameWriter::finish(std::string* error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // The lock is released before joining, because the workers need it to finish their frames;
  // holding it here would deadlock.
  wake_writer_.notify_all();
  for (std::thread& t : threads_) t.join();
  // With no threads left to join, a second call, such as the destructor's, goes straight to the
  // stored result.
  threads_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_ && error != nullptr) *error = error_;
  return !failed_;
}

void FrameReader::open(int x, int y, int width, int height, GLenum format, int in_flight,
                       const ReadBackSupport& support) {
  release();
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  format_ = format;
  invert_ = support.pack_invert;
  // Leaves buffers_ empty, which is how read() knows to read straight into the writer's memory.
  if (!support.pixel_buffers) in_flight = 0;
  // The cast comes first so that the product is computed in the wider type.
  const GLsizeiptrARB bytes = static_cast<GLsizeiptrARB>(width) * height * 4;
  for (int i = 0; i < in_flight; ++i) {
    buffers_.push_back(core::gl_names::buffer());
    gl::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffers_.back());
    gl::glBufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, bytes, nullptr, GL_STREAM_READ_ARB);
  }
  gl::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
}

void FrameReader::read_pixels(void* into) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Only this read is turned over: every other read of the frame expects GL's own order.
  if (invert_) glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
  glReadBuffer(GL_BACK);
  // With a pack buffer bound, `into` is an offset and null means its start; without one it is a
  // memory address.
  glReadPixels(x_, y_, width_, height_, format_, GL_UNSIGNED_BYTE, into);
  if (invert_) glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
}

bool FrameReader::hand_on(FrameWriter& writer, size_t slot) {
  CaptureFrame* f = writer.acquire();
  gl::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffers_[slot]);
  const void* mapped =
      f != nullptr ? gl::glMapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB) : nullptr;
  if (mapped != nullptr) {
    // Copies as many bytes as the writer's frame holds, so reader and writer must be set up with
    // the same width and height.
    std::memcpy(f->pixels.data(), mapped, f->pixels.size());
    gl::glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
  }
  gl::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
  if (f == nullptr) return false;
  // A buffer the driver cannot map hands on nothing rather than stale pixels.
  if (mapped == nullptr) return false;
  f->bottom_up = !invert_;
  writer.push(f);
  return true;
}

bool FrameReader::read(FrameWriter& writer) {
  if (buffers_.empty()) {
    CaptureFrame* f = writer.acquire();
    if (f == nullptr) return false;
    read_pixels(f->pixels.data());
    f->bottom_up = !invert_;
    writer.push(f);
    return true;
  }
  // Every buffer in flight: the oldest is the one to read into next, so it goes on first.
  if (pending_ == buffers_.size() && !hand_on(writer, next_)) return false;
  // Once all buffers are in flight, the frame handed on above and the one read now cancel out and
  // the count stays. With 3 buffers, frames 0 to 2 fill slots 0 to 2; frame 3 first hands on slot
  // 0, then reads into it.
  if (pending_ < buffers_.size()) ++pending_;
  gl::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffers_[next_]);
  read_pixels(nullptr);
  gl::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
  next_ = (next_ + 1) % buffers_.size();
  return !writer.failed();
}

bool FrameReader::flush(FrameWriter& writer) {
  bool ok = true;
  // The oldest frame in flight is `pending_` buffers before the next one.
  for (; pending_ > 0 && ok; --pending_) {
    // With 3 buffers, next_ 1 and 2 pending, this visits (1 + 3 - 2) % 3 = slot 2, then slot 0.
    // Adding the size first keeps the unsigned difference from wrapping below zero.
    ok = hand_on(writer, (next_ + buffers_.size() - pending_) % buffers_.size());
  }
  pending_ = 0;
  return ok;
}

void FrameReader::release() {
  for (GLuint& name : buffers_) core::gl_names::release(core::gl_names::BUFFER, name);
  buffers_.clear();
  // Frames still in flight are forgotten here, so flush() has to come before this if they are
  // wanted.
  next_ = pending_ = 0;
  width_ = height_ = 0;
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
                        const std::string& pixel_format, std::string* error) {
  int fds[2];
  if (pipe(fds) != 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return false;
  }
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = std::to_string(fps);
  std::vector<std::string> args = {"ffmpeg",     "-loglevel", "error",      "-y",    "-f",
                                   "rawvideo",   "-pix_fmt",  pixel_format, "-s",    size,
                                   "-framerate", rate,        "-i",         "pipe:0"};
  if (!music_path.empty()) {
    // An input seek: the music's first sample is the one at that time.
    char from[32];
    // ffmpeg takes seconds: 1500 ms becomes "1.500".
    std::snprintf(from, sizeof from, "%.3f", music_from_ms / 1000.0);
    args.insert(args.end(),
                {"-ss", from, "-i", music_path, "-map", "0:v", "-map", "1:a", "-shortest"});
  }
  args.insert(args.end(), {"-preset", kVideoPreset});
  // A 641x361 frame is padded below to 642x362.
  if (crf >= 0) args.insert(args.end(), {"-crf", std::to_string(crf)});
  // Even sizes for the common 4:2:0 formats.
  args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p", path});
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must not change from here on. The list is
  // built before fork, as a child of a threaded process should not allocate.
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
    // The child reads frames as its standard input. It must also drop its copy of the write end,
    // or ffmpeg would never see the stream end.
    dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    execvp("ffmpeg", argv.data());
    // _exit skips the parent's exit handlers and buffered output. The code 127 is what close()
    // reports as ffmpeg missing.
    _exit(127);
  }
  ::close(fds[0]);
  // A frame or more fits the pipe at once, so the writer hands a frame over in few calls; where
  // the system refuses the size, the default pipe only costs more of them.
  for (int bytes = 1 << 20; bytes >= 1 << 16; bytes /= 2) {
    // Tries 1 MiB first and halves down to 64 KiB, keeping the first size granted.
    if (fcntl(fds[1], F_SETPIPE_SZ, bytes) >= 0) break;
  }
  pipe_ = fds[1];
  pid_ = pid;
  width_ = width;
  height_ = height;
  frames_ = 0;
  // A vanished ffmpeg must make write() fail, not kill the player.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

bool VideoEncoder::write(const uint8_t* pixels, size_t bytes) {
  // A partial or oversized frame would shift all later ones in the raw stream, which has no frame
  // marks.
  if (pipe_ < 0 || bytes != static_cast<size_t>(width_) * height_ * 4) return false;
  size_t done = 0;
  while (done < bytes) {
    // A pipe may take fewer bytes than offered, so the loop goes on from where the last call
    // stopped.
    const ssize_t n = ::write(pipe_, pixels + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  ++frames_;
  return true;
}

bool VideoEncoder::close(std::string* error) {
  // Nothing running counts as success, which makes a second close harmless. Otherwise the pipe is
  // closed before waiting: ffmpeg completes its file only at the end of input, so waiting first
  // would hang.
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
