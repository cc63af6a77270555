#pragma once
// TDiskWatch: keeps an eye on the file the editor has open, so that a save
// never silently overwrites what another program (the game) wrote meanwhile.
//
// It remembers a stamp of the file as it was opened or last saved (size,
// modification time and a hash of the content, foundation/file_stamp.h) and
// tells whether the file on disk still matches it. A file system watcher on the file and on its
// folder (an atomic save by this editor or another program replaces the file, and a watch on the
// old file would end with it) reports a change at once through ChangedOnDisk, emitted once until
// the next Watch; changes that leave the file as stamped (this editor's own save, once restamped)
// are ignored.

#include <QObject>
#include <QString>

#include "foundation/file_stamp.h"

class QFileSystemWatcher;

namespace kestrion::ui {

class TDiskWatch : public QObject {
  Q_OBJECT

 public:
  explicit TDiskWatch(QObject* parent = nullptr);

  /// Remembers the file at path as it is now and watches it; clears the
  /// reported change.
  void Watch(const QString& path);
  /// As Watch, with the stamp of the file as it was read (the open's: size
  /// and time before the read, the hash of the bytes read), so that a change
  /// while reading counts as a change.
  void Watch(const QString& path, const foundation::FileStamp& stamp);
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

 signals:
  void ChangedOnDisk();

 private:
  void check();
  void rewatch();

  QFileSystemWatcher* watcher_ = nullptr;
  QString path_;
  foundation::FileStamp stamp_;
  bool reported_ = false;
  bool paused_ = false;
};

}  // namespace kestrion::ui
