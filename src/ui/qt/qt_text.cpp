/*
 * Converts text by way of UTF-8 in both directions: the foundation functions translate between
 * Windows-1252 and UTF-8, and Qt between UTF-8 and its own strings.
 */
#include "ui/qt/qt_text.h"

#include <QFile>

#include "foundation/cp1252.h"

namespace kestrion::ui {

QString fromAnsi(std::string_view text) {
  const std::string utf8 = foundation::cp1252ToUtf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toAnsi(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return foundation::utf8ToCp1252(std::string_view(utf8.constData(), utf8.size()));
}

bool isAnsiRepresentable(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return foundation::isCp1252Representable(std::string_view(utf8.constData(), utf8.size()));
}

std::filesystem::path toFilePath(const QString& name) {
  // encodeName gives the bytes Qt itself uses for file names, not Windows-1252.
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

}  // namespace kestrion::ui
