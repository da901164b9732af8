// The comic scene's four callbacks, row of the scene table.
#pragma once

void comicLoad();
void comicStart();
void comicFrame(float frameDelta);
void comicRelease();
