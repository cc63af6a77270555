#include "ui/qt/property_model.h"

#include "ui/qt/qt_text.h"

namespace kestrion::ui {

/// One line of the list: the row it shows and the texts of its two columns.
class TPropertyModel::Entry : public IListEntry {
 public:
  Entry(TPropertyModel& model, int position, TVIListItem& row)
      : model_(model), position_(position), row_(row), caption_(fromAnsi(row.ShownName())) {}

  std::string caption() const override { return toAnsi(caption_); }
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
  TPropertyModel& model_;
  int position_;
  TVIListItem& row_;
  QString caption_;
  QString value_;
};

TPropertyModel::TPropertyModel(QObject* parent) : QAbstractTableModel(parent) {}

TPropertyModel::~TPropertyModel() {
  for (const auto& entry : entries_) {
    entry->row().SetListItem(nullptr);
  }
}

void TPropertyModel::showRows(TVIList* rows) {
  beginResetModel();
  for (const auto& entry : entries_) {
    entry->row().SetListItem(nullptr);
  }
  entries_.clear();
  if (rows != nullptr) {
    entries_.reserve(static_cast<std::size_t>(rows->Count()));
    for (const auto& row : *rows) {
      auto entry = std::make_unique<Entry>(*this, static_cast<int>(entries_.size()), *row);
      row->SetListItem(entry.get());
      entry->setValue(fromAnsi(row->GetText()));
      entries_.push_back(std::move(entry));
    }
  }
  endResetModel();
}

void TPropertyModel::clear() {
  showRows(nullptr);
}

void TPropertyModel::refreshValues() {
  if (entries_.empty()) {
    return;
  }
  for (const auto& entry : entries_) {
    entry->setValue(fromAnsi(entry->row().GetText()));
  }
  emit dataChanged(index(0, 1), index(static_cast<int>(entries_.size()) - 1, 1), {Qt::DisplayRole});
}

void TPropertyModel::retranslate() {
  emit headerDataChanged(Qt::Horizontal, 0, 1);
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

TVIListItem* TPropertyModel::rowAt(int position) const {
  if (position < 0 || position >= static_cast<int>(entries_.size())) {
    return nullptr;
  }
  return &entries_[static_cast<std::size_t>(position)]->row();
}

QString TPropertyModel::valueText(int position) const {
  if (position < 0 || position >= static_cast<int>(entries_.size())) {
    return {};
  }
  return entries_[static_cast<std::size_t>(position)]->value();
}

int TPropertyModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int TPropertyModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TPropertyModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(entries_.size())) {
    return {};
  }
  const Entry& entry = *entries_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    return index.column() == 0 ? entry.captionText() : entry.value();
  }
  if (role == Qt::DecorationRole && index.column() == 0) {
    return images_.icon(entry.row().ReadOnly() ? ImagePlain : ImageEditable);
  }
  return {};
}

QVariant TPropertyModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (section == 0) {
    return tr("Eigenschaft");
  }
  if (section == 1) {
    return tr("Wert");
  }
  return {};
}

Qt::ItemFlags TPropertyModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace kestrion::ui
