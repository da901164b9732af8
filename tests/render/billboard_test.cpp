// Billboard sets on the recorded calls: the squares face the viewer under
// any rotation, inactive items cost nothing, and the set leaves additive
// blending on and depth writes off.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "render/billboard.h"
#include "tests/render/render_fixture.h"

namespace {

using rendertest::lines;
using rendertest::makeImage;
using rendertest::RecordedTest;
using Lines = std::vector<std::string>;
using Vec = std::array<float, 3>;

// Every draw starts with these calls, whatever its items. It reads the modelview, enables
// texturing and blending with source alpha over one (additive), turns depth writes off, and
// selects the modelview.
const Lines kStateCalls = {"glGetFloatv(GL_MODELVIEW_MATRIX, ptr)", "glEnable(GL_TEXTURE_2D)",
                           "glEnable(GL_BLEND)",                    "glBlendFunc(GL_SRC_ALPHA, GL_ONE)",
                           "glDepthMask(GL_FALSE)",                 "glMatrixMode(GL_MODELVIEW)"};

class BillboardTest : public RecordedTest {
 protected:
  // A set of `count` items using one image with texture name 5.
  BillboardSet* makeSet(int count, float size) {
    // The image's texture name is set to 5 directly, so binds can be checked without any upload.
    BillboardSet* set = createBillboardSet(count, size);
    EXPECT_NE(set, nullptr);
    image_ = makeImage(2, 2);
    imageTable[image_]->textureName = 5;
    imageList_ = {image_};
    // set->images points into imageList_, which the fixture owns, so the list must stay alive
    // while the set is drawn.
    set->images = imageList_.data();
    set->imageCount = 1;
    return set;
  }
  // Each emitted vertex carried into eye space by `m`.
  static std::vector<Vec> eyeCorners(const GlRecorder& rec, const float* m) {
    std::vector<Vec> out;
    // Each vertex is multiplied by the column-major matrix with w = 1. Elements 12 to 14 supply
    // the translation.
    for (const auto& c : rec.named("glVertex3fv")) {
      const float x = static_cast<float>(c.args[0]), y = static_cast<float>(c.args[1]),
                  z = static_cast<float>(c.args[2]);
      out.push_back({m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                     m[2] * x + m[6] * y + m[10] * z + m[14]});
    }
    return out;
  }
  int image_ = -1;
  std::vector<int32_t> imageList_;
};

TEST_F(BillboardTest, NewSetIsAllZeroAndDrawsNothingButItsState) {
  BillboardSet* set = makeSet(1600, 3);
  EXPECT_EQ(set->itemCount, 1600);
  EXPECT_EQ(set->size, 3.0f);
  for (int i = 0; i < set->itemCount; ++i) {
    const Billboard& b = set->items[i];
    ASSERT_EQ(b.active, 0);
    ASSERT_EQ(b.imageSlot, 0);
    ASSERT_EQ(b.colour[3], 0.0f);
    ASSERT_EQ(b.position[2], 0.0f);
  }
  drawBillboards(set);
  // No item is active, so there is no bind and no glBegin, only the state calls.
  EXPECT_EQ(lines(rec), kStateCalls);
}

TEST_F(BillboardTest, IdentityCornersAndTextureCoordinates) {
  BillboardSet* set = makeSet(2, 3);
  set->items[1].active = 1;
  // Item 0 stays inactive. Item 1 sits at (0, 0, -40) with size 3, so under the identity modelview
  // its corners lie at plus or minus 3 in x and y.
  setBillboardPosition(set, 1, 0, 0, -40);
  setBillboardColour(set, 1, 1, 0.5f, 0.25f, 0.75f);
  drawBillboards(set);
  Lines expected = kStateCalls;
  // The texture mode is set to replace, then the texture is bound. Each quad gets its colour, then
  // its corners in the order top left, top right, bottom right, bottom left.
  for (const char* l : {"glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)", "glBindTexture(GL_TEXTURE_2D, 5)",
                        "glBegin(GL_QUADS)", "glColor4f(1, 0.5, 0.25, 0.75)", "glTexCoord2f(0, 0)",
                        "glVertex3fv({-3, 3, -40})", "glTexCoord2f(1, 0)", "glVertex3fv({3, 3, -40})",
                        "glTexCoord2f(1, 1)", "glVertex3fv({3, -3, -40})", "glTexCoord2f(0, 1)",
                        "glVertex3fv({-3, -3, -40})", "glEnd()"})
    expected.push_back(l);
  EXPECT_EQ(lines(rec), expected);
}

TEST_F(BillboardTest, SquaresFaceTheViewerUnderAnyRotation) {
  struct Case {
    const char* what;
    std::function<void()> transform;
  };
  const Case cases[] = {
      {"identity", [] {}},
      {"90 degrees about z", [] { qgl.glRotatef(90, 0, 0, 1); }},
      {"half turn about y (viewer looking toward -z)", [] { qgl.glRotatef(180, 0, 1, 0); }},
      {"tilted and turned",
       [] {
         qgl.glRotatef(30, 1, 0, 0);
         qgl.glRotatef(-45, 0, 1, 0);
       }},
      {"moved, then spun about an odd axis",
       [] {
         qgl.glTranslatef(5, -7, -100);
         qgl.glRotatef(123, 1, 2, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qgl.glMatrixMode(GL_MODELVIEW);
    qgl.glLoadIdentity();
    c.transform();
    BillboardSet* set = makeSet(1, 3);
    set->items[0].active = 1;
    setBillboardPosition(set, 0, 2, 4, -40);
    // The recorder is cleared after set-up, so the modelview and vertices below belong to the draw
    // alone.
    rec.clear();
    drawBillboards(set);
    const float* m = rec.modelview();
    // This is the centre carried into eye space. Each corner must land at the centre plus (plus or
    // minus 3, plus or minus 3, 0), which holds only if the corners undo the modelview's rotation.
    const Vec centre = {m[0] * 2 + m[4] * 4 + m[8] * -40 + m[12], m[1] * 2 + m[5] * 4 + m[9] * -40 + m[13],
                        m[2] * 2 + m[6] * 4 + m[10] * -40 + m[14]};
    const auto eye = eyeCorners(rec, m);
    ASSERT_EQ(eye.size(), 4u);
    // Texture (0,0) top left, (1,0) top right, (1,1) bottom right, (0,1)
    // bottom left, all in the plane of the centre.
    const float dx[4] = {-3, 3, 3, -3}, dy[4] = {3, 3, -3, -3};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(eye[i][0], centre[0] + dx[i], 1e-3) << "corner " << i;
      EXPECT_NEAR(eye[i][1], centre[1] + dy[i], 1e-3) << "corner " << i;
      EXPECT_NEAR(eye[i][2], centre[2], 1e-3) << "corner " << i;
    }
  }
}

TEST_F(BillboardTest, UniformScaleCountsTwice) {
  qgl.glScalef(2, 2, 2);
  BillboardSet* set = makeSet(1, 3);
  set->items[0].active = 1;
  rec.clear();
  drawBillboards(set);
  // eye[0] is top left, eye[1] top right and eye[3] bottom left, so the two differences below are
  // the square's width and height.
  const auto eye = eyeCorners(rec, rec.modelview());
  ASSERT_EQ(eye.size(), 4u);
  // 2 x size x s^2 on a side: 24 units in eye space.
  EXPECT_FLOAT_EQ(eye[1][0] - eye[0][0], 24.0f);
  EXPECT_FLOAT_EQ(eye[0][1] - eye[3][1], 24.0f);
}

TEST_F(BillboardTest, ActiveFlagAndImageSlotsChooseWhatIsDrawn) {
  BillboardSet* set = makeSet(6, 1);
  const int other = makeImage(2, 2, 4);
  imageTable[other]->textureName = 9;
  imageList_ = {image_, other};
  set->images = imageList_.data();
  set->imageCount = 2;
  struct Item {
    int32_t active, slot;
  };
  // Drawn: any non-zero flag with a slot inside the list.
  const Item items[] = {{1, 0}, {0, 1}, {-7, 0}, {2, 1}, {1, 2}, {1, -1}};
  for (int i = 0; i < 6; ++i) {
    set->items[i].active = items[i].active;
    set->items[i].imageSlot = items[i].slot;
    // The red value carries the item's index, so the recorded reds show which items were drawn.
    setBillboardColour(set, i, static_cast<float>(i), 0, 0, 1);
  }
  drawBillboards(set);
  Lines binds;
  std::vector<double> drawnReds;
  for (const auto& c : rec.calls()) {
    if (c.name == "glBindTexture") binds.push_back(c.text);
    if (c.name == "glColor4f") drawnReds.push_back(c.args[0]);
  }
  // Item 1 is inactive, item 4's slot 2 lies past the two-entry list, and item 5's slot is -1, so
  // these are skipped. A flag of -7 still counts as active.
  EXPECT_EQ(drawnReds, (std::vector<double>{0, 2, 3}));
  // Items 0 and 2 share a texture: one bind; item 3 switches to the other.
  EXPECT_EQ(binds, (Lines{"glBindTexture(GL_TEXTURE_2D, 5)", "glBindTexture(GL_TEXTURE_2D, 9)"}));
  // Three items are drawn in three glBegin/glEnd pairs, so each quad is its own primitive even
  // when the texture does not change.
  EXPECT_EQ(rec.count("glBegin"), 3u);
  EXPECT_EQ(rec.count("glEnd"), 3u);
}

TEST_F(BillboardTest, SettersWriteTheirItemAndIgnoreIndicesOutsideThePool) {
  BillboardSet* set = makeSet(2, 1);
  setBillboardPosition(set, 1, 1, 2, 3);
  setBillboardSpare1(set, 1, 4, 5, 6);
  setBillboardSpare2(set, 1, 7, 8, 9);
  setBillboardColour(set, 1, 0.1f, 0.2f, 0.3f, 0.4f);
  const Billboard& b = set->items[1];
  EXPECT_EQ((Vec{b.position[0], b.position[1], b.position[2]}), (Vec{1, 2, 3}));
  EXPECT_EQ((Vec{b.spare1[0], b.spare1[1], b.spare1[2]}), (Vec{4, 5, 6}));
  EXPECT_EQ((Vec{b.spare2[0], b.spare2[1], b.spare2[2]}), (Vec{7, 8, 9}));
  EXPECT_EQ(b.colour[3], 0.4f);
  EXPECT_EQ(set->items[0].position[0], 0.0f);
  // Indices -1, the count 2 and 2^30 all lie outside the pool. None of the 9s may reach either
  // item.
  for (int bad : {-1, 2, 1 << 30}) {
    setBillboardPosition(set, bad, 9, 9, 9);
    setBillboardSpare1(set, bad, 9, 9, 9);
    setBillboardSpare2(set, bad, 9, 9, 9);
    setBillboardColour(set, bad, 9, 9, 9, 9);
  }
  EXPECT_EQ(set->items[0].position[0], 0.0f);
  EXPECT_EQ(set->items[1].position[0], 1.0f);
  // A null set records no calls at all, not even the state calls that an empty set makes.
  setBillboardPosition(nullptr, 0, 1, 1, 1);
  drawBillboards(nullptr);
  EXPECT_TRUE(rec.calls().empty());
}

TEST_F(BillboardTest, CreationRejectsNegativeCountsAndAcceptsEmptyPools) {
  EXPECT_EQ(createBillboardSet(-1, 1), nullptr);
  BillboardSet* empty = createBillboardSet(0, 1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->itemCount, 0);
  EXPECT_EQ(empty->images, nullptr);
  EXPECT_EQ(empty->imageCount, 0);
  // A set with no items and no images still makes its state calls.
  drawBillboards(empty);
  EXPECT_EQ(lines(rec), kStateCalls);
}

TEST_F(BillboardTest, UploadCreatesEachListedTextureInOrder) {
  BillboardSet* set = createBillboardSet(1, 1);
  const int a = makeImage(2, 2, 1), b = makeImage(4, 4, 1);
  std::vector<int32_t> list = {b, a, -2};  // a failed load is passed over
  set->images = list.data();
  set->imageCount = 3;
  uploadBillboardImages(set);
  EXPECT_EQ(rec.count("glGenTextures"), 2u);
  auto images = rec.named("glTexImage2D");
  ASSERT_EQ(images.size(), 2u);
  // args[3] is glTexImage2D's width, so 4 identifies b and 2 identifies a.
  EXPECT_EQ(images[0].args[3], 4.0);  // b first: list order
  EXPECT_EQ(images[1].args[3], 2.0);
  // b was uploaded first, so it is expected to hold the smaller texture name.
  EXPECT_LT(imageTable[b]->textureName, imageTable[a]->textureName);
}

}  // namespace
