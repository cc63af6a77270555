/*
 * Presents a tree node's rows as a flat table. showRows has the node make its rows and wraps each
 * in an Entry, which caches the caption and value texts that data() hands to the views. The link
 * runs both ways: the Entry refers to its row, and the row knows the Entry as its list item and
 * can push a new value through it. Texts therefore change only through such a push, refreshValues,
 * retranslate or another showRows. A comparison adds a third column, looked up in the marks on
 * demand.
 */
#include "ui/qt/property_model.h"

#include "ui/qt/difference_style.h"
#include "ui/qt/qt_text.h"

namespace kestrion::ui {

/// One line of the list: the row it shows and the texts of its two columns.
class PropertyModel::Entry : public IListEntry {
 public:
  Entry(PropertyModel& model, int position, TVIListItem& row)
      : model_(model), position_(position), row_(row), caption_(fromAnsi(row.ShownName())) {}

  std::string caption() const override { return toAnsi(caption_); }
  // Called through IListEntry with new text for this row; it stores the text and has the views
  // redraw just this one cell.
  void setValueText(const std::string& text) override {
    value_ = fromAnsi(text);
    const QModelIndex cell = model_.index(position_, 1);
    emit model_.dataChanged(cell, cell, {Qt::DisplayRole});
  }

  TVIListItem& row() const { return row_; }
  const QString& captionText() const { return caption_; }
  void setCaption(QString caption) { caption_ = std::move(caption); }
  const QString& value() const { return value_; }
  void setValue(QString value) { value_ = std::move(value); }

 private:
  PropertyModel& model_;
  int position_;
  // Refers to a row owned by the model's rows_, so entries must be gone before those rows are.
  TVIListItem& row_;
  QString caption_;
  QString value_;
};

PropertyModel::PropertyModel(QObject* parent) : QAbstractTableModel(parent) {}

PropertyModel::~PropertyModel() {
  for (const auto& entry : entries_) {
    // The rows still point to their entries, which are about to be destroyed, so the links are cut
    // first.
    entry->row().SetListItem(nullptr);
  }
}

void PropertyModel::showRows(const TreeNode* node) {
  beginResetModel();
  for (const auto& entry : entries_) {
    entry->row().SetListItem(nullptr);
  }
  // The entries go before rows_ is replaced, because they hold references into the old rows.
  entries_.clear();
  rows_ = node != nullptr ? node->makeRows() : nullptr;
  // A node that yields no rows counts as none shown, so node() returns null for it too.
  node_ = rows_ != nullptr ? node : nullptr;
  if (rows_ != nullptr) {
    entries_.reserve(static_cast<std::size_t>(rows_->Count()));
    for (const auto& row : *rows_) {
      // The size before the push is the new entry's position: the first row gets 0, the second 1.
      auto entry = std::make_unique<Entry>(*this, static_cast<int>(entries_.size()), *row);
      row->SetListItem(entry.get());
      // Set directly, not through setValueText: during a reset no change of a single cell may be
      // signalled.
      entry->setValue(fromAnsi(row->GetText()));
      entries_.push_back(std::move(entry));
    }
  }
  endResetModel();
}

void PropertyModel::clear() {
  showRows(nullptr);
}

void PropertyModel::refreshValues() {
  // With no entries the last row below would be -1, which gives no valid index.
  if (entries_.empty()) {
    return;
  }
  for (const auto& entry : entries_) {
    entry->setValue(fromAnsi(entry->row().GetText()));
  }
  emit dataChanged(index(0, 1), index(static_cast<int>(entries_.size()) - 1, 1), {Qt::DisplayRole});
}

void PropertyModel::retranslate() {
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (entries_.empty()) {
    return;
  }
  for (const auto& entry : entries_) {
    entry->setCaption(fromAnsi(entry->row().ShownName()));
    // A row whose text is the program's own (a "Standort") follows too.
    entry->setValue(fromAnsi(entry->row().GetText()));
  }
  emit dataChanged(index(0, 0), index(static_cast<int>(entries_.size()) - 1, 1), {Qt::DisplayRole});
}

void PropertyModel::setComparison(const ComparisonMarks* marks) {
  // True only when marks appear or disappear, which changes columnCount between 2 and 3. Views
  // learn of that through a reset; swapping one set of marks for another needs only a redraw.
  if ((marks == nullptr) != (marks_ == nullptr)) {
    // The third column comes or goes.
    beginResetModel();
    marks_ = marks;
    endResetModel();
    return;
  }
  marks_ = marks;
  marksChanged();
}

void PropertyModel::marksChanged() {
  if (!entries_.empty()) {
    // No roles are named, which means all of them: font and colour change with the marks, not just
    // the text.
    emit dataChanged(index(0, 0), index(static_cast<int>(entries_.size()) - 1, columnCount() - 1));
  }
}

QString PropertyModel::otherValueText(int position) const {
  const ComparisonMarks::OtherValue* other = rowAt(position) != nullptr && marks_ != nullptr
                                                 ? marks_->otherValue(node_, position)
                                                 : nullptr;
  if (other == nullptr) {
    return {};
  }
  // The mark can exist without a value on the other side; the row then shows "(fehlt)" instead of
  // an empty cell.
  return other->present ? fromAnsi(other->text) : tr("(fehlt)");
}

TVIListItem* PropertyModel::rowAt(int position) const {
  if (position < 0 || position >= static_cast<int>(entries_.size())) {
    return nullptr;
  }
  return &entries_[static_cast<std::size_t>(position)]->row();
}

QString PropertyModel::valueText(int position) const {
  if (position < 0 || position >= static_cast<int>(entries_.size())) {
    return {};
  }
  return entries_[static_cast<std::size_t>(position)]->value();
}

int PropertyModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent gets 0.
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int PropertyModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) {
    return 0;
  }
  return marks_ != nullptr ? 3 : 2;
}

QVariant PropertyModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(entries_.size())) {
    return {};
  }
  const Entry& entry = *entries_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case 0:
        return entry.captionText();
      case 1:
        return entry.value();
      default:
        return otherValueText(index.row());
    }
  }
  // The column is not checked, so a differing row is styled across its whole width.
  if ((role == Qt::FontRole || role == Qt::ForegroundRole) && marks_ != nullptr &&
      marks_->otherValue(node_, index.row()) != nullptr) {
    return role == Qt::FontRole ? QVariant(differenceFont()) : QVariant(differenceBrush());
  }
  if (role == Qt::DecorationRole && index.column() == 0) {
    return images_.icon(entry.row().ReadOnly() ? ImagePlain : ImageEditable);
  }
  return {};
}

QVariant PropertyModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (section == 0) {
    return tr("Eigenschaft");
  }
  if (section == 1) {
    return tr("Wert");
  }
  if (section == 2) {
    return tr("Vergleich");
  }
  return {};
}

Qt::ItemFlags PropertyModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  // ItemIsEditable is left out, so views open no editor of their own on a cell.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace kestrion::ui
