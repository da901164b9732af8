// The ending scene's four callbacks, row of the scene table.
#pragma once

void endingLoad();
void endingStart();
void endingFrame(float frameDelta);
void endingRelease();
