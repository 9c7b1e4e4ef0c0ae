#include "sim/TrainerTargets.h"

#include <gtest/gtest.h>

#include "adjust/AlignmentTargets.h"
#include "sim/BenchModel.h"

namespace rv::test {
namespace {

// The trainer aligns to its own file, so the file must say what the bench model measures as right.
TEST(TrainerTargetsTest, TheTrainersFileHoldsTheBenchModelsTargetsAndTolerances) {
  const TargetsRead read = parseTargets(trainerTargetsText());
  ASSERT_TRUE(read.targets) << read.problem;
  int compared = 0;
  for (const BenchRow& row : benchRows()) {
    if (row.item < 2 || row.item > 7) continue;
    const Target* target = read.targets->target(row.item, row.step);
    ASSERT_NE(target, nullptr) << row.name << " " << row.place;
    EXPECT_DOUBLE_EQ(target->value, row.target) << row.name << " " << row.place;
    EXPECT_DOUBLE_EQ(target->tolerance, row.tolerance) << row.name << " " << row.place;
    ++compared;
  }
  EXPECT_EQ(compared, 19);
  // Every target of the file is one the bench measures.
  for (int item = 2; item <= 7; ++item) {
    for (int step = 1; step <= 4; ++step) {
      if (read.targets->target(item, step) != nullptr) {
        EXPECT_TRUE(rowFor(item, step)) << item;
      }
    }
  }
  ASSERT_TRUE(read.targets->powerLimit);
  for (const BenchRow& row : benchRows()) {
    if (row.item == 2) {
      EXPECT_LT(row.target + row.tolerance, *read.targets->powerLimit);
    }
  }
}

}  // namespace
}  // namespace rv::test
