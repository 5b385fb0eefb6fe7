// The music: the whole file read into memory at start-up, one stream made from it, started once
// at the first frame of playback, released at shutdown. The playback clock never reads it.
#pragma once

#include <cstdint>
#include <string>

namespace zarvo::app {

// Opens the audio device and makes the stream from the file at `path`. A missing device shows
// "Inicjacja diwajsu", a missing file "Brak pilku muzycznego." (caption "Error"); either way the
// demo goes on without music.
void music_open(const std::string& path);
// Starts the stream `from_ms` into the music unless `music_off`; called once, at the first
// playback frame.
void music_start(bool music_off, int32_t from_ms = 0);
// Frees the stream, the device and the file's bytes.
void music_release();

}  // namespace zarvo::app
