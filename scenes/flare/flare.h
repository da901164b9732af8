// The flare scene's four callbacks, row of the scene table.
#pragma once

void flareLoad();
void flareStart();
void flareFrame(float frameDelta);
void flareRelease();
