#pragma once
// TProgressForm: the one progress dialog of the program, created at start-up
// and reused by every open, save and export. It is the progress core (nested
// areas, bar position, Cancel) with a window: the file being processed, a
// status line, the bar, a busy clock that moves once per report and a Cancel
// button. From Start to Finish the window that started the operation is
// disabled and the busy cursor shows over the whole application (an override
// cursor: the window system shows no cursor of a disabled window). The dialog
// itself appears only for work a user can see: at the first report once
// ShowDelay has passed since Start, completely painted when it appears. The
// dialog processes pending events at a report (at the first of an operation,
// then once 40 ms have passed since it last did), so only Cancel and the
// close box can act. The close box cancels instead of closing.
//
// OpenCaptions gives the dialog its caption and texts through an open.

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <cstdint>

#include "hexfile/progress_core.h"
#include "savegame/saved_game_file.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrion::ui {

class BusyClock;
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
  /// Pushes an area of parts; with an owner, disables it and sets the busy
  /// cursor. The dialog shows once ShowDelay has passed (at once for 0).
  void Start(std::int32_t parts, QWidget* owner);
  /// Ends the operation started last: enables the owner, gives the focus back
  /// to where it was in the owner, removes the busy cursor and hides the
  /// dialog. A second Finish of the same operation does nothing.
  void Finish() override;

  /// The window disabled during the operation, or null.
  QWidget* OwnerWindow() const { return ownerWindow_; }
  /// Between Start and Finish.
  bool Running() const { return running_; }

  /// Milliseconds from Start before the dialog shows.
  static constexpr int DefaultShowDelay = 400;
  int ShowDelay() const { return showDelay_; }
  void SetShowDelay(int milliseconds) { showDelay_ = milliseconds; }

  TFileNameLabel* Filename = nullptr;
  QLabel* AdditionalText = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  BusyClock* Label1 = nullptr;
  QPushButton* CancelButton = nullptr;

 public slots:
  /// Cancel, Esc and the close box: SetCancelled(true); the dialog stays.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  /// A change of language: the Cancel button anew (the caption and the texts
  /// are set by each operation).
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void takeOwner();
  void releaseOwner();
  /// Shows the dialog and paints it completely before the work goes on.
  void showNow();

  // Milliseconds between two reports that process pending events.
  static constexpr qint64 EventInterval = 40;
  // How long showNow waits for the window system to map the dialog.
  static constexpr qint64 ExposeWait = 300;
  QElapsedTimer eventClock_;  // since events were last processed at a report
  QElapsedTimer runClock_;    // since Start
  QPointer<QWidget> ownerWindow_;
  QPointer<QWidget> ownerFocus_;  // the owner's focus widget at Start
  bool ownerTaken_ = false;
  bool running_ = false;
  int showDelay_ = DefaultShowDelay;
};

/// Finishes the progress dialog's operation when it goes out of scope, so
/// that every way out of an open or a save (an error raised on the way, too)
/// ends with the owner enabled and the busy cursor gone. An explicit Finish
/// before that makes it do nothing.
class ProgressFinishGuard {
 public:
  explicit ProgressFinishGuard(TProgressForm& progress) : progress_(progress) {}
  ~ProgressFinishGuard() {
    if (progress_.Running()) {
      progress_.Finish();
    }
  }
  ProgressFinishGuard(const ProgressFinishGuard&) = delete;
  ProgressFinishGuard& operator=(const ProgressFinishGuard&) = delete;

 private:
  TProgressForm& progress_;
};

/// The progress dialog through an open (savegame::openSavedGame): its caption
/// and parts once the form of the file is known (4 parts for hex text: the
/// conversion comes first), its text at each step. The caller has reset the
/// dialog; FormKnown starts it with owner.
class OpenCaptions : public savegame::IOpenObserver {
  Q_DECLARE_TR_FUNCTIONS(OpenCaptions)

 public:
  /// title: the dialog's caption whatever the form; empty: "Öffnen" or
  /// "Hexadezimal öffnen".
  OpenCaptions(TProgressForm& progress, QWidget* owner, QString title = {})
      : progress_(progress), owner_(owner), title_(std::move(title)) {}

  void FormKnown(bool hexText) override;
  void Step(savegame::OpenStep step) override;

 private:
  TProgressForm& progress_;
  QWidget* owner_;
  QString title_;
  bool hexText_ = false;
};

}  // namespace kestrion::ui
