// Music through SDL2_mixer: one stream made from a file held in memory, played once.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "platform/platform.h"

namespace zarvo::platform {

namespace {

// Keeps one device flag and one music stream for the whole process. audio_open has to succeed
// before music_load can make a stream, and playing, pausing, seeking and asking the position then
// act on that stream. Without one they do nothing or give a fixed answer, so a run without sound
// carries on.
bool g_audio_open = false;
Mix_Music* g_music = nullptr;

}  // namespace

bool audio_open(std::string* error) {
  if (g_audio_open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error != nullptr) *error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    if (error != nullptr) *error = Mix_GetError();
    // Undone here because audio_close quits the subsystem only once g_audio_open is set.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  g_audio_open = true;
  return true;
}

bool music_load(const uint8_t* bytes, size_t size, std::string* error) {
  if (!g_audio_open) {
    if (error != nullptr) *error = "no audio device";
    return false;
  }
  // SDL_RWFromConstMem takes an int, so a larger size would not survive the cast below.
  if (size > static_cast<size_t>(SDL_MAX_SINT32)) {
    if (error != nullptr) *error = "music file too large";
    return false;
  }
  // The old stream goes first; if the new bytes do not decode, none is left.
  if (g_music != nullptr) Mix_FreeMusic(g_music);
  g_music = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
  if (g_music == nullptr && error != nullptr) *error = Mix_GetError();
  return g_music != nullptr;
}

bool music_play(int32_t from_ms) {
  if (g_music == nullptr) return true;  // nothing to play, as was said when it was loaded
  if (Mix_PlayMusic(g_music, 0) != 0) return false;
  return from_ms <= 0 || Mix_SetMusicPosition(from_ms / 1000.0) == 0;
}

bool music_playing() {
  return g_music != nullptr && Mix_PlayingMusic() != 0;
}

void music_pause(bool paused) {
  if (g_music == nullptr) return;
  if (paused) {
    Mix_PauseMusic();
  } else {
    Mix_ResumeMusic();
  }
}

bool music_seek(int32_t ms) {
  if (g_music == nullptr) return false;
  // Read before the restart, since Mix_PlayMusic clears the pause.
  const bool paused = Mix_PausedMusic() != 0;
  // A paused stream still counts as playing, so zero means it ended or never started.
  if (Mix_PlayingMusic() == 0) {
    if (Mix_PlayMusic(g_music, 0) != 0) return false;
    if (paused) Mix_PauseMusic();
  }
  return Mix_SetMusicPosition(std::max(ms, 0) / 1000.0) == 0;
}

int32_t music_position_ms() {
  if (g_music == nullptr) return -1;
  const double seconds = Mix_GetMusicPosition(g_music);
  // Rounds to the nearest millisecond: 1.2346 s gives 1235.
  return seconds < 0 ? -1 : static_cast<int32_t>(seconds * 1000.0 + 0.5);
}

void audio_close() {
  if (g_music != nullptr) {
    Mix_HaltMusic();
    Mix_FreeMusic(g_music);
    g_music = nullptr;
  }
  if (g_audio_open) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audio_open = false;
  }
}

}  // namespace zarvo::platform
