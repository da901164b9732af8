// Frame clock and scene sequencer: measures real time with the performance
// counter and hands each frame's delta to the current scene, or switches to
// the next scene when the current one's time is up.
#include "shell/sequencer.h"

#include "platform/win.h"
#include "shell/demo.h"

SequencerState sequencer;
SceneEntry (&sceneTable)[kSceneCount] = sequencer.table;
int32_t& sceneIndex = sequencer.index;
float& sceneTime = sequencer.sceneTime;
float& frameDelta = sequencer.frameDelta;

void sequencerReset() {
  SceneEntry table[kSceneCount];
  for (int i = 0; i < kSceneCount; ++i) table[i] = sequencer.table[i];
  sequencer = SequencerState{};
  for (int i = 0; i < kSceneCount; ++i) sequencer.table[i] = table[i];
}

void sequencerInitWith(void (*write)(SceneEntry table[kSceneCount])) {
  write(sceneTable);
  for (int i = sceneIndex; i < kSceneCount; ++i) sceneTable[i].load();
  sceneTable[sceneIndex].start();
}

void (*sceneTableWriter)(SceneEntry table[kSceneCount]) = nullptr;

void sequencerInit() {
  if (!sceneTableWriter) fatalError("No scene table");
  sequencerInitWith(sceneTableWriter);
}

void clockReset() {
  exitFlag = 0;
  platform().queryPerformanceFrequency(&sequencer.counterFrequency);
  platform().queryPerformanceCounter(&sequencer.lastCounter);
}

long double clockTick() {
  int64_t now;
  platform().queryPerformanceCounter(&now);
  int64_t delta = now - sequencer.lastCounter;
  sequencer.lastCounter = now;
  long double seconds = static_cast<long double>(delta) / static_cast<long double>(sequencer.counterFrequency);
  sceneTime = static_cast<float>(sceneTime + seconds);
  return seconds;
}

void sequencerStep() {
  frameDelta = static_cast<float>(clockTick());
  const SceneEntry& row = sceneTable[sceneIndex];
  if (!(sceneTime >= row.durationSeconds)) {  // also when unordered
    row.frame(frameDelta);
    return;
  }
  if (row.release) row.release();
  ++sceneIndex;
  if (sceneIndex >= kSceneCount) {
    exitFlag = 1;
    return;
  }
  sceneTime = 0.0f;
  sceneTable[sceneIndex].start();
}
