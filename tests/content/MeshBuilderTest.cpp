/*
 * Builds small meshes with MeshBuilder and judges the finished geometry: closed parts, outward
 * faces, triangle counts, sub-mesh ranges, colours and bounds. A builder is first given its state
 * (transform, sub-mesh, colour), then faces, then Build, and the state set last applies to the
 * faces that follow. ClosedOutwardProblem and WoundNormal work from the positions and indices
 * alone, so they do not repeat the builder's own reasoning. The last test covers ThinPolyline,
 * which returns indices into the line it was given, not points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "MeshChecks.h"
#include "content/MeshBuilder.h"
#include "content/TrackVisuals.h"

namespace rv::content {
namespace {

using test::ClosedOutwardProblem;

TEST(MeshBuilderTest, EverySolidIsClosedAndFacesOutEvenThroughAMirror) {
  struct Case {
    const char* name;
    std::function<void(MeshBuilder&)> add;
    std::size_t triangles;
  };
  const Case cases[] = {
      {"box",
       [](MeshBuilder& b) {
         b.Box({1, 2, 3}, {-1, 0, 5});
       },
       12},
      {"prism",
       [](MeshBuilder& b) {
         // Six sides of two triangles make 12, and each six-cornered cap is filled with 6 - 2 = 4.
         b.Frustum({0, 0, 0}, 2.0f, 1.0f, 1.0f, 6);
       },
       12 + 4 + 4},
      {"frustum",
       [](MeshBuilder& b) {
         b.Frustum({3, 1, 0}, 1.0f, 1.0f, 0.4f, 10, 0.3f);
       },
       20 + 8 + 8},
      {"cone",
       [](MeshBuilder& b) {
         // The zero radius closes the top to a point: 7 side triangles instead of 14, no top cap,
         // and 7 - 2 = 5 for the base.
         b.Frustum({0, 0, 0}, 3.0f, 1.5f, 0.0f, 7);
       },
       7 + 5},
      {"bumpy ball",
       [](MeshBuilder& b) {
         b.Ball({0, 1, 0}, {2, 1, 1.5f}, 0.25f, 11u);
       },
       20},
      {"loft",
       [](MeshBuilder& b) {
         auto ring = [](float z, float s) {
           return std::vector<glm::vec3>{{-s, 0, z}, {-s, s, z}, {s, s * 1.2f, z}, {s, 0, z}};
         };
         // Three rings of four points leave two gaps of 4 * 2 triangles each, 16 in all, and every
         // end cap adds 2.
         b.Loft({ring(-2, 1), ring(0, 1.5f), ring(2, 0.8f)});
       },
       2 * 4 * 2 + 2 + 2},
  };
  // A negative scale on one axis swaps left and right, so faces that kept their corner order would
  // turn inward.
  const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
  const glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), {5, 0, 2}), 0.7f, glm::vec3(0, 1, 0));
  for (const Case& c : cases) {
    for (const glm::mat4& m : {glm::mat4(1.0f), mirror, turned}) {
      SCOPED_TRACE(c.name);
      MeshBuilder b;
      b.SetTransform(m);
      c.add(b);
      auto mesh = b.Build(c.name);
      EXPECT_EQ(mesh->TriangleCount(), c.triangles);
      EXPECT_EQ(ClosedOutwardProblem(*mesh), "");
      // The stored normals are the faces' own, from their clockwise winding.
      for (std::size_t t = 0; t < mesh->TriangleCount(); ++t) {
        EXPECT_LT(glm::length(mesh->normals[mesh->indices[3 * t]] - test::WoundNormal(*mesh, t)), 1e-4f);
      }
    }
  }
}

TEST(MeshBuilderTest, FacesGoToTheirSubMeshAndAppendKeepsThem) {
  // Filled out of order, 2 before 0, with 1 left empty: ranges must follow the sub-mesh number,
  // not the order of calls.
  MeshBuilder b(3);
  b.SetSubMesh(2);
  b.SetColor(Color::Red());
  b.Box({0, 0, 0}, {1, 1, 1});
  b.SetSubMesh(0);
  b.SetColor(Color::Blue());
  b.Triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  auto mesh = b.Build("parts");
  ASSERT_EQ(mesh->subMeshes.size(), 3u);  // the empty one too: sub-mesh i pairs with material i
  EXPECT_EQ(mesh->subMeshes[0].indexCount, 3u);
  EXPECT_EQ(mesh->subMeshes[1].indexCount, 0u);
  EXPECT_EQ(mesh->subMeshes[2].indexCount, 36u);
  EXPECT_EQ(mesh->colors[mesh->indices[mesh->subMeshes[2].firstIndex]], glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(mesh->BoundsMin(), glm::vec3(0.0f));
  EXPECT_EQ(mesh->BoundsMax(), glm::vec3(1.0f));

  MeshBuilder merged(3);
  merged.Append(*mesh, glm::translate(glm::mat4(1.0f), {10, 0, 0}));
  merged.Append(*mesh, glm::scale(glm::mat4(1.0f), {-1, 1, 1}));
  auto both = merged.Build("both");
  EXPECT_EQ(both->subMeshes[2].indexCount, 72u);
  EXPECT_EQ(both->subMeshes[0].indexCount, 6u);
  // The shifted copy spans x from 10 to 11 and the mirrored one from -1 to 0, so they also stay
  // separate parts in the closed check below.
  EXPECT_EQ(both->BoundsMax().x, 11.0f);
  EXPECT_EQ(both->BoundsMin().x, -1.0f);
  // Colours come along, and the mirrored copy of the box still faces out.
  EXPECT_EQ(both->colors[both->indices[both->subMeshes[2].firstIndex]], glm::vec4(1, 0, 0, 1));
  std::vector<std::uint32_t> idx(
      both->indices.begin() + both->subMeshes[2].firstIndex,
      both->indices.begin() + both->subMeshes[2].firstIndex + both->subMeshes[2].indexCount);
  // The lone triangles are open and would fail the check, so only the boxes' indices are taken.
  // The spare positions do not matter, as parts are found through the indices.
  Mesh onlyBoxes;
  onlyBoxes.positions = both->positions;
  onlyBoxes.indices = idx;
  EXPECT_EQ(ClosedOutwardProblem(onlyBoxes), "");
}

TEST(MeshBuilderTest, ThinningKeepsALineWithinItsToleranceAndDropsWhatAStraightNeedsNot) {
  // A straight line two metres apart: only its ends and the length limit remain.
  std::vector<glm::vec3> straight;
  for (int i = 0; i <= 50; ++i) {
    straight.emplace_back(0.0f, 0.0f, 2.0f * static_cast<float>(i));
  }
  // The line is 100 m long, so spans of at most 30 m need at least four: 0, 15, 30, 45, 50 are
  // five points.
  std::vector<std::size_t> keptStraight = ThinPolyline(straight, 0.05f, 30.0f);
  EXPECT_EQ(keptStraight.front(), 0u);
  EXPECT_EQ(keptStraight.back(), 50u);
  for (std::size_t i = 0; i + 1 < keptStraight.size(); ++i) {
    EXPECT_LE(glm::length(straight[keptStraight[i + 1]] - straight[keptStraight[i]]), 30.0f + 1e-4f);
  }
  EXPECT_LE(keptStraight.size(), 5u);

  // A bend of 30 m radius: every dropped point stays within the tolerance of the chord replacing it.
  for (float tolerance : {0.03f, 0.1f, 0.5f}) {
    SCOPED_TRACE(tolerance);
    std::vector<glm::vec3> bend;
    for (int i = 0; i <= 60; ++i) {
      const float a = 0.05f * static_cast<float>(i);
      bend.emplace_back(30.0f * std::cos(a), 0.0f, 30.0f * std::sin(a));
    }
    std::vector<std::size_t> kept = ThinPolyline(bend, tolerance, 100.0f);
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept.back(), 60u);
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      const glm::vec3 a = bend[kept[i]];
      const glm::vec3 ab = bend[kept[i + 1]] - a;
      for (std::size_t k = kept[i] + 1; k < kept[i + 1]; ++k) {
        // The nearest point on the chord's line is a + ab * t, so the length measured next is the
        // sideways error of the dropped point.
        const float t = glm::dot(bend[k] - a, ab) / glm::dot(ab, ab);
        EXPECT_LE(glm::length(bend[k] - (a + ab * t)), tolerance + 1e-4f);
      }
    }
    // And thinning does thin: a 30 m bend at 3 cm needs a point about every 2.7 m, not every 1.5 m.
    if (tolerance >= 0.1f) {
      // At 0.03 no point can go: skipping one leaves it 30 * (1 - cos 0.05) = 0.0375 m off the
      // chord. At 0.1 three steps fit, with an error of about 0.075 m.
      EXPECT_LT(kept.size(), 30u);
    }
  }
  // Nothing in gives nothing out, and a lone point is listed once although it is both the first
  // and the last.
  EXPECT_EQ(ThinPolyline({}, 0.1f, 10.0f).size(), 0u);
  EXPECT_EQ(ThinPolyline({glm::vec3(1.0f)}, 0.1f, 10.0f), std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace rv::content
