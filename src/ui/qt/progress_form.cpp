#include "ui/qt/progress_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/qt/busy_clock.h"
#include "ui/qt/design_font.h"
#include "ui/qt/file_name_label.h"

namespace kestrion::ui {

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ProgressForm"));
  setWindowTitle(tr("Öffnen"));
  setFont(designFontPoints(QStringLiteral("MS Sans Serif"), 8));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setModal(false);

  Filename = new TFileNameLabel(this);
  Filename->SetDoShortPath(false);
  AdditionalText = new QLabel(this);
  AdditionalText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setMinimumSize(232, 22);
  Label1 = new BusyClock(this);
  CancelButton = new QPushButton(tr("Abbrechen"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  CancelButton->setMinimumSize(92, 29);
  CancelButton->setAutoDefault(false);
  connect(CancelButton, &QPushButton::clicked, this, [this] { SetCancelled(true); });

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(15, 0, 0, 0);
  bar->addWidget(ProgressBar1, 1);
  bar->addWidget(Label1, 0, Qt::AlignTop);
  auto* button = new QHBoxLayout;
  button->addStretch(1);
  button->addWidget(CancelButton);
  button->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 7, 7, 6);
  layout->addWidget(Filename);
  layout->addWidget(AdditionalText);
  layout->addLayout(bar);
  layout->addLayout(button);
  setMinimumWidth(276);
  resize(276, 119);

  hexfile::ProgressHooks hooks;
  // A report processes pending events when none were processed yet in this
  // operation or the last time lies EventInterval back: often enough for a
  // smooth bar and a prompt Cancel, rarely enough that repainting the dialog
  // costs a large load next to nothing.
  hooks.processEvents = [this] {
    if (running_ && !isVisible() && runClock_.elapsed() >= showDelay_) {
      showNow();
    }
    if (!eventClock_.isValid() || eventClock_.elapsed() >= EventInterval) {
      QApplication::processEvents();
      eventClock_.start();
    }
  };
  // The bar would repaint itself at once on every visible step; it is only
  // marked for the next processing of events instead, as the busy clock is.
  hooks.barPositionChanged = [this](std::int32_t position) {
    ProgressBar1->setUpdatesEnabled(false);
    ProgressBar1->setValue(position);
    ProgressBar1->setUpdatesEnabled(true);
  };
  hooks.busyStepShown = [this](std::int32_t step) { Label1->setStep(step); };
  hooks.allowCancelChanged = [this](bool allow) { CancelButton->setEnabled(allow); };
  hooks.started = [this] {
    running_ = true;
    runClock_.start();
    takeOwner();
    if (showDelay_ <= 0) {
      showNow();
    }
    // The disabled owner and the busy cursor show at once.
    QApplication::processEvents();
  };
  hooks.finished = [this] {
    if (!running_) {
      hide();
      return;
    }
    running_ = false;
    QPointer<QWidget> focus = ownerFocus_;
    releaseOwner();
    hide();
    if (ownerWindow_ != nullptr) {
      ownerWindow_->activateWindow();
      if (focus != nullptr && focus->window() == ownerWindow_->window()) {
        focus->setFocus(Qt::OtherFocusReason);
      } else {
        ownerWindow_->setFocus();
      }
    }
  };
  SetHooks(std::move(hooks));
}

void TProgressForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    CancelButton->setText(tr("Abbrechen"));
  }
}

TProgressForm::~TProgressForm() {
  // The owner must not stay disabled, nor the cursor busy, when the dialog
  // goes first.
  releaseOwner();
}

void TProgressForm::Reset() {
  releaseOwner();
  running_ = false;
  ownerWindow_ = nullptr;
  ProgressCore::Reset();
  eventClock_.invalidate();
  ProgressBar1->setValue(ProgressBar1->minimum());
  CancelButton->setEnabled(true);
  CancelButton->setVisible(true);
  AdditionalText->clear();
  Filename->SetCaption(QString());
  Filename->clear();
  Filename->SetDoShortPath(true);
  setWindowTitle(QString());
  Label1->setStep(0);
}

void TProgressForm::Start(std::int32_t parts) {
  Start(parts, nullptr);
}

void TProgressForm::Start(std::int32_t parts, QWidget* owner) {
  ownerWindow_ = owner;
  ProgressCore::Start(parts);
}

void TProgressForm::Finish() {
  ProgressCore::Finish();
}

void TProgressForm::reject() {
  SetCancelled(true);
}

void TProgressForm::closeEvent(QCloseEvent* event) {
  // The close box cancels the operation; the dialog stays until Finish.
  if (isVisible()) {
    event->ignore();
    SetCancelled(true);
    return;
  }
  QDialog::closeEvent(event);
}

void TProgressForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  releaseOwner();
}

void TProgressForm::takeOwner() {
  if (ownerWindow_ == nullptr || ownerTaken_) {
    return;
  }
  ownerFocus_ = QApplication::focusWidget();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ownerWindow_->setEnabled(false);
  ownerTaken_ = true;
}

void TProgressForm::releaseOwner() {
  if (!ownerTaken_) {
    return;
  }
  ownerTaken_ = false;
  QApplication::restoreOverrideCursor();
  if (ownerWindow_ != nullptr) {
    ownerWindow_->setEnabled(true);
  }
}

void TProgressForm::showNow() {
  show();
  raise();
  // The window system maps the dialog some time after show(); painting before
  // that would reach nothing, and the dialog would stand there blank until
  // the next processing of events. So wait for the mapping (a timer wakes the
  // wait should nothing else come), then paint every control at once.
  QElapsedTimer waited;
  waited.start();
  QTimer wake;
  wake.start(10);
  while (windowHandle() != nullptr && !windowHandle()->isExposed() &&
         waited.elapsed() < ExposeWait) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  repaint();
  eventClock_.start();
}

void OpenCaptions::FormKnown(bool hexText) {
  hexText_ = hexText;
  if (!title_.isEmpty()) {
    progress_.setWindowTitle(title_);
  } else {
    progress_.setWindowTitle(hexText ? tr("Hexadezimal öffnen") : tr("Öffnen"));
  }
  progress_.Start(hexText ? 4 : 3, owner_);
}

void OpenCaptions::Step(savegame::OpenStep step) {
  switch (step) {
    case savegame::OpenStep::Converting:
      progress_.AdditionalText->setText(tr("Konvertiere..."));
      break;
    case savegame::OpenStep::Analysing:
      if (hexText_) {
        progress_.NextArea();
      }
      progress_.AdditionalText->setText(tr("Analysiere..."));
      break;
    case savegame::OpenStep::CreatingObjects:
      progress_.AdditionalText->setText(tr("Objekte erzeugen..."));
      break;
    case savegame::OpenStep::FreeingObjects:
      progress_.AdditionalText->setText(tr("Objekt freigeben..."));
      break;
  }
}

}  // namespace kestrion::ui
