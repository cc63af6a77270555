#pragma once
// Helpers of the foundation tests for checking raised errors exactly.

#include <gtest/gtest.h>

#include <string>

namespace kestrion::test {

/// Runs action and expects it to raise exactly the error type E (or a type
/// derived from it) with the full message text.
template <typename E, typename Action>
void expectRaises(Action&& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no error raised, expected: " << message;
  } catch (const E& error) {
    EXPECT_EQ(error.Message(), message);
  }
}

}  // namespace kestrion::test
