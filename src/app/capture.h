// Capture: the frames the player draws, read back and kept as a picture or encoded into a video
// by ffmpeg, with the music muxed in. Per frame while capturing.
#pragma once

#include <GL/gl.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvo::app {

// The rectangle of the current framebuffer from (x, y) (bottom left, in GL's window coordinates)
// of width x height, as RGBA rows, top row first.
std::vector<uint8_t> read_frame(int x, int y, int width, int height);

// What the current context offers for reading frames back without waiting for them: pixel
// buffer objects (with the buffer entry points fetched), and rows packed top first by the driver.
struct ReadBackSupport {
  bool pixel_buffers = false;
  bool pack_invert = false;
};
ReadBackSupport read_back_support();

// One frame on its way from the GL thread to the writer: whole rows of 4 bytes per pixel.
struct CaptureFrame {
  std::vector<uint8_t> pixels;
  int64_t index = 0;       // frames counted from 0 in the order handed on
  bool bottom_up = false;  // rows as GL reads them; the writer turns them over before its sink
};

// Frames written by worker threads, fed through a bounded queue of buffers that are made once and
// reused, so the GL thread renders the next frame while earlier ones are written, and never
// allocates per frame. Frames reach the sink in the order handed on with one thread; several
// threads suit sinks whose frames do not depend on each other (numbered pictures).
class FrameWriter {
 public:
  // Writes one frame (rows top first). False with `error` stops the writing; frames already
  // queued are dropped.
  using Sink = std::function<bool(const CaptureFrame& frame, std::string* error)>;

  FrameWriter(int width, int height, int buffers, int threads, Sink sink);
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;
  ~FrameWriter();

  // A free buffer to fill, waiting while every buffer is queued or being written; null once the
  // writing stopped on an error.
  CaptureFrame* acquire();
  // Queues a buffer from acquire() for writing, numbered after the one before.
  void push(CaptureFrame* frame);
  // Waits for every queued frame to be written and ends the threads; true when all went well,
  // else false with the first error. Later calls return the same answer.
  bool finish(std::string* error);
  bool failed() const;
  size_t frame_bytes() const { return static_cast<size_t>(width_) * height_ * 4; }

 private:
  void run();

  int width_, height_;
  Sink sink_;
  std::vector<CaptureFrame> frames_;
  std::vector<CaptureFrame*> free_;
  std::deque<CaptureFrame*> queued_;
  int64_t next_index_ = 0;
  int busy_ = 0;  // frames taken by a thread and not yet written
  bool stopping_ = false;
  bool failed_ = false;
  std::string error_;
  mutable std::mutex mutex_;
  std::condition_variable wake_writer_, wake_reader_;
  std::vector<std::thread> threads_;
};

// Reads a rectangle of the back buffer each frame into pixel buffer objects, several frames in
// flight, and hands each frame to a FrameWriter once a later frame has taken its place, so that a
// driver that copies into the buffers on its own need not be waited for; `flush` hands on the
// rest at the end. llvmpipe copies at the read itself, which then waits for the frame's drawing
// to end, so there the buffers only cost one copy of the frame. With no pixel buffers it reads
// straight into the writer's buffer. Per frame, on the GL thread, with the context that opened
// it current.
class FrameReader {
 public:
  FrameReader() = default;
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  // `format` GL_RGBA or GL_BGRA; `in_flight` pixel buffers (0: none), rows turned over by the
  // driver when `support.pack_invert`, else by the writer.
  void open(int x, int y, int width, int height, GLenum format, int in_flight,
            const ReadBackSupport& support);
  bool is_open() const { return width_ > 0; }
  // Starts the read of this frame; false once the writer has stopped.
  bool read(FrameWriter& writer);
  // Hands on every frame still in flight, oldest first; false once the writer has stopped.
  bool flush(FrameWriter& writer);
  // Deletes the pixel buffers; the reader can be opened again.
  void release();

 private:
  void read_pixels(void* into);
  bool hand_on(FrameWriter& writer, size_t slot);

  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  GLenum format_ = GL_RGBA;
  bool invert_ = false;
  std::vector<GLuint> buffers_;
  size_t next_ = 0;     // the buffer this frame reads into
  size_t pending_ = 0;  // frames read and not yet handed on
};

// The one progress line of long headless work, redrawn in place on stderr, only when stderr is a
// terminal (a log file or a pipe gets none) and the user did not ask for quiet.
class ProgressLine {
 public:
  explicit ProgressLine(bool quiet = false);
  bool enabled() const { return enabled_; }
  // Replaces the line with `text`; at most every 100 ms unless `now`, so the terminal keeps up.
  void show(const std::string& text, bool now = false);
  // Ends the line, when one was shown, so that what follows starts on its own.
  void end();

 private:
  bool enabled_ = false;
  bool shown_ = false;
  int64_t last_ms_ = -1000;
};

// The x264 preset of captures: the encoder shares the processor with the renderer, and at
// ffmpeg's default preset it, not the frames, set the pace.
inline constexpr const char* kVideoPreset = "veryfast";

// Frames piped into an ffmpeg process found on PATH. The command line is built as an argument
// list (no shell), so no path can change what runs.
class VideoEncoder {
 public:
  VideoEncoder() = default;
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;
  ~VideoEncoder();

  // Starts ffmpeg writing `path` from frames of `width` x `height` at `fps`, with the audio of
  // `music_path` from `music_from_ms` on when the path is not empty, so that the first frame
  // and that moment of the music start together. False and `error` when ffmpeg cannot be
  // started. `crf` is the quality (ffmpeg's -crf), -1 for ffmpeg's default. Frames come as
  // `pixel_format` ("rgba" or "bgra").
  bool open(const std::string& path, int width, int height, int fps, const std::string& music_path,
            int32_t music_from_ms, int crf, const std::string& pixel_format, std::string* error);
  // Sends one frame (rows top first, in the pixel order opened); false once ffmpeg has gone away.
  bool write(const uint8_t* pixels, size_t bytes);
  // Ends the stream and waits for ffmpeg; true when it finished cleanly.
  bool close(std::string* error);
  bool is_open() const { return pid_ > 0; }
  int frames() const { return frames_; }

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
  int width_ = 0, height_ = 0;
  int frames_ = 0;
};

}  // namespace zarvo::app
