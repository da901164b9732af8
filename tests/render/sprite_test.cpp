// Sprites and the bind cache, on the recorded calls.
#include <gtest/gtest.h>

#include "render/sprite.h"
#include "tests/render/render_fixture.h"

namespace {

using rendertest::lines;
using rendertest::makeImage;
using rendertest::RecordedTest;
using Lines = std::vector<std::string>;

// Adds nothing of its own: RecordedTest supplies the recorder rec and resets lastBoundTexture to
// -1 before each test.
class SpriteTest : public RecordedTest {};

TEST_F(SpriteTest, InitSpriteSpansTheImageInWorldUnits) {
  struct Case {
    int width, height;
    float left, bottom, right, top;
  };
  // The sprite is centred on its origin with half the image each way in world units, so 256x128
  // spans -128..128 by -64..64.
  const Case cases[] = {
      {256, 128, -128, -64, 128, 64},
      {3, 5, -1.5f, -2.5f, 1.5f, 2.5f},  // odd sides land on half units
      {1, 1, -0.5f, -0.5f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    Sprite s;
    const int id = makeImage(c.width, c.height);
    initSprite(&s, id);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(s.image, id);
    EXPECT_EQ(s.left, c.left);
    EXPECT_EQ(s.bottom, c.bottom);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.top, c.top);
    // Corners run bottom-left, bottom-right, top-right, top-left at z = 0, and the texture
    // coordinates follow the same order as (1, 1), (0, 1), (0, 0), (1, 0).
    const float corners[4][3] = {{c.left, c.bottom, 0}, {c.right, c.bottom, 0}, {c.right, c.top, 0}, {c.left, c.top, 0}};
    const float tex[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(s.corners[i][k], corners[i][k]) << i << "," << k;
      for (int k = 0; k < 2; ++k) EXPECT_EQ(s.texCoords[i][k], tex[i][k]) << i << "," << k;
    }
  }
  EXPECT_TRUE(rec.calls().empty());  // building a sprite touches no GL
}

TEST_F(SpriteTest, AnIdThatNamesNoImageGivesAnEmptySpriteAndBindsNothing) {
  const int freed = makeImage(4, 4);
  freeImage(freed);
  // Negative ids, the id one past the last used slot, an id past the table's end and a freed slot
  // all name no image: the sprite keeps the id but has zero extent, and bindImage neither calls GL
  // nor changes the cache.
  for (int id : {-1, -4, imageCount, kImageTableSize + 5, freed}) {
    Sprite s;
    initSprite(&s, id);
    EXPECT_EQ(s.image, id);
    EXPECT_EQ(s.right, 0.0f);
    EXPECT_EQ(s.top, 0.0f);
    bindImage(id);
  }
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(lastBoundTexture, -1);
}

TEST_F(SpriteTest, DrawSpriteIssuesTheExactCalls) {
  const int id = makeImage(256, 128);
  // The texture name is set directly, so no upload is needed and the bind shows 7.
  imageTable[id]->textureName = 7;
  Sprite s;
  initSprite(&s, id);
  const float* before = rec.modelview();
  // Copied because the pointer reads the recorder's live matrix; the copy is compared after the
  // draw to show that the push and pop leave the matrix as it was.
  const std::vector<float> modelviewBefore(before, before + 16);
  // Arguments are duration 2.5, time 1.25, angle from -90 to 0, axis (0, 0, 1), alpha 0.5 and
  // depth 10; halfway through, the turn is -45 degrees.
  drawSprite(&s, 2.5f, 1.25f, -90.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 10.0f);
  EXPECT_EQ(lines(rec), (Lines{
                            "glColor4f(1, 1, 1, 0.5)",  // before the push: it outlives the call
                            "glPushMatrix()",
                            "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)",
                            "glBindTexture(GL_TEXTURE_2D, 7)",
                            "glTranslatef(0, 0, 10)",  // turns about its own centre at depth z
                            "glRotatef(-45, 0, 0, 1)",
                            "glBegin(GL_QUADS)",
                            "glTexCoord2f(1, 1)",
                            "glVertex3f(-128, -64, 0)",
                            "glTexCoord2f(0, 1)",
                            "glVertex3f(128, -64, 0)",
                            "glTexCoord2f(0, 0)",
                            "glVertex3f(128, 64, 0)",
                            "glTexCoord2f(1, 0)",
                            "glVertex3f(-128, 64, 0)",
                            "glEnd()",
                            "glPopMatrix()",
                        }));
  EXPECT_EQ(std::vector<float>(rec.modelview(), rec.modelview() + 16), modelviewBefore);
}

TEST_F(SpriteTest, AngleIsInterpolatedAndExtrapolatedWithoutClamping) {
  struct Case {
    float from, to, duration, time, angle;
  };
  // The cases agree with angle = from + (to - from) * time / duration: going from -90 to 0 over
  // 2.5, time 5 gives -90 + 90 * 2 = 90.
  const Case cases[] = {
      {-90, 0, 2.5f, 1.25f, -45},  // half way
      {-90, 0, 2.5f, 0, -90},      // start
      {-90, 0, 2.5f, 2.5f, 0},     // end
      {-90, 0, 2.5f, 5.0f, 90},    // past the end: extrapolated
      {-90, 0, 2.5f, -2.5f, -180}, // before the start
      {0, 0, 2.5f, 1000, 0},       // constant: no turn at any time
      {30, 30, 0.001f, -7, 30},
      {-90, 0, 0, 1, 0},           // zero duration: already over, never NaN
      {12, 12, 0, 3, 12},
  };
  const int id = makeImage(2, 2);
  Sprite s;
  initSprite(&s, id);
  for (const Case& c : cases) {
    rec.clear();
    drawSprite(&s, c.duration, c.time, c.from, c.to, 0, 1, 0, 1, 0);
    auto rot = rec.named("glRotatef");
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_EQ(rot[0].args[0], c.angle) << c.from << " to " << c.to << " over " << c.duration << " at " << c.time;
    EXPECT_EQ(rot[0].args[2], 1.0);  // the axis is passed on
  }
}

// Alpha outside 0..1 is passed through as it is, and glColor4f is the first call, so the colour
// stays current after the draw.
TEST_F(SpriteTest, AlphaGoesToGlUnchangedAndStaysCurrent) {
  const int id = makeImage(2, 2);
  Sprite s;
  initSprite(&s, id);
  for (float alpha : {-0.5f, 0.0f, 0.25f, 1.0f, 3.0f}) {
    rec.clear();
    drawSprite(&s, 1, 0, 0, 0, 0, 0, 1, alpha, 0);
    auto colours = rec.named("glColor4f");
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0].args, (std::vector<double>{1, 1, 1, alpha}));
    EXPECT_EQ(rec.calls().front().name, "glColor4f");
  }
}

