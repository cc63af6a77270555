/*
 * Lays out the find bar's row of widgets and turns what the user does there into signals and
 * action triggers; no searching happens here. Text edits reach filterChanged through a single-shot
 * timer, while the check box sends it at once. Enter in the text field triggers one of the two
 * actions passed in, the same ones the buttons carry. The close button and Esc share one handler,
 * which hides the bar before it emits closed.
 */
#include "ui/qt/find_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace kestrion::ui {

namespace {

// The filter follows the text this long after the last key, so that typing
// does not filter a large tree at every character.
constexpr int FilterPause = 300;

}  // namespace

FindBar::FindBar(QAction& findNext, QAction& findPrevious, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);

  auto* label = new QLabel(this);
  label_ = label;
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName(QStringLiteral("FindEdit"));
  FindEdit->setClearButtonEnabled(true);
  label->setBuddy(FindEdit);

  // The default action gives the button its text, tooltip and enabled state, so retranslateUi
  // leaves these two buttons alone.
  const auto button = [this](QAction& action, const QString& name) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setDefaultAction(&action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
  };
  FindNextButton = button(findNext, QStringLiteral("FindNextButton"));
  FindPreviousButton = button(findPrevious, QStringLiteral("FindPreviousButton"));

  OnlyMatches = new QCheckBox(this);
  OnlyMatches->setObjectName(QStringLiteral("OnlyMatches"));

  CloseButton = new QToolButton(this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  CloseButton->setAutoRaise(true);
  // Needs label_, OnlyMatches and CloseButton to exist already, as it sets their texts without a
  // null check.
  retranslateUi();

  layout->addWidget(label);
  layout->addWidget(FindEdit, 1);
  layout->addWidget(FindNextButton);
  layout->addWidget(FindPreviousButton);
  layout->addWidget(OnlyMatches);
  layout->addWidget(CloseButton);

  textPause_ = new QTimer(this);
  textPause_->setSingleShot(true);
  textPause_->setInterval(FilterPause);
  connect(textPause_, &QTimer::timeout, this, &FindBar::filterChanged);
  // Starting a running timer restarts it: keys at 0, 100 and 200 ms give one filterChanged at
  // about 500 ms.
  connect(FindEdit, &QLineEdit::textChanged, this, [this] {
    if (OnlyMatches->isChecked()) {
      textPause_->start();
    }
  });
  // Stopping the pause first keeps a pending text change from sending a second filterChanged after
  // this one.
  connect(OnlyMatches, &QCheckBox::toggled, this, [this] {
    textPause_->stop();
    emit filterChanged();
  });
  // Enter finds the next match, Shift+Enter the previous one.
  FindEdit->installEventFilter(this);
  findNext_ = &findNext;
  findPrevious_ = &findPrevious;
  // A pending pause is dropped so that no delayed filterChanged arrives once the bar is closed.
  const auto close = [this] {
    textPause_->stop();
    hide();
    emit closed();
  };
  connect(CloseButton, &QToolButton::clicked, this, close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Esc counts only while the keyboard focus is in the bar or one of its children.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, close);
  hide();
}

void FindBar::open() {
  show();
  FindEdit->setFocus(Qt::ShortcutFocusReason);
  FindEdit->selectAll();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FindEdit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      (key->modifiers() & Qt::ShiftModifier ? findPrevious_ : findNext_)->trigger();
      // Consumes the key, so the line edit never handles Enter itself, even when the action is
      // disabled and trigger does nothing.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QString FindBar::text() const {
  return FindEdit->text();
}

void FindBar::retranslateUi() {
  label_->setText(tr("&Suchen:"));
  OnlyMatches->setText(tr("Nur &Treffer zeigen"));
  OnlyMatches->setToolTip(
      tr("Zeigt im Baum nur die Knoten, die den Text enthalten, mit ihren Eltern"));
  CloseButton->setToolTip(tr("Suchleiste schließen (Esc)"));
}

void FindBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    retranslateUi();
  }
}

}  // namespace kestrion::ui
