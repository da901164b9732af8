// The music stream over the audio library's seven operations.
#include "audio/music.h"

#include "assets/archive.h"
#include "platform/audio.h"
#include "platform/host.h"

#include <cmath>

// Zero stands for no stream; musicStart stores each new handle here and the other calls act on it.
uint32_t musicStream = 0;

namespace {
constexpr double kMusicRate = 44100.0;  // the output rate musicStart opens
}  // namespace

void musicStart(const char* path, int fromArchive) {
  AudioLibrary& audio = audioLibrary();
  if (audio.getVersion() != kAudioLibraryVersion) fatalError("BASS version 1.5 was not loaded, Incorrect BASS.DLL");
  if (!audio.init(-1, 44100, 16, demoWindow)) fatalError("Can't initialize digital sound system");
  audio.start();
  // Frees the stream left by an earlier start before the new handle overwrites it.
  audio.streamFree(musicStream);
  if (fromArchive) {
    uint32_t offset = 0, size = 0;
    // The entry is a byte range inside the archive file, so the stream is opened on
    // archiveFileName with that offset and size.
    if (findArchiveEntry(path, &offset, &size) != 0) fatalError("Can't create stream");
    // An empty entry would read as "to the end of the file".
    musicStream = size ? audio.streamCreateFile(0, archiveFileName, offset, size, 0) : 0;
  } else {
    musicStream = audio.streamCreateFile(0, path, 0, 0, 0);
  }
  if (musicStream == 0) fatalError("Can't create stream");
}

void musicPlay() {
  if (!audioLibrary().streamPlay(musicStream, 0, 0)) fatalError("Can't play stream");
}

void musicStop() {
  audioLibrary().streamFree(musicStream);
  audioLibrary().free();
}

void musicPause() { audioLibrary().channelPause(musicStream); }

void musicResume() { audioLibrary().channelResume(musicStream); }

void musicSeek(double seconds) {
  if (!(seconds > 0)) seconds = 0;  // also NaN
  // The library counts position in sample frames at the output rate: 2.5 seconds becomes 110250.
  audioLibrary().channelSetPosition(musicStream, static_cast<uint64_t>(std::llround(seconds * kMusicRate)));
}

double musicPosition() {
  int64_t frames = audioLibrary().channelGetPosition(musicStream);
  // Back to seconds: 88200 frames read as 2.0; a negative answer from the library becomes -1.
  return frames < 0 ? -1.0 : static_cast<double>(frames) / kMusicRate;
}
