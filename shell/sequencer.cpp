// Frame clock and scene sequencer: measures real time with the performance
// counter and hands each frame's delta to the current scene, or switches to
// the next scene when the current one's time is up.
#include "shell/sequencer.h"

#include "platform/win.h"
#include "shell/demo.h"

// The four names below are references into this one object; sequencerReset assigns the whole
// struct in place, so they stay bound.
SequencerState sequencer;
SceneEntry (&sceneTable)[kSceneCount] = sequencer.table;
int32_t& sceneIndex = sequencer.index;
float& sceneTime = sequencer.sceneTime;
float& frameDelta = sequencer.frameDelta;

void sequencerReset() {
  // The rows are copied out and back because assigning a fresh SequencerState would also clear the
  // table.
  SceneEntry table[kSceneCount];
  for (int i = 0; i < kSceneCount; ++i) table[i] = sequencer.table[i];
  sequencer = SequencerState{};
  for (int i = 0; i < kSceneCount; ++i) sequencer.table[i] = table[i];
}

void sequencerInitWith(void (*write)(SceneEntry table[kSceneCount])) {
  write(sceneTable);
  // Loads run from the current row to the last, in table order, before the current row starts;
  // rows before sceneIndex are never loaded here.
  for (int i = sceneIndex; i < kSceneCount; ++i) sceneTable[i].load();
  sceneTable[sceneIndex].start();
}

void (*sceneTableWriter)(SceneEntry table[kSceneCount]) = nullptr;

void sequencerInit() {
  if (!sceneTableWriter) fatalError("No scene table");
  sequencerInitWith(sceneTableWriter);
}

namespace {

// A capture's counter: one million ticks a frame.
constexpr int64_t kVirtualTicksPerFrame = 1000000;

int64_t readCounter() {
  // With counterFrequency at one million times virtualFps, each presented frame adds exactly 1/fps
  // seconds; at 60 fps, three frames read as 0.05 s.
  if (sequencer.virtualClock) return sequencer.virtualFrames * kVirtualTicksPerFrame;
  int64_t now;
  platform().queryPerformanceCounter(&now);
  return now;
}

void readFrequency() {
  if (sequencer.virtualClock) {
    sequencer.counterFrequency = kVirtualTicksPerFrame * sequencer.virtualFps;
  } else {
    platform().queryPerformanceFrequency(&sequencer.counterFrequency);
  }
}

}  // namespace

void clockReset() {
  exitFlag = 0;
  readFrequency();
  sequencer.lastCounter = readCounter();
}

void useVirtualClock(int fps) {
  sequencer.virtualClock = true;
  sequencer.virtualFps = fps;
  sequencer.virtualFrames = 0;
  readFrequency();
  // Zero matches virtualFrames at zero, so the first tick counts only frames presented since.
  sequencer.lastCounter = 0;
}

void useRealClock() {
  sequencer.virtualClock = false;
  readFrequency();
  sequencer.lastCounter = readCounter();
}

void virtualFramePresented() {
  if (sequencer.virtualClock) ++sequencer.virtualFrames;
}

long double clockTick() {
  int64_t now = readCounter();
  int64_t delta = now - sequencer.lastCounter;
  sequencer.lastCounter = now;
  long double seconds = static_cast<long double>(delta) / static_cast<long double>(sequencer.counterFrequency);
  // sceneTime is a float, so it is rounded on each add; elapsed keeps the long double sum.
  sceneTime = static_cast<float>(sceneTime + seconds);
  sequencer.elapsed += seconds;
  return seconds;
}

void sequencerStep() {
  frameDelta = static_cast<float>(clockTick());
  const SceneEntry& row = sceneTable[sceneIndex];
  if (!(sceneTime >= row.durationSeconds)) {  // also when unordered
    row.frame(frameDelta);
    return;
  }
  // The step that ends a row calls no frame callback: the next row only starts.
  if (row.release) row.release();
  ++sceneIndex;
  if (sceneIndex >= kSceneCount) {
    // sceneIndex is left one past the last row, so a later step would index beyond the table.
    exitFlag = 1;
    return;
  }
  // Any time past the old row's duration is dropped, not carried into the new row.
  sceneTime = 0.0f;
  sceneTable[sceneIndex].start();
}
