#pragma once
// BusyClock: the progress dialog's twelve-step busy indicator, a small
// clock whose hand moves one hour per progress report.

#include <QWidget>
#include <cstdint>

namespace kestrion::ui {

class BusyClock : public QWidget {
  Q_OBJECT

 public:
  explicit BusyClock(QWidget* parent = nullptr);

  /// Shows step 0..11 (the hour the hand points at; 0 is twelve o'clock).
  void setStep(std::int32_t step);
  std::int32_t step() const { return step_; }

  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int32_t step_ = 0;
};

}  // namespace kestrion::ui
