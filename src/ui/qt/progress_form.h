#pragma once
// TProgressForm: the one progress dialog of the program, created at start-up
// and reused by every open, save and export. It is the progress core (nested
// areas, bar position, Cancel) with a window: the file being processed, a
// status line, the bar, a busy clock that moves once per report and a Cancel
// button. While an operation runs, the window that started it is disabled and
// shows the busy cursor; the dialog processes pending events at a report (at
// the first of an operation, then once 40 ms have passed since it last did),
// so only Cancel and the close box can act. The close box cancels instead of
// closing.

#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <cstdint>

#include "hexfile/progress_core.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrion::ui {

class TBusyClock;
class TFileNameLabel;

class TProgressForm : public QDialog, public hexfile::ProgressCore {
  Q_OBJECT

 public:
  explicit TProgressForm(QWidget* parent = nullptr);
  ~TProgressForm() override;

  /// Prepares a new operation: no owner, bar at 0, Cancel allowed, enabled,
  /// visible and not set, status text, file name and caption empty.
  void Reset() override;
  /// Start without an owner window.
  void Start(std::int32_t parts) override;
  /// Pushes an area of parts; disables owner (when given) with the busy
  /// cursor; shows the dialog.
  void Start(std::int32_t parts, QWidget* owner);
  /// Restores and enables the owner and gives it the focus; hides the dialog.
  void Finish() override;

  /// The window disabled during the operation, or null.
  QWidget* OwnerWindow() const { return ownerWindow_; }

  TFileNameLabel* Filename = nullptr;
  QLabel* AdditionalText = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  TBusyClock* Label1 = nullptr;
  QPushButton* CancelButton = nullptr;

 public slots:
  /// Cancel, Esc and the close box: SetCancelled(true); the dialog stays.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void takeOwner();
  void releaseOwner();

  // Milliseconds between two reports that process pending events.
  static constexpr qint64 EventInterval = 40;
  QElapsedTimer eventClock_;  // since events were last processed at a report
  QPointer<QWidget> ownerWindow_;
  QCursor savedCursor_;
  bool ownerHadCursor_ = false;
  bool ownerTaken_ = false;
};

}  // namespace kestrion::ui
