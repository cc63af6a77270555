#pragma once
// TAboutDLGForm: the window of the about box. Built once by TAboutDLG on its
// first use and kept; TAboutDLG fills in title, icon and the Internet button.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace kestrion::ui {

class TVersionLabel;

class TAboutDLGForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutDLGForm(QWidget* parent = nullptr);

  QLabel* Image2 = nullptr;            // the application's icon
  QLabel* ProgramNameLabel = nullptr;  // the application title
  TVersionLabel* VersionLabel1 = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Image1 = nullptr;  // decorative picture
  QLabel* Label1 = nullptr;  // line above the maker's contact lines
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // "&Schließen"
  QPushButton* StartInternet = nullptr;

 protected:
  /// A change of language: the texts anew (the title is TAboutDLG's).
  void changeEvent(QEvent* event) override;

 private:
  void retranslateUi();
};

}  // namespace kestrion::ui
