// Capture: the frames the player draws, read back and kept as a picture or encoded into a video
// by ffmpeg, with the music muxed in. Per frame while capturing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo::app {

// The rectangle of the current framebuffer from (x, y) (bottom left, in GL's window coordinates)
// of width x height, as RGBA rows, top row first.
std::vector<uint8_t> read_frame(int x, int y, int width, int height);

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
  // started. `crf` is the quality (ffmpeg's -crf), -1 for ffmpeg's default.
  bool open(const std::string& path, int width, int height, int fps, const std::string& music_path,
            int32_t music_from_ms, int crf, std::string* error);
  // Sends one frame (RGBA rows, top first); false once ffmpeg has gone away.
  bool write(const std::vector<uint8_t>& rgba);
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
