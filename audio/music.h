// The music: one MP3 stream started before the main loop and left to play.
#pragma once

#include <cstdint>

// Where the demo's music lives in its archive.
inline constexpr const char* kMusicPath = "music/velmorade.mp3";

extern uint32_t musicStream;

// Checks the audio library, opens the output and creates the stream from
// the archive (fromArchive non-zero) or from a plain file. Fatal on failure.
void musicStart(const char* path, int fromArchive);
void musicPlay();
void musicStop();

// Pausing and seeking, for a viewer who watches it like a video. The music
// position is in seconds of the song; a seek past its end leaves it silent.
void musicPause();
void musicResume();
void musicSeek(double seconds);
// Seconds of the song played so far, or a negative value where the audio
// library cannot say.
double musicPosition();
