// The demo's playlist: six scenes and their durations, as 32-bit floats.
#include "scenes/comic/comic.h"
#include "scenes/ending/ending.h"
#include "scenes/flare/flare.h"
#include "scenes/garden/garden.h"
#include "scenes/greetings/greetings.h"
#include "scenes/title/title.h"
#include "scenes/scene_table.h"

#include "scenes/comic/comic_internal.h"
#include "scenes/ending/ending_internal.h"
#include "scenes/flare/flare_internal.h"
#include "scenes/garden/garden_internal.h"
#include "scenes/greetings/greetings_internal.h"
#include "scenes/title/title_internal.h"
#include "render/sprite.h"

// Rows are in playing order, and each duration is in seconds of scene time. Together they come to
// about 161.55 s (26 + 43.25 + 28.9 + 24 + 24.4 + 15), which is what demoLength sums.
void writeSceneTable(SceneEntry table[kSceneCount]) {
  table[0] = {titleLoad, titleStart, titleFrame, titleRelease, 26.0f, title::kImagePaths, kTitleImageCount};
  table[1] = {gardenLoad, gardenStart, gardenFrame, gardenRelease, 43.25f, garden::kImagePaths, kGardenImageCount};
  table[2] = {comicLoad, comicStart, comicFrame, comicRelease, 28.9f, comic::kImagePaths, kComicImageCount};
  // Only the flare row fills optionalImage, with the star path, so only that load is listed as
  // non-fatal in requiredImages.
  table[3] = {flareLoad,           flareStart,       flareFrame, flareRelease, 24.0f, flare::kImagePaths,
              kFlareImageCount,    flare::kStarPath};
  table[4] = {greetsLoad, greetsStart, greetsFrame, greetsRelease, 24.4f, greets::kImagePaths, kGreetsImageCount};
  table[5] = {endingLoad, endingStart, endingFrame, endingRelease, 15.0f, ending::kImagePaths, kEndingImageCount};
  // The brace rows leave name at nullptr, so the names are set here in a second pass, in the same
  // row order.
  const char* const names[kSceneCount] = {"title", "garden", "comic", "flare", "greetings", "ending"};
  for (int i = 0; i < kSceneCount; ++i) table[i].name = names[i];
}

void resetSceneState() {
  titleReset();
  gardenReset();
  comicReset();
  flareReset();
  greetsReset();
  endingReset();
  // -1 is never a loaded image's id, so the next bind is not taken as already done. replayTo calls
  // this before it renews the GL context, which has no textures left.
  lastBoundTexture = -1;
}
