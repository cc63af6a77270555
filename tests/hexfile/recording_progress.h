#pragma once
// An IProgress for the tests: records every percentage reported and answers
// Cancelled from the given report on.

#include <cstdint>
#include <vector>

#include "foundation/user_services.h"

namespace kestrion::test {

class RecordingProgress : public foundation::IProgress {
 public:
  std::int32_t PushArea(std::int32_t /*parts*/) override { return 0; }
  void NextArea() override {}
  void PopArea() override {}
  bool SetProgress(std::uint8_t percent) override {
    reports.push_back(percent);
    return cancelFromReport != 0 && static_cast<int>(reports.size()) >= cancelFromReport;
  }
  bool Cancelled() const override { return false; }
  void SetAllowCancel(bool /*allow*/) override {}

  std::vector<int> reports;
  int cancelFromReport = 0;  // 1-based number of the first report that cancels; 0 never
};

}  // namespace kestrion::test
