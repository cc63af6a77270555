/*
 * Pins the cancel status to -11575441, 0xFF4F5F6F as signed 32 bits.
 */
#include <gtest/gtest.h>

#include "foundation/status.h"

TEST(Status, CancelValueIsTheSignedFormOfFF4F5F6F) {
  EXPECT_EQ(kestrion::StatusCancelled, -11575441);
}
