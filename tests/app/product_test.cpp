// The product's texts come from the project version, but a second copy and the user's
// window manager match them literally: a version change must not move them by accident.
#include <gtest/gtest.h>

#include <string>

#include "res/product/product.h"

namespace {

TEST(ProductTest, TextsFollowTheProjectVersion) {
  EXPECT_STREQ(product::kVersion, QUORVANE_PROJECT_VERSION);
  EXPECT_EQ(std::string(product::kVersionLine), std::string("quorvane ") + QUORVANE_PROJECT_VERSION);
}

TEST(ProductTest, WindowTextsAreTheReleasedOnes) {
  EXPECT_STREQ(product::kCaption, "Quorvane v1.0");
  EXPECT_STREQ(product::kClockCaptionPrefix, "Quorvane v1.0 - ");
  EXPECT_STREQ(product::kStartTitle, "Quorvane v1.0 ");
  EXPECT_STREQ(product::kWindowClass, "TForm1");
}

}  // namespace
