#pragma once
// TDiskWatch: keeps an eye on the file the editor has open, so that a save
// never silently overwrites what another program (the game) wrote meanwhile.
//
// It remembers a stamp of the file as it was opened or last saved (size,
// modification time and a hash of the content) and tells whether the file on
// disk still matches it. A file system watcher on the file and on its folder
// (an atomic save by this editor or another program replaces the file, and a
// watch on the old file would end with it) reports a change at once through
// ChangedOnDisk, emitted once until the next Watch; changes that leave the
// file as stamped (this editor's own save, once restamped) are ignored.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

class QFileSystemWatcher;

namespace kestrion::ui {

/// What is remembered of a file: whether it exists, its size, its modification
/// time and a hash of its bytes (computed only when size and time agree).
struct TFileStamp {
  bool exists = false;
  qint64 size = 0;
  QDateTime modified;

  /// The stamp of the file at path now, without its hash.
  static TFileStamp Of(const QString& path);
};

class TDiskWatch : public QObject {
  Q_OBJECT

 public:
  explicit TDiskWatch(QObject* parent = nullptr);

  /// Remembers the file at path as it is now and watches it; clears the
  /// reported change.
  void Watch(const QString& path);
  /// As Watch, with a stamp and content hash taken before the file was read,
  /// so that a change while reading counts as a change.
  void Watch(const QString& path, const TFileStamp& stamp, const QByteArray& hash);
  /// Watches nothing.
  void Forget();

  const QString& Path() const { return path_; }
  /// True when the file at Path differs from the stamp: size, time or content
  /// changed, or it was removed or created. False when nothing is watched.
  bool ChangedOnDiskNow() const;
  /// True once a change was reported, until the next Watch or Forget.
  bool ChangeReported() const { return reported_; }

  /// While the editor itself writes the file, watcher reports are ignored;
  /// Resume follows the restamping Watch.
  void Pause() { paused_ = true; }
  void Resume();

  /// A hash of the bytes of the file at path (empty when it cannot be read).
  static QByteArray HashOf(const QString& path);

 signals:
  void ChangedOnDisk();

 private:
  void check();
  void rewatch();

  QFileSystemWatcher* watcher_ = nullptr;
  QString path_;
  TFileStamp stamp_;
  QByteArray hash_;
  bool reported_ = false;
  bool paused_ = false;
};

}  // namespace kestrion::ui
