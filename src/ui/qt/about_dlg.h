#pragma once
// TAboutDLG: the about box as a reusable object of the main window. The
// window (TAboutDLGForm) is created on the first Execute and kept; icon and
// Internet button are set up then and stay for later calls, the title and the
// button's tool tip are set at every call, in the language of the moment.

#include <QObject>
#include <QString>

class QWidget;

namespace kestrion::ui {

class TAboutDLGForm;

class TAboutDLG : public QObject {
  Q_OBJECT

 public:
  /// parentWindow becomes the parent of the form (which it then owns).
  explicit TAboutDLG(QWidget* parentWindow);

  /// The web address of the Internet button; empty: no button.
  QString InternetAdress;

  /// Creates the form on the first call, shows it modally; always true.
  bool Execute();
  /// The form, or null before the first Execute.
  TAboutDLGForm* Form() const { return form_; }

  /// Asks the desktop to open InternetAdress; on failure the error box
  /// "\"ADDRESS\" kann nicht geöffnet werden" (the dialog stays open).
  void StartInternetClick();

 private:
  QWidget* parentWindow_;
  TAboutDLGForm* form_ = nullptr;
};

}  // namespace kestrion::ui
