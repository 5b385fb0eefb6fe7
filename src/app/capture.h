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
  // started.
  bool open(const std::string& path, int width, int height, int fps, const std::string& music_path,
            int32_t music_from_ms, std::string* error);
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