TEST_F(SpriteTest, BindCacheSkipsRepeatsOfTheLastTexture) {
  const int a = makeImage(4, 4, 0);  // replace
  const int b = makeImage(4, 4, 4);  // modulate
  imageTable[a]->textureName = 3;
  imageTable[b]->textureName = 4;
  Sprite sa, sa2, sb;
  initSprite(&sa, a);
  initSprite(&sa2, a);
  initSprite(&sb, b);
  const Sprite* draws[] = {&sa, &sa2, &sb, &sa};
  for (const Sprite* s : draws) drawSprite(s, 1, 0, 0, 0, 0, 0, 1, 1, 0);
  // First draw binds (cache starts at -1), the second is skipped, then B,
  // then A again.
  Lines binds, envs;
  for (const auto& c : rec.calls()) {
    if (c.name == "glBindTexture") binds.push_back(c.text);
    if (c.name == "glTexEnvi") envs.push_back(c.text);
  }
  // Four draws give three binds, because the cache skips the second draw of image a, and a
  // glTexEnvi with each image's own mode goes out only together with a bind.
  EXPECT_EQ(binds, (Lines{"glBindTexture(GL_TEXTURE_2D, 3)", "glBindTexture(GL_TEXTURE_2D, 4)",
                          "glBindTexture(GL_TEXTURE_2D, 3)"}));
  EXPECT_EQ(envs, (Lines{"glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)",
                         "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)",
                         "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)"}));
  EXPECT_EQ(lastBoundTexture, 3);
  // A bind made outside bindImage (texture upload) does not touch the cache.
  uploadImage(b);
  EXPECT_EQ(lastBoundTexture, 3);
}

}  // namespace
